// "GAMESTATE" and the metrics globals as themes call them: results,
// effects, and Lua errors for every index out of range.
#include "core/global.h"
#include "ScoringTestSupport.h"
#include "charts/GameManager.h"
#include "charts/Style.h"
#include "gamestate/PlayerState.h"
#include "themes/MessageManager.h"
#include "files/RageFileManager.h"
#include <filesystem>
#include <gtest/gtest.h>

namespace
{
struct GameStateLuaTest: ScoringFixture, ::testing::Test
{
	Song m_Song;
	GameStateLuaTest()
	{
		m_pGS->m_pCurGame = GameManager::GetDefaultGame();
		m_Song.m_Timing.AddBPMSegment( BPMSegment( 0, 120 ) );
		m_Song.m_Timing.AddStopSegment( StopSegment( BeatToNoteRow( 8 ), 1 ) );
	}
	static bool IsError( const std::string &s, const char *szArg = "#1" )
	{
		return s.rfind( "error: ", 0 ) == 0 && s.find( std::string( "bad argument " ) + szArg ) != std::string::npos;
	}
};
}

TEST_F( GameStateLuaTest, ReadsAndWritesTheGameState )
{
	const struct { const char *szLua, *szResult; } cases[] = {
		{ "return GAMESTATE:GetEnv('x')", "nil" },
		{ "GAMESTATE:SetEnv('x','1') return GAMESTATE:GetEnv('x')", "1" },
		{ "GAMESTATE:Env().k = 5 return GAMESTATE:Env().k", "5" },
		{ "return GAMESTATE:GetExternal(0)", "573613" },
		{ "GAMESTATE:SetExternal(63, 7) return GAMESTATE:GetExternal(63)", "7" },
		{ "return tostring(GAMESTATE):match('^GameState %(.+%)$') ~= nil", "true" },
		{ "return CurStyleName()", "none" },
		{ "return PlayModeName()", "Regular" },
		{ "return GetStageText()", "1" },
		{ "return NumStagesLeft()", "3" },
		{ "return GAMESTATE:GetCurrentGame():GetName()", "dance" },
		{ "return GAMESTATE:GetCurrentSong()", "nil" },
		{ "return GAMESTATE:GetDerp()", "true" },
		{ "return GAMESTATE:DelayedGameCommand('mod,2x')", "mod,2x" },
		{ "return GAMESTATE:GetVersionDate():match('^%d%d%d%d%d%d%d%d$') ~= nil", "true" },
		{ "return select('#', GAMESTATE:GetFileStructure('Songs/Empty/'))", "0" },
		{ "GAMESTATE:SetScreenID(5) return GAMESTATE:GetScreenID()", "5" },
		// A number no int holds leaves it as it was.
		{ "GAMESTATE:SetScreenID(-1e300) GAMESTATE:SetScreenID(2^31) return GAMESTATE:GetScreenID()", "5" },
	};
	std::filesystem::create_directories( m_Root.HostPath( "Songs/Empty" ) );
	FILEMAN->FlushDirCache();
	for( const auto &c: cases )
		EXPECT_EQ( Eval( c.szLua ), c.szResult ) << c.szLua;
	EXPECT_EQ( m_pGS->m_sDelayedGameCommand, "mod,2x" );
	Write( "Songs/Two/a.txt" );
	Write( "Songs/Two/b/c.txt" );
	EXPECT_EQ( Eval( "local a, b = GAMESTATE:GetFileStructure('Songs/Two/') return a .. ',' .. b" ), "a.txt,b" );
}

