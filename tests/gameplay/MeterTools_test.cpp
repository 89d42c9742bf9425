// gametool life, tug, bpm, meter and icon over the default theme: what the
// meters and read-outs answer, printed as the engine computes it.

#include "core/global.h"
#include "TestSupport.h"
#include <gtest/gtest.h>

namespace
{
// Runs the tool with these arguments and returns what it printed. piExit may be null when a test
// needs only the text.
std::string Game( const std::string &sArgs, int *piExit = nullptr )
{
	return RunTool( "gametool", sArgs, piExit );
}
// The value after "KEY " on each line holding it, in order.
std::vector<std::string> Column( const std::string &sOut, const std::string &sKey )
{
	std::vector<std::string> a;
	for( size_t i = sOut.find( sKey + " " ); i != std::string::npos; i = sOut.find( sKey + " ", i + 1 ) )
	{
		// The key is matched as plain text, not as a whole word, and the value ends at a space,
		// semicolon or line end. From "life 0.5 difficulty 3", the key "life" yields "0.5".
		const size_t iStart = i + sKey.size() + 1;
		a.push_back( sOut.substr( iStart, sOut.find_first_of( " ;\n", iStart ) - iStart ) );
	}
	return a;
}
typedef std::vector<std::string> Strings;
}

TEST( MeterTools, LifeBarFollowsTheDrainRules )
{
	struct Case { const char *szArgs; Strings aLife; };
	// The tool also prints the state before the first step, so each list is one longer than its
	// steps. A --pref or --drain argument is an option and prints no state.
	const Case aCases[] = {
		{ "Marvelous", { "0.5", "0.524" } },
		{ "HitMine", { "0.5", "0.46" } },
		{ "NG OK", { "0.5", "0.48", "0.48" } },
		{ "set=1 Miss", { "0.5", "1", "0.966667" } },
		{ "Miss Perfect Perfect Perfect Perfect Perfect", { "0.5", "0.48", "0.48", "0.48", "0.48", "0.48", "0.504" } },
		{ "--pref MercifulDrain=0 --pref ProgressiveLifebar=2 Miss Miss Miss", { "0.5", "0.473333", "0.44", "0.4" } },
		{ "--drain suddendeath Great Good Miss", { "1", "1", "0", "0" } },
		{ "--drain norecover Marvelous Miss Marvelous", { "1", "1", "0.973333", "0.973333" } },
		{ "set=1.5 set=-0.2", { "0.5", "1", "0" } },
	};
	for( const Case &c: aCases )
	{
		// Starts as a failure, so the check below passes only if the run really stored 0.
		int iExit = -1;
		const std::string s = Game( std::string( "life bar " ) + c.szArgs, &iExit );
		EXPECT_EQ( iExit, 0 ) << c.szArgs;
		EXPECT_EQ( Column( s, "life" ), c.aLife ) << c.szArgs << "\n" << s;
	}
	const std::string s = Game( "life bar --pref LifeDifficultyScale=3.1 set=1 Good set=0.1 nonstop=1,2,16 set=0" );
	EXPECT_NE( s.find( "set=1: bar life 1 difficulty 3.1; danger 0 hot 1 failing 0" ), std::string::npos ) << s;
	EXPECT_NE( s.find( "set=0.1: bar life 0.1 difficulty 3.1; danger 1 hot 0" ), std::string::npos ) << s;
	// Entry 0 is the start, so entry 4 is the fourth step, nonstop=1,2,16.
	EXPECT_EQ( Column( s, "difficulty" ).at( 4 ), "0.25" ) << s;
	EXPECT_NE( s.find( "set=0: bar life 0 difficulty 0.25; danger 1 hot 0 failing 1; exhausted 0" ), std::string::npos ) << s;
	// A judgment that empties the bar also marks it exhausted, whereas the set=0 above reaches
	// life 0 with exhausted still 0.
	const std::string sSudden = Game( "life bar --drain suddendeath Good" );
	EXPECT_NE( sSudden.find( "Good: bar life 0 difficulty 3; danger 1 hot 0 failing 1; exhausted 1" ), std::string::npos ) << sSudden;
}

