// The game loop, the global keys and buttons, screenshots and coins.
#include "core/global.h"
#include "engine/EngineMain.h"
#include "actors/Actor.h"
#include "arcade/Bookkeeper.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageThreads.h"
#include "core/RageTimer.h"
#include "core/RageUtil.h"
#include "core/Regex.h"
#include "crypto/CryptManager.h"
#include "display/RageDisplay.h"
#include "display/RageTextureManager.h"
#include "engine/Screen.h"
#include "engine/ScreenManager.h"
#include "files/RageFileManager.h"
#include "gameplay/ReplayScript.h"
#include "gamestate/GameState.h"
#include "io/UsbBoardError.h"
#include "input/CodeDetector.h"
#include "input/InputFilter.h"
#include "input/InputMapper.h"
#include "input/InputQueue.h"
#include "input/LightsManager.h"
#include "input/MemoryCardManager.h"
#include "input/RageInput.h"
#include "online/NetworkSyncManager.h"
#include "sound/GameSoundManager.h"
#include "sound/RageSoundManager.h"
#include "themes/MessageManager.h"
#include "arch/ArchHooks/ArchHooks.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <map>
#include <unistd.h>

namespace
{
// The keyboard's DeviceButton numbers of the keys the loop watches.
enum
{
	KEY_BACKQUOTE = 96, KEY_TAB = 129, KEY_ENTER = 130, KEY_F4 = 136, KEY_F12 = 144,
	KEY_LSHIFT = 151, KEY_RSHIFT = 152, KEY_LALT = 153, KEY_RALT = 154,
	KEY_LMETA = 155, KEY_RMETA = 156, KEY_PRTSC = 163
};

bool g_bHasFocus = true;
RageMutex g_PendingMessageLock( "PendingSystemMessage" );
CStdString g_sPendingSystemMessage;
int g_iLastSeenFPS = 0;
std::vector<InputEvent> g_InputEvents;

// Scripted key events by frame number, and those by music second
// ("@SECONDS KEY down|up"), in order, with the next one still to send.
std::multimap<int, std::pair<DeviceButton, bool>> g_InputScript;
struct TimedKey { double fSeconds; DeviceButton b; bool bDown; };
std::vector<TimedKey> g_TimedInputScript;
size_t g_iNextTimedKey = 0;
int g_iFrame = 0;
// "FRAME await PATH TEXT": the script's frames stop at FRAME until the host
// file PATH holds TEXT after the end of the last text awaited in it, so that
// a script can follow another program (another engine's log). The script's
// frame is the game's frame less the frames spent waiting.
struct AwaitedText { std::string sPath, sText; };
std::multimap<int, AwaitedText> g_InputScriptAwaits;
std::map<std::string, size_t> g_AwaitedUpTo;
int g_iScriptFrame = 0, g_iWaitingSince = -1;
// With a constant update delta the actors' clock (timed pulses and glows)
// follows the frames too, so a scripted run draws the same pictures.
float g_fFrameClockSeconds = 0;
float FrameClockSeconds() { return g_fFrameClockSeconds; }

bool Held( int iKey )
{
	return INPUTFILTER && INPUTFILTER->IsBeingPressed( DeviceInput( DEVICE_KEYBOARD, (DeviceButton) iKey ) );
}

// Whether the host file holds the text past the last awaited one; the next
// await on that file then looks after it.
bool FoundAwaitedText( const AwaitedText &a )
{
	std::ifstream f( a.sPath, std::ios::binary );
	if( !f )
		return false;
	size_t &iFrom = g_AwaitedUpTo[a.sPath];
	f.seekg( (std::streamoff) iFrom );
	const std::string sNew( ( std::istreambuf_iterator<char>( f ) ), std::istreambuf_iterator<char>() );
	const size_t iAt = sNew.find( a.sText );
	if( iAt == std::string::npos )
		return false;
	iFrom += iAt + a.sText.size();
	return true;
}

// The awaits of the script's frame are met, in order; the frame does not
// advance until they all are.
bool ScriptFrameMayRun()
{
	auto range = g_InputScriptAwaits.equal_range( g_iScriptFrame );
	for( auto it = range.first; it != range.second; ++it )
	{
		if( it->second.sPath.empty() )
			continue; // met before
		if( !FoundAwaitedText( it->second ) )
		{
			if( g_iWaitingSince < 0 )
				g_iWaitingSince = g_iFrame;
			return false;
		}
		it->second.sPath.clear();
	}
	if( g_iWaitingSince >= 0 )
	{
		// The text itself stays out of the log: an await on this log would
		// find it there.
		LOG->Trace( "Input script: frame %d went on after %d frames of waiting", g_iScriptFrame, g_iFrame - g_iWaitingSince );
		g_iWaitingSince = -1;
	}
	return true;
}

void FeedScriptedInput()
{
	// An await holds the frame keys only: the timed ones follow the music.
	if( ScriptFrameMayRun() )
	{
		auto range = g_InputScript.equal_range( g_iScriptFrame++ );
		for( auto it = range.first; it != range.second; ++it )
			INPUTFILTER->ButtonPressed( DeviceInput( DEVICE_KEYBOARD, it->second.first, it->second.second ? 1.0f : 0.0f, RageTimer() ), it->second.second );
	}
	// Timed keys go in the first frame of gameplay whose music seconds reach
	// them: a menu's music sample moves the music seconds too, and would send
	// them all before the song starts.
	const Screen *pTop = SCREENMAN ? SCREENMAN->GetTopScreen() : nullptr;
	if( pTop == nullptr || pTop->GetScreenType() != SCREEN_TYPE_GAMEPLAY )
		return;
	for( ; g_iNextTimedKey < g_TimedInputScript.size() && GAMESTATE &&
		GAMESTATE->m_fMusicSeconds >= g_TimedInputScript[g_iNextTimedKey].fSeconds; ++g_iNextTimedKey )
	{
		const TimedKey &k = g_TimedInputScript[g_iNextTimedKey];
		INPUTFILTER->ButtonPressed( DeviceInput( DEVICE_KEYBOARD, k.b, k.bDown ? 1.0f : 0.0f, RageTimer() ), k.bDown );
	}
}

bool HandleGlobalInputs( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI )
{
	// The service button acts only while held long enough to repeat; all
	// else only on first presses.
	if( MenuI.IsValid() && MenuI.button == MENU_BUTTON_OPERATOR )
	{
		Screen *pTop = SCREENMAN->GetTopScreen();
		if( ( pTop && pTop->GetScreenType() == SCREEN_TYPE_SYSTEM_MENU ) || type == IET_FIRST_PRESS || type == IET_RELEASE )
			return true;
		SCREENMAN->DeletePreparedScreens();
		SCREENMAN->SystemMessage( "Service switch pressed" );
		GAMESTATE->Reset();
		SCREENMAN->SetNewScreen( "ScreenOptionsMenu" );
		return true;
	}
	if( type != IET_FIRST_PRESS )
		return false;

	if( MenuI.IsValid() && MenuI.button == MENU_BUTTON_COIN )
	{
		if( GAMESTATE->m_bEditing )
			LOG->Trace( "Ignored coin insertion (editing)" );
		else
		{
			InsertCoins( 1, true );
			return false; // the screens see the coin too
		}
	}

	if( DeviceI.device != DEVICE_KEYBOARD )
		return false;
	const bool bAlt = Held( KEY_LALT ) || Held( KEY_RALT );
	if( DeviceI.button == KEY_F4 && bAlt )
	{
		RequestQuit();
		return true;
	}
	if( ( DeviceI.button == KEY_PRTSC && !bAlt ) || ( DeviceI.button == KEY_F12 && ( Held( KEY_LMETA ) || Held( KEY_RMETA ) ) ) )
	{
		SaveScreenshot( "Screenshots/", !Held( KEY_LSHIFT ), false, -1 );
		return true;
	}
	if( DeviceI.button == KEY_ENTER && bAlt )
	{
		PREFSMAN->m_bWindowed.Set( !PREFSMAN->m_bWindowed );
		ApplyGraphicOptions();
		return true;
	}
	return false;
}

void HandleInputEvents( float fDeltaTime )
{
	INPUTFILTER->Update( fDeltaTime );

	// Events wait in the filter until the new screen has had its first
	// update.
	Screen *pTop = SCREENMAN->GetTopScreen();
	if( pTop && pTop->IsFirstUpdate() )
		return;

	INPUTFILTER->GetInputEvents( g_InputEvents );
	if( !g_bHasFocus )
		g_InputEvents.clear();

	for( const InputEvent &ev: g_InputEvents )
	{
		const DeviceInput &DeviceI = ev.m_DeviceInput;
		GameInput GameI;
		MenuInput MenuI;
		StyleInput StyleI;
		if( INPUTMAPPER->DeviceToGame( DeviceI, GameI ) && GameI.IsValid() )
		{
			if( ev.m_Type == IET_FIRST_PRESS )
				INPUTQUEUE->RememberInput( GameI );
			MenuI = INPUTMAPPER->GameToMenu( GameI );
			StyleI = INPUTMAPPER->GameToStyle( GameI );
		}
		if( HandleGlobalInputs( DeviceI, ev.m_Type, GameI, MenuI, StyleI ) )
			continue;
		// Event mode has no game over: the theme's code is a way back.
		if( GameI.IsValid() && GAMESTATE->IsEventMode() &&
			CodeDetector::EnteredCode( GameI.controller, CodeDetector::CODE_BACK_IN_EVENT_MODE ) )
			MenuI = MenuInput( PLAYER_1, MENU_BUTTON_BACK );
		SCREENMAN->Input( DeviceI, ev.m_Type, GameI, MenuI, StyleI );
	}
	g_InputEvents.clear();
}
}

