/*
 * Owns the screens and runs them frame by frame: input is offered to the overlays and then to the
 * top screen, and updating and drawing cover the stack, the shared background and the overlays. A
 * screen change goes from SetNewScreen through LoadDelayedScreen, which takes a prepared screen or
 * makes one through the class registry, to SetFromNewScreen. Screens taken off the stack are only
 * queued, because the call that removes them may come from their own code; EmptyDeleteQueue frees
 * them later in Update. Loading and deleting call ZeroNextUpdate so that the time they take does
 * not reach the animations.
 */
#include "core/global.h"
#include "engine/ScreenManager.h"
#include "engine/Screen.h"
#include "engine/ScreenHooks.h"
#include "engine/ScreenPrompt.h"
#include "engine/ScreenTextEntry.h"
#include "actors/Actor.h"
#include "arch/Dialog/Dialog.h"
#include "config/PrefsManager.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include "core/RageTimer.h"
#include "core/RageUtil.h"
#include "display/RageDisplay.h"
#include "sound/GameSoundManager.h"
#include "sound/RageSoundManager.h"
#include "themes/LuaBinding.h"
#include "themes/LuaManager.h"
#include "themes/MessageManager.h"
#include "themes/ThemeManager.h"
#include <map>

ScreenManager *SCREENMAN = nullptr; // global and accessible from anywhere

namespace
{
// Made on first registration: screen classes register from static objects.
std::map<CStdString, ScreenManager::CreateScreenFn> &Registry()
{
	static std::map<CStdString, ScreenManager::CreateScreenFn> g_Registry;
	return g_Registry;
}

// In the order of the SharedSound enum, whose values index this table, m_Sounds and
// m_iTimesPlayed; a new sound needs its place in both.
const char *const g_szSoundNames[ScreenManager::NUM_SHARED_SOUNDS] = { "start", "coin", "invalid", "screenshot" };

void Broadcast( const CStdString &sMessage )
{
	if( MESSAGEMAN )
		MESSAGEMAN->Broadcast( sMessage );
}

void Trace( const CStdString &sLine )
{
	// The text goes through "%s" so that a percent sign in a message is not read as a format.
	if( LOG )
		LOG->Trace( "%s", sLine.c_str() );
}

bool DelayedScreenLoad()
{
	// Without preferences this is false, so screens load at once.
	return PREFSMAN && PREFSMAN->m_bDelayedScreenLoad;
}
}

void ScreenManager::RegisterScreenClass( const CStdString &sClassName, CreateScreenFn pfn )
{
	if( Registry().count( sClassName ) )
		RageFatalError( "Screen class '%s' already registered.", sClassName.c_str() );
	Registry()[sClassName] = pfn;
}

ScreenManager::ScreenManager()
{
	if( THEME == nullptr || THEME->GetCurThemeName().empty() )
		RageFatalError( "The current theme is invalid!" );
	// Set before ThemeChanged below, so that overlay screens made there already find the manager.
	// The shared background is also made first and is not null until the destructor.
	SCREENMAN = this;
	// Transitions sit below the screens and reach up through the theme's seam.
	ThemeManager::SetSendMessageToTopScreenHook( []( int sm ) { if( SCREENMAN ) SCREENMAN->SendMessageToTopScreen( sm ); } );
	m_pSharedBGA = new Actor;
	if( LUA )
	{
		lua_State *L = LUA->Get();
		LuaBinding<ScreenManager>::PublishSingleton( L );
		LUA->Release( L );
	}
	ThemeChanged();
}

ScreenManager::~ScreenManager()
{
	Trace( "ScreenManager::~ScreenManager()" );
	EmptyDeleteQueue();
	delete m_pSharedBGA;
	m_pSharedBGA = nullptr;
	// The screens are deleted directly, without the SM_FocusLost that ClearScreenStack would send.
	// SCREENMAN stays set until they are gone, so their destructors can still reach it.
	for( Screen *p: m_ScreenStack )
		delete p;
	m_ScreenStack.clear();
	DeletePreparedScreens();
	for( Screen *p: m_OverlayScreens )
		delete p;
	m_OverlayScreens.clear();
	// Another manager may have taken over the global since; then its pointer and hook are left
	// alone.
	if( SCREENMAN == this )
	{
		SCREENMAN = nullptr;
		ThemeManager::SetSendMessageToTopScreenHook( nullptr );
	}
}

