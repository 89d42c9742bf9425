/*
 * Exercises the number and difficulty readouts by loading them from a prepared theme, feeding them
 * stats, charts or BPM lists, and reading back text, colour, frame and position. The tests work
 * through shared state such as GAMESTATE, LUA and the fixture's preferences, so a mode or
 * preference is set before the widget that depends on it is loaded or updated. Time is driven by
 * hand: a test calls Update with a chosen number of seconds, or finishes the tweens, and then
 * reads the result. BpmTest and MeterTest each add a Make helper that hands back a loaded widget.
 * The Lua and actor XML cases reach the same classes the way a theme does.
 */
#include "core/global.h"
#include "ReadoutTestSupport.h"
#include "charts/DisplayBpms.h"
#include "charts/Steps.h"
#include "core/RandomGenerator.h"
#include "gamestate/PlayerStageStats.h"
#include "songs/Trail.h"
#include "themes/LuaBinding.h"
#include "widgets/BPMDisplay.h"
#include "widgets/DifficultyDisplay.h"
#include "widgets/DifficultyIcon.h"
#include "widgets/DifficultyMeter.h"
#include "widgets/DifficultyRating.h"
#include "widgets/PercentageDisplay.h"
#include "songs/Course.h"
#include "songs/SongManager.h"
#include <typeinfo>
#include "songs/Song.h"
#include <cmath>

namespace
{
struct ReadoutsTest: ReadoutFixture {};

// Builds the list one Add at a time, in the order given, so cases can hold odd entries such as -1
// or NAN beside ordinary tempos.
DisplayBpms Bpms( std::initializer_list<float> l )
{
	DisplayBpms b;
	for( float f: l )
		b.Add( f );
	return b;
}
}

TEST_F( ReadoutsTest, FormatPercentScoreCutsToThePrintedDigits )
{
	// Each value shows cutting against rounding: 0.99996 is 99.996 percent and would round to
	// 100.00, and 0.123456 would round to 12.35. Zero carries a leading space because the number
	// is padded to five characters before the percent sign.
	const struct { double f; const char *sz; } cases[] = {
		{ 0.99996, "99.99%" }, { 1, "100.00%" }, { 0.5, "50.00%" }, { 0, " 0.00%" }, { 0.123456, "12.34%" } };
	for( const auto &c: cases )
		EXPECT_EQ( FormatPercentScore( (float) c.f ), c.sz ) << c.f;
	// The arguments after the score are the width and the decimals: 87.65 at one decimal is cut to
	// 87.6, four characters wide, and the sign follows.
	EXPECT_EQ( FormatPercentScore( 0.8765, 4, 1 ), "87.6%" );
	// Past the int range of f / interval: still cut, no undefined conversion.
	const CStdString sWide = FormatPercentScore( 0.8765, 12, 1 );
	// Twelve characters of padded number plus the percent sign.
	EXPECT_EQ( sWide.size(), 13u );
	EXPECT_NE( sWide.find( " 87." ), std::string::npos ) << sWide;
}

TEST_F( ReadoutsTest, FormatPercentScoreIsALuaGlobal )
{
	// The call passes no width or decimals, so the Lua global has to use the same defaults as the
	// C++ function.
	EXPECT_EQ( Eval( "return FormatPercentScore(0.99996)" ), "99.99%" );
	EXPECT_EQ( Eval( "return FormatPercentScore(0.5)" ), FormatPercentScore( 0.5f ) );
	// In Lua 0/0 is NaN, which is a number by type, so the binding has to reject it by value; the
	// string case is rejected as well. Eval returns the error message as its text.
	EXPECT_NE( Eval( "return FormatPercentScore(0/0)" ).find( "bad argument #1" ), std::string::npos );
	EXPECT_NE( Eval( "return FormatPercentScore('x')" ).find( "bad argument #1" ), std::string::npos );
}