void SetPendingSystemMessage( const CStdString &sMessage )
{
	LockMut( g_PendingMessageLock );
	g_sPendingSystemMessage = sMessage;
}

bool LoadInputScript( const CStdString &sPath )
{
	g_InputScript.clear();
	g_TimedInputScript.clear();
	g_iNextTimedKey = 0;
	g_InputScriptAwaits.clear();
	g_AwaitedUpTo.clear();
	// A host file named on the command line, not a game file.
	std::ifstream f( sPath.c_str() );
	if( !f )
		return false;
	std::string sRaw;
	while( std::getline( f, sRaw ) )
	{
		const CStdString sLine = sRaw;
		if( !sLine.empty() && sLine[0] == '@' )
		{
			ReplayEvent ev;
			if( ReplayScript::ParseKeyLine( sLine, ev ) )
				g_TimedInputScript.push_back( TimedKey{ ev.fSongSeconds, ev.key, ev.bPress } );
			else
				LOG->Warn( "Input script: \"%s\" is not \"@SECONDS KEY down|up\"", sLine.c_str() );
			continue;
		}
		std::vector<CStdString> asBits;
		split( sLine, " ", asBits, true );
		if( asBits.size() < 3 )
			continue;
		if( asBits[1] == "await" && asBits.size() >= 4 )
		{
			// The text is the rest of the line after the path, blanks and all.
			const size_t iPath = sRaw.find( asBits[2], sRaw.find( "await" ) + 5 );
			const std::string sText = sRaw.substr( sRaw.find_first_not_of( ' ', iPath + asBits[2].size() ) );
			g_InputScriptAwaits.insert( std::make_pair( atoi( asBits[0].c_str() ), AwaitedText{ asBits[2], sText } ) );
			continue;
		}
		// Key names may hold blanks ("left shift"): the key is what lies
		// between the frame and the direction.
		const CStdString sKey = JoinStrings( " ", std::vector<CStdString>( asBits.begin() + 1, asBits.end() - 1 ) );
		const DeviceButton b = StringToDeviceButton( DEVICE_KEYBOARD, sKey );
		if( b == KB_INVALID )
		{
			LOG->Warn( "Input script: unknown key \"%s\"", sKey.c_str() );
			continue;
		}
		g_InputScript.insert( std::make_pair( atoi( asBits[0].c_str() ), std::make_pair( b, asBits.back().CompareNoCase( "down" ) == 0 ) ) );
	}
	std::stable_sort( g_TimedInputScript.begin(), g_TimedInputScript.end(),
		[]( const TimedKey &a, const TimedKey &b ) { return a.fSeconds < b.fSeconds; } );
	return true;
}

