// Slow: 45: whole songs replayed, some at several frame rates
#include "core/global.h"
#include "../support/GameplayScreen.h"
#include "core/RandomGenerator.h"
#include "gameplay/ReplayScript.h"
#include "gameplay/ScreenReplayer.h"
#include <gtest/gtest.h>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

using namespace PlayerReplay;

namespace
{
// The score and the summed radar categories are the keeper's and the
// radar's own arithmetic, pinned by their own tests; the goldens leave them.
std::vector<std::string> WithoutSums( const std::vector<std::string> &v )
{
	static const std::regex sums( "G stats P1 (Score|Radar(Stream|Voltage|Air|Freeze|Chaos)) .*" );
	std::vector<std::string> out;
	for( const std::string &s: v )
		if( !std::regex_match( s, sums ) )
			out.push_back( s );
	return out;
}

// The stage flow alone: no judged cells, row messages or statistics.
std::vector<std::string> Flow( const std::vector<std::string> &v )
{
	static const std::regex notes( "J .*|G message (1[7-9]|2[0-9])|G stats .*" );
	std::vector<std::string> out;
	for( const std::string &s: v )
		if( !std::regex_match( s, notes ) )
			out.push_back( s );
	return out;
}

void ExpectLines( const std::vector<std::string> &v, const std::vector<std::string> &golden, const std::string &sName )
{
	for( size_t i = 0; i < std::max( v.size(), golden.size() ); ++i )
	{
		ASSERT_LT( i, v.size() ) << sName << ": the run ends early; golden line " << golden[i];
		ASSERT_LT( i, golden.size() ) << sName << ": the run goes on: " << v[i];
		ASSERT_EQ( v[i], golden[i] ) << sName << " line " << i + 1;
	}
}

// The player replay song through the whole screen, from its file, over the
// default theme's fixed transitions, at 120 frames a second.
struct GameplayReplayTest: GameplayScreen::Fixture
{
	Song m_ReplaySong;

	GameplayReplayTest()
	{
		m_pTrace.reset();
		Write( "Songs/replay/replay.jx", ReadData( "replay.jx" ) );
		EXPECT_TRUE( m_ReplaySong.LoadFromJXFile( "/Songs/replay/replay.jx" ) );
		EXPECT_FALSE( m_ReplaySong.GetAllSteps().empty() );
		// No music: the song lasts 40 s, its notes as the chart has them.
		m_ReplaySong.m_fMusicLengthSeconds = 40;
		m_ReplaySong.ReCalculateRadarValuesAndLastBeat( 40 );
	}
	~GameplayReplayTest() override { m_pScreenMan.reset(); }

	std::vector<std::string> Play( PlayerController pc, const std::string &sScript, int iSeed = 1 )
	{
		PREFSMAN->m_iAutoPlay.Set( pc );
		g_RandomNumberGenerator.Seed( iSeed );
		STATSMAN->m_vPlayedStageStats.clear();
		ReplayScript script;
		CStdString sError;
		EXPECT_TRUE( script.Parse( sScript, sError ) ) << sError;
		GAMESTATE->m_pCurSteps[PLAYER_1].Set( m_ReplaySong.GetAllSteps()[0] );
		GAMESTATE->m_pCurSong.Set( &m_ReplaySong );
		ClockUS() = PlayerReplayer::START_US;
		m_pScreenMan.reset( new ScreenManager );
		ScreenReplayer replayer;
		SCREENMAN->SetNewScreen( "ScreenGameplay" );
		EXPECT_TRUE( replayer.Run( script.m_Events, "ScreenAfter", 120 ) );
		std::vector<std::string> v = Trace();
		m_pScreenMan.reset();
		return v;
	}
};

TEST_F( GameplayReplayTest, HumanAndAutoplayRunsGiveTheirGoldensAndRerunTheSame )
{
	const struct { PlayerController pc; const char *szScript, *szGolden; } cases[] = {
		{ PC_HUMAN, "default.replay", "screen-human.trace" },
		{ PC_AUTOPLAY, nullptr, "screen-autoplay.trace" },
	};
	for( const auto &c: cases )
	{
		const std::string sScript = c.szScript ? ReadData( c.szScript ) : "";
		const std::vector<std::string> v = Play( c.pc, sScript );
		ExpectLines( WithoutSums( v ), GoldenLines( c.szGolden ), c.szGolden );
		EXPECT_EQ( Play( c.pc, sScript ), v ) << c.szGolden;
	}
}

// The computer player's judgments are drawn from the seeded generator: the
// flow is the golden one, every cell is judged once, and a seed gives the
// same stage every time.
TEST_F( GameplayReplayTest, ASeededCpuRunFollowsTheFlowJudgesEveryCellOnceAndRepeats )
{
	const std::vector<std::string> v = Play( PC_CPU, "", 7 );
	std::vector<std::string> flow;
	for( const std::string &s: GoldenLines( "screen-flow.trace" ) )
		flow.push_back( s );
	ExpectLines( Flow( v ), flow, "screen-flow.trace" );

	std::set<std::string> cells;
	int iJudged = 0;
	for( const std::string &s: v )
		if( s.compare( 0, 2, "J " ) == 0 )
		{
			++iJudged;
			cells.insert( s.substr( 0, s.rfind( ' ' ) ) );
		}
	EXPECT_EQ( iJudged, 121 ); // 111 taps and the mine, then the frame records: a tap, two mines, six heads
	EXPECT_EQ( (int) cells.size(), iJudged );
	EXPECT_EQ( Play( PC_CPU, "", 7 ), v );
	EXPECT_NE( Play( PC_CPU, "", 8 ), v );
}
}