void ScreenManager::ThemeChanged()
{
	Trace( "ScreenManager::ThemeChanged" );
	for( int i = 0; i < NUM_SHARED_SOUNDS; ++i )
	{
		const CStdString sPath = THEME->GetPath( EC_SOUNDS, "Common", g_szSoundNames[i] );
		// The coin is preloaded: it must sound at once, even mid-load.
		m_Sounds[i].Load( sPath, i == SOUND_COIN );
	}

	for( Screen *p: m_OverlayScreens )
		delete p;
	m_OverlayScreens.clear();

	// The order in the metric counts: the first overlay named is asked for input first but drawn
	// lowest. Splitting "A, B" leaves " B", so each name is trimmed before it is looked up as a
	// screen.
	std::vector<CStdString> asNames;
	split( THEME->GetMetric( "Common", "OverlayScreens" ), ",", asNames );
	for( CStdString sName: asNames )
	{
		TrimLeft( sName );
		TrimRight( sName );
		m_OverlayScreens.push_back( MakeNewScreenInternal( sName ) );
	}

	// Comes after the overlays are remade, so that the new ones are there for the broadcast.
	RefreshCreditText();
}

Screen *ScreenManager::GetTopScreen()
{
	return m_ScreenStack.empty() ? nullptr : m_ScreenStack.back();
}

bool ScreenManager::IsStackedScreen( const Screen *pScreen ) const
{
	// Starts at 1 because the bottom screen does not count as stacked: with A below B, the answer
	// is true for B and false for A.
	for( size_t i = 1; i < m_ScreenStack.size(); ++i )
		if( m_ScreenStack[i] == pScreen )
			return true;
	return false;
}

void ScreenManager::Update( float fDeltaTime )
{
	// An empty stack is allowed while a name waits in m_sDelayedScreen, as when the very first
	// screen is loaded with the delay on.
	if( m_ScreenStack.empty() && m_sDelayedScreen.empty() )
		RageFatalError( "Tried to SCREENMAN->Update() without a screen being shown." );

	Screen *pTop = GetTopScreen();
	// Read before pTop->Update, which may end the first-update state or replace the top screen.
	const bool bFirstUpdate = pTop && pTop->IsFirstUpdate();

	if( pTop )
	{
		// The flag is cleared before the screen updates, so a load started inside that update
		// zeroes the following one. The zeroed time also reaches the background and the overlays
		// below.
		if( m_bZeroNextUpdate )
		{
			if( LOG )
				LOG->Trace( "Zeroing this update.  Was %f", fDeltaTime );
			fDeltaTime = 0;
			m_bZeroNextUpdate = false;
		}
		// Screens below the top wait: they are covered.
		pTop->Update( fDeltaTime );
	}

	m_pSharedBGA->Update( fDeltaTime );
	for( Screen *p: m_OverlayScreens )
		p->Update( fDeltaTime );

	// Music asked for while the screen was made starts with its first frame.
	if( bFirstUpdate && SOUND )
		SOUND->Flush();

	// Runs after the updates have returned, so a screen that replaced or popped itself is no
	// longer executing when it is freed.
	EmptyDeleteQueue();

	if( !m_sDelayedScreen.empty() )
	{
		// The old screens and their textures go before the new one is made.
		ClearScreenStack();
		// ClearScreenStack only moved the screens to the queue; they must be freed before Collect,
		// or their textures would still be referenced.
		EmptyDeleteQueue();
		SCREENHOOKS().Collect( true );
		LoadDelayedScreen();
	}
}

void ScreenManager::Draw()
{
	// Until the top screen has had its first update the whole frame is skipped, background and
	// overlays included.
	Screen *pTop = GetTopScreen();
	if( pTop && pTop->IsFirstUpdate() )
		return;
	if( DISPLAY == nullptr || !DISPLAY->BeginFrame() )
		return;

	m_pSharedBGA->Draw();
	// Only the top screen's flag is asked. With it on, the whole stack is drawn from the bottom
	// up, even if a screen in the middle has its own flag off.
	if( pTop && pTop->m_bDrawScreensBelow )
	{
		for( Screen *p: m_ScreenStack )
			p->Draw();
	}
	else if( pTop )
		pTop->Draw();
	for( Screen *p: m_OverlayScreens )
		p->Draw();

	DISPLAY->EndFrame();
}

