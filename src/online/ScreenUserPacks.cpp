/*
 * Lists the zips on a memory card and on the machine, copies one over or deletes an installed one,
 * and restarts the program on destruction if anything changed. Update publishes the folders of
 * ready cards; the worker reads a card and posts its list under a new serial; TakeCardList moves
 * that list into the menu when the serial differs. Start becomes a confirm message, then a prompt,
 * then an answer handled in HandleScreenMessage. Transfer runs on the main thread with the worker
 * stopped and draws its own progress.
 */
#include "core/global.h"
#include "online/ScreenUserPacks.h"
#include "online/UserPackManager.h"
#include "actors/ActorUtil.h"
#include "arch/ArchHooks/ArchHooks.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "engine/ScreenManager.h"
#include "engine/ScreenPrompt.h"
#include "files/RageFile.h"
#include "files/RageFileDriverDirect.h"
#include "files/RageFileHelpers.h"
#include "files/RageFileManager.h"
#include "gamestate/GameState.h"
#include "input/CodeDetector.h"
#include "input/InputFilter.h"
#include "input/InputMapper.h"
#include "input/MemoryCardManager.h"
#include "sound/GameSoundManager.h"
#include "themes/ThemeManager.h"
#include <sys/stat.h>

REGISTER_SCREEN_CLASS( ScreenUserPacks );

AutoScreenMessage( SM_ConfirmAddZip );
AutoScreenMessage( SM_AnswerConfirmAddZip );
AutoScreenMessage( SM_ConfirmDeleteZip );
AutoScreenMessage( SM_AnswerConfirmDeleteZip );
AutoScreenMessage( SM_LinkedMenuChange );

namespace
{
// Must equal the 3 that the header gives m_iCardPlayer and m_iShownCardPlayer; test for it before
// using either as an array index.
const int NO_CARD_PLAYER = 3;
const int CARD_MOUNT_TIMEOUT_SECONDS = 10;
const float PROGRESS_INTERVAL_SECONDS = 1 / 6.0f;

ScreenUserPacks::InputTypeFn &InputType()
{
	// A local static is built on first use, so the function can be set even during another file's
	// static initialisation. It stays empty until set.
	static ScreenUserPacks::InputTypeFn fn;
	return fn;
}

void RestartWithHooks()
{
	if( HOOKS )
		HOOKS->RestartProgram();
}
ScreenUserPacks::RestartFn g_pRestart = RestartWithHooks;

const CStdString ADD_FAILED = "Could not add pack to machine:\n";

// The card's folder is there now (asked of the disk, not of a cache).
bool CardFolderIsThere( const CStdString &sFolder )
{
	struct stat st;
	return stat( sFolder.c_str(), &st ) == 0 && S_ISDIR( st.st_mode );
}
}

void ScreenUserPacks::SetInputTypeFn( InputTypeFn fn )
{
	InputType() = fn;
}

void ScreenUserPacks::SetRestartFn( RestartFn pfn )
{
	// Null restores the default, so g_pRestart can be called without a test.
	g_pRestart = pfn ? pfn : RestartWithHooks;
}

ScreenUserPacks::ScreenUserPacks( const CStdString &sName ):
	ScreenWithMenuElements( sName ), m_DataMount( "ZYNDataMount" ), m_CardLock( "UserPacksCardList" )
{
	LOG->Trace( "ScreenUserPacks::ScreenUserPacks()" );
	// Cards may be handed out again: this screen reads whichever is inserted.
	if( MEMCARDMAN )
		MEMCARDMAN->UnlockCards();
}

ScreenUserPacks::~ScreenUserPacks()
{
	LOG->Trace( "ScreenUserPacks::~ScreenUserPacks()" );
	// The worker uses this object's members and reads the cards, so it must end before either goes
	// away. The restart comes last because the platform's version does not return.
	StopWorker();
	if( MEMCARDMAN )
		for( int p = 0; p < NUM_PLAYERS; ++p )
			MEMCARDMAN->UnmountCard( (PlayerNumber) p );
	// Packs are mounted at start-up only.
	if( m_bChanged )
		g_pRestart();
}