void CheckGameLoopTimerSkips( float fDeltaTime )
{
	if( !PREFSMAN->m_bLogSkips || DISPLAY == nullptr )
		return;
	const int iThisFPS = DISPLAY->GetFPS();
	if( iThisFPS != DISPLAY->GetActualVideoModeParams().rate || iThisFPS != g_iLastSeenFPS )
	{
		g_iLastSeenFPS = iThisFPS;
		return;
	}
	const float fExpectedTime = 1.0f / iThisFPS;
	const float fDifference = fDeltaTime - fExpectedTime;
	if( fabsf( fDifference ) > 0.002f && fabsf( fDifference ) < 0.100f )
		LOG->Trace( "GameLoop timer skip: %i FPS, expected %.3f, got %.3f (%.3f difference)",
			iThisFPS, fExpectedTime, fDeltaTime, fDifference );
}

namespace
{
// Under a constant update delta the program clock follows the frames as
// well, so delays measured by the clock, menu timers and the null sound
// driver's position come out the same on every run however fast it goes.
std::atomic<int64_t> g_iFrameClockUS{ 0 };
int64_t FrameClock() { return g_iFrameClockUS.load(); }
}

void GameLoop()
{
	const bool bFrameClock = PREFSMAN->m_fConstantUpdateDeltaSeconds > 0;
	if( bFrameClock )
	{
		g_iFrameClockUS = RageTimer::GetMicrosecondsSinceStart();
		RageTimer::SetNowFn( FrameClock );
	}
	RageTimer timer;
	g_iFrame = g_iScriptFrame = 0;
	g_iWaitingSince = -1;
	while( !IsQuitRequested() )
	{
		{
			// A board thread raises its error text while it reconnects; it
			// shows once.
			const CStdString sBoardError = UsbBoardError::TakeText();
			if( !sBoardError.empty() )
				SetPendingSystemMessage( sBoardError );
			CStdString sMessage;
			{
				LockMut( g_PendingMessageLock );
				sMessage.swap( g_sPendingSystemMessage );
			}
			if( !sMessage.empty() )
				SCREENMAN->SystemMessage( sMessage );
		}

		float fDeltaTime = timer.GetDeltaTime();
		if( PREFSMAN->m_fConstantUpdateDeltaSeconds > 0 )
		{
			fDeltaTime = PREFSMAN->m_fConstantUpdateDeltaSeconds;
			if( g_iFrame == 0 )
				Actor::SetProgramTimeFn( FrameClockSeconds );
			g_fFrameClockSeconds += fDeltaTime;
		}
		CheckGameLoopTimerSkips( fDeltaTime );

		FeedScriptedInput();

		// Debug time warps.
		const bool bTab = Held( KEY_TAB ), bBackquote = Held( KEY_BACKQUOTE );
		const bool bShift = Held( KEY_LSHIFT ) || Held( KEY_RSHIFT );
		if( bTab && bBackquote )
			fDeltaTime = 0;
		else if( bTab )
			fDeltaTime *= bShift ? 10 : 4;
		else if( bBackquote )
			fDeltaTime *= bShift ? 0.1f : 0.25f;
		if( bFrameClock )
			g_iFrameClockUS += int64_t( fDeltaTime * 1e6 + 0.5 );

		if( DISPLAY )
			DISPLAY->Update( fDeltaTime );
		SOUNDMAN->Update( fDeltaTime );
		SOUND->Update( fDeltaTime );
		if( TEXTUREMAN )
			TEXTUREMAN->Update( fDeltaTime );
		GAMESTATE->Update( fDeltaTime );
		SCREENMAN->Update( fDeltaTime );
		if( MEMCARDMAN )
			MEMCARDMAN->Update();
		if( NSMAN )
			NSMAN->Update( fDeltaTime );
		HandleInputEvents( fDeltaTime );
		if( LIGHTSMAN )
			LIGHTSMAN->Update( fDeltaTime );
		HOOKS->Update( fDeltaTime );

		SCREENMAN->Draw();
		++g_iFrame;

		if( !g_bHasFocus )
			usleep( 10000 );
	}
	if( bFrameClock )
		RageTimer::SetNowFn( nullptr );
	GAMESTATE->EndGame();
}

