// Music selection input: wheel movement, the select-button menu, codes,
// late joining, the choice, the options prompt and the menu timer.

#include "core/global.h"
#include "menus/ScreenSelectMusic.h"
#include "charts/GameManager.h"
#include "charts/Style.h"
#include "charts/Steps.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerState.h"
#include "gamestate/Profile.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/StatsManager.h"
#include "input/CodeDetector.h"
#include "input/InputFilter.h"
#include "input/InputMapper.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "sound/GameSoundManager.h"
#include "themes/MessageManager.h"
#include "themes/ThemeManager.h"

// Routes each input event through a fixed chain of tests and turns Start, or the end of the menu
// timer, into a choice. Input deals in turn with the language key, late joining, the options
// prompt, an open options list, Select combinations, wheel movement and codes; Start comes last
// and calls MenuStart. OnMenuTimer ends in the same MenuStart, without a player. The flags
// m_bChoiceMade, m_bOptionsPromptOpen and m_bOptionsChosen tie these together: once a choice is
// made, browsing input is ignored and Start can only ask for the options.
static const int KEY_F9_BUTTON = 141, KEY_ESC_BUTTON = 132;
AutoScreenMessage( SM_AllowOptionsMenuRepeat );
AutoScreenMessage( SM_TweenOffOptionsMessage );

void ScreenSelectMusic::RefreshModifierDisplays()
{
	for( PlayerNumber pn: HumanPlayers() )
		if( m_bPlayerElements[pn] )
			m_OptionIconRow[pn].Refresh();
	CStdString s = GAMESTATE->m_SongOptions.GetString();
	// Puts each song option on a line of its own: "a, b" becomes two lines.
	s.Replace( ", ", "\n" );
	m_textSongOptions.SetText( s );
}

// Select counts as held if any enabled player holds it. The sound and the message belong to a
// change of that state, so this can be called on every event without repeating them.
void ScreenSelectMusic::RefreshSelectHold()
{
	ScreenWithMenuElements::ResetHelpText();
	bool bHeld = false;
	for( PlayerNumber pn: AllPlayers() )
		if( GAMESTATE->IsPlayerEnabled( pn ) && INPUTMAPPER && INPUTMAPPER->IsBeingPressed( MenuInput( pn, MENU_BUTTON_SELECT ) ) )
			bHeld = true;
	bHeld = bHeld && SELECT_MENU_AVAILABLE;
	// Until the sound is loaded the stored state does not change either, and no message goes out.
	if( bHeld != m_bSelectHeld && m_soundSelectPressed.IsLoaded() )
	{
		if( bHeld )
			PlayScreenSound( m_soundSelectPressed );
		m_bSelectHeld = bHeld;
		MESSAGEMAN->Broadcast( bHeld ? "SelectMenuOn" : "SelectMenuOff" );
	}
}

// The current game's "versus" style; none when the game has no such style.
static const Style *VersusStyle()
{
	std::vector<const Style *> v;
	GameManager::GetStylesForGame( GAMESTATE->m_pCurGame, v );
	for( const Style *s: v )
		if( CStdString( s->m_szName ) == "versus" )
			return s;
	return nullptr;
}

// Both tests come before the first change, so a refused join leaves coins, style and players as
// they were. Only after that are the coins taken, the side joined and the two-player style set.
bool ScreenSelectMusic::LateJoin( PlayerNumber pn )
{
	if( GAMESTATE->m_iCoins < GAMESTATE->GetCoinsNeededToJoin() )
		return false;
	const Style *pVersus = VersusStyle();
	if( pVersus == nullptr )
		return false; // no style to play two sides in: keep the coins
	GAMESTATE->m_iCoins -= GAMESTATE->GetCoinsNeededToJoin();
	SCREENMAN->PlayStartSound();
	GAMESTATE->JoinPlayer( pn );
	GAMESTATE->m_pCurStyle.Set( pVersus );
	// The newcomer starts on the chart the other side has selected, so both have steps for the
	// current song.
	GAMESTATE->m_pCurSteps[pn].Set( GAMESTATE->m_pCurSteps[pn == PLAYER_1 ? PLAYER_2 : PLAYER_1].Get() );
	PlayerState *ps = GAMESTATE->m_pPlayerState[pn];
	// Reset first, then the default modifiers on top, so that nothing set earlier on this side
	// carries over.
	ps->m_PlayerOptions = PlayerOptions();
	ps->m_PlayerOptions.FromString( PREFSMAN->m_sDefaultModifiers );
	// The new elements join the screen's actors, so the draw order has to be sorted again
	// afterwards.
	MakePlayerElements( pn );
	SortByDrawOrder();
	SCREENMAN->RefreshCreditText();
	MESSAGEMAN->Broadcast( "PlayerJoined" );
	return true;
}