void ScreenUserPacks::Init()
{
	ScreenWithMenuElements::Init();

	m_sWaitText = THEME->GetMetric( m_sName, "TransferWaitText" );
	if( m_sWaitText.empty() )
		m_sWaitText = "Please Wait...";
	m_sCancelText = THEME->GetMetric( m_sName, "TransferCancelText" );
	if( m_sCancelText.empty() )
	{
		// The first call fetches the stored function, the second runs it. Only the hint's wording
		// depends on the type; CancelPressed accepts both button combinations on any machine.
		const CStdString sInputType = InputType() ? InputType()() : CStdString();
		m_sCancelText = ssprintf( "Pressing %s will cancel this selection.",
			sInputType == "ZYNIO" ? "&MENULEFT;+&MENURIGHT;" : "&SELECT;" );
	}

	LinkedOptionsMenu *const apMenus[3] = { &m_USBZips, &m_AddedZips, &m_Exit };
	const char *const aszNames[3] = { "LinkedOptionsMenuUSBZips", "LinkedOptionsMenuAddedZips", "LinkedOptionsMenuSASExit" };
	for( int i = 0; i < 3; ++i )
	{
		apMenus[i]->SetName( aszNames[i] );
		// Links each menu to its neighbours, with null at both ends: for i = 1 these are m_USBZips
		// and m_Exit.
		apMenus[i]->Load( i > 0 ? apMenus[i - 1] : nullptr, i < 2 ? apMenus[i + 1] : nullptr );
		apMenus[i]->SetChangeMenuMessage( SM_LinkedMenuChange );
		ActorUtil::SetXYFromMetrics( apMenus[i], m_sName );
		ActorUtil::LoadAllCommands( *apMenus[i], m_sName );
		AddChild( apMenus[i] );
	}

	m_textDisclaimer.SetName( "Disclaimer" );
	m_textDisclaimer.LoadFromFont( THEME->GetPathF( m_sName + " text" ) );
	m_textDisclaimer.SetText( THEME->GetMetric( m_sName, "DisclaimerText" ) );
	ActorUtil::SetXYFromMetrics( &m_textDisclaimer, m_sName );
	ActorUtil::LoadAllCommands( m_textDisclaimer, m_sName );
	AddChild( &m_textDisclaimer );

	m_Exit.SetChoices( std::vector<CStdString>( 1, "Exit" ) );
	// Exit has a row from the start, while the other two menus may be empty, so the focus begins
	// here.
	m_Exit.Focus();
	m_pFocused = &m_Exit;

	for( Actor *p: { (Actor *) &m_USBZips, (Actor *) &m_AddedZips, (Actor *) &m_Exit, (Actor *) &m_textDisclaimer } )
		p->PlayCommand( "On" );
	SortByDrawOrder();

	// Published before the worker starts, so that its first pass already sees the cards that are
	// in.
	PublishCardFolders();
	StartWorker();
	RefreshInstalledList();
}

void ScreenUserPacks::StartWorker()
{
	// StopWorker leaves the flag true; unless it is cleared before Create, a restarted worker
	// would leave its loop at once.
	m_bStopWorker = false;
	m_Worker.SetName( "Song Add Thread" );
	m_Worker.Create( WorkerMain, this );
}

// Returns once the worker has finished its current pass, which may include a card read. Does
// nothing if no thread was created, as when Init never ran.
void ScreenUserPacks::StopWorker()
{
	if( !m_Worker.IsCreated() )
		return;
	m_bStopWorker = true;
	m_Worker.Wait();
}

int ScreenUserPacks::WorkerMain( void *p )
{
	( (ScreenUserPacks *) p )->WorkerLoop();
	return 0;
}

void ScreenUserPacks::PublishCardFolders()
{
	// The card manager is asked before the lock is taken, so the worker waits only for the string
	// copies. A folder left empty means that player has no ready card.
	CStdString asFolders[NUM_PLAYERS];
	if( MEMCARDMAN )
		for( int p = 0; p < NUM_PLAYERS; ++p )
			if( MEMCARDMAN->GetCardState( (PlayerNumber) p ) == MEMORY_CARD_STATE_READY )
				asFolders[p] = MEMCARDMAN->GetCardDevice( (PlayerNumber) p ).sOsMountDir;
	LockMut( m_CardLock );
	for( int p = 0; p < NUM_PLAYERS; ++p )
		m_sCardFolder[p] = asFolders[p];
}