TEST_F( ReadoutsTest, PercentageFollowsTheDancePointsAndScoreMode )
{
	PlayerStageStats pss;
	pss.iPossibleDancePoints = 100;
	pss.iCurPossibleDancePoints = 40;
	pss.iActualDancePoints = 30;
	PlayerOptions &po = GAMESTATE->m_pPlayerState[0]->m_CurrentPlayerOptions;
	// With 30 points earned of 40 offered so far and 100 in the whole song: adding gives 30 / 100,
	// subtracting takes the 10 lost points from 100 and gives 90, averaging gives 30 / 40, which
	// is 75.
	const struct { int iMode; const char *sz; } cases[] = {
		{ PlayerOptions::SCORING_ADD, "30.00%" }, { PlayerOptions::SCORING_SUBTRACT, "90.00%" }, { PlayerOptions::SCORING_AVERAGE, "75.00%" } };
	for( const auto &c: cases )
	{
		po.m_ScoreDisplay = c.iMode;
		// A fresh display for each mode, loaded after the mode is set, so no text carries over
		// from the case before.
		PercentageDisplay pd;
		pd.Load( PLAYER_1, &pss, "Pct", false );
		EXPECT_EQ( pd.GetPercent().GetText(), c.sz ) << c.iMode;
		EXPECT_EQ( pd.GetPercent().GetName(), "PercentP1" );
	}
	po.m_ScoreDisplay = PlayerOptions::SCORING_ADD;
	PlayerStageStats none;
	PercentageDisplay pd;
	// Stats with no points filled in have to read as zero percent and not as the result of a
	// division by zero. The last argument is true here, and the display goes on to follow this
	// struct in Update, so the stats must outlive it.
	pd.Load( PLAYER_1, &none, "Pct", true );
	EXPECT_EQ( pd.GetPercent().GetText(), " 0.00%" );
	// Unchanged points draw nothing new.
	const_cast<BitmapText &>( pd.GetPercent() ).SetText( "mark" );
	// The planted word is a marker: if Update set the text again without a change in points, a
	// percentage would replace it.
	pd.Update( 0.1f );
	EXPECT_EQ( pd.GetPercent().GetText(), "mark" );
	// Once the points differ from those last drawn, the same Update call replaces the marker with
	// 5 / 10.
	none.iPossibleDancePoints = 10;
	none.iCurPossibleDancePoints = 10;
	none.iActualDancePoints = 5;
	pd.Update( 0.1f );
	EXPECT_EQ( pd.GetPercent().GetText(), "50.00%" );
}

TEST_F( ReadoutsTest, PercentageRemainderAndDancePointForms )
{
	PlayerStageStats pss;
	pss.iPossibleDancePoints = 10000;
	pss.iCurPossibleDancePoints = 10000;
	pss.iActualDancePoints = 8765;
	PercentageDisplay rem;
	// This metrics group splits the score over two texts. 8765 of 10000 is 87.65 percent, so the
	// whole part reads 87 and the remainder .6%, cut to one decimal.
	rem.Load( PLAYER_1, &pss, "PctRem", false );
	ASSERT_TRUE( rem.UsesRemainder() );
	EXPECT_EQ( rem.GetPercent().GetText(), "87" );
	EXPECT_EQ( rem.GetRemainder().GetText(), ".6%" );
	rem.TurnOff();
	// One second is enough to play out the fade that TurnOff starts. The remainder is a text of
	// its own and has to reach zero alpha too.
	rem.Update( 1 );
	EXPECT_EQ( rem.GetRemainder().GetCurrentState().diffuse[0].a, 0 );

	// With this preference on, the display shows raw points padded to five characters, and a
	// negative total shows as 0. It is set before Load because the piece also gets another name,
	// DancePointsP1, at that time.
	m_Prefs.m_bDancePointsForOni.Set( true );
	for( const auto &c: { std::make_pair( 30, "   30" ), std::make_pair( -5, "    0" ) } )
	{
		pss.iActualDancePoints = c.first;
		PercentageDisplay dp;
		dp.Load( PLAYER_1, &pss, "Pct", false );
		EXPECT_EQ( dp.GetPercent().GetName(), "DancePointsP1" );
		EXPECT_EQ( dp.GetPercent().GetText(), c.second );
	}
	m_Prefs.m_bDancePointsForOni.Set( false );
}

