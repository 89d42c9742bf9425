/*
 * Runs the song choice, alone or together with a server. On SM_SongChanged, UpdateSongInfo sets
 * the current song, picks a difficulty for the enabled players in m_DC and plays the sample.
 * MenuStart either starts the song directly or sends it through NSMAN; in that case the start
 * waits for SM_ChangeSong, where ChangeSong looks the song up and answers or starts it. Both
 * routes end in StartSelectedSong, which hands song and steps to GAMESTATE. Input stays shut from
 * Init until the delayed SM_RefreshWheelLocation has been handled.
 */
#include "core/global.h"
#include "online/ScreenNetSelectMusic.h"
#include "actors/ActorUtil.h"
#include "charts/Style.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "engine/ScreenManager.h"
#include "engine/ScreenMessage.h"
#include "gamestate/GameState.h"
#include "input/InputMapper.h"
#include "menus/ThemeGraphic.h"
#include "online/NetProtocol.h"
#include "online/NetworkSyncManager.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "sound/GameSoundManager.h"
#include "themes/ThemeManager.h"

REGISTER_SCREEN_CLASS( ScreenNetSelectMusic );

AutoScreenMessage( SM_JXOnlinePack );
AutoScreenMessage( SM_ChangeSong );
AutoScreenMessage( SM_SetWheelSong );
AutoScreenMessage( SM_RefreshWheelLocation );
AutoScreenMessage( SM_BackFromPlayerOptions );
AutoScreenMessage( SM_NoSongs );

// The screen statuses reported to the server.
enum { STATUS_SELECTING = 1, STATUS_OPTIONS = 3 };

ScreenNetSelectMusic::ScreenNetSelectMusic( const CStdString &sName ): ScreenNetSelectBase( sName )
{
	if( LOG )
		LOG->Trace( "ScreenNetSelectMusic::ScreenNetSelectMusic()" );
	// NUM_DIFFICULTIES, one past the last real value, stands for no difficulty throughout this
	// class. Init replaces it for the enabled players; the others keep it.
	for( int p = 0; p < NUM_PLAYERS; ++p )
		m_DC[p] = NUM_DIFFICULTIES;
}

ScreenNetSelectMusic::~ScreenNetSelectMusic()
{
	if( LOG )
		LOG->Trace( "ScreenNetSelectMusic::~ScreenNetSelectMusic()" );
	delete m_pDiffBG;
}

void ScreenNetSelectMusic::Init()
{
	ScreenNetSelectBase::Init();
	const CStdString sName = GetName();

	m_pDiffBG = ThemeGraphic::Make( sName, "DiffBG", "DiffBG" );
	m_pDiffBG->SetWidth( THEME->GetMetricF( sName, "DiffBGWidth" ) );
	m_pDiffBG->SetHeight( THEME->GetMetricF( sName, "DiffBGHeight" ) );
	ActorUtil::SetXYAndOnCommand( m_pDiffBG, sName, this );
	AddChild( m_pDiffBG );

	FOREACH_EnabledPlayer( p )
	{
		// Looked up under "ScreenSelectMusic" and not under this screen's name, so the icon sheet
		// comes from that screen's graphics.
		m_DifficultyIcon[p].Load( THEME->GetPath( EC_GRAPHICS, "ScreenSelectMusic", ssprintf( "difficulty icons 1x%d", (int) NUM_DIFFICULTIES ) ) );
		m_DifficultyIcon[p].SetName( ssprintf( "DifficultyIconP%d", p + 1 ) );
		ActorUtil::SetXYAndOnCommand( &m_DifficultyIcon[p], sName, this );
		AddChild( &m_DifficultyIcon[p] );
		m_DC[p] = GAMESTATE->m_PreferredDifficulty[p].Get();

		m_DifficultyMeter[p].SetName( ssprintf( "MeterP%d", p + 1 ) );
		m_DifficultyMeter[p].Load( "DifficultyMeter" );
		ActorUtil::SetXYAndOnCommand( &m_DifficultyMeter[p], sName, this );
		AddChild( &m_DifficultyMeter[p] );
	}

	m_MusicWheel.SetName( "MusicWheel" );
	m_MusicWheel.Load( "MusicWheel" );
	ActorUtil::SetXYAndOnCommand( &m_MusicWheel, sName, this );
	AddChild( &m_MusicWheel );
	MoveToTail( &m_MusicWheel );

	m_BPMDisplay.SetName( "BPMDisplay" );
	m_BPMDisplay.Load();
	ActorUtil::SetXYAndOnCommand( &m_BPMDisplay, sName, this );
	AddChild( &m_BPMDisplay );

	FOREACH_EnabledPlayer( p )
	{
		m_OptionIconRow[p].SetName( ssprintf( "OptionIconsP%d", p + 1 ) );
		m_OptionIconRow[p].Load( p );
		m_OptionIconRow[p].Refresh();
		ActorUtil::SetXYAndOnCommand( &m_OptionIconRow[p], sName, this );
		AddChild( &m_OptionIconRow[p] );
	}

	m_soundChangeOpt.Load( THEME->GetPath( EC_SOUNDS, sName, "change opt" ) );
	m_soundChangeSel.Load( THEME->GetPath( EC_SOUNDS, sName, "change sel" ) );

	if( NSMAN )
	{
		NSMAN->SendScreenStatus( STATUS_SELECTING );
		NSMAN->SendPlayerOptions();
	}
	// These open again in two steps: the first Update posts the refresh, and handling the refresh
	// allows input.
	m_bInitialSelect = false;
	m_bAllowInput = false;
}

