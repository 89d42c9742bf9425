// The name-entry screens over the default theme under input from the
// bytes: the first byte picks the name length (0 to 15), the second how
// many bytes of remembered name follow (any bytes: Editable.ini is edited
// by hand); each further byte is one button on the letter wheel (Left,
// Right, Start, Select by its low two bits) and, on the older entry, a
// step on a column (the next two bits) after some time of the beat clock
// (the high four bits). Beyond not crashing: every name stored in a record
// or in the profile is valid UTF-8 and no longer than the length.
#include "FuzzFiles.h"
#include "FuzzScreens.h"
#include "FuzzTheme.h"
#include "actors/FontManager.h"
#include "arch/Dialog/Dialog.h"
#include "charts/GameManager.h"
#include "charts/Steps.h"
#include "charts/Style.h"
#include "config/PrefsManager.h"
#include "core/CommandLine.h"
#include "core/RageUnicode.h"
#include "display/RageDisplay_Recording.h"
#include "display/RageTextureManager.h"
#include "engine/Screen.h"
#include "engine/ScreenManager.h"
#include "files/RageFileManager.h"
#include "gamestate/GameState.h"
#include "gamestate/HighScoreList.h"
#include "gamestate/PlayerState.h"
#include "gamestate/Profile.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/StatsManager.h"
#include "songs/Song.h"
#include "sound/RageSoundManager.h"
#include "themes/LuaManager.h"
#include "themes/MessageManager.h"
#include "themes/CurrentGame.h"
#include "themes/NoteSkinManager.h"
#include "themes/ThemeManager.h"
#include <memory>
#include <string>
#include <vector>

#define CHECK( cond ) do { if( !(cond) ) __builtin_trap(); } while(0)

namespace
{
const int MAX_LENGTH = 15;

struct World
{
	RageDisplay_Recording display;
	std::unique_ptr<GameState> pGS;
	std::unique_ptr<Song> pSong;
	std::vector<std::string> asArgs;
	std::vector<const char *> argv;

	World()
	{
		FuzzInitLog();
		asArgs = { "fuzz", "--metric=ScreenFuzzDone::Class=ScreenFuzzDone" };
		// One screen of each kind per name length.
		for( int i = 0; i <= MAX_LENGTH; ++i )
			for( const char *szKind: { "ScreenNameEntryTraditional", "ScreenNameEntry" } )
			{
				const std::string sName = ssprintf( "%s%d", szKind, i );
				asArgs.push_back( "--metric=" + sName + "::Fallback=" + szKind );
				asArgs.push_back( "--metric=" + sName + "::NextScreen=ScreenFuzzDone" );
				asArgs.push_back( "--metric=" + sName + ssprintf( "::MaxRankingNameLength=%d", i ) );
			}
		for( const std::string &s: asArgs )
			argv.push_back( s.c_str() );
		SetCommandlineArguments( (int) argv.size(), argv.data() );
		FuzzStartTheme( display );
		FILEMAN->Mount( "dir", TREVALION_SOURCE_DIR "/Songs", "/Demos" );
		FILEMAN->Mount( "mem", "", "/Data" );
		CurrentGame::SetFn( [] { return GameManager::GetDefaultGame(); } );
		( new NoteSkinManager )->LoadSkinsForGame( GameManager::GetDefaultGame() );
		pSong.reset( new Song );
		pSong->LoadFromJXFile( "/Demos/Trevalion Demos/Sunrise Walk/Sunrise Walk.jx" );
	}
	Steps *GetSteps() { return pSong->GetAllSteps().empty() ? nullptr : pSong->GetAllSteps()[0]; }