namespace
{
// Helpers for the BPM readout. The theme's metrics are chosen by the actor's name, so "BPMDisplay"
// gives the still range text and "BPMCycle" the number that runs through the list.
struct BpmTest: ReadoutsTest
{
	std::unique_ptr<BPMDisplay> Make( const char *szName )
	{
		std::unique_ptr<BPMDisplay> p( new BPMDisplay );
		// The name has to be in place before Load, since nothing else tells the two kinds of
		// display apart.
		p->SetName( szName );
		p->Load();
		return p;
	}
	// Finishes the tweens on the label and the number first, so the colour read is the one they
	// are heading for and not a mix partway. The casts are needed because finishing a tween
	// changes the actor.
	static RageColor Tint( const BPMDisplay &b )
	{
		BPMDisplay &m = const_cast<BPMDisplay &>( b );
		m.GetLabel()->FinishTweening();
		const_cast<BitmapText &>( b.GetText() ).FinishTweening();
		return b.GetText().GetCurrentState().diffuse[0];
	}
};
}

TEST_F( BpmTest, RangeTextAndTint )
{
	// Red marks a list whose values differ, white a single value. The first case is red though it
	// prints one number: 149.7 and 150.2 both round to 150, but the tint goes by the values before
	// rounding. A lone -1 or NAN prints dots, and 1e30 is held at the largest int.
	std::unique_ptr<BPMDisplay> p = Make( "BPMDisplay" );
	const struct { DisplayBpms b; const char *sz; RageColor c; } cases[] = {
		{ Bpms( { 149.7f, 150.2f } ), "150", RageColor( 1, 0, 0, 1 ) },
		{ Bpms( { 90, 180 } ), "90-180", RageColor( 1, 0, 0, 1 ) },
		{ Bpms( { 120, 120 } ), "120", RageColor( 1, 1, 1, 1 ) },
		{ Bpms( { -1 } ), "...", RageColor( 1, 1, 1, 1 ) },
		{ Bpms( { -1, 150 } ), "-1-150", RageColor( 1, 0, 0, 1 ) },
		{ Bpms( { 1e30f } ), "2147483647", RageColor( 1, 1, 1, 1 ) },
		{ Bpms( { NAN } ), "...", RageColor( 1, 1, 1, 1 ) },
	};
	for( const auto &c: cases )
	{
		p->ShowBpmList( c.b );
		EXPECT_EQ( p->GetText().GetText(), c.sz );
		EXPECT_EQ( Tint( *p ), c.c ) << c.sz;
	}
	// Only the cycling number follows the rate.
	GAMESTATE->m_SongOptions.m_fMusicRate = 1.5f;
	p->ShowSingleBpm( 120 );
	p->Update( 1 );
	EXPECT_EQ( p->GetText().GetText(), "120" );
	std::unique_ptr<BPMDisplay> c = Make( "BPMCycle" );
	// 120 BPM at a music rate of 1.5 reads 180 on the cycling display, while the plain one above
	// keeps 120.
	c->ShowSingleBpm( 120 );
	c->Update( 0.01f );
	EXPECT_EQ( c->GetText().GetText(), "180" );
}

// Samples the running number sixteen times a second. Sixteenths add up exactly in binary floating
// point, so the expected update numbers don't drift.
TEST_F( BpmTest, CyclingRampsAndHolds )
{
	std::unique_ptr<BPMDisplay> p = Make( "BPMCycle" );
	p->ShowBpmList( Bpms( { 90, 180 } ) );
	std::vector<CStdString> as;
	for( int i = 1; i <= 60; ++i )
	{
		p->Update( 1 / 16.0f );
		as.push_back( p->GetText().GetText() );
	}
	// The low value is still shown at update 17, where the climb begins; it ends at update 33,
	// sixteen updates or one second later.
	for( int i = 1; i <= 17; ++i )
		EXPECT_EQ( as[i - 1], "090" ) << i;
	// Index 24 is update 25, which is 8 of the 16 steps up: 90 + 90 * 8 / 16 = 135.
	EXPECT_EQ( as[24], "135" );
	for( int i = 33; i <= 51; ++i )
		EXPECT_EQ( as[i - 1], "180" ) << i;

	// One step per update however long, starting full.
	GAMESTATE->m_SongOptions.m_fMusicRate = 1;
	p->ShowBpmList( Bpms( { 90, 180 } ) );
	// Five seconds would span several one-second segments. The display moves on by one segment and
	// drops the surplus, so all of the new segment is left.
	p->Update( 5 );
	EXPECT_EQ( p->GetPercentLeft(), 1 );

	// Any list in an extra stage takes the extra tint.
	GAMESTATE->m_iCurrentStageIndex = m_Prefs.m_iSongsPerPlay.Get();
	p->ShowBpmList( Bpms( { 90, 180 } ) );
	EXPECT_EQ( Tint( *p ), RageColor( 0, 0, 1, 1 ) );
	GAMESTATE->m_iCurrentStageIndex = 0;
}