TEST( MeterTools, LifeBatteryAndTime )
{
	// Four lives against five losses: the last Miss finds 0 and leaves it there.
	const std::string s = Game( "life battery --lives 4 Miss Miss Miss NG Miss" );
	EXPECT_EQ( Column( s, "lives" ), Strings( { "4", "3", "2", "1", "0", "0" } ) ) << s;
	EXPECT_EQ( Column( s, "life" ).at( 3 ), "0.25" ) << s;
	EXPECT_NE( s.find( "NG: battery life 0 lives 0 \"\"; danger 0 hot 0 failing 1; exhausted 1" ), std::string::npos ) << s;
	EXPECT_EQ( Column( Game( "life battery --lives 6" ), "lives" ), Strings( { "6" } ) );
	EXPECT_NE( Game( "life battery --lives 6" ).find( "\"x5\"" ), std::string::npos );

	// The second load adds 30 to 56.1, then the clock is taken off: 86.1 - 86 prints as 0.0999985
	// because the sum is in single precision. The first state has 0 seconds and is still not
	// failing, since no song has given time yet.
	const std::string t = Game( "life time --gain 60,30 load Miss Marvelous Perfect OK load clock=86 clock=87" );
	EXPECT_EQ( Column( t, "seconds" ), Strings( { "0", "60", "56", "56.1", "56.1", "56.1", "86.1", "0.0999985", "-0.900002" } ) ) << t;
	EXPECT_EQ( Column( t, "life" ).at( 1 ), "0.666667" ) << t;
	EXPECT_EQ( Column( t, "failing" ), Strings( { "0", "0", "0", "0", "0", "0", "0", "0", "1" } ) ) << t;
	// Without a course the meter gains nothing.
	EXPECT_EQ( Column( Game( "life time load" ), "seconds" ), Strings( { "0", "0" } ) );
}

TEST( MeterTools, LifeAndTugRejectBadInput )
{
	for( const char *sz: { "life", "life pie Miss", "life bar Nonsense", "life bar --drain sometimes Miss",
		"life bar --pref NoSuchPreference=1 Miss", "life time --gain 60,x load", "tug", "tug P3:Miss", "tug P1:NG",
		"life bar --theme no-such-theme Miss" } )
	{
		// Starts as success, the opposite of the value the run must leave. The list covers a
		// missing or unknown meter, step, drain, preference and theme, a malformed number, a
		// player that does not exist and a hold result given to tug.
		int iExit = 0;
		Game( sz, &iExit );
		EXPECT_NE( iExit, 0 ) << sz;
	}
}

TEST( MeterTools, TugPushesTheSharedValue )
{
	const std::string s = Game( "tug P1:Marvelous P2:Miss" );
	EXPECT_EQ( Column( s, "tug" ), Strings( { "0.51", "0.52184" } ) ) << s;
	EXPECT_NE( s.find( "fills 0.51 0.49" ), std::string::npos ) << s;
	// The value passes 1 while the fills stay at 1 and 0 and the separator stops at the edge, x
	// 256 in the default theme.
	const std::string t = Game( "tug --start 1.2 P1:HitMine" );
	EXPECT_NE( t.find( "P1:HitMine: tug 1.16; fills 1 0; separator x 256" ), std::string::npos ) << t;
	EXPECT_NE( Game( "tug --start -0.1 P1:Miss" ).find( "tug -0.104;" ), std::string::npos );
}

TEST( MeterTools, BpmTextPerUpdate )
{
	EXPECT_EQ( Game( "bpm 90 180 --steps 0" ), "0: \"90-180\" tint 1,0.5,0.5,1\n" );
	// A tempo too large for an int shows the largest int, and a negative one below shows dots.
	EXPECT_EQ( Game( "bpm 1e30 --steps 0" ), "0: \"2147483647\" tint 1,1,1,1\n" );
	EXPECT_EQ( Game( "bpm -1 --steps 0" ), "0: \"...\" tint 1,1,1,1\n" );
	const std::string s = Game( "bpm --cycle --dt 0.0625 --steps 40 90 180" );
	const Strings a = Column( s, ":" );
	ASSERT_EQ( a.size(), 41u ) << s;
	EXPECT_NE( s.find( "\n17: \"090\"" ), std::string::npos ) << s;
	EXPECT_NE( s.find( "\n25: \"135\"" ), std::string::npos ) << s;
	EXPECT_NE( s.find( "\n33: \"180\"" ), std::string::npos ) << s;
	// The rate changes the shown tempo only when cycling: 120 * 1.5 = 180 here, while the next
	// call still prints 120.
	EXPECT_EQ( Game( "bpm --cycle --rate 1.5 120" ), "0: \"\" tint 1,1,1,1\n1: \"180\" tint 1,1,1,1\n" );
	EXPECT_EQ( Game( "bpm --rate 1.5 120 --steps 0" ), "0: \"120\" tint 1,1,1,1\n" );
	int iExit = 0;
	Game( "bpm", &iExit );
	EXPECT_NE( iExit, 0 );
	Game( "bpm --rate 0 120", &iExit );
	EXPECT_NE( iExit, 0 );
}

