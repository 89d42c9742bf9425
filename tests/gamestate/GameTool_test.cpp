/*
 * Runs the gametool program as a separate process and compares its printed text and exit status.
 * Every case goes through the small Game helper, so the engine's state is reached just through
 * arguments, files in a temporary folder and the environment. Bad arguments must give a non-zero
 * exit, while a question answered with "no" still exits with 0.
 */
#include "core/global.h"
#include "TestSupport.h"
#include "../sound/SoundTestUtil.h"
#include <filesystem>
#include <gtest/gtest.h>

namespace
{
// Returns what the tool printed. The exit status is stored only for callers that pass a pointer.
std::string Game( const std::string &sArgs, int *piExit = nullptr )
{
	return RunTool( "gametool", sArgs, piExit );
}
}

TEST( GameTool, ModsAndSongOptions )
{
	// Starts at -1, so that a 0 afterwards must have come from the run.
	int iExit = -1;
	// "*2" applies to the one mod that follows it: Drunk approaches at 2, and the scroll speed is
	// back at 1. The quoting keeps the shell from expanding the star and splitting at the blanks.
	EXPECT_EQ( Game( "mods " + ShellQuote( "*2 50% drunk, 1.5x, mirror" ), &iExit ),
		"ScrollSpeed = 1.5 *1\nDrunk = 0.5 *2\nMirror = on\nGetString: 1.5x, 50% Drunk, Mirror\n" );
	EXPECT_EQ( iExit, 0 );
	// An empty argument is a valid, empty list of mods. Leaving the argument out, as in the last
	// call here, is an error.
	EXPECT_EQ( Game( "mods ''" ), "GetString: \n" );
	EXPECT_EQ( Game( "songopts " + ShellQuote( "battery, 3 lives, failoff" ) ),
		"m_LifeType = 1\nm_iBatteryLives = 3\nm_FailType = 2\nGetString: 3Lives, FailOff\n" );
	Game( "mods", &iExit );
	EXPECT_NE( iExit, 0 );
}

TEST( GameTool, StageCounting )
{
	// 3 songs less index 1 leaves 2 stages, and the song takes both, so the stage is final.
	EXPECT_EQ( Game( "stage --songs-per-play 3 --index 1 --stages 2" ),
		"stage: Final\nstages of this song: 2\nstages left: 2\nfinal: yes\nextra: no\nextra2: no\n" );
	// Index 7 is far beyond 3 songs, yet event mode has no last stage.
	const std::string sEvent = Game( "stage --songs-per-play 3 --index 7 --stages 1 --event" );
	EXPECT_NE( sEvent.find( "stage: Event\n" ), std::string::npos ) << sEvent;
	EXPECT_NE( sEvent.find( "stages left: 999\n" ), std::string::npos );
	EXPECT_NE( sEvent.find( "final: no\n" ), std::string::npos );
	// In turn: a value that isn't a number, a stage count out of range, an option without its
	// value, and an unknown option.
	for( const char *szBad: { "--index x", "--stages 4", "--songs-per-play", "--what 1" } )
	{
		int iExit = 0;
		Game( std::string( "stage " ) + szBad, &iExit );
		EXPECT_NE( iExit, 0 ) << szBad;
	}
}

TEST( GameTool, CommandsAskedAndApplied )
{
	struct Case { const char *szArgs, *szExpected; };
	// Asking and applying are separate. Two coins make one credit and versus needs two, so the
	// answer is "no", yet applying still joins both sides. It takes the whole credits there are: 2
	// coins leave 0, 3 leave 1.
	const Case aCases[] = {
		{ "'mod,1.5x;mod,reverse'", "playable: yes\nmodifiers: 1.5x,reverse\n" },
		{ "--coins 2 --coins-per-credit 2 'style,versus'", "playable: no\nreason: need 2 credits, have 1\n" },
		{ "--coins 2 --coins-per-credit 2 'style,versus'", "coins: 0\njoined: 1 1\nstyle: versus\n" },
		{ "--coins 0 --coins-per-credit 2 'style,versus'", "coins: 0\n" },
		{ "--coins 3 --coins-per-credit 2 'style,versus'", "coins: 1\n" },
		{ "'setenv,a;setenv,k,v'", "env k = v\n" },
		{ "'steps,hard'", "playable: no\nreason: " },
		{ "'lua,nosuch'", "playable: no\nreason: " },
	};
	for( const Case &c: aCases )
	{
		int iExit = -1;
		const std::string s = Game( std::string( "command " ) + c.szArgs, &iExit );
		EXPECT_NE( s.find( c.szExpected ), std::string::npos ) << c.szArgs << "\n" << s;
		// A command that can't be played is a valid answer, so the exit status is 0 for those
		// cases too.
		EXPECT_EQ( iExit, 0 ) << c.szArgs;
	}
	// The unknown first part is passed over and the rest of the line still applies.
	const std::string sBad = Game( "command 'nosuch,1;mod,2x'" );
	EXPECT_NE( sBad.find( "modifiers: 2x\n" ), std::string::npos ) << sBad;
	// setenv needs a name and a value; with the name alone nothing is set.
	EXPECT_EQ( Game( "command 'setenv,a'" ).find( "env " ), std::string::npos );
	int iExit = 0;
	Game( "command", &iExit );
	EXPECT_NE( iExit, 0 );
}

