/*
 * Checks the metric objects that hold a theme's values: when they load, when they refresh, and how
 * text becomes numbers, booleans, colours, strings and lists. The objects follow theme switches
 * and reloads by themselves, so a test writes a metrics.ini, switches or reloads, and reads the
 * same object again. The metrics in CommonMetrics are globals shared by the tests, so each test
 * sets up the theme it reads them from. The list of steps types also depends on the current game,
 * which ScopedGame supplies through a function hook.
 */
#include "core/global.h"
#include "ThemeTestSupport.h"
#include "charts/GameManager.h"
#include "themes/CommonMetrics.h"
#include "themes/CurrentGame.h"
#include "themes/ThemeMetric.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
const Game *g_pGame = nullptr;
const Game *TestGame() { return g_pGame; }

// Installs a current game for as long as it lives.
struct ScopedGame
{
	// TestGame reads g_pGame, so the pointer is set before the hook goes in and is cleared only
	// after the hook is gone.
	explicit ScopedGame( const char *szGame ) { g_pGame = GameManager::StringToGame( szGame ); CurrentGame::SetFn( TestGame ); }
	~ScopedGame() { CurrentGame::SetFn( nullptr ); g_pGame = nullptr; }
};
}

struct ThemeMetricTest: ThemeFixture, testing::Test
{
	// The file holds a [Common] section and nothing else; a test that needs other sections writes
	// metrics.ini itself.
	void Common( const std::string &sTheme, const std::string &sKeys )
	{
		Write( "Themes/" + sTheme + "/metrics.ini", "[Common]\n" + sKeys + "\n" );
	}
};

TEST_F( ThemeMetricTest, MetricsRefreshAfterEverySwitch )
{
	Write( "Themes/A/metrics.ini", "[M]\nF=1.5\nC=1,0,0\nB=2>1\nS=a::b\n" );
	Write( "Themes/B/metrics.ini", "[M]\nF=2.5\n" );
	// Built before the first switch, so there is no value to load yet; the switch to A fills it
	// in.
	ThemeMetric<float> f( "M", "F" );
	EXPECT_FALSE( f.IsLoaded() );
	std::unique_ptr<ThemeMetric<float>> pCopy;

	Switch( "A" );
	ASSERT_TRUE( f.IsLoaded() );
	EXPECT_EQ( f.GetValue(), 1.5f );
	// A copy has to subscribe to theme changes in its own right. If only the value were copied, it
	// would still read 1.5 after the switch to B.
	pCopy.reset( new ThemeMetric<float>( f ) );
	{
		ThemeMetric<float> gone( f ); // unsubscribes on its way out
	}
	Switch( "B" );
	EXPECT_EQ( f.GetValue(), 2.5f );
	EXPECT_EQ( pCopy->GetValue(), 2.5f );
	// Removing one subscriber must leave the others in place: f still follows the switch back to
	// A.
	pCopy.reset();
	Switch( "A" );
	EXPECT_EQ( (float) f, 1.5f );

	// The metrics from here on are built while theme A is current, so they read their values at
	// once, without another switch.
	const ThemeMetric<RageColor> c( "M", "C" );
	// The theme gives three components; the missing alpha becomes 1.
	EXPECT_EQ( c.GetValue(), RageColor( 1, 0, 0, 1 ) );
	const ThemeMetric<bool> b( "M", "B" );
	EXPECT_TRUE( b.GetValue() );
	// The function maps an index to a metric name and the last argument is the number of entries,
	// so index 0 reads S and index 1 reads F. In a string "::" becomes a line break, and a number
	// is read as its text.
	const ThemeMetric1D<CStdString> s( "M", []( size_t i ) { return i == 0 ? "S" : "F"; }, 2 );
	EXPECT_EQ( s.GetValue( 0 ), "a\nb" );
	EXPECT_EQ( s.GetValue( 1 ), "1.5" );
	const ThemeMetric2D<float> grid( "M", []( size_t, size_t j ) { return j ? "F" : "Missing"; }, 1, 2 );
	EXPECT_EQ( grid.GetValue( 0, 1 ), 1.5f );
	EXPECT_EQ( grid.GetValue( 0, 0 ), 0.0f );
	const DynamicThemeMetric<bool> dyn( "M", "B" );
	EXPECT_TRUE( dyn.GetValue() );
}