namespace
{
const std::string g_sShiftingGears = "'" TREVALION_SOURCE_DIR "/Songs/Trevalion Demos/Shifting Gears'";

// The statistics "gametool play" prints, by name.
std::map<std::string, std::string> StatsOf( const std::string &sOut )
{
	std::map<std::string, std::string> m;
	std::istringstream in( sOut );
	for( std::string s; std::getline( in, s ); )
		if( s.find( ' ' ) != std::string::npos && s.compare( 0, 9, "gametool:" ) != 0 )
			m[s.substr( 0, s.find( ' ' ) )] = s.substr( s.find( ' ' ) + 1 );
	return m;
}

TEST( PlayTool, AutoplayClearsTheDemoSongInStepWithTheMusicAndRepeats )
{
	TestDir dir;
	int iCode = -1;
	const std::string sArgs = "play " + g_sShiftingGears + " --steps Medium --autoplay --trace '" + dir.HostPath( "t" ) + "'";
	const std::string sOut = RunTool( "gametool", sArgs, &iCode );
	ASSERT_EQ( iCode, 0 ) << sOut;
	const std::map<std::string, std::string> stats = StatsOf( sOut );
	ASSERT_EQ( stats.count( "SongsPassed" ), 1u ) << sOut;
	EXPECT_EQ( stats.at( "SongsPassed" ), "1" );
	EXPECT_EQ( stats.at( "Failed" ), "0" );
	// Autoplay records no rows; the radar counts every note.
	EXPECT_EQ( stats.at( "Score" ), "0" );
	EXPECT_EQ( stats.at( "Marvelous" ), "0" );
	EXPECT_EQ( stats.at( "RadarTaps" ), "73.0000/73.0000" );
	EXPECT_EQ( stats.at( "PlayedSteps" ), "Medium,5" );

	// Once the music is heard, each line's heard frame holds its music
	// second: the mixing follows the clock.
	std::istringstream in( dir.ReadFile( "t" ) );
	double fFirstSecond = 0;
	long long iFirstFrame = -1;
	int iChecked = 0;
	for( std::string s; std::getline( in, s ); )
	{
		double fSecond = 0;
		long long iFrame = -1;
		ASSERT_EQ( sscanf( s.c_str(), "%lf %lld", &fSecond, &iFrame ), 2 ) << s;
		if( iFrame < 0 || s.find( "message 10" ) != std::string::npos )
			continue;
		if( iFirstFrame < 0 )
		{
			fFirstSecond = fSecond;
			iFirstFrame = iFrame;
			continue;
		}
		EXPECT_NEAR( ( iFrame - iFirstFrame ) / 44100.0, fSecond - fFirstSecond, 0.005 ) << s;
		++iChecked;
	}
	EXPECT_GE( iChecked, 5 );
	EXPECT_EQ( RunTool( "gametool", sArgs, &iCode ), sOut );
}

// A course's songs come from a library folder of groups and play in turn on
// one stage.
TEST( PlayTool, ACoursePlaysItsSongsInTurnFromTheLibrary )
{
	TestDir dir;
	dir.WriteFile( "Two.crs", "#COURSE:Two;\n#SONG:Trevalion Demos/Sunrise Walk:Beginner;\n"
		"#SONG:trevalion demos/sunrise walk:Beginner;\n" );
	const std::string sCourse = " --course '" + dir.HostPath( "Two.crs" ) + "'";
	int iCode = -1;
	const std::string sOut = RunTool( "gametool", "play" + sCourse + " '" TREVALION_SOURCE_DIR "/Songs' --autoplay --trace '" +
		dir.HostPath( "t" ) + "'", &iCode );
	ASSERT_EQ( iCode, 0 ) << sOut;
	const std::map<std::string, std::string> stats = StatsOf( sOut );
	ASSERT_EQ( stats.count( "SongsPassed" ), 1u ) << sOut;
	EXPECT_EQ( stats.at( "SongsPassed" ), "2" );
	EXPECT_EQ( stats.at( "Failed" ), "0" );
	EXPECT_EQ( stats.at( "RadarTaps" ), "66.0000/66.0000" );
	const std::string sTrace = dir.ReadFile( "t" );
	EXPECT_NE( sTrace.find( "NextCourseSong" ), std::string::npos );

	dir.WriteFile( "None.crs", "#COURSE:None;\n#SONG:Trevalion Demos/No Such Song:Beginner;\n" );
	for( const std::string &s: std::vector<std::string>{ "play" + sCourse + " --steps Nope --autoplay",
		"play" + sCourse + " --multiplayer 2 --autoplay", "play --course '" + dir.HostPath( "None.crs" ) + "' --autoplay",
		"play --course '" + dir.HostPath( "Missing.crs" ) + "' --autoplay" } )
	{
		RunTool( "gametool", s, &iCode );
		EXPECT_NE( iCode, 0 ) << s;
	}
}

// On the sixteen-pad stage a script's "slot N" lines press slot N's pad;
// unslotted ones slot 1's.
TEST( PlayTool, AScriptsSlotLinesPressThatSlotsPad )
{
	TestDir dir;
	// Sunrise Walk's Beginner: beats 8, 10 and 12 (4.5, 5.5 and 6.5 s) in
	// columns 3, 3 and 2.
	dir.WriteFile( "s", "4.5 3 press slot 2\n4.6 3 release slot 2\n5.5 3 press slot 2\n5.6 3 release slot 2\n"
		"6.5 2 press slot 2\n6.6 2 release slot 2\n" );
	int iCode = -1;
	const std::string sOut = RunTool( "gametool", "play '" TREVALION_SOURCE_DIR "/Songs/Trevalion Demos/Sunrise Walk' --steps Beginner "
		"--multiplayer 2 --script '" + dir.HostPath( "s" ) + "'", &iCode );
	ASSERT_EQ( iCode, 0 ) << sOut;
	EXPECT_NE( sOut.find( "slot 1 Score 0 DancePoints 0/" ), std::string::npos ) << sOut;
	EXPECT_EQ( sOut.find( "slot 2 Score 0 " ), std::string::npos ) << sOut;
	EXPECT_NE( sOut.find( "slot 2 Score " ), std::string::npos ) << sOut;
}

// The stage reads the bundled data as the engine does: the song's background
// effects, and the computer player's skills from "Data/AI.ini" (here a copy
// where every skill misses every note).
TEST( PlayTool, TheStageReadsTheBundledData )
{
	TestDir data;
	for( const char *sz: { "Themes", "NoteSkins", "BackgroundEffects", "BackgroundTransitions" } )
		ASSERT_EQ( system( ( "cp -r " + ShellQuote( std::string( TREVALION_SOURCE_DIR "/" ) + sz ) + " " + ShellQuote( data.HostPath() ) ).c_str() ), 0 ) << sz;
	std::string sAI;
	for( int i = 0; i < 6; ++i )
		sAI += ssprintf( "[Skill%d]\nMissWeight=1\nBooWeight=0\nGoodWeight=0\nGreatWeight=0\nPerfectWeight=0\nMarvelousWeight=0\n", i );
	data.WriteFile( "Data/AI.ini", sAI );
	int iCode = -1;
	const std::string sOut = RunCommand( "env TREVALION_DATA=" + ShellQuote( data.HostPath() ) + " " + ShellQuote( std::string( TOOLS_DIR ) + "/gametool" ) +
		" play " + g_sShiftingGears + " --steps Medium --cpu --seed 3 2>&1", &iCode );
	ASSERT_EQ( iCode, 0 ) << sOut;
	EXPECT_EQ( sOut.find( "AI.ini" ), std::string::npos ) << sOut;
	EXPECT_EQ( sOut.find( "BackgroundEffect" ), std::string::npos ) << sOut;
	const std::map<std::string, std::string> stats = StatsOf( sOut );
	ASSERT_EQ( stats.count( "Marvelous" ), 1u ) << sOut;
	EXPECT_EQ( stats.at( "Marvelous" ), "0" ) << sOut;
	EXPECT_EQ( stats.at( "Perfect" ), "0" ) << sOut;
	EXPECT_NE( stats.at( "Miss" ), "0" ) << sOut;
}

TEST( PlayTool, ASeededCpuRepeatsAndBadArgumentsAreRefused )
{
	int iCode = -1;
	const std::string sArgs = "play " + g_sShiftingGears + " --steps Medium --cpu --seed ";
	const std::string sOut = RunTool( "gametool", sArgs + "3", &iCode );
	ASSERT_EQ( iCode, 0 ) << sOut;
	EXPECT_NE( StatsOf( sOut ).at( "Marvelous" ), "0" );
	EXPECT_EQ( RunTool( "gametool", sArgs + "3", &iCode ), sOut );
	for( const std::string &s: std::vector<std::string>{ sArgs + "0", "play " + g_sShiftingGears + " --steps Nope --autoplay",
		"play " + g_sShiftingGears + " --steps Medium --autoplay --cpu", "play /nonexistent --steps Medium --autoplay",
		"play " + g_sShiftingGears + " --steps Edit --autoplay" } )
	{
		RunTool( "gametool", s, &iCode );
		EXPECT_NE( iCode, 0 ) << s;
	}
}
}