TEST( GameTool, UnlocksOfAThemeAndAMachineProfile )
{
	TestDir dir;
	// SongPoints, Toasties and ArcadePoints are the conditions, and the code is a number the entry
	// carries. An entry without one prints -1.
	dir.WriteFile( "root/Themes/T/metrics.ini", "[Unlocks]\nUnlockNames=A,B,C\nUnlockA=song,G/S;SongPoints,50;code,7\n"
		"UnlockB=mod,Toast;Toasties,1\nUnlockC=steps,G/S,hard;ArcadePoints,10\n" );
	dir.WriteFile( "lib/Songs/G/S/m.wav", SoundTest::MakeWav16( 8000, 1, std::vector<int16_t>( 8000, 0 ) ) );
	dir.WriteFile( "lib/Songs/G/S/S.jx", "#TITLE:S;\n#MUSIC:m.wav;\n#BPMS:0=120;\n"
		"#NOTES:dance-single:x:Hard:5:0,0,0,0,0:\n1000\n0000\n0000\n0000\n;\n" );
	// Two stages at the first tier: 40 song points, 18 arcade points.
	dir.WriteFile( "mp/Stats.xml", "<Stats><GeneralData><NumStagesPassedByGrade><Tier01>2</Tier01>"
		"</NumStagesPassedByGrade></GeneralData></Stats>" );
	const std::string sArgs = "unlocks --root " + ShellQuote( dir.HostPath( "root" ) ) + " --theme T --songs " +
		ShellQuote( dir.HostPath( "lib" ) ) + " --machine-profile " + ShellQuote( dir.HostPath( "mp" ) );
	int iExit = -1;
	const std::string s = Game( sArgs, &iExit );
	EXPECT_EQ( iExit, 0 );
	// 40 of 50 song points leave the song locked with 10 to go, and 18 arcade points are past the
	// 10 the steps need. No toasties were earned, so the mod stays locked.
	for( const char *sz: { "Unlock: song,G/S; SongPoints = 50.000000; code = 7 locked (found song)\n",
		"Unlock: steps,G/S,hard; ArcadePoints = 10.000000; code = -1 unlocked (found song)\n",
		"SongPoints: 40 (next unlock in 10)\n", "ArcadePoints: 18 (next unlock in 0)\n",
		"mod Toast: locked\n", "song G/S: locked\n", "steps G/S dance-single Hard: playable\n" } )
		EXPECT_NE( s.find( sz ), std::string::npos ) << sz << "\n" << s;

	// Two stages gave 40 song points, 20 each, so a third makes 60 and passes the 50 needed.
	dir.WriteFile( "mp/Stats.xml", "<Stats><GeneralData><NumStagesPassedByGrade><Tier01>3</Tier01>"
		"</NumStagesPassedByGrade></GeneralData></Stats>" );
	EXPECT_NE( Game( sArgs ).find( "song G/S: playable\n" ), std::string::npos );
	Game( "unlocks --bogus", &iExit );
	EXPECT_NE( iExit, 0 );
}

TEST( GameTool, PercentPrintsTheDisplaysText )
{
	int iExit = -1;
	// The value is cut, not rounded: 99.996 shows as 99.9, so that 100.0 is left for a full score.
	// Size 4 pads the zero with a blank in front.
	EXPECT_EQ( Game( "percent 0.99996 1 0 --size 4 --decimals 1", &iExit ), "0.99996 \"99.9%\"\n1 \"100.0%\"\n0 \" 0.0%\"\n" );
	EXPECT_EQ( iExit, 0 );
	EXPECT_EQ( Game( "percent 0.8765" ), "0.8765 \"87.65%\"\n" );
	Game( "percent nan", &iExit );
	EXPECT_NE( iExit, 0 );
}

// Before the engine first ran, its user data folder is missing: a tool that
// works there makes it, as the engine would; a --root that does not exist
// is an error and is not made.
TEST( GameTool, MakesTheMissingUserDataFolderButNotAGivenRoot )
{
	TestDir dir;
	const char *szOld = getenv( "TREVALION_HOME" );
	// Copied at once, because setenv may invalidate the pointer that getenv returned.
	const std::string sOld = szOld ? szOld : "";
	setenv( "TREVALION_HOME", dir.HostPath( "home/trevalion" ).c_str(), 1 );
	int iExit = -1;
	// No --root is given, so the tool works in the user data folder, whose parent is missing as
	// well.
	EXPECT_EQ( Game( "bpm 120 --steps 0", &iExit ), "0: \"120\" tint 1,1,1,1\n" );
	EXPECT_EQ( iExit, 0 );
	EXPECT_TRUE( std::filesystem::is_directory( dir.HostPath( "home/trevalion" ) ) );
	Game( "bpm --root " + ShellQuote( dir.HostPath( "typo" ) ) + " 120", &iExit );
	EXPECT_NE( iExit, 0 );
	EXPECT_FALSE( std::filesystem::exists( dir.HostPath( "typo" ) ) );
	// The checks above are EXPECTs, which carry on after a failure, so the restore is still
	// reached. A variable that was unset is removed again, not left as an empty one.
	if( szOld )
		setenv( "TREVALION_HOME", sOld.c_str(), 1 );
	else
		unsetenv( "TREVALION_HOME" );
}