void ScreenNetSelectMusic::Update( float fDeltaTime )
{
	// The flag limits this to the first update. The refresh follows a second later, and Input
	// drops what it gets until then.
	if( !m_bInitialSelect )
	{
		m_bInitialSelect = true;
		PostScreenMessage( SM_RefreshWheelLocation, 1.0f );
	}
	ScreenNetSelectBase::Update( fDeltaTime );
}

void ScreenNetSelectMusic::Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI )
{
	if( !m_bAllowInput || IsTransitioning() )
		return;
	if( type == IET_RELEASE )
	{
		// The release of whatever button stops the wheel. Returning loses nothing, since the
		// base's ChatInput drops releases too.
		m_MusicWheel.Move( 0 );
		return;
	}

	// Other devices give 0, which is not a letter. The casts to unsigned char below are needed
	// because isalpha and toupper are undefined for negative values other than EOF.
	const char c = DeviceI.device == DEVICE_KEYBOARD ? DeviceI.ToChar() : 0;
	if( TypingBlocked() && isalpha( (unsigned char) c ) )
	{
		// With Ctrl held or no connection a letter is a jump and not chat: "b" goes to section
		// "B". Sections named by a letter need the title or artist order, so another order is
		// changed to title first.
		if( GAMESTATE->m_SortOrder != SORT_TITLE && GAMESTATE->m_SortOrder != SORT_ARTIST )
			m_MusicWheel.ChangeSort( SORT_TITLE );
		const CStdString sSection( 1, (char) toupper( (unsigned char) c ) );
		m_MusicWheel.SelectSection( sSection );
		m_MusicWheel.SetOpenGroup( sSection );
		m_MusicWheel.Move( +1 );
	}
	// The base stops a letter used for a jump, so the framework does not act on it as well.
	ScreenNetSelectBase::Input( DeviceI, type, GameI, MenuI, StyleI );
}

void ScreenNetSelectMusic::LeftAndRight( PlayerNumber pn, InputEventType type, int iDir )
{
	// Repeats are ignored because the wheel keeps moving until the release calls Move( 0 ).
	if( type != IET_FIRST_PRESS )
		return;
	const bool bBoth = INPUTMAPPER &&
		INPUTMAPPER->IsBeingPressed( MenuInput( pn, MENU_BUTTON_LEFT ) ) && INPUTMAPPER->IsBeingPressed( MenuInput( pn, MENU_BUTTON_RIGHT ) );
	// The second of the two presses gets here; the first has already moved the wheel.
	if( bBoth )
		m_MusicWheel.ChangeSort( SORT_MODE_MENU );
	else
		m_MusicWheel.Move( iDir );
}

void ScreenNetSelectMusic::MenuLeft( PlayerNumber pn, InputEventType type ) { LeftAndRight( pn, type, -1 ); }
void ScreenNetSelectMusic::MenuRight( PlayerNumber pn, InputEventType type ) { LeftAndRight( pn, type, +1 ); }

void ScreenNetSelectMusic::MenuUp( PlayerNumber pn, InputEventType type )
{
	if( type != IET_FIRST_PRESS )
		return;
	// Undone on SM_BackFromPlayerOptions, which reports STATUS_SELECTING again and clears
	// m_bEditing.
	if( NSMAN )
		NSMAN->SendScreenStatus( STATUS_OPTIONS );
	GAMESTATE->m_bEditing = true;
	SCREENMAN->AddNewScreenToTop( "ScreenPlayerOptions" );
}

