/*
 * Shows a debug menu over the running game and carries out its lines. OverlayInput matches a key
 * against a table of lines, asks whether pay mode refuses the line, lets DoAction change the
 * preference, game state or service behind it, then refreshes the texts and usually reports the
 * line as a system message. The table, the enumerators and the text arrays share one index, so one
 * number picks a line's key, value, colour and action. The shown, halted and muted flags live
 * outside the screen object, where the static queries can read them without an instance.
 */
#include "core/global.h"
#include "engine/ScreenDebugOverlay.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageTimer.h"
#include "core/RageUtil.h"
#include "display/RageDisplay.h"
#include "engine/ScreenHooks.h"
#include "engine/ScreenManager.h"
#include "engine/ScreenSystemLayer.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerState.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/SongOptions.h"
#include "input/MemoryCardManager.h"
#include "sound/GameSoundManager.h"
#include "sound/RageSoundManager.h"
#include "themes/MessageManager.h"
#include "themes/ScreenDimensions.h"
#include "themes/ThemeManager.h"
#include <cmath>

REGISTER_SCREEN_CLASS( ScreenDebugOverlay );
AutoScreenMessage( SM_NotesEnded );

namespace
{
// These are cast to DeviceButton or compared with one, so they must agree with the keyboard codes
// of that type.
enum
{
	KEY_BACKQUOTE = 96, KEY_TAB = 129, KEY_F2 = 134, KEY_F3 = 135,
	KEY_F6 = 138, KEY_F7 = 139, KEY_F8 = 140, KEY_RALT = 154
};

// The order must match g_Lines below, entry for entry: a line inserted in only one of them would
// shift the keys and titles of those after it.
enum Line
{
	LINE_AUTOPLAY, LINE_ASSIST_TICK, LINE_AUTOSYNC, LINE_COIN_MODE, LINE_HALT, LINE_LIGHTS_DEBUG,
	LINE_MONKEY_INPUT, LINE_INPUT_MODE, LINE_STATS, LINE_VSYNC, LINE_RESET_WINDOW, LINE_BLANK1, LINE_BLANK2,
	LINE_NOTES_ENDED, LINE_MUTE, LINE_RELOAD, LINE_RELOAD_THEME, LINE_WRITE_PROFILES, LINE_WRITE_PREFS,
	LINE_MENU_TIMER, LINE_FORCE_CRASH, LINE_BUILD_NUMBER, LINE_UPTIME
};

// The debug key works while the menu is shown; the gameplay key works while a gameplay screen is
// on top, even with the menu hidden.
struct LineDef
{
	const char *szName;
	char cDebugKey;   // 0: none
	int iGameplayKey; // 0: none
};
const LineDef g_Lines[ScreenDebugOverlay::NUM_LINES] = {
	{ "AutoPlay", 0, KEY_F8 },
	{ "AssistTick", 0, KEY_F7 },
	{ "AutoSync", 0, KEY_F6 },
	{ "CoinMode", '1', 0 },
	{ "Halt", '2', 0 },
	{ "Lights Debug", '3', 0 },
	{ "MonkeyInput", '4', 0 },
	{ "Input Mode", '5', 0 },
	{ "Rendering Stats", '6', 0 },
	{ "Vsync", '7', 0 },
	{ "Reset Window Size/Position", '8', 0 },
	{ "", '9', 0 },
	{ "", '0', 0 },
	{ "Send Notes Ended", 'q', 0 },
	{ "Mute", 'w', 0 },
	{ "Reload", 'e', 0 },
	{ "Reload Theme and Textures", 'r', 0 },
	{ "Write Profiles", 't', 0 },
	{ "Write Preferences", 'y', 0 },
	{ "Menu Timer", 'u', 0 },
	{ "Force Crash", 'i', 0 },
	{ "Show Build Number", 'o', 0 },
	{ "Uptime", 0, 0 },
};

// Kept at file level, so the state outlasts a rebuilt overlay screen.
bool g_bShown = false, g_bHalted = false, g_bMuted = false;
ScreenDebugOverlay::ClockFn g_pfnClock = nullptr;
float g_fHaltTimerStart = 0;

// A clock set through SetClock replaces the system one for both the uptime and the halt reminder.
float Now()
{
	return g_pfnClock ? g_pfnClock() : ScreenSystemLayer::GetClockSeconds();
}

const char *OnOff( bool b ) { return b ? "on" : "off"; }

bool TopIsGameplay()
{
	Screen *pTop = SCREENMAN ? SCREENMAN->GetTopScreen() : nullptr;
	return pTop && pTop->GetScreenType() == SCREEN_TYPE_GAMEPLAY;
}

bool TopIsSystemMenu()
{
	Screen *pTop = SCREENMAN ? SCREENMAN->GetTopScreen() : nullptr;
	return pTop && pTop->GetScreenType() == SCREEN_TYPE_SYSTEM_MENU;
}

void TogglePref( Preference<bool> &p ) { p.Set( !p.Get() ); }

// Halting works by feeding the input filter a held Tab and backquote; nothing else here stops the
// game. Ending the halt feeds the matching releases, without which both keys would still count as
// down.
void ApplyHaltKeys()
{
	if( !INPUTFILTER )
		return;
	for( int iKey: { KEY_TAB, KEY_BACKQUOTE } )
		INPUTFILTER->ButtonPressed( DeviceInput( DEVICE_KEYBOARD, (DeviceButton) iKey, g_bHalted ? 1.0f : 0.0f, RageTimer() ), g_bHalted );
}

// Switching a pay machine to free play, or crashing it, from any keyboard
// would be a way around the coin box: in pay mode these lines work only on
// the operator's own screens.
bool RefusedInPayMode( int iLine )
{
	// The test looks at the current mode, so switching into pay mode is allowed from any screen,
	// while switching out of it needs a system menu on top.
	if( iLine != LINE_COIN_MODE && iLine != LINE_FORCE_CRASH )
		return false;
	if( !PREFSMAN || PREFSMAN->m_CoinMode.Get() != PrefsManager::COIN_MODE_PAY || TopIsSystemMenu() )
		return false;
	return true;
}

// Joins the keys a line has: both kinds would read as the debug key, " or ", then the gameplay key
// with " in gameplay". A line without keys gives an empty text, which UpdateText relies on to
// leave out the colon.
CStdString KeyName( const LineDef &d )
{
	std::vector<CStdString> as;
	if( d.cDebugKey )
		as.push_back( DeviceInput( DEVICE_KEYBOARD, (DeviceButton) d.cDebugKey ).ToString() );
	if( d.iGameplayKey )
		as.push_back( DeviceInput( DEVICE_KEYBOARD, (DeviceButton) d.iGameplayKey ).ToString() + " in gameplay" );
	CStdString s;
	for( size_t i = 0; i < as.size(); ++i )
		s += ( i ? " or " : "" ) + as[i];
	return s;
}

void WriteProfiles()
{
	// The coin bookkeeping keeps its own file current with every coin.
	if( !PROFILEMAN )
		return;
	// The machine profile is saved whether or not a player has a profile of their own.
	PROFILEMAN->SaveMachineProfile();
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		const PlayerNumber pn = (PlayerNumber) p;
		if( !PROFILEMAN->IsPersistentProfile( pn ) )
			continue;
		if( PROFILEMAN->ProfileWasLoadedFromMemoryCard( pn ) && MEMCARDMAN )
		{
			// The card has to be mounted before the save and is released straight after it, one
			// player at a time.
			MEMCARDMAN->MountCard( pn, 10 );
			PROFILEMAN->SaveProfile( pn );
			MEMCARDMAN->UnmountCard( pn );
		}
		else
			PROFILEMAN->SaveProfile( pn );
	}
}
}