// Alternates between two states. With no current card it looks for one to list; with one it only
// waits for that player's folder to become empty, so a card is listed once per insertion and not
// on every pass.
void ScreenUserPacks::WorkerLoop()
{
	while( !m_bStopWorker )
	{
		int iCardPlayer;
		CStdString asFolders[NUM_PLAYERS];
		{
			// Works on copies so that the slow disk access below runs without m_CardLock, which
			// the main thread takes in every Update.
			LockMut( m_CardLock );
			iCardPlayer = m_iCardPlayer;
			for( int p = 0; p < NUM_PLAYERS; ++p )
				asFolders[p] = m_sCardFolder[p];
		}

		if( iCardPlayer != NO_CARD_PLAYER )
		{
			if( asFolders[iCardPlayer].empty() )
			{
				LockMut( m_CardLock );
				m_asCardZips.clear();
				m_iCardPlayer = NO_CARD_PLAYER;
				// An emptied list needs a new serial too, or the menu would go on showing packs of
				// a card that is gone.
				++m_iCardListSerial;
			}
		}
		else
		{
			// The lowest player number with a readable card wins; another card gets its turn only
			// after the first one's folder is cleared.
			for( int p = 0; p < NUM_PLAYERS; ++p )
			{
				// A card pulled before the card manager noticed reads as
				// empty, and if it is back by the manager's next poll that
				// empty list would stay: only a read with the folder there
				// before and after it counts; otherwise read again.
				if( asFolders[p].empty() || !CardFolderIsThere( asFolders[p] ) )
					continue;
				// The card is untrusted: a read-only view of its folder that
				// follows nothing out of it.
				std::vector<CStdString> asZips;
				{
					// Transfer holds the same mutex while it uses a card. The inner block releases
					// it before m_CardLock is taken, so the worker never holds both.
					LockMut( m_DataMount );
					RageFileDriverDirect card( asFolders[p], true, true );
					card.GetDirListing( "/UserPacks/", "*.zip", asZips, false, "" );
				}
				if( !CardFolderIsThere( asFolders[p] ) )
					continue;
				std::sort( asZips.begin(), asZips.end() );
				LockMut( m_CardLock );
				// The card may have gone while it was read.
				if( m_sCardFolder[p] != asFolders[p] )
					break;
				// List, owner and serial change under one lock, so TakeCardList cannot pair one
				// card's names with another player.
				m_asCardZips = asZips;
				m_iCardPlayer = p;
				++m_iCardListSerial;
				break;
			}
		}
		// One millisecond between passes keeps the loop from occupying a core.
		usleep( 1000 );
	}
}

void ScreenUserPacks::TakeCardList()
{
	std::vector<CStdString> asZips;
	{
		LockMut( m_CardLock );
		// Both serials start at 0, so nothing is taken before the worker's first result, and the
		// menu is rebuilt only for a new one.
		if( m_iCardListSerial == m_iShownCardListSerial )
			return;
		m_iShownCardListSerial = m_iCardListSerial;
		m_iShownCardPlayer = m_iCardPlayer;
		asZips = m_asCardZips;
	}
	// Done after the lock is released: the menu belongs to the main thread and the worker need not
	// wait for it.
	m_USBZips.SetChoices( asZips );
}

void ScreenUserPacks::RefreshInstalledList()
{
	if( USERPACKMAN )
		USERPACKMAN->GetUserPacks( m_asAddedZips );
	m_AddedZips.SetChoices( m_asAddedZips );
}

void ScreenUserPacks::Update( float fDeltaTime )
{
	PublishCardFolders();
	TakeCardList();
	ScreenWithMenuElements::Update( fDeltaTime );
}

void ScreenUserPacks::Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI )
{
	if( type != IET_FIRST_PRESS && type != IET_SLOW_REPEAT )
		return;
	if( IsTransitioning() || m_pFocused == nullptr )
		return;

	bool bCode = false;
	// A switch code is passed to the focused menu as a Select press. bCode then keeps a Start that
	// completed the code from also opening a prompt.
	if( type == IET_FIRST_PRESS && GameI.IsValid() && ( CodeDetector::EnteredCode( GameI.controller, CodeDetector::CODE_LINKED_MENU_SWITCH1 ) ||
		CodeDetector::EnteredCode( GameI.controller, CodeDetector::CODE_LINKED_MENU_SWITCH2 ) ) )
	{
		bCode = true;
		MenuInput select = MenuI;
		select.button = MENU_BUTTON_SELECT;
		m_pFocused->Input( select, m_pFocused );
	}
	else if( MenuI.IsValid() && MenuI.button != MENU_BUTTON_START && MenuI.button != MENU_BUTTON_BACK )
		m_pFocused->Input( MenuI, m_pFocused );

	// Only the first press counts, so holding Start cannot ask again and again. Add and delete are
	// posted as messages, and their prompts open from HandleScreenMessage.
	if( !bCode && MenuI.IsValid() && MenuI.button == MENU_BUTTON_START && type == IET_FIRST_PRESS )
	{
		if( m_pFocused == &m_Exit )
			MenuBack( MenuI.player );
		else if( m_pFocused == &m_USBZips )
			SCREENMAN->PostMessageToTopScreen( SM_ConfirmAddZip, 0 );
		else if( m_pFocused == &m_AddedZips )
			SCREENMAN->PostMessageToTopScreen( SM_ConfirmDeleteZip, 0 );
		return;
	}
	// Of the input still left, only Back goes to the base class; the rest was meant for the linked
	// menus.
	if( MenuI.IsValid() && MenuI.button == MENU_BUTTON_BACK )
		ScreenWithMenuElements::Input( DeviceI, type, GameI, MenuI, StyleI );
}