void ScreenSelectMusic::Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI )
{
	MESSAGEMAN->Broadcast( "AnyInput" );
	if( DeviceI.device == DEVICE_KEYBOARD && int( DeviceI.button ) == KEY_F9_BUTTON )
	{
		// Repeats and the release are swallowed as well; otherwise holding the key would flip the
		// language back and forth.
		if( type != IET_FIRST_PRESS )
			return;
		PREFSMAN->m_bShowNativeLanguage.Set( !PREFSMAN->m_bShowNativeLanguage );
		m_MusicWheel.RebuildWheelItems();
		if( SHOW_COURSE_CONTENTS )
			m_CourseContentsList.SetFromGameState();
		return;
	}
	if( !GameI.IsValid() )
		return;

	// Has to come before the human-player test below, which would turn away a side that has not
	// joined yet. The event ends here even when LateJoin refuses.
	if( MenuI.IsValid() && MenuI.button == MENU_BUTTON_START && PREFSMAN->m_bLateJoin && !GAMESTATE->m_bSideIsJoined[MenuI.player] )
	{
		LateJoin( MenuI.player );
		return;
	}

	const PlayerNumber pn = GAMESTATE->GetCurrentStyle()->ControllerToPlayerNumber( GameI.controller );
	if( pn == PLAYER_INVALID || !GAMESTATE->IsHumanPlayer( pn ) )
		return;

	if( m_bChoiceMade && MenuI.button == MENU_BUTTON_START && type != IET_RELEASE && OPTIONS_MENU_AVAILABLE )
	{
		// Only one request counts, and only while the prompt is open.
		if( m_bOptionsChosen || !m_bOptionsPromptOpen )
			return;
		// The Start press that made the choice may still be held. Its repeats are ignored until
		// m_bOptionsRepeatAllowed is set, so that it does not ask for the options by itself.
		if( type != IET_FIRST_PRESS && !m_bOptionsRepeatAllowed )
			return;
		SCREENMAN->PlayStartSound();
		m_bOptionsChosen = true;
		if( THEME->GetMetricB( m_sName, "TweenOptionsMessageOffImmediately" ) )
		{
			// Timed so that the message's own Off ends with the out-tween.
			const float fOff = m_sprOptionsMessage.HasCommand( "Off" ) ? Actor::GetCommandLength( m_sprOptionsMessage.GetCommand( "Off" ) ) : 0;
			// MenuStart has already posted this message with the full display time; it is removed
			// so that the message goes out once, at the new time. With 1.0 second of out-tween
			// left and an Off of 0.3 the delay is 0.7, and a longer Off gives 0.
			ClearMessageQueue( SM_TweenOffOptionsMessage );
			PostScreenMessage( SM_TweenOffOptionsMessage, std::max( 0.0f, GetTweenTimeLeft() - fOff ) );
		}
		return;
	}
	if( IsTransitioning() || m_bChoiceMade )
		return;

	if( OptionsList *pList = m_pOptionsList[pn].get() )
	{
		// An open list takes every event of its player. If the event made the list close itself,
		// ClosePlayerOptionsList has nothing left to close but still sends the message.
		if( pList->IsOpened() )
		{
			pList->Input( DeviceI, type, GameI, MenuI, StyleI );
			if( !pList->IsOpened() )
				ClosePlayerOptionsList( pn );
			return;
		}
		if( type == IET_FIRST_PRESS && ( CodeDetector::EnteredCode( GameI.controller, CodeDetector::CODE_OPTIONS_LIST_OPEN1 ) ||
			CodeDetector::EnteredCode( GameI.controller, CodeDetector::CODE_OPTIONS_LIST_OPEN2 ) ) )
		{
			OpenPlayerOptionsList( pn );
			return;
		}
	}

	RefreshSelectHold();
	const bool bSelectHeld = SELECT_MENU_AVAILABLE && INPUTMAPPER->IsBeingPressed( MenuInput( pn, MENU_BUTTON_SELECT ) );
	// While Select is held, Left and Right change the difficulty instead of the song, and Start
	// opens the mode menu instead of choosing.
	if( bSelectHeld && type == IET_FIRST_PRESS )
	{
		switch( MenuI.button )
		{
		case MENU_BUTTON_LEFT: ChangeDifficulty( pn, -1 ); break;
		case MENU_BUTTON_RIGHT: ChangeDifficulty( pn, +1 ); break;
		case MENU_BUTTON_START:
			if( MODE_MENU_AVAILABLE )
				m_MusicWheel.ChangeSort( SORT_MODE_MENU );
			else
				PlayScreenSound( m_soundLocked );
			break;
		default: break;
		}
	}

	if( MenuI.button == MENU_BUTTON_LEFT || MenuI.button == MENU_BUTTON_RIGHT )
	{
		if( m_MusicWheel.IsRouletting() )
			return;
		// A held direction's repeat starts again once the other one lets go.
		if( type == IET_RELEASE )
			for( PlayerNumber p: HumanPlayers() )
				for( MenuButton mb: { MENU_BUTTON_LEFT, MENU_BUTTON_RIGHT } )
					INPUTMAPPER->ResetKeyRepeat( MenuInput( p, mb ) );
		// The wheel is shared, so the directions of all enabled players are combined. Players
		// holding Select are left out because their directions change the difficulty.
		bool bLeft = false, bRight = false;
		for( PlayerNumber p: AllPlayers() )
		{
			if( !GAMESTATE->IsPlayerEnabled( p ) )
				continue;
			if( SELECT_MENU_AVAILABLE && INPUTMAPPER->IsBeingPressed( MenuInput( p, MENU_BUTTON_SELECT ) ) )
				continue;
			bLeft |= INPUTMAPPER->IsBeingPressed( MenuInput( p, MENU_BUTTON_LEFT ) );
			bRight |= INPUTMAPPER->IsBeingPressed( MenuInput( p, MENU_BUTTON_RIGHT ) );
		}
		// Exactly one direction moves the wheel. If player 1 holds Left and player 2 holds Right,
		// both flags are set and the wheel is stopped instead.
		if( bLeft != bRight )
		{
			if( type != IET_RELEASE )
				m_MusicWheel.Move( bLeft ? -1 : +1 );
		}
		else
		{
			m_MusicWheel.Move( 0 );
			// A first press still steps one row when it goes against a direction already held, or
			// when the button is up again by the time its state is read.
			if( type == IET_FIRST_PRESS && !bSelectHeld )
				m_MusicWheel.ChangeMusicUnlessLocked( MenuI.button == MENU_BUTTON_LEFT ? -1 : +1 );
		}
	}
	if( bSelectHeld )
		return;

	// Back and Coin are handled before the first-press test, so their repeats and releases are
	// passed on too. The KEY_ESC_BUTTON key is the exception and goes back directly, whatever the
	// event type.
	switch( MenuI.button )
	{
	case MENU_BUTTON_BACK:
		if( DeviceI.device == DEVICE_KEYBOARD && int( DeviceI.button ) == KEY_ESC_BUTTON )
			MenuBack( pn );
		else
			Screen::MenuBack( pn, type );
		return;
	case MENU_BUTTON_COIN: Screen::MenuCoin( pn, type ); return;
	default: break;
	}
	if( type != IET_FIRST_PRESS )
		return;

	const bool bExtra1 = GAMESTATE->IsExtraStage(), bExtra2 = GAMESTATE->IsExtraStage2();
	const GameController gc = GameI.controller;
	// The first extra stage locks the difficulty only if the theme says so, the second in every
	// case.
	const bool bDifficultyLocked = ( bExtra1 && THEME->GetMetricB( m_sName, "LockDifficultyExtraStage" ) ) || bExtra2;
	if( CodeDetector::EnteredEasierDifficulty( gc ) )
	{
		if( bDifficultyLocked ) PlayScreenSound( m_soundLocked ); else ChangeDifficulty( pn, -1 );
		return;
	}
	if( CodeDetector::EnteredHarderDifficulty( gc ) )
	{
		if( bDifficultyLocked ) PlayScreenSound( m_soundLocked ); else ChangeDifficulty( pn, +1 );
		return;
	}
	if( CodeDetector::EnteredCode( gc, CodeDetector::CODE_MODE_MENU1 ) || CodeDetector::EnteredCode( gc, CodeDetector::CODE_MODE_MENU2 ) )
	{
		if( MODE_MENU_AVAILABLE ) m_MusicWheel.ChangeSort( SORT_MODE_MENU ); else PlayScreenSound( m_soundLocked );
		return;
	}
	// Counts through the sort codes, which relies on CODE_NEXT_SORT1 to CODE_NEXT_SORT4 having
	// consecutive values.
	for( int c = CodeDetector::CODE_NEXT_SORT1; c <= CodeDetector::CODE_NEXT_SORT4; ++c )
		if( CodeDetector::EnteredCode( gc, c ) )
		{
			if( ( bExtra1 && !PREFSMAN->m_bPickExtraStage ) || bExtra2 ) PlayScreenSound( m_soundLocked ); else m_MusicWheel.NextSort();
			return;
		}
	// The extra-stage tests come first so that ApplyOptionCodes, which changes the options itself,
	// is not even called there.
	if( !bExtra1 && !bExtra2 && CodeDetector::ApplyOptionCodes( gc ) )
	{
		PlayScreenSound( m_soundOptionChange );
		RefreshModifierDisplays();
		return;
	}
	// Tested after the codes, so a Start that completes a code does not choose the song as well.
	if( MenuI.button == MENU_BUTTON_START )
		MenuStart( pn );
}