void ScreenDebugOverlay::SetClock( ClockFn pfn ) { g_pfnClock = pfn; }
bool ScreenDebugOverlay::IsShown() { return g_bShown; }
bool ScreenDebugOverlay::IsHalted() { return g_bHalted; }
bool ScreenDebugOverlay::IsMuted() { return g_bMuted; }
// Resets the flags and the timer only. Keys already fed to the input filter and the mixer's volume
// stay as they are.
void ScreenDebugOverlay::ResetState()
{
	g_bShown = g_bHalted = g_bMuted = false;
	g_fHaltTimerStart = Now();
}

ScreenDebugOverlay::ScreenDebugOverlay( const CStdString &sName ): Screen( sName )
{
}

ScreenDebugOverlay::~ScreenDebugOverlay()
{
	// The children are members of this class, destroyed before the base class is. Detaching them
	// first keeps the frame from holding pointers to destroyed actors.
	RemoveAllChildren();
}

void ScreenDebugOverlay::Init()
{
	Screen::Init();
	m_bRAltHeld = false;

	const float fWidth = ScreenDimensions::GetScreenWidth(), fHeight = ScreenDimensions::GetScreenHeight();
	// Half-transparent black over the whole screen, added ahead of the texts so that it comes
	// first among the children.
	m_quadBackground.StretchTo( RectF( 0, 0, fWidth, fHeight ) );
	m_quadBackground.SetDiffuse( RageColor( 0, 0, 0, 0.5f ) );
	AddChild( &m_quadBackground );

	m_textHeader.LoadFromFont( THEME->GetPathF( "ScreenDebugOverlay title" ) );
	m_textHeader.SetHorizAlign( align_left );
	m_textHeader.SetXY( 20, 20 );
	m_textHeader.SetZoom( 1 );
	m_textHeader.SetText( "Debug Menu" );
	AddChild( &m_textHeader );

	const CStdString sLineFont = THEME->GetPathF( "ScreenDebugOverlay line" );
	for( int i = 0; i < NUM_LINES; ++i )
	{
		m_textButton[i].LoadFromFont( sLineFont );
		m_textButton[i].SetHorizAlign( align_right );
		m_textButton[i].SetShadowLength( 2 );
		AddChild( &m_textButton[i] );
		m_textFunction[i].LoadFromFont( sLineFont );
		m_textFunction[i].SetHorizAlign( align_left );
		m_textFunction[i].SetShadowLength( 2 );
		AddChild( &m_textFunction[i] );
	}
	// Sets the visibility at once, and fills the texts too if the screen is rebuilt while the menu
	// is shown.
	Update( 0 );
}