void ScreenUserPacks::MenuBack( PlayerNumber pn )
{
	if( IsTransitioning() )
		return;
	TweenOffScreen();
	StartTransitioning( SM_ToPrevScreen );
}

void ScreenUserPacks::HandleScreenMessage( ScreenMessage sm )
{
	if( sm == SM_ToNextScreen || sm == SM_ToPrevScreen )
	{
		SCREENMAN->SetNewScreen( THEME->GetMetric( m_sName, "PrevScreen" ) );
		return;
	}
	if( sm == SM_LinkedMenuChange )
	{
		// The focused menu may have lost its last row, for instance when the card was pulled; the
		// focus then moves to the menu SwitchMenuRight returns.
		if( m_pFocused && m_pFocused->GetNumRows() == 0 )
			m_pFocused = m_pFocused->SwitchMenuRight();
		return;
	}
	if( sm == SM_ConfirmAddZip )
	{
		// Checked again because the list may have emptied between the press and this message.
		if( m_USBZips.GetNumRows() > 0 )
			SCREENMAN->Prompt( SM_AnswerConfirmAddZip, "Proceed to add pack to machine?", PROMPT_YES_NO, ANSWER_NO );
		return;
	}
	if( sm == SM_ConfirmDeleteZip )
	{
		if( m_AddedZips.GetNumRows() > 0 )
			SCREENMAN->Prompt( SM_AnswerConfirmDeleteZip, "Proceed to delete pack from machine?", PROMPT_YES_NO, ANSWER_NO );
		return;
	}
	if( sm == SM_AnswerConfirmDeleteZip )
	{
		if( ScreenPrompt::s_LastAnswer != ANSWER_YES || USERPACKMAN == nullptr )
			return;
		const CStdString sName = m_AddedZips.GetCurrentSelection();
		if( USERPACKMAN->Remove( UserPackManager::USER_PACK_FOLDER + sName ) )
		{
			if( SOUND )
				SOUND->PlayOnce( THEME->GetPathS( m_sName + " delete" ) );
			RefreshInstalledList();
			// Makes the destructor restart the program, since packs are mounted only at start-up.
			m_bChanged = true;
		}
		else
			SCREENMAN->SystemMessage( "Failed to delete zip file from machine. Check your file permissions." );
		return;
	}
	if( sm == SM_AnswerConfirmAddZip )
	{
		if( ScreenPrompt::s_LastAnswer == ANSWER_YES )
			Transfer();
		return;
	}
	ScreenWithMenuElements::HandleScreenMessage( sm );
}

// Asks for the buttons' present state instead of waiting for events, because the main loop is held
// up by the copy. Select alone cancels, and so do Left and Right held together by one player.
bool ScreenUserPacks::CancelPressed() const
{
	if( INPUTMAPPER == nullptr )
		return false;
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		const PlayerNumber pn = (PlayerNumber) p;
		if( GAMESTATE && !GAMESTATE->IsPlayerEnabled( pn ) )
			continue;
		if( INPUTMAPPER->IsBeingPressed( MenuInput( pn, MENU_BUTTON_SELECT ) ) ||
			( INPUTMAPPER->IsBeingPressed( MenuInput( pn, MENU_BUTTON_LEFT ) ) && INPUTMAPPER->IsBeingPressed( MenuInput( pn, MENU_BUTTON_RIGHT ) ) ) )
			return true;
	}
	return false;
}

