// The online screens (music choice, rooms, results, service log-in) under
// server bytes and keys, on the engine started once with the null renderer
// and sound. Each record's first byte picks what comes: 0 a server frame
// (a length byte and that many payload bytes, handled as the client would),
// 1 a menu button of a player, 2 a key of the computer keyboard (with
// shift or control by the high bits of the next byte), 3 some frames,
// 4 another of the four screens. Beyond not crashing: the client's lists
// stay consistent, and the selection screens list one text per active user.
#include "FuzzFiles.h"
#include "FuzzScreens.h"
#include "charts/GameManager.h"
#include "core/CommandLine.h"
#include "engine/EngineMain.h"
#include "engine/Screen.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/StatsManager.h"
#include "input/InputFilter.h"
#include "online/NetworkSyncManager.h"
#include "online/ScreenNetSelectBase.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include <cstdlib>
#include <string>
#include <vector>

#define CHECK( cond ) do { if( !(cond) ) __builtin_trap(); } while(0)

namespace
{
const char *const SCREENS[] = { "ScreenNetSelectMusic", "ScreenNetRoom", "ScreenNetEvaluation", "ScreenJXOnlineLogin" };

void StartEngine()
{
	SetFatalErrorHandler( FuzzAbort );
	static char szHome[] = "/tmp/trevalion-fuzz-net-XXXXXX";
	if( mkdtemp( szHome ) == nullptr )
		abort();
	setenv( "TREVALION_HOME", szHome, 1 );
	std::vector<std::string> asArgs = { "fuzz", "--VideoRenderers=null", "--SoundDrivers=null",
		"--ConstantUpdateDeltaSeconds=0.016667", "--metric=Common::InitialScreen=ScreenFuzzDone",
		"--metric=ScreenFuzzDone::Class=ScreenFuzzDone", "--metric=ScreenNetEvaluation::ShowBannerArea=0" };
	// Wherever the screens lead, the input ends there.
	for( const char *sz: SCREENS )
		for( const char *szMetric: { "NextScreen", "PrevScreen", "NoSongsScreen", "RoomSelectScreen", "MusicSelectScreen" } )
			asArgs.push_back( std::string( "--metric=" ) + sz + "::" + szMetric + "=ScreenFuzzDone" );
	for( const char *sz: { "ScreenProfileOptions", "ScreenPlayerOptions", "ScreenOptionsMenu" } )
		asArgs.push_back( std::string( "--metric=" ) + sz + "::Class=ScreenFuzzDone" );
	StartUpGame( asArgs );
	// The engine's threads end before the statics that they use.
	atexit( ShutdownGame );
	PROFILEMAN->CreateLocalProfile( "Bob" );
}

void NewGame()
{
	GAMESTATE->Reset();
	GAMESTATE->JoinPlayer( PLAYER_1 );
	GAMESTATE->m_MasterPlayerNumber = PLAYER_1;
	GAMESTATE->m_PlayMode = PLAY_MODE_REGULAR;
	GAMESTATE->m_pCurStyle.Set( GameManager::GameAndStringToStyle( GAMESTATE->GetCurrentGame(), "single" ) );
	PlayerStageStats &pss = STATSMAN->m_CurStageStats.m_player[PLAYER_1];
	pss.iPossibleDancePoints = pss.iActualDancePoints = 20;
	pss.iSongsPlayed = pss.iSongsPassed = 1;
}

void Frames( int n )
{
	for( int i = 0; i < n; ++i )
		SCREENMAN->Update( 1 / 60.0f );
}

// bUserList: a user list has just reached the top screen.
void Check( bool bUserList )
{
	CHECK( NSMAN->m_sChatText.size() <= NetworkSyncManager::CHAT_KEEP );
	CHECK( (int) NSMAN->m_ActivePlayer.size() == NSMAN->m_iActivePlayers );
	CHECK( NSMAN->m_PlayerNames.size() == NSMAN->m_PlayerStatus.size() );
	const ScreenNetSelectBase *p = dynamic_cast<const ScreenNetSelectBase *>( SCREENMAN->GetTopScreen() );
	if( p && bUserList )
		CHECK( p->GetNumUserTexts() == NSMAN->m_iActivePlayers );
}

void Key( DeviceButton b, bool bDown )
{
	DeviceInput di( DEVICE_KEYBOARD, b, bDown ? 1.0f : 0.0f, RageTimer() );
	SCREENMAN->Input( di, bDown ? IET_FIRST_PRESS : IET_RELEASE, GameInput(), MenuInput(), StyleInput() );
}
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
	if( iSize < 1 || iSize > 4000 )
		return 0;
	static bool bStarted = false;
	if( !bStarted )
	{
		StartEngine();
		bStarted = true;
	}
	NewGame();
	SCREENMAN->SetNewScreen( SCREENS[pData[0] % 4] );
	Frames( 70 );
	size_t i = 1;
	while( i < iSize && SCREENMAN->GetTopScreen() && SCREENMAN->GetTopScreen()->GetName() != "ScreenFuzzDone" )
	{
		const uint8_t op = pData[i++];
		const uint8_t arg = i < iSize ? pData[i] : 0;
		bool bUserList = false;
		switch( op % 5 )
		{
		case 0:
		{
			const size_t iLen = std::min<size_t>( arg, iSize - std::min( iSize, i + 1 ) );
			++i;
			NSMAN->m_Packet.Load( pData + i, iLen );
			bUserList = iLen > 0 && pData[i] == 137;
			i += iLen;
			NSMAN->HandleFrame( (int) iLen );
			break;
		}
		case 1:
		{
			++i;
			MenuInput mi( (PlayerNumber) ( arg >> 7 ), (MenuButton) ( arg % 7 ) );
			SCREENMAN->Input( DeviceInput(), IET_FIRST_PRESS, GameInput(), mi, StyleInput() );
			SCREENMAN->Input( DeviceInput(), IET_RELEASE, GameInput(), mi, StyleInput() );
			break;
		}
		case 2:
		{
			++i;
			const bool bShift = arg & 0x80, bCtrl = arg & 0x40;
			if( bShift )
				INPUTFILTER->ButtonPressed( DeviceInput( DEVICE_KEYBOARD, KB_LSHIFT, 1, RageTimer() ), true );
			if( bCtrl )
				INPUTFILTER->ButtonPressed( DeviceInput( DEVICE_KEYBOARD, KB_LCTRL, 1, RageTimer() ), true );
			// Printable keys, Enter, Backspace and Escape.
			static const DeviceButton SPECIAL[] = { KB_ENTER, KB_BACK, KB_ESC, KB_KP_ENTER };
			const int k = arg & 0x3f;
			const DeviceButton b = k < 4 ? SPECIAL[k] : (DeviceButton) ( ' ' + ( k * 3 ) % 95 );
			Key( b, true );
			Key( b, false );
			INPUTFILTER->ButtonPressed( DeviceInput( DEVICE_KEYBOARD, KB_LSHIFT, 0, RageTimer() ), false );
			INPUTFILTER->ButtonPressed( DeviceInput( DEVICE_KEYBOARD, KB_LCTRL, 0, RageTimer() ), false );
			break;
		}
		case 3:
			++i;
			Frames( arg % 40 );
			break;
		case 4:
			++i;
			SCREENMAN->SetNewScreen( SCREENS[arg % 4] );
			Frames( 2 );
			break;
		}
		Check( bUserList );
	}
	// The next input starts from an empty client and screen stack.
	SCREENMAN->SetNewScreen( "ScreenFuzzDone" );
	Frames( 2 );
	NSMAN->m_PlayerStatus.clear();
	NSMAN->m_ActivePlayer.clear();
	NSMAN->m_PlayerNames.clear();
	NSMAN->m_iActivePlayers = 0;
	NSMAN->m_EvalRecords.clear();
	NSMAN->m_sChatText = "";
	return 0;
}