void ScreenManager::Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI )
{
	// An overlay that returns true swallows the event. Overlays still get input while a screen
	// change is waiting.
	for( Screen *p: m_OverlayScreens )
		if( p->OverlayInput( DeviceI, type, GameI, MenuI, StyleI ) )
			return;
	// The screen on its way out gets nothing more.
	if( !m_sDelayedScreen.empty() || m_ScreenStack.empty() )
		return;
	m_ScreenStack.back()->Input( DeviceI, type, GameI, MenuI, StyleI );
}

// Looks up the creator by the screen's metric "Class" and calls it. Overlays are made here
// directly and so skip the song timer, chart compression and display statistics that MakeNewScreen
// adds.
Screen *ScreenManager::MakeNewScreenInternal( const CStdString &sName )
{
	Trace( "ScreenManager::MakeNewScreenInternal( " + sName + " )" );
	Trace( "Loading screen name '" + sName + "'" );
	RageTimer t;
	const CStdString sClass = THEME->GetMetric( sName, "Class" );
	auto it = Registry().find( sClass );
	if( it == Registry().end() )
		RageFatalError( "Screen '%s' has an invalid class '%s'", sName.c_str(), sClass.c_str() );
	Screen *pRet = it->second( sName );
	if( LOG )
		LOG->Trace( "Loaded '%s' ('%s') in %f", sName.c_str(), sClass.c_str(), t.Ago() );
	ZeroNextUpdate();
	return pRet;
}

Screen *ScreenManager::MakeNewScreen( const CStdString &sName )
{
	Trace( "ScreenManager::MakeNewScreen( " + sName + " )" );
	ZeroNextUpdate();
	if( SOUND )
		SOUND->HandleSongTimer( true );
	// Keeps memory low on small machines: charts not in play stay packed.
	if( SCREENHOOKS().CompressAllSteps )
		SCREENHOOKS().CompressAllSteps();
	Screen *pRet = MakeNewScreenInternal( sName );
	if( DISPLAY )
		DISPLAY->ResetStats();
	return pRet;
}

void ScreenManager::SetNewScreen( const CStdString &sName )
{
	if( sName.empty() )
	{
		const CStdString sMessage = "Tried to call SCREENMAN->SetNewScreen() with an empty Screen Name!";
		if( LOG )
			LOG->Warn( "%s", sMessage.c_str() );
		Dialog::OK( "Warning: " + sMessage, "" );
		return;
	}
	Trace( "ScreenManager::SetNewScreen( " + sName + " )" );
	// With the delay on, only the last name counts: two calls before the next update load the
	// second screen alone.
	m_sDelayedScreen = sName;
	if( !DelayedScreenLoad() )
		LoadDelayedScreen();
}

void ScreenManager::LoadDelayedScreen()
{
	ZeroNextUpdate();
	Screen *pNewScreen = nullptr;
	Screen *pOldTop = nullptr;
	for( ;; )
	{
		// The name is taken and cleared before the screen is made, so a name found there
		// afterwards was asked for by the new screen's own initialisation.
		const CStdString sName = m_sDelayedScreen;
		m_sDelayedScreen = CStdString();
		pOldTop = GetTopScreen();

		pNewScreen = nullptr;
		for( size_t i = 0; i < m_PreparedScreens.size(); ++i )
		{
			if( m_PreparedScreens[i]->GetName() != sName )
				continue;
			// Ownership passes from the prepared list to this function; the erase shifts the
			// indices, hence the break right after it.
			pNewScreen = m_PreparedScreens[i];
			m_PreparedScreens.erase( m_PreparedScreens.begin() + i );
			break;
		}
		if( pNewScreen == nullptr )
			pNewScreen = MakeNewScreen( sName );

		// Its initialisation switched screens itself: that switch wins.
		if( pOldTop != nullptr && GetTopScreen() != pOldTop )
		{
			delete pNewScreen;
			return;
		}
		// With the delay on, a nested SetNewScreen only leaves a name. If A asks for B while it is
		// being made, A is deleted unseen and the loop goes round for B.
		if( DelayedScreenLoad() && !m_sDelayedScreen.empty() )
		{
			delete pNewScreen;
			continue;
		}
		break;
	}

	LoadSharedBackground( pNewScreen );

	// Leaving the operator's menus writes what was changed there.
	if( pOldTop && pOldTop->GetScreenType() == SCREEN_TYPE_SYSTEM_MENU &&
		pNewScreen->GetScreenType() != SCREEN_TYPE_SYSTEM_MENU && PREFSMAN )
	{
		Trace( "Saving preferences on leaving the operator menus" );
		CStdString sError;
		if( !PREFSMAN->SavePrefsToDisk( &sError ) && LOG )
			LOG->Warn( "Saving the preferences failed: %s", sError.c_str() );
	}

	Trace( "... SetFromNewScreen" );
	SetFromNewScreen( pNewScreen, false );
}

