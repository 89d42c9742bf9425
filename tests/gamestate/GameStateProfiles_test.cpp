// Slow: 25: one test has the engine play a whole song twice
#include "core/global.h"
#include "GameFlowTestSupport.h"
#include "HeadlessRun.h"
#include "charts/GameManager.h"
#include "config/PrefsManager.h"
#include "gamestate/PlayerState.h"
#include "gamestate/Profile.h"
#include <gtest/gtest.h>

namespace
{
// A local profile kept from an earlier game, the player's default profile.
struct ProfileRoundTrip: GameFlowLibrary
{
	Song *m_pSong = nullptr;
	void SetUp() override
	{
		GameFlowLibrary::SetUp();
		AddSong( "G", "S" );
		Load();
		m_pSong = SONGMAN->FindSong( "G/S" );
		m_pGS->m_pCurGame = GameManager::StringToGame( "dance" );
		Profile pro;
		pro.m_sDisplayName = "Ann";
		pro.SetDefaultModifiers( "dance", "2x, Reverse" );
		pro.SetDefaultModifiers( "pump", "3x" );
		pro.m_LastDifficulty = DIFFICULTY_HARD;
		pro.m_LastCourseDifficulty = COURSE_DIFFICULTY_DIFFICULT;
		pro.m_SortOrder = SORT_TITLE;
		pro.m_lastSong.FromSong( m_pSong );
		ASSERT_TRUE( pro.SaveAllToDir( "/Data/LocalProfiles/00000000/", false ) );
		PREFSMAN->m_sDefaultLocalProfileIDP1.Set( "00000000" );
	}
	void TearDown() override
	{
		PREFSMAN->m_sDefaultLocalProfileIDP1.Set( "" );
		GameFlowLibrary::TearDown();
	}
	GameState &gs() { return *m_pGS; }
	CStdString Mods() const { return m_pGS->m_pPlayerState[PLAYER_1]->m_PlayerOptions.GetString(); }
};
}

// Finalizing the players brings in what the profile keeps: the default
// modifiers of this game over the persistent fields only, the sort, the
// difficulties and the last song; saving stores this game's choices back.
TEST_F( ProfileRoundTrip, PersistentProfileSettingsComeAndGo )
{
	ASSERT_TRUE( m_pSong );
	gs().ApplyModifiers( PLAYER_1, "3x, Hidden" );
	gs().JoinPlayer( PLAYER_1 );
	gs().PlayersFinalized();
	ASSERT_TRUE( PROFILEMAN->IsPersistentProfile( PLAYER_1 ) );
	EXPECT_EQ( Mods(), "2x, Hidden, Reverse" );
	EXPECT_EQ( gs().m_PreferredDifficulty[PLAYER_1].Get(), DIFFICULTY_HARD );
	EXPECT_EQ( gs().m_PreferredCourseDifficulty[PLAYER_1].Get(), COURSE_DIFFICULTY_DIFFICULT );
	EXPECT_EQ( gs().m_PreferredSortOrder, SORT_TITLE );
	EXPECT_EQ( gs().m_pPreferredSong, m_pSong );

	// Only the persistent part of the options is kept, and only song sorts.
	gs().ApplyModifiers( PLAYER_1, "1.5x, no reverse, Boost" );
	gs().m_PreferredDifficulty[PLAYER_1].Set( DIFFICULTY_EASY );
	gs().m_PreferredSortOrder = SORT_MODE_MENU;
	gs().SaveCurrentSettingsIntoProfile( PLAYER_1 );
	const Profile *pProfile = PROFILEMAN->GetProfile( PLAYER_1 );
	CStdString s;
	ASSERT_TRUE( pProfile->GetDefaultModifiers( "dance", s ) );
	EXPECT_EQ( s, "1.5x" );
	ASSERT_TRUE( pProfile->GetDefaultModifiers( "pump", s ) );
	EXPECT_EQ( s, "3x" );
	EXPECT_EQ( pProfile->m_LastDifficulty, DIFFICULTY_EASY );
	EXPECT_EQ( pProfile->m_SortOrder, SORT_TITLE );
	EXPECT_EQ( pProfile->m_lastSong.ToSong(), m_pSong );

	// A demonstration leaves the profile alone.
	gs().m_bDemonstrationOrJukebox = true;
	gs().ApplyModifiers( PLAYER_1, "5x" );
	gs().SaveCurrentSettingsIntoProfile( PLAYER_1 );
	ASSERT_TRUE( pProfile->GetDefaultModifiers( "dance", s ) );
	EXPECT_EQ( s, "1.5x" );
}

// A choice the game has made already wins over the profile's.
TEST_F( ProfileRoundTrip, ChosenSortAndSongStay )
{
	gs().m_PreferredSortOrder = SORT_BPM;
	Song other;
	gs().m_pPreferredSong = &other;
	gs().JoinPlayer( PLAYER_1 );
	gs().PlayersFinalized();
	EXPECT_EQ( gs().m_PreferredSortOrder, SORT_BPM );
	EXPECT_EQ( gs().m_pPreferredSong, &other );
	EXPECT_EQ( gs().m_PreferredDifficulty[PLAYER_1].Get(), DIFFICULTY_HARD );
	gs().m_pPreferredSong = nullptr;
}

namespace
{
bool PersistentCard( ProfileSlot ) { return true; }
CStdString CardDir( ProfileSlot ) { return "/Card"; }
}