void FocusChanged( bool bHasFocus )
{
	if( g_bHasFocus == bHasFocus )
		return;
	g_bHasFocus = bHasFocus;
	if( LOG )
		LOG->Trace( "App %s focus", bHasFocus ? "has" : "doesn't have" );
	if( INPUTFILTER )
		for( int i = 0; i < NUM_INPUT_DEVICES; ++i )
			INPUTFILTER->ResetDevice( (InputDevice) i );
	if( PREFSMAN && HOOKS && ShouldBoostAppPriority() )
	{
		if( bHasFocus )
			HOOKS->BoostPriority();
		else
			HOOKS->UnBoostPriority();
	}
}

bool ShouldBoostAppPriority()
{
	switch( PREFSMAN->m_iBoostAppPriority )
	{
	case PrefsManager::BOOST_NO: return false;
	case PrefsManager::BOOST_YES: return true;
	default: break;
	}
	if( INPUTMAN )
	{
		std::vector<InputDevice> aDevices;
		std::vector<CStdString> asDescriptions;
		INPUTMAN->GetDevicesAndDescriptions( aDevices, asDescriptions );
		for( const CStdString &s: asDescriptions )
			if( s.find( "NTPAD" ) != std::string::npos )
			{
				LOG->Trace( "Using NTPAD.  Don't boost priority." );
				return false;
			}
	}
	return true;
}

