// Slow: 200: each row plays a whole game in the engine (a course three songs), through its result screens, and quits.
// Whole games played through the engine headless (no renderer, no sound),
// one row each: key presses timed from the charts through the input road,
// the result screens read by a probe in the menu timers' command (the
// actors' texts and textures, logged), and the saved profiles read after
// the engine quits. The songs are tests/data/e2e/scenarios' three
// "Scenario" songs of 32 taps each, whose taps lie at different music
// seconds (2-9.75 s, 12-19.75 s, 22-29.75 s), so that one script's timed
// presses meet only the stage they were made for.
#include "core/global.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace
{
const std::string g_sData = std::string( TREVALION_TEST_DATA ) + "/e2e/scenarios";

struct Row
{
	const char *szName;
	// Added to the engine's command line.
	std::string sArgs;
	// The stages' presses, "PLAYER:SONG" (P1:A): every tap of that scenario
	// song pressed on its time, so judged Marvelous.
	std::vector<std::string> asPlays;
	// After gameplay, one step a screen: "SCREEN: KEY, KEY" presses the keys
	// once the probe has read that screen; "@TEXT: KEYS" waits for a log
	// text instead. The engine quits after the last step.
	std::vector<std::string> asFlow;
	// The screens set from the first gameplay on, in order.
	std::vector<std::string> asScreens;
	// "SCREEN[#N] ENTRY": the probe's Nth look at the screen (from 1) holds
	// ENTRY ("GradeP1@grade Failed", "MissNumberP1=32"; textures by file
	// name without extension, texts trimmed); "SCREEN !PREFIX": no entry
	// starts with PREFIX.
	std::vector<std::string> asShown;
	// "PATH TEXT": the home's file PATH holds TEXT; "PATH !TEXT": it does not.
	std::vector<std::string> asFiles;
};

const char *const P1_STATS = "Data/LocalProfiles/00000000/Stats.xml";
const char *const P2_STATS = "Data/LocalProfiles/00000001/Stats.xml";
const char *const MACHINE_STATS = "Data/MachineProfile/Stats.xml";

std::string Stats( const char *szWhose, const std::string &sText ) { return std::string( szWhose ) + " " + sText; }

const std::string ONE_SONG = " --player=1 --DefaultLocalProfileIDP1=00000000 --metric=Common::InitialScreen=ScreenGameplay --SongsPerPlay=1 --AllowExtraStage=0";
std::string Mode( const std::string &sSong, const std::string &sMore = "" )
{
	return " --mode=" + ShellQuote( "style,single;playmode,regular;song,Scenario/" + sSong + ";steps,Medium" + sMore );
}

const std::vector<Row> &Rows()
{
	const std::string STAGE = "ScreenEvaluationStage", SUMMARY = "ScreenEvaluationSummary", COURSE = "ScreenEvaluationCourse";
	// "A", then Left to OK; with no record to name, Start leaves.
	const std::string NAME_ENTRY = "ScreenNameEntryTraditional: enter, left, enter", NOBODY_ENTERS = "ScreenNameEntryTraditional: enter";
	const std::string ENDING = "ScreenEnding:";
	auto Shown = []( const std::string &sScreen, std::vector<std::string> v ) {
		for( std::string &s: v )
			s = sScreen + " " + s;
		return v;
	};
	auto Plus = []( std::vector<std::string> a, const std::vector<std::string> &b ) {
		a.insert( a.end(), b.begin(), b.end() );
		return a;
	};
	const std::vector<std::string> aOneStage = { "ScreenGameplay", "ScreenAfterGameplay", STAGE, SUMMARY, "ScreenNameEntryTraditional", "ScreenEnding" };
	const std::vector<std::string> aOneFailedStage = { "ScreenGameplay", "ScreenAfterGameplay", STAGE, SUMMARY, "ScreenAfterFailedGame", "ScreenEnding" };
	const std::vector<std::string> aFlowOne = { STAGE + ": enter", SUMMARY + ": enter", NAME_ENTRY, ENDING };
	const std::vector<std::string> aFlowFailed = { STAGE + ": enter", SUMMARY + ": enter", ENDING };
	const std::vector<std::string> aMarvelous = { "GradeP1@grade Tier01", "PercentP1/PercentP1=100.00%", "MarvelousNumberP1=32", "MissNumberP1=0",
		"ScoreNumberP1=50000000" };
	// Played once by P1 and recorded under the name "A".
	const std::vector<std::string> aRecordedOnce = { Stats( P1_STATS, "<TotalPlays>1</TotalPlays>" ), Stats( P1_STATS, "<NumTotalSongsPlayed>1</NumTotalSongsPlayed>" ),
		Stats( P1_STATS, "<Name>A</Name>" ), Stats( MACHINE_STATS, "<TotalPlays>1</TotalPlays>" ), Stats( MACHINE_STATS, "<NumTotalSongsPlayed>1</NumTotalSongsPlayed>" ),
		Stats( MACHINE_STATS, "<Name>A</Name>" ) };
	// Played once by P1, failed: counted, but no high score.
	const std::vector<std::string> aFailedOnce = { Stats( P1_STATS, "<TotalPlays>1</TotalPlays>" ), Stats( P1_STATS, "<NumTotalSongsPlayed>1</NumTotalSongsPlayed>" ),
		Stats( P1_STATS, "!<HighScore>" ), Stats( MACHINE_STATS, "<NumTotalSongsPlayed>1</NumTotalSongsPlayed>" ), Stats( MACHINE_STATS, "!<HighScore>" ) };
	const std::vector<std::string> aFailedShown = { "GradeP1@grade Failed", "PercentP1/PercentP1=0.00%", "MarvelousNumberP1=0", "!PerDifficultyAwardP1",
		"!PersonalRecordP1", "!MachineRecordP1" };

	static const std::vector<Row> rows = {
		{ "AllMarvelous", ONE_SONG + Mode( "Stop A" ), { "P1:A" }, aFlowOne, aOneStage,
			Plus( Shown( STAGE, Plus( aMarvelous, { "MaxComboNumberP1=32", "PerDifficultyAwardP1/?=MARVELOUS FULL COMBO", "Stage@stage Final",
				"PersonalRecordP1@PersonalRecord 01", "MachineRecordP1@MachineRecord 01" } ) ),
				Plus( Shown( SUMMARY, { "GradeP1@grade Tier01", "PercentP1/PercentP1=100.00%", "MarvelousNumberP1=32" } ),
					Shown( "ScreenNameEntryTraditional", { "!OutOfRankingP1", "ScoreP1/PercentP1=100.00%", "WheelP1/HighScoreWheelItem/Score=50000000" } ) ) ),
			Plus( aRecordedOnce, { Stats( P1_STATS, "<Grade>Tier01</Grade>" ), Stats( P1_STATS, "<TapNoteScores>" ) } ) },
		// Life runs out before the last tap: the stage ends there.
		{ "NoPresses", ONE_SONG + Mode( "Stop A" ), {}, aFlowFailed, aOneFailedStage, Shown( STAGE, Plus( aFailedShown, { "MissNumberP1=31" } ) ), aFailedOnce },
		{ "FailEndOfSong", ONE_SONG + Mode( "Stop A", ";mod,failendofsong" ), {}, aFlowFailed, aOneFailedStage,
			Shown( STAGE, Plus( aFailedShown, { "MissNumberP1=32" } ) ), aFailedOnce },
		// Without failing the player is not failed: graded Failed, but recorded.
		{ "FailOff", ONE_SONG + Mode( "Stop A", ";mod,failoff" ), {}, aFlowOne, aOneStage,
			Shown( STAGE, { "GradeP1@grade Failed", "PercentP1/PercentP1=0.00%", "MissNumberP1=32", "!PerDifficultyAwardP1", "PersonalRecordP1@PersonalRecord 01" } ),
			{ Stats( P1_STATS, "<TotalPlays>1</TotalPlays>" ), Stats( P1_STATS, "<Name>A</Name>" ), Stats( P1_STATS, "<Grade>Failed</Grade>" ) } },
		{ "BatteryNoPresses", ONE_SONG + Mode( "Stop A", ";mod,battery" ), {}, aFlowFailed, aOneFailedStage,
			Shown( STAGE, Plus( aFailedShown, { "MissNumberP1=4" } ) ), aFailedOnce },
		{ "BatteryAllMarvelous", ONE_SONG + Mode( "Stop A", ";mod,battery" ), { "P1:A" }, aFlowOne, aOneStage,
			Shown( STAGE, aMarvelous ), aRecordedOnce },
		// P2 on the keypad's arrows presses nothing and fails; P1 plays on.
		{ "TwoPlayersOneFailing",
			" --player=1 --player=2 --DefaultLocalProfileIDP1=00000000 --DefaultLocalProfileIDP2=00000001 --metric=Common::InitialScreen=ScreenGameplay --SongsPerPlay=1 --AllowExtraStage=0"
			" --mode=" + ShellQuote( "style,versus;playmode,regular;song,Scenario/Stop A;steps,Medium" ),
			{ "P1:A" }, aFlowOne, aOneStage,
			Plus( Shown( STAGE, Plus( aMarvelous, { "GradeP2@grade Failed", "PercentP2/PercentP2=0.00%", "!PersonalRecordP2" } ) ),
				Plus( Shown( SUMMARY, { "GradeP1@grade Tier01", "GradeP2@grade Failed" } ),
					Shown( "ScreenNameEntryTraditional", { "!OutOfRankingP1", "OutOfRankingP2@OutOfRankingP2" } ) ) ),
			Plus( aRecordedOnce, { Stats( P2_STATS, "<TotalPlays>1</TotalPlays>" ), Stats( P2_STATS, "<NumTotalSongsPlayed>1</NumTotalSongsPlayed>" ),
				Stats( P2_STATS, "!<HighScore>" ) } ) },
		// Event mode: no summary or name entry; the record takes the event-mode name.
		{ "EventMode", ONE_SONG + " --EventMode=1" + Mode( "Stop A" ), { "P1:A" }, { STAGE + ": enter", "ScreenSelectMusic:" },
			{ "ScreenGameplay", "ScreenAfterGameplay", STAGE, "ScreenSelectMusic" }, Shown( STAGE, aMarvelous ),
			{ Stats( P1_STATS, "<TotalPlays>1</TotalPlays>" ), Stats( P1_STATS, "<NumTotalSongsPlayed>1</NumTotalSongsPlayed>" ), Stats( P1_STATS, "<Name>EVNT</Name>" ),
				Stats( MACHINE_STATS, "<Name>EVNT</Name>" ) } },
		// Autoplay's rows count for nothing (its judgments only show), and its
		// stage records no score, so there is no name to enter.
		{ "AutoPlay", ONE_SONG + " --AutoPlay=1" + Mode( "Stop A" ), {}, { STAGE + ": enter", SUMMARY + ": enter", NOBODY_ENTERS, ENDING }, aOneStage,
			Plus( Shown( STAGE, { "PercentP1/PercentP1=0.00%", "MarvelousNumberP1=0", "MissNumberP1=0", "!PersonalRecordP1", "!MachineRecordP1", "!PerDifficultyAwardP1" } ),
				Shown( "ScreenNameEntryTraditional", { "OutOfRankingP1@OutOfRankingP1", "!SelectionP1" } ) ),
			{ Stats( P1_STATS, "!<HighScore>" ), Stats( MACHINE_STATS, "!<HighScore>" ) } },
		// Two stages: the first, then the final one, chosen on the wheel. The
		// results' totals of alive time and calories add each stage once
		// (the stages' times are 00:11.01 and 00:19.51).
		{ "FirstAndFinalStage", " --player=1 --DefaultLocalProfileIDP1=00000000 --metric=Common::InitialScreen=ScreenGameplay --SongsPerPlay=2 --AllowExtraStage=0" + Mode( "Stop A" ),
			{ "P1:A", "P1:B" }, { STAGE + ": enter", "ScreenSelectMusic: right, enter", STAGE + ": enter", SUMMARY + ": enter", NAME_ENTRY, ENDING },
			{ "ScreenGameplay", "ScreenAfterGameplay", STAGE, "ScreenSelectMusic", "ScreenStage", "ScreenGameplay", "ScreenAfterGameplay", STAGE, SUMMARY,
				"ScreenNameEntryTraditional", "ScreenEnding" },
			Plus( Shown( STAGE, { "Stage@stage 1", "GradeP1@grade Tier01", "Overlay/AliveTimeP1=00:11.01", "Overlay/CaloriesP1=1.3 Cal" } ),
				Plus( Shown( STAGE + "#2", Plus( aMarvelous, { "Stage@stage Final", "TotalScoreNumberP1=100000000", "TimeNumberP1=00:19.51", "Overlay/AliveTimeP1=00:30.53",
					"Overlay/CaloriesP1=2.6 Cal" } ) ),
				Shown( SUMMARY, { "GradeP1@grade Tier01", "PercentP1/PercentP1=100.00%", "MarvelousNumberP1=64", "Overlay/AliveTimeP1=00:30.53", "Overlay/CaloriesP1=2.6 Cal" } ) ) ),
			{ Stats( P1_STATS, "<TotalPlays>1</TotalPlays>" ), Stats( P1_STATS, "<NumTotalSongsPlayed>2</NumTotalSongsPlayed>" ), Stats( P1_STATS, "<Name>A</Name>" ) } },
		// The final stage's AAAA earns the extra stage, which is then failed.
		{ "ExtraStageEarnedAndFailed", " --player=1 --DefaultLocalProfileIDP1=00000000 --metric=Common::InitialScreen=ScreenGameplay --SongsPerPlay=1 --AllowExtraStage=1" + Mode( "Stop A" ),
			{ "P1:A" }, { STAGE + ": enter", "ScreenSelectMusic: right, enter", STAGE + ": enter", SUMMARY + ": enter", NAME_ENTRY, ENDING },
			{ "ScreenGameplay", "ScreenAfterGameplay", STAGE, "ScreenSelectMusic", "ScreenStage", "ScreenGameplay", "ScreenAfterGameplay", STAGE, SUMMARY,
				"ScreenNameEntryTraditional", "ScreenEnding" },
			Plus( Shown( STAGE, Plus( aMarvelous, { "Stage@stage Final", "TryExtraStage@try extra1" } ) ),
				Plus( Shown( STAGE + "#2", Plus( aFailedShown, { "Stage@stage Extra1", "!TryExtraStage" } ) ),
					Shown( SUMMARY, { "GradeP1@grade Tier01", "PercentP1/PercentP1=100.00%", "MarvelousNumberP1=32" } ) ) ),
			{ Stats( P1_STATS, "<TotalPlays>1</TotalPlays>" ), Stats( P1_STATS, "<NumTotalSongsPlayed>2</NumTotalSongsPlayed>" ),
				Stats( P1_STATS, "<NumExtraStagesFailed>1</NumExtraStagesFailed>" ), Stats( P1_STATS, "<Name>A</Name>" ) } },
		{ "CoursePassed", " --player=1 --DefaultLocalProfileIDP1=00000000 --metric=Common::InitialScreen=ScreenGameplay" +
			std::string( " --mode=" ) + ShellQuote( "style,single;playmode,nonstop;course,Three Stops;trail,Regular" ), { "P1:A", "P1:B", "P1:C" },
			{ COURSE + ": enter", SUMMARY + ": enter", NAME_ENTRY, ENDING },
			{ "ScreenGameplay", "ScreenAfterGameplay", COURSE, SUMMARY, "ScreenNameEntryTraditional", "ScreenEnding" },
			Shown( COURSE, { "GradeP1@grade Tier01", "PercentP1/PercentP1=100.00%", "MarvelousNumberP1=96", "MissNumberP1=0" } ),
			{ Stats( P1_STATS, "<TotalPlays>1</TotalPlays>" ), Stats( P1_STATS, "<NumTotalSongsPlayed>3</NumTotalSongsPlayed>" ), Stats( P1_STATS, "<CourseScores>\r\n<Course" ),
				Stats( P1_STATS, "<Name>A</Name>" ) } },
		// The second song fails the course (battery life: the full bar the
		// first song leaves outlasts a song of misses); a failed course is
		// still recorded, and named.
		{ "CourseFailedOnItsSecondSong", " --player=1 --DefaultLocalProfileIDP1=00000000 --metric=Common::InitialScreen=ScreenGameplay" +
			std::string( " --mode=" ) + ShellQuote( "style,single;playmode,nonstop;course,Three Stops;trail,Regular;mod,battery" ), { "P1:A" },
			{ COURSE + ": enter", SUMMARY + ": enter", NAME_ENTRY, ENDING },
			{ "ScreenGameplay", "ScreenAfterGameplay", COURSE, SUMMARY, "ScreenAfterFailedGame", "ScreenNameEntryTraditional", "ScreenEnding" },
			Shown( COURSE, { "GradeP1@grade Failed", "MarvelousNumberP1=32", "MissNumberP1=4" } ),
			{ Stats( P1_STATS, "<TotalPlays>1</TotalPlays>" ), Stats( P1_STATS, "<NumTotalSongsPlayed>2</NumTotalSongsPlayed>" ), Stats( P1_STATS, "<CourseScores>\r\n<Course" ),
				Stats( P1_STATS, "<Name>A</Name>" ) } },
		// The songs are read again first (the title menu's "Reload Songs"),
		// then the stage is played and recorded as after a plain start.
		{ "AfterASongReload", " --player=1 --DefaultLocalProfileIDP1=00000000 --metric=Common::InitialScreen=ScreenReloadSongs"
			" --metric=ScreenReloadSongs::NextScreen=ScreenGameplay --SongsPerPlay=1 --AllowExtraStage=0" + Mode( "Stop A" ), { "P1:A" }, aFlowOne, aOneStage,
			Shown( STAGE, aMarvelous ), aRecordedOnce },
		// The attract loop's demonstration plays a song: no game, nothing counted.
		{ "Demonstration", " --metric=Common::InitialScreen=ScreenLogo", {}, { "@SetNewScreen( ScreenDemonstration ):", "@SetNewScreen( ScreenLogo ):" }, {}, {},
			{ Stats( MACHINE_STATS, "<TotalPlays>0</TotalPlays>" ), Stats( MACHINE_STATS, "<NumTotalSongsPlayed>0</NumTotalSongsPlayed>" ) } },
	};
	return rows;
}

// Music seconds of scenario song cSong's taps, and the column of each.
std::vector<std::pair<double, int>> Taps( char cSong )
{
	const int iFirstHalfBeat = cSong == 'A' ? 8 : cSong == 'B' ? 48 : 88;
	std::vector<std::pair<double, int>> v;
	for( int i = 0; i < 32; ++i )
		v.emplace_back( ( iFirstHalfBeat + i ) / 4.0, i % 4 );
	return v;
}

std::string Trim( const std::string &s )
{
	const size_t b = s.find_first_not_of( ' ' ), e = s.find_last_not_of( ' ' );
	return b == std::string::npos ? "" : s.substr( b, e - b + 1 );
}

// The engine's input script for a row.
std::string Script( const Row &row, const std::string &sLog )
{
	static const char *const aKeys[2][4] = { { "left", "down", "up", "right" }, { "KP 4", "KP 2", "KP 8", "KP 6" } };
	std::ostringstream s;
	for( const std::string &sPlay: row.asPlays )
	{
		const int iPlayer = sPlay[1] - '1';
		for( const auto &tap: Taps( sPlay[3] ) )
		{
			// 8 ms early: the first frame that reaches it falls within a frame of the tap.
			s << "@" << tap.first - 0.008 << " " << aKeys[iPlayer][tap.second] << " down\n";
			s << "@" << tap.first + 0.1 << " " << aKeys[iPlayer][tap.second] << " up\n";
		}
	}
	int f = 0;
	for( const std::string &sStep: row.asFlow )
	{
		const size_t iColon = sStep.find( ':' );
		const std::string sScreen = sStep.substr( 0, iColon );
		s << f << " await " << sLog << " " << ( sScreen[0] == '@' ? sScreen.substr( 1 ) : "probe-done " + sScreen ) << "\n";
		std::istringstream keys( sStep.substr( iColon + 1 ) );
		std::string sKey;
		while( std::getline( keys, sKey, ',' ) )
		{
			sKey = Trim( sKey );
			if( sKey.empty() )
				continue;
			s << f << " " << sKey << " down\n" << f + 2 << " " << sKey << " up\n";
			f += 20;
		}
	}
	s << f + 30 << " left alt down\n" << f + 30 << " F4 down\n";
	return s.str();
}

// The probe's looks, by "SCREEN" for the first and "SCREEN#N" for the Nth.
std::map<std::string, std::vector<std::string>> ProbedScreens( const std::string &sLog )
{
	std::map<std::string, std::vector<std::string>> looks;
	std::map<std::string, int> count;
	std::map<std::string, std::vector<std::string>> current;
	std::istringstream in( sLog );
	std::string sLine;
	while( std::getline( in, sLine ) )
	{
		const size_t iDone = sLine.find( ": probe-done " ), iProbe = sLine.find( ": probe " );
		if( iDone != std::string::npos )
		{
			const std::string sScreen = Trim( sLine.substr( iDone + 13 ) );
			const int n = ++count[sScreen];
			looks[n == 1 ? sScreen : sScreen + "#" + std::to_string( n )] = current[sScreen];
			current[sScreen].clear();
			continue;
		}
		if( iProbe == std::string::npos )
			continue;
		const std::string sRest = sLine.substr( iProbe + 8 );
		const size_t iSpace = sRest.find( ' ' );
		if( iSpace == std::string::npos )
			continue;
		std::string sEntry = sRest.substr( iSpace + 1 );
		const size_t iAt = sEntry.find( '@' ), iEq = sEntry.find( '=' );
		if( iAt != std::string::npos && ( iEq == std::string::npos || iAt < iEq ) )
		{
			std::string sFile = std::filesystem::path( sEntry.substr( iAt + 1 ) ).stem().string();
			// "ScreenEvaluation grade Tier01" reads "grade Tier01".
			const size_t iBlank = sFile.find( ' ' );
			if( iBlank != std::string::npos && sFile.compare( 0, 6, "Screen" ) == 0 )
				sFile = sFile.substr( iBlank + 1 );
			sEntry = sEntry.substr( 0, iAt + 1 ) + sFile;
		}
		else if( iEq != std::string::npos )
			sEntry = sEntry.substr( 0, iEq + 1 ) + Trim( sEntry.substr( iEq + 1 ) );
		current[sRest.substr( 0, iSpace )].push_back( sEntry );
	}
	return looks;
}

std::vector<std::string> ScreensFromGameplay( const std::string &sLog )
{
	std::vector<std::string> v;
	const std::string sMark = "SetNewScreen( ";
	for( size_t i = sLog.find( sMark ); i != std::string::npos; i = sLog.find( sMark, i + 1 ) )
	{
		const size_t iStart = i + sMark.size(), iEnd = sLog.find( " )", iStart );
		if( iEnd == std::string::npos )
			continue;
		const std::string sScreen = sLog.substr( iStart, iEnd - iStart );
		if( !v.empty() || sScreen == "ScreenGameplay" )
			v.push_back( sScreen );
	}
	return v;
}

std::string Join( const std::vector<std::string> &v )
{
	std::string s;
	for( const std::string &x: v )
		s += x + "\n";
	return s;
}

void PrintTo( const Row &row, std::ostream *os ) { *os << row.szName; }

class Scenario: public testing::TestWithParam<Row>
{
};
}