void ScreenDebugOverlay::Update( float fDeltaTime )
{
	// While hidden, the base update is skipped as well, so this screen's tweens and queued
	// messages stand still.
	SetVisible( g_bShown );
	if( !g_bShown )
		return;
	Screen::Update( fDeltaTime );
	UpdateText();
}

// Gives the text shown after a line's title. An empty result means the line has no value, and
// UpdateText then leaves out the dash. Most cases read PREFSMAN without a check, so it must exist
// by the time texts are built.
CStdString ScreenDebugOverlay::GetLineValue( int iLine ) const
{
	switch( iLine )
	{
	case LINE_AUTOPLAY:
		switch( PREFSMAN->m_iAutoPlay.Get() )
		{
		case PC_AUTOPLAY: return "on";
		case PC_CPU: return "CPU";
		default: return "off"; // human, or a number only a preferences file holds
		}
	case LINE_ASSIST_TICK: return OnOff( GAMESTATE && GAMESTATE->m_SongOptions.m_bAssistTick );
	case LINE_AUTOSYNC:
		// Without a game state the line reads as off.
		switch( GAMESTATE ? GAMESTATE->m_SongOptions.m_AutosyncType : (int) SongOptions::AUTOSYNC_OFF )
		{
		case SongOptions::AUTOSYNC_OFF: return "off";
		case SongOptions::AUTOSYNC_SONG: return "Song";
		case SongOptions::AUTOSYNC_MACHINE: return "Machine";
		default: ASSERT( 0 ); return "";
		}
	case LINE_COIN_MODE:
	{
		static const char *const szModes[] = { "home", "pay", "free" };
		// The range check guards the lookup: a mode outside 0 to 2 shows no value.
		const int i = PREFSMAN->m_CoinMode.Get();
		return i >= 0 && i < 3 ? szModes[i] : "";
	}
	case LINE_HALT: return OnOff( g_bHalted );
	case LINE_LIGHTS_DEBUG: return OnOff( PREFSMAN->m_bDebugLights.Get() );
	case LINE_MONKEY_INPUT: return OnOff( PREFSMAN->m_bMonkeyInput.Get() );
	case LINE_INPUT_MODE: return PREFSMAN->m_bInputDuplication.Get() ? "BothAtOnce" : "Normal";
	case LINE_STATS: return OnOff( PREFSMAN->m_bShowStats.Get() );
	case LINE_VSYNC: return OnOff( PREFSMAN->m_bVsync.Get() );
	case LINE_MUTE: return OnOff( g_bMuted );
	case LINE_RELOAD:
	{
		Screen *pTop = SCREENMAN ? SCREENMAN->GetTopScreen() : nullptr;
		return pTop ? pTop->GetName() : CStdString();
	}
	case LINE_MENU_TIMER: return OnOff( PREFSMAN->m_bMenuTimer.Get() );
	case LINE_BUILD_NUMBER: return OnOff( PREFSMAN->m_bShowBuildNumber.Get() );
	case LINE_UPTIME:
	{
		// 125.25 s gives "02:05.250". Minutes are not split into hours, so 3725 s starts with
		// "62:05". The milliseconds are capped at 999 to keep three digits, and a negative clock
		// reads as zero.
		const float fSecs = std::max( 0.0f, Now() );
		const int iMinutes = (int) ( fSecs / 60 ), iSeconds = (int) fSecs % 60;
		const int iMillis = std::min( 999, (int) ( ( fSecs - std::floor( fSecs ) ) * 1000 ) );
		return ssprintf( "%02d:%02d.%03d", iMinutes, iSeconds, iMillis );
	}
	default: return "";
	}
}