void ScreenManager::LoadSharedBackground( Screen *pNewScreen )
{
	CStdString sPath;
	if( pNewScreen->UsesBackground() )
		sPath = THEME->GetPath( EC_BGANIMATIONS, pNewScreen->GetName(), "background" );

	if( sPath.empty() )
	{
		// A plain actor takes the place of the background, so that Update, Draw and the "Off"
		// command need no null check. Clearing the path makes the next screen with a background
		// load it afresh, even if it is the one just dropped.
		delete m_pSharedBGA;
		m_pSharedBGA = new Actor;
		m_sLastLoadedBackgroundPath = CStdString();
		return;
	}
	// The same background runs on undisturbed.
	if( sPath == m_sLastLoadedBackgroundPath )
		return;

	Actor *pNew = SCREENHOOKS().NewActor( sPath );
	if( pNew == nullptr )
		pNew = new Actor;
	delete m_pSharedBGA;
	m_pSharedBGA = pNew;
	m_pSharedBGA->PlayCommand( "On" );
	m_sLastLoadedBackgroundPath = sPath;
}

void ScreenManager::SetFromNewScreen( Screen *pNewScreen, bool bAddToTop )
{
	Trace( "ScreenManager::SetFromNewScreen()" );
	// Replacing empties the stack first; adding leaves the screens below, whose focus the caller
	// has already taken away.
	if( !bAddToTop )
		ClearScreenStack();
	m_ScreenStack.push_back( pNewScreen );
	RefreshCreditText();
	pNewScreen->PostScreenMessage( SM_FocusGained, 0 );
}

void ScreenManager::ClearScreenStack()
{
	// Only the top screen is told. Those below lost focus when AddNewScreenToTop or
	// PushModalScreen covered them.
	if( !m_ScreenStack.empty() )
		m_ScreenStack.back()->HandleScreenMessage( SM_FocusLost );
	m_ScreensToDelete.insert( m_ScreensToDelete.end(), m_ScreenStack.begin(), m_ScreenStack.end() );
	m_ScreenStack.clear();
}

void ScreenManager::AddNewScreenToTop( const CStdString &sName )
{
	ZeroNextUpdate();
	if( Screen *pTop = GetTopScreen() )
		pTop->HandleScreenMessage( SM_FocusLost );
	SetFromNewScreen( MakeNewScreen( sName ), true );
}

void ScreenManager::PushModalScreen( const std::function<Screen *()> &MakeScreen )
{
	if( Screen *pTop = GetTopScreen() )
		pTop->HandleScreenMessage( SM_FocusLost );
	// Called before this function returns, which is why the callers' lambdas may capture their
	// arguments by reference.
	Screen *pNew = MakeScreen();
	ZeroNextUpdate();
	SetFromNewScreen( pNew, true );
}

namespace
{
ScreenManager::MakeMiniMenuFn g_pfnMakeMiniMenu = nullptr;
}

void ScreenManager::SetMiniMenuMaker( MakeMiniMenuFn pfn )
{
	g_pfnMakeMiniMenu = pfn;
}