// The first match wins: a song played before in this session, then one never played on this
// machine, then a chart of meter 10 or more for any human player, then the general comment.
CStdString ScreenSelectMusic::ChoiceComment() const
{
	const Song *pSong = GAMESTATE->m_pCurSong.Get();
	if( STATSMAN )
	{
		const auto &v = STATSMAN->m_vPlayedStageStats;
		// Event mode looks at the last five stages only: with 8 played the loop covers indices 3
		// to 7. The size test also keeps the unsigned subtraction from wrapping when there are
		// fewer than five.
		const size_t iFirst = PREFSMAN->m_bEventMode && v.size() > 5 ? v.size() - 5 : 0;
		for( size_t i = iFirst; i < v.size(); ++i )
			if( !v[i].vpPlayedSongs.empty() && v[i].vpPlayedSongs.back() == pSong )
				return "select music comment repeat";
	}
	if( PROFILEMAN && PROFILEMAN->GetSongNumTimesPlayed( pSong, PROFILE_SLOT_MACHINE ) == 0 )
		return "select music comment new";
	for( PlayerNumber pn: HumanPlayers() )
		if( GAMESTATE->m_pCurSteps[pn].Get() && GAMESTATE->m_pCurSteps[pn].Get()->GetMeter() >= 10 )
			return "select music comment hard";
	return "select music comment general";
}

