// The charttool front end: one check per command family, as a shell user
// would run them.
#include "TestSupport.h"
#include <gtest/gtest.h>

// Runs the charttool command line in a shell-like way and compares its printed output, and
// sometimes its exit status, with literal text. The tests hand an argument string to Chart, which
// passes it to RunTool. Stderr is left out unless asked for, and the checks that ask for it search
// for a substring instead of comparing the whole output. Single quotes inside the argument strings
// keep values with spaces together as one argument.
static std::string Chart( const std::string &sArgs, int *piExit = nullptr, bool bWithStderr = false )
{
	return RunTool( "charttool", sArgs, piExit, bWithStderr );
}

TEST( ChartTool, Enumerations )
{
	EXPECT_EQ( Chart( "enum Difficulty 7" ), "\n" );
	EXPECT_EQ( Chart( "enum --parse Difficulty hard bogus" ), "3\n7\n" );
	EXPECT_EQ( Chart( "enum CourseDifficulty 3" ), "Difficult\n" );
	EXPECT_EQ( Chart( "enum PlayMode 5" ), "Rave\n" );
	EXPECT_EQ( Chart( "grade 0 19 20 22" ), "Tier01\nTier20\nFailed\nNoData\n" );
	const std::string sOut = Chart( "grade --parse AAA Tier05 E zz", nullptr, true );
	EXPECT_NE( sOut.find( "1\n4\n20\n22\n" ), std::string::npos ) << sOut;
	EXPECT_NE( sOut.find( "Invalid grade: zz" ), std::string::npos ) << sOut;
	EXPECT_EQ( Chart( "notetype 96 24 16 12 8 6 4 3 1" ), "4th\n8th\n12th\n16th\n24th\n32nd\n48th\n64th\n\n" );
	EXPECT_EQ( Chart( "finer48 3 4 1" ), "1\n0\n1\n" );

	int iExit = 0;
	Chart( "enum NoSuchEnum 1", &iExit );
	EXPECT_EQ( iExit, 2 );
}

TEST( ChartTool, Dates )
{
	EXPECT_EQ( Chart( "date '2024-03-05 07:08:09'" ), "2024-03-05 07:08:09\n" );
	EXPECT_EQ( Chart( "date '2024-03-05 00:00:00'" ), "2024-03-05\n" );
	EXPECT_EQ( Chart( "hour 0 1 13" ), "24:00+\n01:00+\n13:00+\n" );
	EXPECT_EQ( Chart( "lastweek 2" ), "02 Ago\n" );
	EXPECT_EQ( Chart( "lastday 0 3" ), "Today\n3 Ago\n" );
	EXPECT_EQ( Chart( "nextsunday 2024-03-03" ), "2024-03-10\n" );
	int iExit = 0;
	Chart( "date tomorrow", &iExit );
	EXPECT_EQ( iExit, 1 );
}

TEST( ChartTool, NotesAndCounts )
{
	EXPECT_EQ( Chart( "lua --name 'my song-1' hold:1:4:2" ), "my_song_1 = {\n\t{4.000,1,2,length=2.000},\n}\n" );
	// Beats 0 to 3 hold 2, 3, 1 and 2 notes, which makes 8 taps with the hold head counted. The
	// hold still sounding at beat 3 joins the two taps there, giving the second hand and the third
	// jump. The mine at beat 5 sets lastrow to 5 * 48 = 240.
	EXPECT_EQ( Chart( "counts tap:0:0 tap:1:0 tap:0:1 tap:1:1 tap:2:1 hold:0:2:2 tap:1:3 tap:2:3 mine:3:5" ),
		"taps 8\nrows 4\njumps 3\nhands 2\nquads 0\nholds 1\nrolls 0\nmines 1\nlastrow 240\n" );
}

TEST( ChartTool, Timing )
{
	EXPECT_EQ( Chart( "timing beat 1.0" ), "2.000\n" );
	EXPECT_EQ( Chart( "timing time 4" ), "2.000\n" );
	EXPECT_EQ( Chart( "timing --stop 1@4 time 5" ), "3.500\n" );
	// Beat 4 falls at 2.0 seconds and the stop lasts until 3.0, so 2.5 is inside it.
	EXPECT_EQ( Chart( "timing --stop 1@4 beatbps 2.5" ), "beat 4.000 bps 2.000 stop 1\n" );
	EXPECT_EQ( Chart( "timing --stop 1@4 beatbps 3.25" ), "beat 4.500 bps 2.000 stop 0\n" );
	EXPECT_EQ( Chart( "timing --bpm 120 --bpm 60@4 time 6" ), "4.000\n" );
	EXPECT_EQ( Chart( "timing --setbpm 60@4 bpmat 5" ), "60.000\n" );
	EXPECT_EQ( Chart( "timing --stop 1@4 --setstop 0@4 dump" ), "bpm 0 120.000\n" );
	EXPECT_EQ( Chart( "timing --bpm 120 --bpm 60@2 --scale 2:0:96 dump" ), "bpm 0 120.000\nbpm 192 60.000\n" );
	EXPECT_EQ( Chart( "timing --stop 1@1 --shift 48:48 dump" ), "bpm 0 120.000\nstop 96 1.000\n" );
	// The offset is added before converting to beats, (1.0 + 0.1) * 2 = 2.2, and subtracted when
	// converting back.
	EXPECT_EQ( Chart( "timing --global 0.1 beat 1.0" ), "2.200\n" );
	EXPECT_EQ( Chart( "timing --global 0.1 time 4" ), "1.900\n" );
	const std::string sOut = Chart( "timing --bpm 0@2 dump", nullptr, true );
	EXPECT_NE( sOut.find( "a tempo must be a nonzero number" ), std::string::npos ) << sOut;
}