// The songs a player brought on a card go when the game ends, and the game
// state points at none of them afterwards.
TEST_F( GameFlowLibrary, EndOfTheGameFreesTheCardSongs )
{
	SongServices::SetIsPersistentProfileFn( PersistentCard );
	SongServices::SetProfileDirFn( CardDir );
	PREFSMAN->m_bSongEdits.Set( true );
	AddSong( "G", "S" );
	WriteMusic( "Card/Songs/Mine/m.wav", 1 );
	WriteJX( "Card/Songs/Mine/s.jx", "#TITLE:Mine;\n#MUSIC:m.wav;\n" );
	Load().LoadPlayerSongs( PLAYER_1 );
	ASSERT_EQ( SONGMAN->GetNumSongs(), 2 );
	Song *pDisk = SONGMAN->FindSong( "G/S" );
	Song *pCard = nullptr;
	for( Song *p: SONGMAN->GetAllSongs() )
		if( p != pDisk )
			pCard = p;
	ASSERT_TRUE( pDisk && pCard );

	m_pGS->JoinPlayer( PLAYER_1 );
	m_pGS->m_pCurSong.Set( pCard );
	m_pGS->m_pCurSteps[PLAYER_1].Set( pCard->GetAllSteps()[0] );
	m_pGS->m_pPreferredSong = pCard;
	m_pStats->m_vPlayedStageStats.push_back( m_pStats->m_CurStageStats );
	m_pGS->EndGame();
	EXPECT_EQ( SONGMAN->GetNumSongs(), 1 );
	EXPECT_EQ( m_pGS->m_pCurSong.Get(), nullptr );
	EXPECT_EQ( m_pGS->m_pCurSteps[PLAYER_1].Get(), nullptr );
	EXPECT_EQ( m_pGS->m_pPreferredSong, nullptr );
	// The machine counted the game.
	EXPECT_EQ( PROFILEMAN->GetMachineProfile()->m_iTotalPlays, 1 );

	// A disk song stays the current one through the next game's end.
	m_pGS->JoinPlayer( PLAYER_1 );
	m_pGS->BeginGame();
	m_pGS->m_pCurSong.Set( pDisk );
	m_pGS->EndGame();
	EXPECT_EQ( m_pGS->m_pCurSong.Get(), pDisk );
	m_pGS->m_pCurSong.Set( nullptr );
	SongServices::SetIsPersistentProfileFn( nullptr );
	SongServices::SetProfileDirFn( nullptr );
}

namespace
{
// The number in "<sTag>N</sTag>", -1 when there is none.
int XmlCount( const std::string &sXml, const std::string &sTag )
{
	const size_t i = sXml.find( "<" + sTag + ">" );
	return i == std::string::npos ? -1 : atoi( sXml.c_str() + i + sTag.size() + 2 );
}
}

// A command-line game with a local profile: the stage counts one game and
// its seconds in the machine's and the player's Stats.xml, the player's
// modifiers and last choices are kept, and the next game starts with them.
TEST( GameStateProfilesEngine, AGameKeepsItsPlayAndThePlayersSettings )
{
	HeadlessRun run;
	run.home.WriteFile( "Data/LocalProfiles/00000000/Editable.ini", "[Editable]\nDisplayName=Ann\n" );
	const std::string sArgs = "--VideoRenderers=null --DefaultLocalProfileIDP1=00000000 --player=1 --AutoPlay=1"
		" --metric=Common::InitialScreen=ScreenGameplay --metric=ScreenGameplay::NextScreen=ScreenExit --mode=";
	const std::string sSong = "style,single;playmode,regular;song,Trevalion Demos/Sunrise Walk;steps,Easy;difficulty,medium;";
	ASSERT_EQ( run.Run( "", sArgs + ShellQuote( sSong + "mod,2x;mod,reverse" ) ), 0 ) << run.sOutput;
	const std::string sMachine = run.home.ReadFile( "Data/MachineProfile/Stats.xml" );
	EXPECT_EQ( XmlCount( sMachine, "NumTotalSongsPlayed" ), 1 );
	EXPECT_EQ( XmlCount( sMachine, "TotalPlays" ), 1 );
	EXPECT_GT( XmlCount( sMachine, "TotalPlaySeconds" ), 0 );
	std::string sPlayer = run.home.ReadFile( "Data/LocalProfiles/00000000/Stats.xml" );
	EXPECT_EQ( XmlCount( sPlayer, "TotalPlays" ), 1 );
	EXPECT_GT( XmlCount( sPlayer, "TotalPlaySeconds" ), 0 );
	EXPECT_NE( sPlayer.find( "<dance>2x, Reverse</dance>" ), std::string::npos ) << sPlayer;
	EXPECT_NE( sPlayer.find( "<LastDifficulty>Medium</LastDifficulty>" ), std::string::npos );
	// The last song (the scores' song elements are not empty).
	EXPECT_NE( sPlayer.find( "<Song Dir=\"Songs/Trevalion Demos/Sunrise Walk/\"/>" ), std::string::npos );

	// The next game asks for another modifier only: the profile's speed and
	// reverse are back in it, so the stage stores them again.
	ASSERT_EQ( run.Run( "", sArgs + ShellQuote( sSong + "mod,hidden" ) ), 0 ) << run.sOutput;
	sPlayer = run.home.ReadFile( "Data/LocalProfiles/00000000/Stats.xml" );
	EXPECT_EQ( XmlCount( sPlayer, "TotalPlays" ), 2 );
	EXPECT_NE( sPlayer.find( "<dance>2x, Reverse</dance>" ), std::string::npos ) << sPlayer;
	EXPECT_EQ( run.Log().find( "does not exist in the list of possible speed mods" ), std::string::npos );
}