void ScreenNetSelectMusic::MenuDown( PlayerNumber pn, InputEventType type )
{
	if( type != IET_FIRST_PRESS )
		return;
	// With player 2 alone in play, the key changes player 2's difficulty whichever side pressed
	// it.
	if( GAMESTATE->IsPlayerEnabled( PLAYER_2 ) && !GAMESTATE->IsPlayerEnabled( PLAYER_1 ) )
		pn = PLAYER_2;
	NextDifficulty( pn );
}

void ScreenNetSelectMusic::NextDifficulty( PlayerNumber pn )
{
	const Song *pSong = GAMESTATE->m_pCurSong.Get();
	const Style *pStyle = GAMESTATE->GetCurrentStyle();
	if( pSong == nullptr || pStyle == nullptr || pn < 0 || pn >= NUM_PLAYERS )
		return;
	bool bHas[NUM_DIFFICULTIES] = {};
	for( int d = 0; d < NUM_DIFFICULTIES; ++d )
		bHas[d] = pSong->GetStepsByDifficulty( pStyle->m_StepsType, (Difficulty) d ) != nullptr;

	// The search goes up from the current difficulty and then starts over from 0. If a song has 1
	// and 3, the choice goes from 1 to 3 and from 3 back to 1; a song with a single difficulty
	// lands on it again. With none, iNext stays NUM_DIFFICULTIES, and from that value a later
	// search skips the first loop and takes the lowest.
	int iNext = NUM_DIFFICULTIES;
	for( int d = m_DC[pn] + 1; d < NUM_DIFFICULTIES && iNext == NUM_DIFFICULTIES; ++d )
		if( d >= 0 && bHas[d] )
			iNext = d;
	for( int d = 0; d < NUM_DIFFICULTIES && iNext == NUM_DIFFICULTIES; ++d )
		if( bHas[d] )
			iNext = d;
	m_DC[pn] = (Difficulty) iNext;
	UpdateDifficulties( pn );
	// A song without steps for this style does not overwrite the preference, which UpdateSongInfo
	// starts from on the next song.
	if( m_DC[pn] < NUM_DIFFICULTIES )
		GAMESTATE->m_PreferredDifficulty[pn].Set( m_DC[pn] );
}

void ScreenNetSelectMusic::UpdateDifficulties( PlayerNumber pn )
{
	Song *pSong = GAMESTATE->m_pCurSong.Get();
	if( pSong == nullptr )
	{
		m_DifficultyIcon[pn].SetFromSteps( pn, nullptr );
		m_DifficultyMeter[pn].SetToNone();
		return;
	}
	// An edit and no difficulty both take the icon without steps; the meter below still shows an
	// edit's own steps.
	if( m_DC[pn] >= 0 && m_DC[pn] < DIFFICULTY_EDIT )
		m_DifficultyIcon[pn].ShowDifficulty( pn, m_DC[pn] );
	else
		m_DifficultyIcon[pn].SetFromSteps( pn, nullptr );

	const Style *pStyle = GAMESTATE->GetCurrentStyle();
	Steps *pSteps = pStyle && m_DC[pn] >= 0 && m_DC[pn] < NUM_DIFFICULTIES ? pSong->GetStepsByDifficulty( pStyle->m_StepsType, m_DC[pn] ) : nullptr;
	// Null when the song has no such steps, so GAMESTATE does not keep those of an earlier song.
	GAMESTATE->m_pCurSteps[pn].Set( pSteps );
	if( pSteps != nullptr )
		m_DifficultyMeter[pn].SetFromSteps( pSteps );
	else
		m_DifficultyMeter[pn].SetToNone();
	m_MusicWheel.RebuildWheelItems();
}

void ScreenNetSelectMusic::MenuStart( PlayerNumber pn )
{
	// Select runs first, whatever the entry is; entries that are not songs go no further.
	if( !m_MusicWheel.Select() || m_MusicWheel.GetSelectedType() != TYPE_SONG )
		return;
	Song *pSong = m_MusicWheel.GetSelectedSong();
	if( pSong == nullptr )
		return;
	GAMESTATE->m_pCurSong.Set( pSong );
	if( NSMAN == nullptr || !NSMAN->IsConnected() )
	{
		StartSelectedSong();
		return;
	}
	// ChangeSong compares these same three transliterated texts when it looks a song up. The song
	// does not start here; that waits for SM_ChangeSong.
	NSMAN->m_sChosenTitle = pSong->GetTranslitMainTitle();
	NSMAN->m_sChosenArtist = pSong->GetTranslitArtist();
	NSMAN->m_sChosenSubtitle = pSong->GetTranslitSubTitle();
	NSMAN->m_iSongChoiceMode = 2;
	NSMAN->SendSongChoice();
}