	// A game of P1 alone with one record under the fill-in name.
	void NewGame( const CStdString &sRemembered )
	{
		FuzzNewSinglePlayerGame( pGS );
		PROFILEMAN->GetMachineProfile()->InitAll();
		PROFILEMAN->GetProfile( PLAYER_1 )->m_sLastUsedHighScoreName = sRemembered;

		StageStats ss;
		ss.vpPlayedSongs.push_back( pSong.get() );
		ss.vpPossibleSongs = ss.vpPlayedSongs;
		PlayerStageStats &pss = ss.m_player[PLAYER_1];
		pss.vpPlayedSteps.push_back( GetSteps() );
		pss.iPossibleDancePoints = pss.iActualDancePoints = 20;
		pss.iScore = 1000;
		STATSMAN->m_vPlayedStageStats.push_back( ss );
		HighScore hs;
		hs.m_iScore = 1000;
		hs.m_fPercentDP = 1;
		int iPersonal, iMachine;
		PROFILEMAN->AddStepsScore( pSong.get(), GetSteps(), PLAYER_1, hs, iPersonal, iMachine );
	}
};
World *g_pWorld = nullptr;

void CheckName( const CStdString &s, int iLength )
{
	CHECK( WStringToUtf8( Utf8ToWString( s ) ) == s );
	CHECK( (int) Utf8ToWString( s ).size() <= iLength );
}

// The profile's name counts once name entry has written it.
void CheckNames( int iLength, const CStdString &sRemembered )
{
	for( const HighScore &hs: PROFILEMAN->GetMachineProfile()->GetStepsHighScoreList( g_pWorld->pSong.get(), g_pWorld->GetSteps() ).vHighScores )
		if( !hs.IsFillInMarker() )
			CheckName( hs.m_sName, iLength );
	const CStdString &sNow = PROFILEMAN->GetProfile( PLAYER_1 )->m_sLastUsedHighScoreName;
	if( sNow != sRemembered )
		CheckName( sNow, iLength );
}

void Press( MenuButton mb, const StyleInput &si = StyleInput() )
{
	MenuInput mi;
	mi.player = PLAYER_1;
	mi.button = mb;
	GameInput gi;
	gi.controller = GAME_CONTROLLER_1;
	SCREENMAN->Input( DeviceInput(), IET_FIRST_PRESS, gi, mi, si );
}

void Run( const CStdString &sScreen, const CStdString &sRemembered, const uint8_t *pOps, size_t iOps, int iLength, bool bSteps )
{
	g_pWorld->NewGame( sRemembered );
	std::unique_ptr<ScreenManager> pScreens( new ScreenManager );
	SCREENMAN->SetNewScreen( sScreen );
	for( int i = 0; i < 40; ++i )
		SCREENMAN->Update( 1 / 60.0f );
	static const MenuButton BUTTONS[] = { MENU_BUTTON_LEFT, MENU_BUTTON_RIGHT, MENU_BUTTON_START, MENU_BUTTON_SELECT };
	for( size_t i = 0; i < iOps && SCREENMAN->GetTopScreen()->GetName() == sScreen; ++i )
	{
		const uint8_t op = pOps[i];
		if( bSteps )
		{
			for( int f = 0; f < ( op >> 4 ); ++f )
				SCREENMAN->Update( 1 / 60.0f );
			// Start only now and then, or a name would rarely get long.
			if( ( op & 3 ) == 2 && ( op & 0xc ) != 0xc )
				continue;
			Press( ( op & 3 ) == 2 ? MENU_BUTTON_START : MENU_BUTTON_INVALID, StyleInput( PLAYER_1, ( op >> 2 ) & 3 ) );
		}
		else
			Press( BUTTONS[op & 3] );
		SCREENMAN->Update( 1 / 60.0f );
		CheckNames( iLength, sRemembered );
	}
	// The menu timer's end finishes whoever is left.
	SCREENMAN->SendMessageToTopScreen( SM_MenuTimerExpired );
	CheckNames( iLength, sRemembered );
}
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
	if( iSize < 2 || iSize > 2000 )
		return 0;
	if( g_pWorld == nullptr )
		g_pWorld = new World; // lives for the process: the managers outlast every input
	if( g_pWorld->GetSteps() == nullptr )
		return 0;
	const int iLength = pData[0] % ( MAX_LENGTH + 1 );
	const size_t iNameBytes = std::min<size_t>( pData[1], iSize - 2 );
	const CStdString sRemembered( (const char *) pData + 2, iNameBytes );
	const uint8_t *pOps = pData + 2 + iNameBytes;
	const size_t iOps = iSize - 2 - iNameBytes;
	Run( ssprintf( "ScreenNameEntryTraditional%d", iLength ), sRemembered, pOps, iOps, iLength, false );
	Run( ssprintf( "ScreenNameEntry%d", iLength ), sRemembered, pOps, iOps, iLength, true );
	return 0;
}