// A theme's number that no count, size or position can be is refused with
// a warning naming the metric, and reads as 0; plain numbers read as ever.
TEST_F( ThemeMetricTest, UnusableNumbersWarnAndReadAsZero )
{
	// Ten thousand nines are far beyond the range of a double, though each character is a valid
	// digit.
	const std::string sLong( 10000, '9' );
	Write( "Themes/A/metrics.ini", "[M]\nNan=nan\nInf=inf\nNegInf=-inf\nHuge=1e400\nNegZero=-0\nLong=" + sLong +
		"\nPlain=12\nFrac=2.5\nWord=abc\nNeg=-2\n" );
	Switch( "A" );
	for( const char *szName : { "Nan", "Inf", "NegInf", "Huge", "NegZero", "Long" } )
	{
		// A fresh log for each name, so that a warning from an earlier round can't satisfy the
		// checks below.
		LogCapture log;
		const ThemeMetric<int> i( "M", szName );
		const ThemeMetric<float> f( "M", szName );
		EXPECT_EQ( i.GetValue(), 0 ) << szName;
		EXPECT_EQ( f.GetValue(), 0 ) << szName;
		// -0 compares equal to 0, so only the sign bit shows that the minus was dropped.
		EXPECT_FALSE( std::signbit( f.GetValue() ) ) << szName;
		EXPECT_TRUE( log.Has( ssprintf( "The theme metric 'M : %s' is not a usable integer", szName ) ) ) << log.Text();
		EXPECT_TRUE( log.Has( ssprintf( "The theme metric 'M : %s' is not a finite number", szName ) ) ) << log.Text();
		EXPECT_FALSE( log.Has( "Lua" ) ) << log.Text();
	}
	LogCapture log;
	EXPECT_EQ( ThemeMetric<int>( "M", "Plain" ).GetValue(), 12 );
	// A fraction read as an integer is cut off, 2.5 to 2, and counts as usable: no warning
	// follows.
	EXPECT_EQ( ThemeMetric<int>( "M", "Frac" ).GetValue(), 2 );
	EXPECT_EQ( ThemeMetric<int>( "M", "Word" ).GetValue(), 0 ); // as atoi reads it
	EXPECT_EQ( ThemeMetric<float>( "M", "Frac" ).GetValue(), 2.5f );
	// As a switch a number is on when it is not zero, "-0" too.
	EXPECT_FALSE( ThemeMetric<bool>( "M", "NegZero" ).GetValue() );
	EXPECT_TRUE( ThemeMetric<bool>( "M", "Neg" ).GetValue() );
	EXPECT_FALSE( log.Has( "WARNING" ) ) << log.Text();
}

TEST_F( ThemeMetricTest, CallEachTimeEvaluatesAgain )
{
	// The counter grows with every evaluation, so two reads can differ only if the expression ran
	// twice.
	Write( "Themes/default/Scripts/Counter.lua", "g_iCount = 0\nfunction NextScreen() g_iCount = g_iCount + 1; return 'Screen' .. g_iCount end\n" );
	Common( "A", "InitialScreen=@NextScreen()" );
	Switch( "A" );
	const CStdString s1 = CommonMetrics::INITIAL_SCREEN.GetValue();
	const CStdString s2 = CommonMetrics::INITIAL_SCREEN.GetValue();
	EXPECT_EQ( s1.Left( 6 ), "Screen" );
	EXPECT_NE( s1, s2 );
	// An ordinary metric keeps the result from when it was loaded, so two reads agree although the
	// function would return a new name each time.
	ThemeMetric<CStdString> once( "Common", "InitialScreen" );
	EXPECT_EQ( once.GetValue(), once.GetValue() );
}

TEST_F( ThemeMetricTest, DifficultyAndStepsTypeLists )
{
	Common( "A", "DifficultiesToShow=beginner,,hard\nCourseDifficultiesToShow=easy,regular\nStepsTypesToHide=dance-double" );
	Switch( "A" );
	// The empty entry between the two commas is skipped and yields no difficulty.
	EXPECT_EQ( CommonMetrics::DIFFICULTIES_TO_SHOW.GetValue(), ( std::vector<Difficulty>{ DIFFICULTY_BEGINNER, DIFFICULTY_HARD } ) );
	EXPECT_EQ( CommonMetrics::COURSE_DIFFICULTIES_TO_SHOW.GetValue(),
		( std::vector<CourseDifficulty>{ COURSE_DIFFICULTY_EASY, COURSE_DIFFICULTY_REGULAR } ) );
	// No current game: no steps types.
	EXPECT_TRUE( CommonMetrics::STEPS_TYPES_TO_SHOW.GetValue().empty() );

	// The theme is not reloaded after the game is set, so a list fixed when the theme loaded would
	// still be empty below.
	ScopedGame game( "dance" );
	std::vector<StepsType> aAll;
	GameManager::GetStepsTypesForGame( GameManager::StringToGame( "dance" ), aAll );
	// Derived from the game's own list less one entry, so the test holds when the game gains steps
	// types.
	std::vector<StepsType> aExpected = aAll;
	aExpected.erase( std::find( aExpected.begin(), aExpected.end(), STEPS_TYPE_DANCE_DOUBLE ) );
	EXPECT_EQ( CommonMetrics::STEPS_TYPES_TO_SHOW.GetValue(), aExpected ) << "the list follows the game that became current";

	struct { const char *szHide; bool bWarns; } aCases[] = { { "dance-duble", true }, { "", false } };
	for( auto &t: aCases )
	{
		Common( "A", std::string( "StepsTypesToHide=" ) + t.szHide );
		// The theme's name stays the same, so it is the reload that makes the rewritten file
		// count. A misspelt type and an empty value both hide nothing.
		THEME->ReloadMetrics();
		EXPECT_EQ( CommonMetrics::STEPS_TYPES_TO_SHOW.GetValue(), aAll ) << t.szHide;
	}
	EXPECT_EQ( m_Log.Count( "Invalid StepsType value 'dance-duble' in 'dance-duble'" ), 1 );
}

TEST_F( ThemeMetricTest, LocalizeOptionItem )
{
	Write( "Themes/A/metrics.ini", "[OptionNames]\nFast=Quick\n" );
	Switch( "A" );
	EXPECT_EQ( CommonMetrics::LocalizeOptionItem( "Fast", true ), "Quick" );
	EXPECT_EQ( CommonMetrics::LocalizeOptionItem( "Slow", true ), "Slow" );
	// The flag decides what a name without an entry gives: the name itself when true, an empty
	// string when false.
	EXPECT_EQ( CommonMetrics::LocalizeOptionItem( "Slow", false ), "" );
}