void ScreenNetSelectMusic::MenuBack( PlayerNumber pn )
{
	// The base stops the music for SM_ToNextScreen but not for the way back.
	if( SOUND )
		SOUND->StopMusic();
	TweenOffScreen();
	Cancel( SM_ToPrevScreen );
}

void ScreenNetSelectMusic::TweenOffScreen()
{
	ScreenNetSelectBase::TweenOffScreen();
	const CStdString sName = GetName();
	// The list type is spelled out because the pointers have different types and none could be
	// deduced.
	for( Actor *p: std::initializer_list<Actor *>{ &m_MusicWheel, m_pDiffBG, &m_BPMDisplay } )
		ActorUtil::OffCommand( *p, sName );
	FOREACH_EnabledPlayer( p )
	{
		ActorUtil::OffCommand( m_DifficultyIcon[p], sName );
		ActorUtil::OffCommand( m_DifficultyMeter[p], sName );
		ActorUtil::OffCommand( m_OptionIconRow[p], sName );
	}
}

void ScreenNetSelectMusic::StartSelectedSong()
{
	// A song set by ChangeSong goes before the wheel's choice, and clearing the pointer makes it
	// count once.
	Song *pSong = m_pSongToSelect ? m_pSongToSelect : m_MusicWheel.GetSelectedSong();
	m_pSongToSelect = nullptr;
	// Nothing to start on a section or an empty wheel.
	if( pSong == nullptr )
		return;
	GAMESTATE->m_pCurSong.Set( pSong );
	GAMESTATE->m_pPreferredSong = pSong;
	const Style *pStyle = GAMESTATE->GetCurrentStyle();
	FOREACH_EnabledPlayer( p )
	{
		if( m_DC[p] < NUM_DIFFICULTIES )
			GAMESTATE->m_PreferredDifficulty[p].Set( m_DC[p] );
		GAMESTATE->m_pCurSteps[p].Set( pStyle && m_DC[p] < NUM_DIFFICULTIES ? pSong->GetStepsByDifficulty( pStyle->m_StepsType, m_DC[p] ) : nullptr );
	}
	TweenOffScreen();
	StartTransitioning( SM_ToNextScreen );
}

void ScreenNetSelectMusic::UpdateSongInfo()
{
	Song *pSong = m_MusicWheel.GetSelectedSong();
	GAMESTATE->m_pCurSong.Set( pSong );
	// Without a song the displays are cleared and the music is left as it was.
	if( pSong == nullptr )
	{
		m_BPMDisplay.ShowNoBpm();
		FOREACH_EnabledPlayer( p )
			UpdateDifficulties( p );
		return;
	}
	m_BPMDisplay.ShowSongBpms( pSong );
	const Style *pStyle = GAMESTATE->GetCurrentStyle();
	FOREACH_EnabledPlayer( p )
	{
		// Starts from the preference and not from m_DC, so a fallback on one song does not carry
		// over to the next. The first loop looks for the preferred difficulty or a higher one, the
		// second for the highest below it: with preference 1, a song that has 0 and 2 gets 2; with
		// preference 3, a song that has 1 and 2 gets 2. Without a style the result is
		// NUM_DIFFICULTIES.
		const int iPreferred = GAMESTATE->m_PreferredDifficulty[p].Get();
		int iChosen = NUM_DIFFICULTIES;
		for( int d = std::max( 0, iPreferred ); d < NUM_DIFFICULTIES && iChosen == NUM_DIFFICULTIES; ++d )
			if( pStyle && pSong->GetStepsByDifficulty( pStyle->m_StepsType, (Difficulty) d ) )
				iChosen = d;
		for( int d = NUM_DIFFICULTIES - 1; d >= 0 && iChosen == NUM_DIFFICULTIES; --d )
			if( pStyle && pSong->GetStepsByDifficulty( pStyle->m_StepsType, (Difficulty) d ) )
				iChosen = d;
		m_DC[p] = (Difficulty) iChosen;
		UpdateDifficulties( p );
	}
	if( SOUND )
	{
		// Comparing paths lets a sample that is already playing go on when the same song is
		// reported again.
		const CStdString sMusic = pSong->GetMusicPath();
		if( !pSong->HasMusic() || SOUND->GetMusicPath() != sMusic )
			SOUND->StopMusic();
		if( pSong->HasMusic() && SOUND->GetMusicPath() != sMusic )
			SOUND->PlayMusic( sMusic, &pSong->m_Timing, true, pSong->m_fMusicSampleStartSeconds, pSong->m_fMusicSampleLengthSeconds );
	}
}