// Chooses between white and grey for UpdateText. Lines that only perform an action, and the coin
// mode, fall to the default and stay white; the uptime is kept grey.
bool ScreenDebugOverlay::IsLineOn( int iLine ) const
{
	switch( iLine )
	{
	case LINE_AUTOPLAY: return PREFSMAN->m_iAutoPlay.Get() != PC_HUMAN;
	case LINE_ASSIST_TICK: return GAMESTATE && GAMESTATE->m_SongOptions.m_bAssistTick;
	case LINE_AUTOSYNC: return GAMESTATE && GAMESTATE->m_SongOptions.m_AutosyncType != SongOptions::AUTOSYNC_OFF;
	case LINE_HALT: return g_bHalted;
	case LINE_LIGHTS_DEBUG: return PREFSMAN->m_bDebugLights.Get();
	case LINE_MONKEY_INPUT: return PREFSMAN->m_bMonkeyInput.Get();
	case LINE_INPUT_MODE: return PREFSMAN->m_bInputDuplication.Get();
	case LINE_STATS: return PREFSMAN->m_bShowStats.Get();
	case LINE_VSYNC: return PREFSMAN->m_bVsync.Get();
	case LINE_MUTE: return g_bMuted;
	case LINE_MENU_TIMER: return PREFSMAN->m_bMenuTimer.Get();
	case LINE_BUILD_NUMBER: return PREFSMAN->m_bShowBuildNumber.Get();
	case LINE_UPTIME: return false;
	default: return true;
	}
}

void ScreenDebugOverlay::UpdateText()
{
	const float fCenterX = ScreenDimensions::GetScreenWidth() / 2, fHeight = ScreenDimensions::GetScreenHeight();
	for( int i = 0; i < NUM_LINES; ++i )
	{
		// The 23 lines have 22 gaps between them. On a height of 480 the first line is at 60 and
		// the last at 60 + 22 * 380 / 22 = 440, which leaves 40 below.
		const float fY = 60 + i * ( fHeight - 100 ) / 22;
		BitmapText &button = m_textButton[i], &function = m_textFunction[i];
		button.SetXY( fCenterX - 50, fY );
		function.SetXY( fCenterX - 30, fY );
		button.SetZoom( 0.7f );
		function.SetZoom( 0.7f );
		const RageColor c = IsLineOn( i ) ? RageColor( 1, 1, 1, 1 ) : RageColor( 0.6f, 0.6f, 0.6f, 1 );
		button.SetDiffuse( c );
		function.SetDiffuse( c );
		const CStdString sKeys = KeyName( g_Lines[i] );
		button.SetText( sKeys.empty() ? sKeys : sKeys + ": " );
		const CStdString sValue = GetLineValue( i );
		// A muted game shows "Mute - on"; a line without a value shows its title alone.
		function.SetText( g_Lines[i].szName + ( sValue.empty() ? CStdString() : " - " + sValue ) );
	}
	// Repeats the log warning every five seconds of a halt, but only as long as the texts are
	// being refreshed, which a hidden menu doesn't do by itself.
	if( g_bHalted && Now() - g_fHaltTimerStart >= 5 )
	{
		g_fHaltTimerStart = Now();
		LOG->Warn( "Game halted" );
	}
}