TEST_F( GameStateLuaTest, IndicesOutOfRangeAreErrors )
{
	for( const char *sz: { "return GAMESTATE:IsPlayerEnabled(2)", "return GAMESTATE:IsHumanPlayer(-1)",
		"return GAMESTATE:GetExternal(64)", "return GAMESTATE:GetCurrentSteps(5)", "GAMESTATE:JoinPlayer(2)",
		"GAMESTATE:ApplyModifiers('2x', 9)", "GAMESTATE:ApplyModifiers('2x', 0)", "return GAMESTATE:GetX(8, 0, 0)",
		"GAMESTATE:SetCurrentSong(5)", "return GAMESTATE:IsPlayerEnabled(0/0)" } )
		EXPECT_TRUE( IsError( Eval( sz ) ) || IsError( Eval( sz ), "#2" ) ) << sz << ": " << Eval( sz );
	// A method on another object warns and fails.
	const std::string s = Eval( "return GAMESTATE.GetCoins(PROFILEMAN)" );
	EXPECT_EQ( s.rfind( "error: ", 0 ), 0u ) << s;
	EXPECT_TRUE( m_Log.Has( "isSelf: luaL_typeError" ) );
	// Without a style there are no columns to place.
	EXPECT_EQ( Eval( "return GAMESTATE:GetX(0, 0, 0)" ).rfind( "error: ", 0 ), 0u );
}

TEST_F( GameStateLuaTest, ModifiersSongPositionAndNotePositions )
{
	// Without a slot only the awake ones change: the two players.
	EXPECT_EQ( Eval( "GAMESTATE:ApplyModifiers('2x') return 1" ), "1" );
	for( int i = 0; i < NUM_MULTI_PLAYERS; ++i )
		EXPECT_EQ( ps( i ).m_PlayerOptions.m_fScrollSpeed, i < 2 ? 2.f : 1.f ) << i;
	EXPECT_EQ( Eval( "GAMESTATE:ApplyModifiers('3x', 5) return 1" ), "1" );
	EXPECT_EQ( ps( 4 ).m_PlayerOptions.m_fScrollSpeed, 3.f );
	EXPECT_EQ( Eval( "return GAMESTATE:PlayerIsUsingModifier(0, '2x')" ), "true" );

	// A beat on a stop lands just before the stop starts.
	m_pGS->m_pCurSong.Set( &m_Song );
	EXPECT_EQ( Eval( "GAMESTATE:SetSongBeat(8) return 1" ), "1" );
	EXPECT_NEAR( m_pGS->m_fMusicSeconds, 4 - 0.005f, 1e-5 );
	EXPECT_EQ( Eval( "GAMESTATE:SetSongPosition(2) return GAMESTATE:GetSongTime()" ).substr( 0, 5 ), "1.995" );

	// Steps set from Lua broadcast their change twice: once for the value,
	// once for the call.
	struct Counter: IMessageSubscriber
	{
		int n = 0;
		void HandleMessage( const CStdString & ) override { ++n; }
	} counter;
	MESSAGEMAN->Subscribe( &counter, Message_CurrentStepsP1Changed );
	EXPECT_EQ( Eval( "GAMESTATE:SetCurrentSteps(0, nil) return 1" ), "1" );
	MESSAGEMAN->Unsubscribe( &counter, Message_CurrentStepsP1Changed );
	EXPECT_GE( counter.n, 1 );

	m_pGS->m_pCurStyle.Set( GameManager::GameAndStringToStyle( m_pGS->m_pCurGame, "single" ) );
	ASSERT_NE( m_pGS->GetCurrentStyle(), nullptr );
	EXPECT_EQ( Eval( "return CurStyleName()" ), "single" );
	EXPECT_NE( Eval( "return GAMESTATE:GetX(0, 3, 0)" ).rfind( "error", 0 ), 0u );
	EXPECT_TRUE( IsError( Eval( "return GAMESTATE:GetX(0, 4, 0)" ), "#2" ) );
	EXPECT_EQ( Eval( "return GAMESTATE:GetY(0, 0, 64) - GAMESTATE:GetY(0, 0, 0)" ), "64" );
	m_pGS->m_pCurSong.Set( nullptr );
}

// A folder with more names than the Lua stack holds is an error, not an
// overflow.
TEST_F( GameStateLuaTest, FileStructureTooLargeForTheStack )
{
	for( int i = 0; i < 9000; ++i )
		Write( ssprintf( "Big/%05d", i ) );
	const std::string s = Eval( "return select('#', GAMESTATE:GetFileStructure('Big/'))" );
	EXPECT_NE( s.find( "do not fit on the Lua stack" ), std::string::npos ) << s;
}