TEST_F( BpmTest, ExtraStageRandomAndNone )
{
	std::unique_ptr<BPMDisplay> p = Make( "BPMCycle" );
	p->ShowRandomBpms();
	EXPECT_FLOAT_EQ( p->GetCycleSeconds(), 0.2f );
	// A fixed seed makes the run repeatable, so the count of changes below can't vary from one run
	// to the next.
	g_RandomNumberGenerator.Seed( 7 );
	int iChanges = 0;
	CStdString sLast;
	for( int i = 0; i < 100; ++i )
	{
		// Slightly longer than the 0.2 second cycle, so each update brings a new random pick.
		p->Update( 0.21f );
		const CStdString s = p->GetText().GetText();
		// "xxx" is tested apart from the numbers because atoi would turn it into 0 and hide a
		// wrong text of the same length.
		ASSERT_TRUE( s == "xxx" || ( s.size() == 3 && atoi( s.c_str() ) < 600 ) ) << s;
		iChanges += s != sLast;
		sLast = s;
	}
	// The bound is loose on purpose: two picks in a row may be equal and then don't count as a
	// change.
	EXPECT_GT( iChanges, 50 );

	p->ShowNoBpm();
	EXPECT_EQ( p->GetText().GetText(), "???" );
	EXPECT_EQ( p->GetText().GetCurrentState().diffuse[0], RageColor( 1, 1, 1, 1 ) );
	// A further update must not bring back the random numbers that were running before ShowNoBpm.
	p->Update( 1 );
	EXPECT_EQ( p->GetText().GetText(), "???" );

	// A course that has no trail shows the no-BPM text.
	Course course;
	p->ShowCourseBpms( &course );
	EXPECT_EQ( p->GetText().GetText(), "???" );
}

namespace
{
struct MeterTest: ReadoutsTest
{
	std::unique_ptr<DifficultyMeter> Make( const char *szGroup )
	{
		std::unique_ptr<DifficultyMeter> p( new DifficultyMeter );
		p->Load( szGroup );
		return p;
	}
	// Each difficulty command moves the piece one pixel.
	static float Plays( const DifficultyMeter &m ) { return Dest( m.GetDifficulty() ).pos.x; }
};
}