void ScreenManager::Prompt( ScreenMessage smSendOnPop, const CStdString &sText, int iPromptType, int iDefaultAnswer,
	void (*OnYes)( void * ), void (*OnNo)( void * ), void *pCallbackData )
{
	PushModalScreen( [&]() -> Screen * {
		// Built by hand rather than through the registry, since the constructor takes more than a
		// name; Init must therefore be called here.
		Screen *p = new ScreenPrompt( "ScreenPrompt", smSendOnPop, sText, (PromptType) iPromptType,
			(PromptAnswer) iDefaultAnswer, OnYes, OnNo, pCallbackData );
		p->Init();
		return p;
	} );
}

void ScreenManager::TextEntry( ScreenMessage smSendOnPop, const CStdString &sQuestion, const CStdString &sInitialAnswer,
	int iMaxInputLength, bool (*Validate)( const CStdString &, CStdString & ), void (*OnOK)( const CStdString & ),
	void (*OnCancel)(), bool bPassword )
{
	PushModalScreen( [&]() -> Screen * {
		Screen *p = new ScreenTextEntry( "ScreenTextEntry", smSendOnPop, sQuestion, sInitialAnswer,
			iMaxInputLength, Validate, OnOK, OnCancel, bPassword );
		p->Init();
		return p;
	} );
}

void ScreenManager::MiniMenu( const MenuDef *pDef, ScreenMessage smSendOnOK, ScreenMessage smSendOnCancel )
{
	if( g_pfnMakeMiniMenu == nullptr )
		RageFatalError( "The mini menu was asked for, but no mini menu class is registered." );
	PushModalScreen( [&]() { return g_pfnMakeMiniMenu( pDef, smSendOnOK, smSendOnCancel ); } );
}

void ScreenManager::PopTopScreen( ScreenMessage smSendToNewTop )
{
	if( m_ScreenStack.empty() )
		RageFatalError( "Can't pop Top Screen because no Top Screen was defined!" );
	Screen *pOld = m_ScreenStack.back();
	// The old screen hears of the loss while it is still on the stack. It is then queued, not
	// deleted, because a screen may pop itself. If it was the last one, smSendToNewTop goes to
	// nobody.
	pOld->HandleScreenMessage( SM_FocusLost );
	m_ScreenStack.pop_back();
	m_ScreensToDelete.push_back( pOld );

	if( Screen *pTop = GetTopScreen() )
	{
		pTop->HandleScreenMessage( smSendToNewTop );
		pTop->HandleScreenMessage( SM_FocusGained );
	}
}

void ScreenManager::PrepareScreen( const CStdString &sName )
{
	ZeroNextUpdate();
	// Drops an earlier screen of the same name before making the new one, so a name is in the list
	// once at most and the search can stop at the first match.
	for( int i = (int) m_PreparedScreens.size() - 1; i >= 0; --i )
	{
		if( m_PreparedScreens[i]->GetName() != sName )
			continue;
		delete m_PreparedScreens[i];
		m_PreparedScreens.erase( m_PreparedScreens.begin() + i );
		break;
	}
	m_PreparedScreens.push_back( MakeNewScreen( sName ) );
}

void ScreenManager::DeletePreparedScreens()
{
	ZeroNextUpdate();
	for( Screen *p: m_PreparedScreens )
		delete p;
	m_PreparedScreens.clear();
	// Textures can be collected only now that the deleted screens no longer refer to them.
	SCREENHOOKS().Collect( false );
}

void ScreenManager::EmptyDeleteQueue()
{
	// Update calls this every frame; without the early return each call would zero the next update
	// and time would stand still.
	if( m_ScreensToDelete.empty() )
		return;
	ZeroNextUpdate();
	// A screen's destructor may queue more; take the list first.
	std::vector<Screen *> vDelete;
	vDelete.swap( m_ScreensToDelete );
	for( Screen *p: vDelete )
		delete p;
	SCREENHOOKS().Collect( false );
}

void ScreenManager::PostMessageToTopScreen( ScreenMessage sm, float fDelay )
{
	if( Screen *pTop = GetTopScreen() )
		pTop->PostScreenMessage( sm, fDelay );
}

void ScreenManager::SendMessageToTopScreen( ScreenMessage sm )
{
	if( Screen *pTop = GetTopScreen() )
		pTop->HandleScreenMessage( sm );
}