CStdString SaveScreenshot( const CStdString &sDir, bool bCompressed, bool bMakeSignature, int iIndex )
{
	FILEMAN->FlushDirCache( sDir );
	if( iIndex == -1 )
	{
		std::vector<CStdString> asFiles;
		GetDirListing( sDir + "screen*", asFiles, false, false );
		std::sort( asFiles.begin(), asFiles.end() );
		iIndex = 0;
		const Regex re( "^screen([0-9]{5})\\....$" );
		for( int i = (int) asFiles.size() - 1; i >= 0; --i )
		{
			std::vector<CStdString> asMatches;
			if( !re.Compare( asFiles[i], asMatches ) )
				continue;
			iIndex = atoi( asMatches[0].c_str() ) + 1;
			break;
		}
	}

	ScreenshotFormat fmt = SCREENSHOT_PNG;
	if( bCompressed )
		fmt = MemoryCardManager::PathIsOnCard( sDir ) ? SCREENSHOT_JPEG_LOW : SCREENSHOT_JPEG_HIGH;
	const CStdString sFileName = ssprintf( "screen%05d.%s", iIndex, bCompressed ? "jpg" : "png" );
	const CStdString sPath = sDir + sFileName;

	if( DISPLAY == nullptr || !DISPLAY->SaveScreenshot( sPath, fmt ) )
	{
		if( SCREENMAN )
			SCREENMAN->PlayInvalidSound();
		return CStdString();
	}
	LOG->Trace( "Saved screenshot %s", sPath.c_str() );
	if( SCREENMAN )
		SCREENMAN->PlayScreenshotSound();
	FILEMAN->FlushDirCache( sDir );
	if( PREFSMAN->m_bSignProfileData && bMakeSignature && CRYPTMAN )
		CryptManager::SignFileToFile( sPath );
	return sFileName;
}

void InsertCoins( int iNum, bool bCountAsCoin )
{
	GAMESTATE->m_iCoins += iNum;
	LOG->Trace( "%i coins inserted, %i needed to play", GAMESTATE->m_iCoins, PREFSMAN->m_iCoinsPerCredit.Get() );
	if( BOOKKEEPER )
		bCountAsCoin ? BOOKKEEPER->CoinInserted() : BOOKKEEPER->ServiceCredit();
	if( bCountAsCoin && LIGHTSMAN )
		LIGHTSMAN->PulseCoinCounter();
	SCREENMAN->RefreshCreditText();
	SCREENMAN->PlayCoinSound();
	if( MESSAGEMAN )
		MESSAGEMAN->Broadcast( "CoinInserted" );
}

void InsertOneCredit( bool bCountAsCoin )
{
	InsertCoins( PREFSMAN->m_iCoinsPerCredit, bCountAsCoin );
}

void DiscardCoins()
{
	const int iDiscarded = GAMESTATE->m_iCoins;
	GAMESTATE->m_iCoins = 0;
	SCREENMAN->RefreshCreditText();
	LOG->Trace( "%i Coins discarded", iDiscarded );
}