TEST_F( MeterTest, FeetMeterAndCommands )
{
	// Capturing starts before Make, so messages logged while the meter loads are counted.
	LogCapture log;
	std::unique_ptr<DifficultyMeter> p = Make( "DM" );
	// Each piece's metric commands are loaded once.
	EXPECT_EQ( log.Count( "defined twice" ), 0 ) << log.Text();
	// Load ends in the empty state with its command already played once, which is why the piece
	// stands at one pixel. The edit description is visible there but has no text.
	EXPECT_EQ( p->GetCurrentCommand(), "SetNone" );
	EXPECT_EQ( Plays( *p ), 1 );
	EXPECT_TRUE( p->GetEditDescription().GetVisible() );
	EXPECT_EQ( p->GetEditDescription().GetText(), "" );

	p->SetFromMeterAndDifficulty( 5, DIFFICULTY_HARD );
	// Ten places, of which the meter's number are lit. A lit place holds the difficulty's digit, 3
	// for hard, and the others hold X.
	EXPECT_EQ( p->GetFeet().GetText(), "33333XXXXX" );
	EXPECT_EQ( p->GetMeter().GetText(), "5" );
	EXPECT_EQ( p->GetCurrentCommand(), "SetHard" );
	EXPECT_EQ( Plays( *p ), 2 );
	EXPECT_FALSE( p->GetEditDescription().GetVisible() );

	p->SetFromMeterAndDifficulty( 14, DIFFICULTY_HARD );
	// A meter above ten lengthens the row and drops the X places, but the row stops at twelve
	// feet. The printed number is not capped and the feet glow.
	EXPECT_EQ( p->GetFeet().GetText(), "333333333333" );
	EXPECT_EQ( p->GetMeter().GetText(), "14" );
	EXPECT_EQ( p->GetFeet().GetEffect(), glow_shift );
	EXPECT_EQ( Plays( *p ), 2 ); // the same command is not played again

	// Zero stands for an unknown meter: it prints a question mark, and the glow left by the 14
	// before it has to be switched off again.
	p->SetFromMeterAndDifficulty( 0, DIFFICULTY_MEDIUM );
	EXPECT_EQ( p->GetFeet().GetText(), "XXXXXXXXXX" );
	EXPECT_EQ( p->GetMeter().GetText(), "?" );
	EXPECT_EQ( p->GetFeet().GetEffect(), no_effect );

	// A negative meter lights nothing and prints as given.
	p->SetFromMeterAndDifficulty( -3, DIFFICULTY_EASY );
	EXPECT_EQ( p->GetFeet().GetText(), "XXXXXXXXXX" );
	EXPECT_EQ( p->GetMeter().GetText(), "-3" );

	Steps steps;
	steps.SetMeter( 16 );
	steps.SetDifficulty( DIFFICULTY_CHALLENGE );
	// The description's prefix marks a chart rated on another scale, so its 16 is converted first
	// and both the feet and the number show 11. The glow follows the converted value.
	steps.SetDescription( "DDR X mix" );
	p->SetFromSteps( &steps );
	EXPECT_EQ( p->GetFeet().GetText(), "44444444444" );
	EXPECT_EQ( p->GetMeter().GetText(), "11" );
	EXPECT_EQ( p->GetFeet().GetEffect(), glow_shift );

	Trail trail;
	trail.m_CourseDifficulty = COURSE_DIFFICULTY_REGULAR;
	// The override is what the meter shows for this trail, which has no entries to take a meter
	// from. Course difficulties play commands of their own, here SetRegularCourse.
	trail.m_iMeterOverride = 7;
	p->SetFromTrail( &trail );
	EXPECT_EQ( p->GetFeet().GetText(), "2222222XXX" );
	EXPECT_EQ( p->GetMeter().GetText(), "7" );
	EXPECT_EQ( p->GetCurrentCommand(), "SetRegularCourse" );
	EXPECT_FALSE( p->GetEditDescription().GetVisible() );

	p->SetToNone();
	EXPECT_EQ( p->GetCurrentCommand(), "SetNone" );
	EXPECT_TRUE( p->GetEditDescription().GetVisible() );

	std::unique_ptr<DifficultyMeter> a = Make( "DMAuto" );
	a->SetFromMeterAndDifficulty( 3, DIFFICULTY_HARD );
	// With automatic colouring the lit digit is 0 whatever the difficulty, and the difficulty
	// shows through the diffuse colour instead.
	EXPECT_EQ( a->GetFeet().GetText(), "000XXXXXXX" );
	EXPECT_EQ( a->GetFeet().GetDiffuse(), SongManager::GetDifficultyColor( DIFFICULTY_HARD ) );

	// Coloured feet in a theme without their graphic: the plain feet, with a warning.
	LogCapture bareLog;
	std::unique_ptr<DifficultyMeter> b = Make( "DMAutoBare" );
	b->SetFromMeterAndDifficulty( 3, DIFFICULTY_HARD );
	EXPECT_EQ( b->GetFeet().GetText(), "333XXXXXXX" );
	EXPECT_TRUE( bareLog.Has( "Metric 'DMAutoBare::AutoColorFeet' is on, but the theme has no \"DMAutoBare bar 2x1\"" ) ) << bareLog.Text();
}

TEST_F( MeterTest, DescriptionPrefixConversion )
{
	// Up to 16 the results are two thirds of the input rounded to nearest, such as 16 to 10.67 to
	// 11. From 17 on they lie higher: 17 gives 12, where two thirds would give 11.
	const int expected[] = { 1, 1, 2, 3, 3, 4, 5, 5, 6, 7, 7, 8, 9, 9, 10, 11, 12, 13, 14, 14 };
	for( int i = 1; i <= 20; ++i )
		EXPECT_EQ( DifficultyMeter::ConvertDescriptionMeter( i ), expected[i - 1] ) << i;
	// Two thirds of INT_MAX is 1431655764.67, rounded up here. Doubling the input as an int before
	// dividing would overflow.
	EXPECT_EQ( DifficultyMeter::ConvertDescriptionMeter( INT_MAX ), 1431655765 );
}