void ScreenManager::SystemMessage( const CStdString &sMessage )
{
	// Stored before the broadcast, so that listeners can read the text through
	// GetCurrentSystemMessage. Hiding the message later broadcasts only and leaves the text in
	// place.
	m_sSystemMessage = sMessage;
	Trace( sMessage );
	Broadcast( "SystemMessage" );
}

void ScreenManager::SystemMessageNoAnimate( const CStdString &sMessage )
{
	m_sSystemMessage = sMessage;
	Broadcast( "SystemMessageNoAnimate" );
}

void ScreenManager::HideSystemMessage()
{
	Broadcast( "HideSystemMessage" );
}

void ScreenManager::OverlayMessage( const CStdString &sMessage )
{
	m_sOverlayMessage = sMessage;
	Broadcast( "OverlayMessage" );
}

void ScreenManager::HideOverlayMessage()
{
	Broadcast( "HideOverlayMessage" );
}

void ScreenManager::RefreshCreditText()
{
	Broadcast( "RefreshCreditText" );
	std::vector<CStdString> asJoined;
	// Sides count from 0 but are logged from 1: with only the second side joined the line reads
	// "P2", with both "P1, P2".
	for( int p = 0; p < NUM_PLAYERS; ++p )
		if( SCREENHOOKS().HumanPlayer( (PlayerNumber) p ) )
			asJoined.push_back( ssprintf( "P%i", p + 1 ) );
	const CStdString sJoined = asJoined.empty() ? CStdString( "none" ) : JoinStrings( ", ", asJoined );
	if( LOG )
		LOG->SetKeyedLine( "JOINED", "Players joined: %s", sJoined.c_str() );
}

void ScreenManager::PlaySharedBackgroundOffCommand()
{
	m_pSharedBGA->PlayCommand( "Off" );
}

void ScreenManager::PlaySharedSound( SharedSound s )
{
	// Counted before the checks, so the count rises even when nothing can be played.
	++m_iTimesPlayed[s];
	if( SOUNDMAN == nullptr || !m_Sounds[s].IsLoaded() )
		return;
	RageSoundParams p;
	// As stored: the unset -1 means the mix volume.
	p.m_fVolume = PREFSMAN ? PREFSMAN->m_fSoundVolume.Get() : -1;
	m_Sounds[s].Play( &p );
}

// Lua
namespace
{
int SetNewScreen( ScreenManager *p, lua_State *L ) { p->SetNewScreen( luaL_checkstring( L, 1 ) ); return 0; }
int GetTopScreen( ScreenManager *p, lua_State *L )
{
	// An empty stack gives Lua nil, so the one result announced by the return value is there in
	// both cases.
	Screen *pTop = p->GetTopScreen();
	if( pTop )
		pTop->PushSelf( L );
	else
		lua_pushnil( L );
	return 1;
}
int SystemMessage( ScreenManager *p, lua_State *L ) { p->SystemMessage( luaL_checkstring( L, 1 ) ); return 0; }
int SystemMessageNoAnimate( ScreenManager *p, lua_State *L ) { p->SystemMessageNoAnimate( luaL_checkstring( L, 1 ) ); return 0; }
int OverlayMessage( ScreenManager *p, lua_State *L ) { p->OverlayMessage( luaL_checkstring( L, 1 ) ); return 0; }
int HideOverlayMessage( ScreenManager *p, lua_State *L ) { p->HideOverlayMessage(); return 0; }

// The pair of nulls marks the end of the table, so new methods go above it.
const LuaMethod<ScreenManager> g_ScreenManagerMethods[] = {
	{ "SetNewScreen", SetNewScreen },
	{ "GetTopScreen", GetTopScreen },
	{ "SystemMessage", SystemMessage },
	{ "SystemMessageNoAnimate", SystemMessageNoAnimate },
	{ "OverlayMessage", OverlayMessage },
	{ "HideOverlayMessage", HideOverlayMessage },
	{ nullptr, nullptr }
};
}
REGISTER_LUA_SINGLETON_CLASS( ScreenManager, g_ScreenManagerMethods, "SCREENMAN", SCREENMAN )