void ScreenSelectMusic::OpenPlayerOptionsList( PlayerNumber pn )
{
	OptionsList *pList = m_pOptionsList[pn].get();
	if( pList == nullptr || pList->IsOpened() )
		return;
	pList->Open();
	MESSAGEMAN->Broadcast( ssprintf( "OptionsListOpenedP%d", pn + 1 ) );
}

// Sends the message even if the list is already closed, because Input calls this after a list has
// closed itself.
void ScreenSelectMusic::ClosePlayerOptionsList( PlayerNumber pn )
{
	OptionsList *pList = m_pOptionsList[pn].get();
	if( pList == nullptr )
		return;
	if( pList->IsOpened() )
		pList->Close();
	MESSAGEMAN->Broadcast( ssprintf( "OptionsListClosedP%d", pn + 1 ) );
}

// Turns the selected row into the choice and starts the way out. The player is not read, which is
// why OnMenuTimer can pass PLAYER_INVALID. If a card song cannot be copied, m_bChoiceMade stays
// false and browsing goes on.
void ScreenSelectMusic::MenuStart( PlayerNumber pn )
{
	// An open list owns Start while the timer still shows a whole second;
	// at the end of the time the lists close and the choice goes on.
	for( PlayerNumber p: AllPlayers() )
	{
		OptionsList *pList = m_pOptionsList[p].get();
		if( pList == nullptr || !pList->IsOpened() || !GAMESTATE->IsPlayerEnabled( p ) )
			continue;
		MenuElementSeams::Timer *pTimer = GetMenuTimer();
		if( pTimer && pTimer->GetSeconds() >= 1 )
			return;
		ClosePlayerOptionsList( p );
	}
	if( !m_MusicWheel.Select() )
		return;
	switch( m_MusicWheel.GetSelectedType() )
	{
	case TYPE_COURSE:
	{
		SCREENMAN->PlayStartSound();
		m_sLastComment = "select course comment general";
		SOUND->PlayOnceFromAnnouncer( m_sLastComment );
		Course *pCourse = m_MusicWheel.GetSelectedCourse();
		// On failure the error has already been shown; leaving here keeps the play mode and the
		// life settings unchanged.
		if( !PrepareCourseCustomSongs( *pCourse ) )
			break;
		GAMESTATE->m_PlayMode = pCourse->GetPlayMode();
		// A course without its own lives keeps the current life type; one with 4 lives switches to
		// a battery of 4.
		if( pCourse->m_iLives > 0 )
		{
			GAMESTATE->m_SongOptions.m_LifeType = SongOptions::LIFE_BATTERY;
			GAMESTATE->m_SongOptions.m_iBatteryLives = pCourse->m_iLives;
		}
		m_bChoiceMade = true;
		break;
	}
	case TYPE_SONG:
	case TYPE_PORTAL:
	{
		SCREENMAN->PlayStartSound();
		Song *pSong = m_MusicWheel.GetSelectedSong();
		MenuElementSeams::Timer *pTimer = GetMenuTimer();
		if( pSong && pSong->IsCustomSong() && pTimer && pTimer->GetSeconds() < 1 )
		{
			// No time left for a copy: a random song instead.
			m_MusicWheel.StartRandom();
			m_bChoiceMade = m_MusicWheel.Select();
		}
		else if( pSong && pSong->IsCustomSong() )
			m_bChoiceMade = ValidateCustomSong( *pSong );
		else
			m_bChoiceMade = true;
		m_sLastComment = ChoiceComment();
		SOUND->PlayOnceFromAnnouncer( m_sLastComment );
		// Choosing a single song ends a course mode that is still set from before.
		if( GAMESTATE->IsCourseMode() )
			GAMESTATE->m_PlayMode = PLAY_MODE_REGULAR;
		break;
	}
	default:
		break;
	}

	if( m_bChoiceMade )
	{
		MESSAGEMAN->Broadcast( "SongChosen" );
		HideAllElements();
		if( OPTIONS_MENU_AVAILABLE )
		{
			m_sprOptionsMessage.PlayCommand( "On" );
			m_bOptionsPromptOpen = true;
			PostScreenMessage( SM_AllowOptionsMenuRepeat, 0.5f );
		}
		// The pictures still waiting are dropped, since the elements are on their way out. The
		// call must come before StartTransitioning, because ServicePendingLoads returns early
		// during the out-transition and a preview that is due would not start.
		Pending().bBanner = Pending().bCDTitle = false;
		ServicePendingLoads();
		if( OPTIONS_MENU_AVAILABLE )
		{
			// With the prompt, the transition carries no message of its own;
			// SM_TweenOffOptionsMessage follows after the theme's display time, unless Input posts
			// it anew with a shorter delay.
			StartTransitioning( SM_None );
			PostScreenMessage( SM_TweenOffOptionsMessage, THEME->GetMetricF( m_sName, "ShowOptionsMessageSeconds" ) );
		}
		else
			StartTransitioning( SM_BeginFadingOut );
	}

	// Worked out again each time Select succeeds, whether or not a choice was made, so the flag
	// follows the current song.
	if( GAMESTATE->IsExtraStage() && PREFSMAN->m_bPickExtraStage )
	{
		Song *pSong = nullptr;
		Steps *pSteps = nullptr;
		ExtraStageOptions opts;
		if( SONGMAN->GetExtraStageInfo( false, pSong, pSteps, opts ) && pSong )
			m_bPickedExtraStageSong = GAMESTATE->m_pCurSong.Get() == pSong;
		else
		{
			LOG->Warn( "No extra-stage song for the current style." );
			m_bPickedExtraStageSong = false;
		}
		// Only the song the library would have locked onto leads on to a
		// second extra stage; a free pick ends the game after this one.
		GAMESTATE->m_bAllowExtraStage2 = m_bPickedExtraStageSong;
	}
}