TEST_F( MeterTest, ThemeErrorsAndLua )
{
	std::unique_ptr<DifficultyMeter> p;
	{
		LogCapture log;
		p = Make( "DMNoNone" );
		// A second meter of the same group, dropped at once, to show that the message is logged
		// again while the box is not.
		Make( "DMNoNone" );
		// Logged each time (twice), the box shown once (its text logged once).
		EXPECT_EQ( log.Count( "has no command \"SetNone\" for its piece \"Difficulty\"" ), 3 );
		EXPECT_EQ( log.Count( "[DIFFICULTY_METER_MISSING_Difficulty_SetNone]" ), 1 );
	}
	// The meter whose theme lacks a command must still take and print values.
	p->SetFromMeterAndDifficulty( 5, DIFFICULTY_HARD );
	EXPECT_EQ( p->GetMeter().GetText(), "5" );

	std::unique_ptr<DifficultyMeter> m = Make( "DM" );
	lua_State *L = LUA->Get();
	// Publishes the meter as the Lua global dm: PushSelf leaves it on the stack and lua_setglobal
	// pops it. The scripts below then act on m, which stays alive to the end of the test.
	m->PushSelf( L );
	lua_setglobal( L, "dm" );
	LUA->Release( L );
	EXPECT_EQ( Eval( "dm:SetFromMeterAndDifficulty(5, 3) return dm:GetName()" ), "" );
	EXPECT_EQ( m->GetFeet().GetText(), "33333XXXXX" );
	// Lua may pass any number, so a difficulty outside the enum and a NaN meter have to raise an
	// error naming the argument at fault.
	EXPECT_NE( Eval( "dm:SetFromMeterAndDifficulty(5, 9)" ).find( "bad argument #2" ), std::string::npos );
	EXPECT_NE( Eval( "dm:SetFromMeterAndDifficulty(0/0, 1)" ).find( "bad argument #1" ), std::string::npos );
	// Both rejected calls left the meter as the last good call set it. Passing nil for the steps
	// is accepted and clears it.
	EXPECT_EQ( m->GetCurrentCommand(), "SetHard" );
	EXPECT_EQ( Eval( "dm:SetFromSteps(nil) return 1" ), "1" );
	EXPECT_EQ( m->GetCurrentCommand(), "SetNone" );
	// The first 17 characters cover the class name, the space and the bracket; the text after the
	// bracket is left out of the comparison.
	EXPECT_EQ( Eval( "return string.sub(tostring(dm), 1, 17)" ), "DifficultyMeter (" );
}

TEST_F( MeterTest, ActorFileNodes )
{
	// Class picks the C++ type and Type names the metrics group to load. The second node has no
	// Type, so it gives a meter of the right class that isn't loaded.
	std::unique_ptr<Actor> p = MakeXml( "a/meter.xml", "<ActorFrame Class=\"DifficultyMeter\" Type=\"DM\" />" );
	DifficultyMeter *m = dynamic_cast<DifficultyMeter *>( p.get() );
	ASSERT_TRUE( m ) << ( p ? p->GetName() + " " + typeid( *p ).name() : "null" );
	EXPECT_TRUE( m->IsLoaded() );
	std::unique_ptr<Actor> q = MakeXml( "a/none.xml", "<ActorFrame Class=\"DifficultyMeter\" />" );
	m = dynamic_cast<DifficultyMeter *>( q.get() );
	ASSERT_TRUE( m ) << ( q ? q->GetName() + " " + typeid( *q ).name() : "null" );
	EXPECT_FALSE( m->IsLoaded() );
	m->SetFromMeterAndDifficulty( 3, DIFFICULTY_EASY ); // harmless while empty

	// The "6x1" in the file name tells the texture how many frames it has, which is where the six
	// states come from.
	WriteImage( "a/icons 6x1.png", 48, 8 );
	std::unique_ptr<Actor> i = MakeXml( "a/icon.xml", "<DifficultyIcon File=\"icons 6x1.png\" />" );
	ASSERT_TRUE( dynamic_cast<DifficultyIcon *>( i.get() ) );
	EXPECT_EQ( i->GetNumStates(), 6 );
	std::unique_ptr<Actor> j = MakeXml( "a/nofile.xml", "<DifficultyIcon />" );
	ASSERT_TRUE( dynamic_cast<DifficultyIcon *>( j.get() ) );
	EXPECT_TRUE( dynamic_cast<DifficultyIcon *>( j.get() )->IsBlank() );
}