TEST( MeterTools, MeterFeetTextAndCommand )
{
	// The feet string repeats the difficulty's digit once per point and fills up to ten places
	// with X, so 5 on Hard is five 3s and five Xs.
	EXPECT_EQ( Game( "meter DifficultyMeter 5 Hard" ), "loaded: command \"SetNone\"\nfeet \"33333XXXXX\"\nmeter \"5\"\n"
		"description \"\" hidden\ncommand \"SetHard\"\n" );
	// Beyond ten the row glows. The printed number stays 14 although the row is shorter than that.
	EXPECT_NE( Game( "meter DifficultyMeter 14 Hard" ).find( "feet \"333333333333\" glowing\nmeter \"14\"" ), std::string::npos );
	// The description can change the rating: this 16 is shown and counted as 11.
	EXPECT_NE( Game( "meter DifficultyMeter 16 Challenge --description 'DDR X mix'" ).find( "feet \"44444444444\" glowing\nmeter \"11\"" ),
		std::string::npos );
	EXPECT_NE( Game( "meter DifficultyMeter 7 Regular" ).find( "feet \"2222222XXX\"\nmeter \"7\"\ndescription \"\" hidden\n"
		"command \"SetRegularCourse\"" ), std::string::npos );
	// A negative meter lights no feet but keeps its number, while 0 is printed as a question mark.
	EXPECT_NE( Game( "meter DifficultyMeter -3 Easy" ).find( "feet \"XXXXXXXXXX\"\nmeter \"-3\"" ), std::string::npos );
	EXPECT_NE( Game( "meter DifficultyMeter 0 Medium" ).find( "meter \"?\"" ), std::string::npos );
	EXPECT_NE( Game( "meter DifficultyMeter 3 Edit --description mine" ).find( "description \"mine\" shown" ), std::string::npos );
	int iExit = 0;
	Game( "meter DifficultyMeter 5 Impossible", &iExit );
	EXPECT_NE( iExit, 0 );
	Game( "meter DifficultyMeter x Hard", &iExit );
	EXPECT_NE( iExit, 0 );
}

TEST( MeterTools, IconFrames )
{
	TestDir dir;
	// Flat PNGs by frame count: the frames come from the file name.
	RunCommand( "cp " + ShellQuote( TREVALION_SOURCE_DIR "/Themes/default/Graphics/_blank.png" ) + " " + ShellQuote( dir.HostPath( "x _blank.png" ) ) );
	// The picture inside does not matter, only the grid in the name does, so one image is copied
	// under three names.
	for( const char *sz: { "six 6x1.png", "twelve 12x1.png", "five 5x1.png" } )
		RunCommand( "cp " + ShellQuote( TREVALION_SOURCE_DIR "/Themes/default/Graphics/LifeMeterBar background.png" ) + " " +
			ShellQuote( dir.HostPath( sz ) ) );
	// Hard is frame 3 of six. With twelve states each difficulty has a frame per player, so P2's
	// Hard is 3 * 2 + 1 = 7. Five states fit neither layout and give a blank, as does the image
	// named _blank.
	EXPECT_EQ( Game( "icon " + ShellQuote( dir.HostPath( "six 6x1.png" ) ) + " P1 Hard" ), "states 6: frame 3\n" );
	EXPECT_EQ( Game( "icon " + ShellQuote( dir.HostPath( "twelve 12x1.png" ) ) + " P2 Hard" ), "states 12: frame 7\n" );
	EXPECT_EQ( Game( "icon " + ShellQuote( dir.HostPath( "five 5x1.png" ) ) + " P1 Easy" ), "states 5: blank\n" );
	EXPECT_EQ( Game( "icon " + ShellQuote( dir.HostPath( "x _blank.png" ) ) + " P1 Easy" ), "states 1: blank\n" );
	int iExit = 0;
	Game( "icon " + ShellQuote( dir.HostPath( "six 6x1.png" ) ) + " P3 Hard", &iExit );
	EXPECT_NE( iExit, 0 );
}