void ScreenSelectMusic::OnMenuTimer()
{
	// Whatever the timer set going gets fifteen more seconds to finish.
	auto RunAgain = [this] {
		if( MenuElementSeams::Timer *pTimer = GetMenuTimer() )
		{
			pTimer->SetSeconds( 15 );
			pTimer->Start();
		}
	};
	if( m_MusicWheel.IsRouletting() )
	{
		// Acts as a Start press on the spinning wheel, and the extra time lets it come to rest.
		MenuStart( PLAYER_INVALID );
		RunAgain();
		return;
	}
	const WheelItemType t = m_MusicWheel.GetSelectedType();
	if( DO_ROULETTE_ON_MENU_TIMER )
	{
		// Only a song row is taken as it stands. From other rows a roulette starts, and when its
		// fifteen seconds are over the branch above ends it.
		if( t == TYPE_SONG )
			MenuStart( PLAYER_INVALID );
		else
		{
			m_MusicWheel.StartRoulette();
			RunAgain();
		}
		return;
	}
	// Stops any movement from a held direction before the row is chosen.
	m_MusicWheel.Move( 0 );
	// These rows hold no song or course to play, so the wheel first starts a random pick. Songs,
	// portals, courses and random rows go straight to MenuStart.
	if( t == TYPE_SECTION || t == TYPE_ROULETTE || t == TYPE_SORT || t == TYPE_GENERIC )
		m_MusicWheel.StartRandom();
	MenuStart( PLAYER_INVALID );
	RunAgain();
}