TEST_P( Scenario, ScreensAndFilesShowThePlay )
{
	const Row &row = GetParam();
	TestDir home;
	for( const char *szDir: { "home", "Songs", "Courses" } )
	{
		const std::string sTo = std::string( szDir ) == "home" ? home.HostPath() : home.HostPath( szDir );
		std::filesystem::create_directories( sTo );
		std::filesystem::copy( g_sData + "/" + szDir, sTo, std::filesystem::copy_options::recursive );
	}
	const std::string sLogPath = home.HostPath( "Logs/log.txt" );
	home.WriteFile( "script.txt", Script( row, sLogPath ) );

	std::ifstream f( g_sData + "/probe.lua" );
	std::string sLine, sProbe;
	while( std::getline( f, sLine ) )
		if( !sLine.empty() && sLine[0] != '#' )
			sProbe += Trim( sLine.substr( sLine.find_first_not_of( '\t' ) == std::string::npos ? 0 : sLine.find_first_not_of( '\t' ) ) ) + " ";

	int iExit = -1;
	const std::string sOutput = RunCommand( "TREVALION_HOME=" + ShellQuote( home.HostPath() ) + " timeout 300 " + ShellQuote( std::string( TOOLS_DIR ) + "/trevalion" ) +
		" --VideoRenderers=null --SoundDrivers=null --ForceLogFlush=1 --ConstantUpdateDeltaSeconds=0.016667 --InputScript=" +
		ShellQuote( home.HostPath( "script.txt" ) ) + " --MarvelousTiming=2 --metric=" + ShellQuote( "ScreenWithMenuElements::TimerOnCommand=" + sProbe ) +
		row.sArgs + " 2>&1", &iExit );
	const std::string sLog = home.ReadFile( "Logs/log.txt" );
	ASSERT_EQ( iExit, 0 ) << sOutput;

	if( !row.asScreens.empty() )
		EXPECT_EQ( Join( ScreensFromGameplay( sLog ) ), Join( row.asScreens ) );
	const auto looks = ProbedScreens( sLog );
	for( const std::string &sShown: row.asShown )
	{
		const size_t iSpace = sShown.find( ' ' );
		const std::string sScreen = sShown.substr( 0, iSpace ), sEntry = sShown.substr( iSpace + 1 );
		const auto it = looks.find( sScreen );
		if( it == looks.end() )
		{
			ADD_FAILURE() << sScreen << " was not probed: " << sShown;
			continue;
		}
		const std::vector<std::string> &v = it->second;
		if( sEntry[0] == '!' )
			EXPECT_TRUE( std::none_of( v.begin(), v.end(), [&]( const std::string &s ) { return s.rfind( sEntry.substr( 1 ), 0 ) == 0; } ) ) << sShown << "\n" << Join( v );
		else
			EXPECT_NE( std::find( v.begin(), v.end(), sEntry ), v.end() ) << sShown << "\n" << Join( v );
	}
	for( const std::string &sFile: row.asFiles )
	{
		const size_t iSpace = sFile.find( ' ' );
		const std::string sPath = sFile.substr( 0, iSpace ), sText = sFile.substr( iSpace + 1 );
		const std::string sHeld = home.ReadFile( sPath );
		if( sText[0] == '!' )
			EXPECT_EQ( sHeld.find( sText.substr( 1 ) ), std::string::npos ) << sFile << "\n" << sHeld;
		else
			EXPECT_NE( sHeld.find( sText ), std::string::npos ) << sFile << "\n" << sHeld;
	}
}

INSTANTIATE_TEST_SUITE_P( Rows, Scenario, testing::ValuesIn( Rows() ), []( const testing::TestParamInfo<Row> &info ) { return std::string( info.param.szName ); } );