void ScreenDebugOverlay::DoAction( int iLine )
{
	switch( iLine )
	{
	case LINE_AUTOPLAY:
	{
		// Written on every switch, so pressing the key without right Alt brings the text back.
		if( GAMESTATE )
			GAMESTATE->m_bHideAutoPlayText = m_bRAltHeld;
		// A number outside the three (from a preferences file) reads as
		// human, so it steps on to autoplay.
		const int iOld = PREFSMAN->m_iAutoPlay.Get();
		// The modulo wraps the last controller back to 0, so this needs the three numbered 0 to 2.
		const int iNext = iOld >= PC_HUMAN && iOld <= PC_CPU ? ( iOld + 1 ) % 3 : (int) PC_AUTOPLAY;
		PREFSMAN->m_iAutoPlay.Set( iNext );
		if( GAMESTATE )
		{
			for( int i = 0; i < NUM_MULTI_PLAYERS; ++i )
			{
				PlayerState *pPS = GAMESTATE->m_pPlayerState[i];
				// In the editor every slot takes the new controller; elsewhere only human players
				// do. The bound on i comes first because there are more slots here than
				// IsHumanPlayer is to be asked about.
				if( GAMESTATE->m_bEditing || ( i < NUM_PLAYERS && GAMESTATE->IsHumanPlayer( (PlayerNumber) i ) ) )
					pPS->m_PlayerController = iNext;
			}
		}
		break;
	}
	case LINE_ASSIST_TICK:
		if( GAMESTATE )
		{
			GAMESTATE->m_SongOptions.m_bAssistTick = !GAMESTATE->m_SongOptions.m_bAssistTick;
			// Both sets of options get the value, so the stored one doesn't keep the old setting.
			GAMESTATE->m_StoredSongOptions.m_bAssistTick = GAMESTATE->m_SongOptions.m_bAssistTick;
		}
		MESSAGEMAN->Broadcast( "AssistTickChanged" );
		break;
	case LINE_AUTOSYNC:
		if( GAMESTATE )
		{
			// A reference, so the assignment below changes the game state itself.
			int &t = GAMESTATE->m_SongOptions.m_AutosyncType;
			t = ( t + 1 ) % SongOptions::NUM_AUTOSYNC_TYPES;
		}
		MESSAGEMAN->Broadcast( "AutosyncChanged" );
		break;
	case LINE_COIN_MODE:
		PREFSMAN->m_CoinMode.Set( (PrefsManager::CoinMode) ( ( PREFSMAN->m_CoinMode.Get() + 1 ) % PrefsManager::NUM_COIN_MODES ) );
		if( SCREENMAN )
			SCREENMAN->RefreshCreditText();
		break;
	case LINE_HALT:
		g_bHalted = !g_bHalted;
		// Restarted so that the first reminder comes five seconds after the switch, not from an
		// older time.
		g_fHaltTimerStart = Now();
		ApplyHaltKeys();
		break;
	case LINE_LIGHTS_DEBUG: TogglePref( PREFSMAN->m_bDebugLights ); break;
	case LINE_MONKEY_INPUT: TogglePref( PREFSMAN->m_bMonkeyInput ); break;
	case LINE_INPUT_MODE: TogglePref( PREFSMAN->m_bInputDuplication ); break;
	case LINE_STATS: TogglePref( PREFSMAN->m_bShowStats ); break;
	case LINE_VSYNC:
		// The preference is set first, so the hook applies the new value.
		TogglePref( PREFSMAN->m_bVsync );
		if( SCREENHOOKS().ApplyGraphicOptions )
			SCREENHOOKS().ApplyGraphicOptions();
		break;
	case LINE_RESET_WINDOW:
		if( DISPLAY )
			DISPLAY->CenterWindow( 0, 0 );
		if( GAMESTATE )
			GAMESTATE->m_bWindowMoved = false;
		break;
	case LINE_NOTES_ENDED:
		if( SCREENMAN )
			SCREENMAN->PostMessageToTopScreen( SM_NotesEnded, 0 );
		break;
	case LINE_MUTE:
		g_bMuted = !g_bMuted;
		// Unmuting reads the preference instead of a remembered volume, so a change made while
		// muted takes effect.
		if( SOUNDMAN )
			SOUNDMAN->SetMixVolume( g_bMuted ? 0 : PREFSMAN->m_fSoundVolume.Get() );
		break;
	case LINE_RELOAD:
	{
		Screen *pTop = SCREENMAN ? SCREENMAN->GetTopScreen() : nullptr;
		// Copied before anything is reloaded, because the screen that owns the name is about to be
		// replaced by a new one of the same name.
		const CStdString sName = pTop ? pTop->GetName() : CStdString();
		if( SOUND )
			SOUND->PlayMusic( "" );
		ApplyCurrentGame();
		if( SCREENMAN && !sName.empty() )
			SCREENMAN->SetNewScreen( sName );
		break;
	}
	case LINE_RELOAD_THEME:
		// Without the hook only the metrics are reloaded, not the textures.
		if( SCREENHOOKS().ReloadThemeAndTextures )
			SCREENHOOKS().ReloadThemeAndTextures();
		else if( THEME )
			THEME->ReloadMetrics();
		if( SCREENMAN )
			SCREENMAN->SystemMessage( "Theme reloaded." );
		break;
	case LINE_WRITE_PROFILES: WriteProfiles(); break;
	case LINE_WRITE_PREFS: PREFSMAN->SavePrefsToDisk(); break;
	case LINE_MENU_TIMER: TogglePref( PREFSMAN->m_bMenuTimer ); break;
	case LINE_FORCE_CRASH: FAIL_M( "User requested crash" ); break;
	case LINE_BUILD_NUMBER: TogglePref( PREFSMAN->m_bShowBuildNumber ); break;
	default: break; // lines 11 and 12 are spare keys; the uptime has no action
	}
}