// An icon sheet has either six frames, one for each difficulty, or twelve, a pair for each
// difficulty with one frame per player. Hard is 3, so player one gets frame 3 of six, and player
// two gets 3 * 2 + 1 = 7 of twelve. A "_blank" file, null steps or another frame count leaves
// nothing to draw.
TEST_F( ReadoutsTest, DifficultyIconFrames )
{
	WriteImage( "i/six 6x1.png", 48, 8 );
	WriteImage( "i/twelve 12x1.png", 96, 8 );
	WriteImage( "i/x _blank.png", 8, 8 );
	WriteImage( "i/five 5x1.png", 40, 8 );
	DifficultyIcon six, twelve, blank, five;
	six.Load( "/i/six 6x1.png" );
	six.ShowDifficulty( PLAYER_1, DIFFICULTY_HARD );
	EXPECT_EQ( six.GetState(), 3 );
	twelve.Load( "/i/twelve 12x1.png" );
	twelve.ShowDifficulty( PLAYER_2, DIFFICULTY_HARD );
	EXPECT_EQ( twelve.GetState(), 7 );
	EXPECT_FALSE( twelve.EarlyAbortDraw() );
	twelve.SetFromSteps( PLAYER_2, nullptr );
	EXPECT_TRUE( twelve.EarlyAbortDraw() );
	blank.Load( "/i/x _blank.png" );
	blank.ShowDifficulty( PLAYER_1, DIFFICULTY_EASY );
	EXPECT_TRUE( blank.EarlyAbortDraw() );
	five.Load( "/i/five 5x1.png" );
	five.ShowDifficulty( PLAYER_1, DIFFICULTY_EASY );
	EXPECT_TRUE( five.IsBlank() );
}

TEST_F( ReadoutsTest, DifficultyDisplayAndRating )
{
	DifficultyDisplay d;
	// Five bars 20 apart, starting at -50, each showing the sheet frame of its own index.
	const float ys[] = { -50, -30, -10, 10, 30 };
	for( int i = 0; i < 5; ++i )
	{
		EXPECT_EQ( Dest( d.GetBar( i ) ).pos.y, ys[i] ) << i;
		EXPECT_EQ( d.GetBar( i ).GetState(), i );
	}
	Song song;
	for( Difficulty dc: { DIFFICULTY_EASY, DIFFICULTY_HARD, DIFFICULTY_EDIT } )
	{
		Steps *pSteps = new Steps;
		pSteps->m_StepsType = STEPS_TYPE_DANCE_SINGLE;
		pSteps->SetDifficulty( dc );
		song.AddSteps( pSteps );
	}
	d.ShowSongCharts( &song, STEPS_TYPE_DANCE_SINGLE );
	// The charts added are easy, hard and edit. Bars 1 and 3 are lit for the first two, and the
	// edit chart has no bar, so the other three stay at a quarter alpha.
	const float alphas[] = { 0.25f, 1, 0.25f, 1, 0.25f };
	for( int i = 0; i < 5; ++i )
		EXPECT_FLOAT_EQ( Dest( d.GetBar( i ) ).diffuse[0].a, alphas[i] ) << i;

	DifficultyRating r;
	r.SetLitCount( 3 );
	r.SetOrientation( 0 );
	for( int i = 0; i < 10; ++i )
	{
		EXPECT_EQ( Dest( r.GetIcon( i ) ).pos.x, 20 * i );
		EXPECT_EQ( Dest( r.GetIcon( i ) ).diffuse[0].a, i < 3 ? 1 : 0 );
	}
	// Orientation 0 lays the icons out rightwards from 0. Orientation 1 spreads them about the
	// centre, right and left in turn, so with 3 lit the first icon is in the middle.
	r.SetOrientation( 1 );
	const float xs[] = { 0, 20, -20, 40, -40 };
	for( int i = 0; i < 5; ++i )
		EXPECT_EQ( Dest( r.GetIcon( i ) ).pos.x, xs[i] ) << i;
	r.SetLitCount( 2 );
	r.SetOrientation( 1 );
	EXPECT_EQ( Dest( r.GetIcon( 0 ) ).pos.x, 0.5f );
	EXPECT_EQ( Dest( r.GetIcon( 1 ) ).pos.x, -0.5f );
	EXPECT_EQ( Dest( r.GetIcon( 2 ) ).pos.x, 21 );
}