// Called back by TransferPack during the copy, on the main thread. A cancel only makes a request
// through CancelFileCopy; this report is still handled as usual.
void ScreenUserPacks::OnProgress( unsigned long iCopied, unsigned long iTotal )
{
	if( CancelPressed() )
	{
		CancelFileCopy();
		// The presses that cancelled must not reach the screen afterwards.
		if( INPUTFILTER )
		{
			std::vector<InputEvent> aDropped;
			INPUTFILTER->GetInputEvents( aDropped );
		}
	}

	// The first and the last report always show; between them a few a second.
	if( m_bProgressShown && iCopied < iTotal && m_LastUpdate.Ago() < PROGRESS_INTERVAL_SECONDS )
		return;
	m_bProgressShown = true;
	m_LastUpdate.Touch();

	const float fSeconds = m_StartTime.Ago();
	// The average since the start of the transfer, not the current speed; zero until the timer has
	// moved.
	const uint64_t iRate = fSeconds > 0 ? (uint64_t) ( iCopied / fSeconds ) : 0;
	// 64-bit and guarded: a pack under 100 bytes is done, not a division by zero.
	const uint64_t iPercent = iTotal ? (uint64_t) iCopied * 100 / iTotal : 100;
	// The percentage was cut to a whole number by integer division, so the decimals are always
	// zero: 1 of 3 bytes shows as 33.00%.
	m_sLastProgressText = ssprintf( "\n\n%s\n%.2f%% %s\n\n%s", m_sWaitText.c_str(), (float) iPercent,
		( FormatByteCount( iRate ) + "/sec" ).c_str(), m_sCancelText.c_str() );
	SCREENMAN->OverlayMessage( m_sLastProgressText );
	// The main loop waits for the copy: draw from here.
	SCREENMAN->Draw();
}

void ScreenUserPacks::Transfer()
{
	// The worker goes first, so that nothing else reads the card during the copy. It is started
	// again only after the block below has released m_DataMount.
	StopWorker();
	{
		LockMut( m_DataMount );
		// The player stored with the list on display, so the name and the card belong together.
		const int iPlayer = m_iShownCardPlayer;
		const CStdString sName = m_USBZips.GetCurrentSelection();
		bool bMounted = false;
		if( iPlayer != NO_CARD_PLAYER && MEMCARDMAN && USERPACKMAN )
		{
			MEMCARDMAN->LockCards();
			// As long as the worker would wait, not the main loop forever.
			bMounted = MEMCARDMAN->MountCard( (PlayerNumber) iPlayer, CARD_MOUNT_TIMEOUT_SECONDS );
		}

		CStdString sError;
		if( !bMounted )
			SCREENMAN->SystemMessage( ADD_FAILED + "Memory card not ready" );
		else
		{
			CStdString sCard = MemoryCardManager::MountPoint( (PlayerNumber) iPlayer );
			// Ensures a slash before the folder name is appended: "x" becomes "x/", and "x/" stays
			// as it is.
			if( sCard.empty() || sCard.back() != '/' )
				sCard += '/';
			const CStdString sSource = sCard + UserPackManager::USER_PACK_FOLDER + sName;
			// The second check runs only if the first passes, so sError holds the reason of the
			// one that failed.
			if( USERPACKMAN->IsPackTransferable( sName, sSource, sError ) && USERPACKMAN->IsPackAddable( sSource, sError ) )
			{
				m_StartTime.Touch();
				m_LastUpdate.Touch();
				// Lets the first report draw at once, although m_LastUpdate was touched just now.
				m_bProgressShown = false;
				m_sLastProgressText = "";
				const bool bOK = USERPACKMAN->TransferPack( sSource, sName,
					[this]( unsigned long iCopied, unsigned long iTotal ) { OnProgress( iCopied, iTotal ); }, sError );
				if( bOK )
				{
					// A negative size means the file could not be measured; the log then shows 0.
					const int iSize = FILEMAN->GetFileSizeInBytes( UserPackManager::USER_PACK_FOLDER + sName );
					LOG->Info( "Transferred %s in %f seconds.", FormatByteCount( iSize < 0 ? 0 : iSize ).c_str(), m_StartTime.Ago() );
					SCREENMAN->HideOverlayMessage();
					// Must precede RefreshInstalledList, or a cached listing could lack the new
					// pack.
					FlushDirCache( UserPackManager::USER_PACK_FOLDER );
					m_bChanged = true;
					if( SOUND )
						SOUND->PlayOnce( THEME->GetPathS( m_sName + " transfer done" ) );
					RefreshInstalledList();
				}
				else
				{
					SCREENMAN->SystemMessage( "Transfer error:\n" + sError );
					SCREENMAN->HideOverlayMessage();
				}
			}
			else
				SCREENMAN->SystemMessage( ADD_FAILED + sError );
		}

		// Reached after a failed mount or a refused pack as well, so the cards do not stay locked.
		if( MEMCARDMAN && iPlayer != NO_CARD_PLAYER )
		{
			MEMCARDMAN->UnmountCard( (PlayerNumber) iPlayer );
			MEMCARDMAN->UnlockCards();
		}
	}
	// The card list and its owner survive the stop, so the new worker carries on without listing
	// the same card again.
	StartWorker();
}