// Returns true for every event of a matching line key, so screens after this one don't see its
// repeats and release either. F3, F2 and right Alt are acted on but passed along.
bool ScreenDebugOverlay::OverlayInput( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI )
{
	const bool bKeyboard = DeviceI.device == DEVICE_KEYBOARD;
	if( bKeyboard && DeviceI.button == KEY_F3 )
	{
		// The menu is shown only while F3 is held; repeats change nothing.
		if( type == IET_FIRST_PRESS )
			g_bShown = true;
		else if( type == IET_RELEASE )
			g_bShown = false;
		SetVisible( g_bShown );
	}
	if( bKeyboard && DeviceI.button == KEY_F2 && type == IET_FIRST_PRESS )
		MESSAGEMAN->Broadcast( "ShaderKeyPressed" );
	if( DeviceI.button == KEY_RALT )
	{
		// Tracked even while the menu is hidden, because the gameplay key for AutoPlay works then
		// too.
		if( type == IET_FIRST_PRESS )
			m_bRAltHeld = true;
		else if( type == IET_RELEASE )
			m_bRAltHeld = false;
	}

	// Stays -1 when no line matches, and the loop stops at the first that does. The spare keys
	// match as well, so they are kept from other screens while the menu is shown.
	int iLine = -1;
	if( bKeyboard )
	{
		const bool bGameplay = TopIsGameplay();
		for( int i = 0; i < NUM_LINES && iLine < 0; ++i )
		{
			const LineDef &d = g_Lines[i];
			// The step editor's play keys bind F8 to its own AutoPlay switch.
			const bool bEditorKey = d.iGameplayKey == KEY_F8 && GAMESTATE && GAMESTATE->m_bEditing;
			if( ( g_bShown && d.cDebugKey && DeviceI.button == (DeviceButton) d.cDebugKey ) ||
				( bGameplay && !bEditorKey && d.iGameplayKey && DeviceI.button == (DeviceButton) d.iGameplayKey ) )
				iLine = i;
		}
	}
	if( iLine < 0 )
		return false;
	if( type != IET_FIRST_PRESS )
		return true;

	// Swells the key's text to 1.2 times its size and lets it shrink back over 0.2 s, from 0.84 to
	// 0.7 at the usual zoom. Finishing the running tween first keeps quick presses from piling up.
	BitmapText &button = m_textButton[iLine];
	const float fZoom = button.GetZoom();
	button.FinishTweening();
	button.SetZoom( fZoom * 1.2f );
	button.BeginTweening( 0.2f );
	button.SetZoom( fZoom );

	// Asked before DoAction so that a refused line changes nothing. The key still counts as used.
	if( RefusedInPayMode( iLine ) )
	{
		if( SCREENMAN )
			SCREENMAN->SystemMessage( ssprintf( "%s is refused in pay mode outside the operator menu.", g_Lines[iLine].szName ) );
		return true;
	}
	DoAction( iLine );
	// The spare keys have nothing to report, the theme reload shows its own message, and the crash
	// doesn't come back here.
	if( iLine != LINE_BLANK1 && iLine != LINE_BLANK2 && iLine != LINE_RELOAD_THEME && iLine != LINE_FORCE_CRASH )
	{
		// The message below is read from the text, which still holds the old value until this
		// call. Update doesn't refresh it while the menu is hidden, as it can be for the gameplay
		// keys.
		UpdateText();
		if( SCREENMAN )
			SCREENMAN->SystemMessage( m_textFunction[iLine].GetText() );
	}
	return true;
}