void ScreenNetSelectMusic::RefreshWheelAtItsPlace()
{
	// One step back and one forward cancel out. What Select returns is ignored, so unlike
	// MenuStart this does not go on to start the song.
	m_MusicWheel.Select();
	m_MusicWheel.Move( -1 );
	m_MusicWheel.Move( +1 );
	m_MusicWheel.Select();
}

void ScreenNetSelectMusic::ChangeSong()
{
	// HandleScreenMessage has checked NSMAN before the call. The three texts must match, without
	// regard to case, and the first match in SONGMAN's order is taken.
	Song *pFound = nullptr;
	if( SONGMAN )
		for( Song *p: SONGMAN->GetAllSongs() )
			if( p->GetTranslitArtist().CompareNoCase( NSMAN->m_sChosenArtist ) == 0 &&
				p->GetTranslitMainTitle().CompareNoCase( NSMAN->m_sChosenTitle ) == 0 &&
				p->GetTranslitSubTitle().CompareNoCase( NSMAN->m_sChosenSubtitle ) == 0 )
			{
				pFound = p;
				break;
			}

	// The answer carries the server's own texts back.
	auto Answer = [this]( int iMode ) {
		NSMAN->m_iSongChoiceMode = iMode;
		NSMAN->SendSongChoice();
	};
	// The mode is read once, so Answer may overwrite it inside the cases. Answers use 0 for a song
	// that was found and 1 for one that was not.
	switch( NSMAN->m_iSongChoiceMode )
	{
	case 0:
		Answer( pFound ? 0 : 1 );
		break;
	case 1:
		if( pFound == nullptr )
		{
			Answer( 1 );
			break;
		}
		// The retry's result is not looked at: the answer says that this machine has the song,
		// whether or not the wheel can show it.
		if( !m_MusicWheel.SelectSong( pFound ) )
		{
			m_MusicWheel.SetOpenGroup( "" );
			m_MusicWheel.SelectSong( pFound );
		}
		RefreshWheelAtItsPlace();
		Answer( 0 );
		break;
	case 2:
		// A missing song is neither started nor answered.
		if( pFound == nullptr )
			break;
		if( !m_MusicWheel.SelectSong( pFound ) )
		{
			m_MusicWheel.ChangeSort( SORT_GROUP );
			m_pSongToSelect = pFound;
			PostScreenMessage( SM_SetWheelSong, 0.71f );
		}
		RefreshWheelAtItsPlace();
		// The server's song, whether or not the wheel could show it yet.
		m_pSongToSelect = pFound;
		StartSelectedSong();
		break;
	// Does not need pFound: a song waiting in m_pSongToSelect goes first, then the wheel's.
	case 3:
		StartSelectedSong();
		break;
	default:
		break;
	}
}

void ScreenNetSelectMusic::HandleScreenMessage( ScreenMessage sm )
{
	if( sm == SM_RefreshWheelLocation )
	{
		RefreshWheelAtItsPlace();
		m_bAllowInput = true;
	}
	else if( sm == SM_SetWheelSong )
	{
		// StartSelectedSong may have taken the song by the time this delayed message arrives; the
		// wheel is then left alone.
		if( m_pSongToSelect )
			m_MusicWheel.SelectSong( m_pSongToSelect );
		m_pSongToSelect = nullptr;
	}
	else if( sm == SM_SongChanged )
		UpdateSongInfo();
	else if( sm == SM_BackFromPlayerOptions )
	{
		if( NSMAN )
		{
			NSMAN->SendScreenStatus( STATUS_SELECTING );
			NSMAN->SendPlayerOptions();
		}
		GAMESTATE->m_bEditing = false;
		FOREACH_EnabledPlayer( p )
			m_OptionIconRow[p].Refresh();
	}
	else if( sm == SM_NoSongs )
		SCREENMAN->SetNewScreen( THEME->GetMetric( GetName(), "NoSongsScreen" ) );
	else if( sm == SM_ChangeSong && NSMAN )
		ChangeSong();
	else if( sm == SM_JXOnlinePack && NSMAN )
	{
		NetPacket &p = NSMAN->m_ServicePacket;
		p.Position = 0;
		if( p.Read1() == 1 && p.Read1() == 0 )
		{
			p.Position = 0;
			NetProtocol::ServiceRoomTitle t;
			t.Read( p );
			if( t.iInRoom != 1 )
				SCREENMAN->SetNewScreen( THEME->GetMetric( GetName(), "RoomSelectScreen" ) );
		}
	}
	// The messages handled above come here too. Chat and user updates, and stopping the music on
	// the way to the next screen, depend on this call.
	ScreenNetSelectBase::HandleScreenMessage( sm );
}
