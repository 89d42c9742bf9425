#include "core/global.h"
#include "GameFlowTestSupport.h"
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
