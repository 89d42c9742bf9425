/*
 * Drives small quads through command strings, Lua snippets and direct calls, then advances them in
 * fixed updates of 1/16 s and compares what comes out. Results are read from four places: the
 * quad's current tweened state, the draws and colours kept by the recording display, the log, and
 * strings returned by evaluated Lua. Effects on colour show up in a draw and not in the state, so
 * those tests call DrawDump before LastDrawColor. Music time, lamp levels, the random seed and the
 * manager pointers are shared globals, so a test that depends on them sets them itself.
 */
#include "ActorTestSupport.h"
#include "../support/FakeWindow.h"
#include "actors/ActorLuaArgs.h"
#include "config/PrefsManager.h"
#include "config/XmlFile.h"
#include "display/RageTexture.h"
#include "display/RageTextureID.h"
#include "display/RageTextureManager.h"
#include "core/RageMath.h"
#include <cmath>

namespace
{
struct ActorTest: ActorFixture {};

// With an empty queue a setter writes the current state at once. With a tween queued it writes
// that tween's destination, so x still reads 0 until updates run.
TEST_F( ActorTest, SettersMoveAtOnceOrTheQueuedDestination )
{
	TestQuad a;
	a.RunCommands( CStdString( "x,100" ) );
	EXPECT_EQ( 100, a.GetX() );

	TestQuad b;
	b.RunCommands( CStdString( "linear,1;x,100;rotationz,90" ) );
	EXPECT_EQ( 0, b.GetX() );
	// Eight updates are half a second, so x is halfway at 50.
	Step( b, 8 );
	EXPECT_EQ( 50, b.GetX() );
	// The two getters look at different states: getrotation returns the destination, 90, although
	// the drawn rotation is halfway, while GetX returns the current 50.
	EXPECT_EQ( "90", EvalOn( b, "local x, y, z = a:getrotation() return z" ) );
	EXPECT_EQ( "50", EvalOn( b, "return a:GetX()" ) );
	Step( b, 8 );
	EXPECT_EQ( 100, b.GetX() );
	EXPECT_EQ( 0, b.GetNumTweens() );
}

TEST_F( ActorTest, TweenCurvesAtTheirMidpoint )
{
	// Expected positions at fraction 0.5 of a move from 0 to 100: decelerate gives 1 - 0.5 * 0.5 =
	// 0.75 and accelerate 0.5 * 0.5 = 0.25. In an expression each %f stands for the fraction, so
	// '%f*%f' is again 0.25. The bounceend value is about 95.8, already near the end halfway
	// through.
	const struct { const char *szCmd; float fExpected; } cases[] = {
		{ "decelerate,1;x,100", 75 },
		{ "accelerate,1;x,100", 25 },
		{ "tween,1,'%f*%f';x,100", 25 },
		{ "tween,1,'%f';x,100", 50 },
		{ "bounceend,1;x,100", 100 * RageFastSin( 1.1f + 0.5f * (PI - 1.1f) ) / 0.89f },
	};
	for( const auto &c: cases )
	{
		TestQuad a;
		a.RunCommands( CStdString( c.szCmd ) );
		Step( a, 8 );
		EXPECT_NEAR( c.fExpected, a.GetX(), 1e-3 ) << c.szCmd;
		Step( a, 8 );
		EXPECT_EQ( 100, a.GetX() ) << c.szCmd; // exactly the destination
	}
}

TEST_F( ActorTest, TweenOverflowEmptiesTheQueueOnce )
{
	TestQuad a;
	// 51 waiting tweens are still accepted without a message. The next one finds the queue too
	// long, empties it and is then added itself, which leaves 1. The message quotes the size
	// before the emptying, 51.
	for( int i = 0; i < 51; ++i )
		a.BeginTweening( 1 );
	EXPECT_EQ( 51, a.GetNumTweens() );
	EXPECT_TRUE( SystemMessages().empty() );
	a.BeginTweening( 1 );
	EXPECT_EQ( 1, a.GetNumTweens() );
	ASSERT_EQ( 1u, SystemMessages().size() );
	// A find result of 0 means the message starts with this text; what follows the size is left
	// open.
	EXPECT_EQ( 0u, SystemMessages()[0].find( "Tween overflow (size: 51, " ) );
	EXPECT_TRUE( m_Log.Has( "Tween overflow (size: 51, " ) );
}

// A negative length is treated as 0 and warned about once, however often it recurs. A queued
// command is a zero-length tween, and it needs an update with time in it to begin: Update( 0 )
// leaves it waiting, the next 1/16 s plays it and removes it.
TEST_F( ActorTest, NegativeTweensWarnOnceAndZeroUpdatesStartNothing )
{
	TestQuad a;
	a.AddCommand( "Foo", apActorCommands( new ActorCommands( "aux,7" ) ) );
	a.BeginTweening( -1 );
	a.BeginTweening( -1 );
	EXPECT_EQ( 1, m_Log.Count( "[NEGATIVE_TWEEN_TIME]" ) );
	EXPECT_EQ( 0, a.GetTweenTimeLeft() );
	// Clears the two tweens from above, so that the count of 1 below is the queued command alone.
	a.StopTweening();
	a.QueueCommand( "Foo" );
	a.Update( 0 );
	EXPECT_EQ( 0, a.GetAux() );
	EXPECT_EQ( 1, a.GetNumTweens() );
	Step( a );
	EXPECT_EQ( 7, a.GetAux() );
	EXPECT_EQ( 0, a.GetNumTweens() );

	// Not finite: counts as 0, so nothing waits for ever.
	a.BeginTweening( NAN );
	a.BeginTweening( 1 );
	a.HurryTweening( INFINITY );
	EXPECT_EQ( 0, a.GetTweenTimeLeft() );
}

TEST_F( ActorTest, HibernationUsesUpTheDeltaFirst )
{
	// The 2 s update first pays off 0.5 s of hibernation. The remaining 1.5 s goes into the 2 s
	// tween, which puts x at 1.5 / 2 * 100 = 75.
	TestQuad a;
	a.RunCommands( CStdString( "hibernate,0.5;linear,2;x,100" ) );
	a.Update( 2 );
	EXPECT_EQ( 0, a.GetHibernate() );
	EXPECT_EQ( 75, a.GetX() );

	TestQuad b;
	b.RunCommands( CStdString( "hibernate,0.5;linear,2;x,100" ) );
	// A delta shorter than the hibernation is swallowed whole: 0.3 s remain, the tween has not
	// moved, the quad still counts as never updated, and it draws nothing.
	b.Update( 0.2f );
	EXPECT_NEAR( 0.3f, b.GetHibernate(), 1e-6 );
	EXPECT_EQ( 0, b.GetX() );
	EXPECT_TRUE( b.IsFirstUpdate() );
	EXPECT_EQ( "", DrawDump( b ) );

	TestQuad c;
	c.RunCommands( CStdString( "hibernate,1;linear,0.5;linear,0.25" ) );
	// The time left includes the hibernation: 1 + 0.5 + 0.25.
	EXPECT_EQ( 1.75f, c.GetTweenTimeLeft() );
}

TEST_F( ActorTest, QueuedCommandsAndMessagesPlayWhenTheirTweenBegins )
{
	// The listener is never stepped. It has no tweens of its own, so the broadcast sets its aux
	// directly, in the middle of the other quad's update.
	TestQuad a, listener;
	a.AddCommand( "Foo", apActorCommands( new ActorCommands( "aux,1" ) ) );
	listener.AddCommand( "FooMessage", apActorCommands( new ActorCommands( "aux,2" ) ) );
	a.RunCommands( CStdString( "linear,1;linear,1;queuecommand,Foo;queuemessage,Foo" ) );
	// The update that ends the second tween at 2 s has no time left over;
	// the zero-length tweens begin with the next one.
	Step( a, 32 );
	EXPECT_EQ( 0, a.GetAux() );
	EXPECT_EQ( 0, listener.GetAux() );
	Step( a );
	EXPECT_EQ( 1, a.GetAux() );
	EXPECT_EQ( 2, listener.GetAux() );
}

// A running tween blends only what its start and end differ in; what is
// set on its end after it began must join the blend from the next update.
TEST_F( ActorTest, ARunningTweenBlendsWhatIsSetOnItsEndLater )
{
	// The late values blend over the whole tween from its original start, not from the moment they
	// were set. aux is set to 8 at 0.25 s and must read 8 * 0.5 = 4 at 0.5 s; a blend begun at the
	// change would give about 2.7.
	TestQuad a;
	a.RunCommands( CStdString( "linear,1;x,100" ) );
	Step( a, 4 );
	a.RunCommands( CStdString( "diffusealpha,0;aux,8;croptop,0.5;glow,1,1,1,1;skewx,2;fadeleft,1" ) );
	Step( a, 4 );
	const Actor::TweenState &s = a.GetCurrentState();
	EXPECT_EQ( 50, s.pos.x );
	EXPECT_EQ( 0.5f, s.diffuse[0].a );
	EXPECT_EQ( 0.5f, s.diffuse[3].a );
	EXPECT_EQ( 4, s.aux );
	EXPECT_EQ( 0.25f, s.crop[1] );
	EXPECT_EQ( 0.5f, s.glow.a );
	EXPECT_EQ( 1, s.fSkewX );
	EXPECT_EQ( 0.5f, s.fade[0] );
	Step( a, 8 );
	EXPECT_EQ( 8, a.GetAux() );
	EXPECT_EQ( 0, a.GetDiffuse().a );
}

// However few numbers a tween changes, each step leaves the current state
// bit for bit the full blend of its start and end, even from a -0, a NaN
// or an infinity, with a rotated quaternion, or under a spin.
TEST_F( ActorTest, PartialBlendsMatchTheFullBlendBitForBit )
{
	const float fNaN = std::nanf( "" ), fInf = INFINITY;
	const struct { const char *szName; const char *szStart; const char *szTween; } cases[] = {
		{ "position", "", "linear,1;xy,30,-7" },
		{ "alpha", "", "accelerate,1;diffusealpha,0.25" },
		{ "from -0", "x,-0", "spring,1;x,5" },
		{ "six numbers", "", "decelerate,1;xy,1,2;zoom,3;rotationz,4;aux,5" },
		{ "quaternion", "", "linear,1;x,9;addrotationh,45" },
		// The beat clock moves the spin only when the test says.
		{ "spin", "spin;effectmagnitude,0,0,90", "linear,1;x,9" },
		{ "then changed", "", "linear,1;x,9;linear,1;y,4" },
	};
	for( const auto &c: cases )
	{
		// The music clock is static and shared by actors, so it is put back before each case;
		// otherwise the beat set at step 10 would carry over into the next one.
		Actor::SetMusicTime( 0, 0 );
		TestQuad a;
		a.RunCommands( CStdString( c.szStart ) );
		if( std::string( c.szName ) == "spin" )
			a.SetEffectClock( CLOCK_BGM_BEAT );
		// aux and skew are the same at both ends of this tween, so a blend limited to differing
		// numbers could skip them. Arithmetic on a NaN or an infinity need not return its input,
		// which makes them the values where a skip could show.
		if( std::string( c.szName ) == "alpha" )
		{
			a.SetAux( fNaN );
			a.SetSkewX( fInf );
		}
		a.RunCommands( CStdString( c.szTween ) );
		// A one-second tween is over after 16 updates. The limit of 24 matters for the case with
		// two tweens in a row, which is followed half a second into its second tween.
		for( int i = 0; i < 24 && a.GetNumTweens() > 0; ++i )
		{
			if( i == 6 )
				a.SetAux( 3 ); // changes the running tween's end
			// One beat passes at once, turning the spin in the middle of the tween; the other
			// cases do not spin.
			if( i == 10 )
				Actor::SetMusicTime( 1, 1 );
			Step( a );
			if( a.GetNumTweens() == 0 )
				break;
			const Actor::TweenInfo &t = a.GetTweenInfo( 0 );
			if( t.fTimeLeft == t.fTweenTime )
				continue; // the front has not begun: the state is the last one's end
			const float f = Actor::GetTweenFraction( t.type, 1 - t.fTimeLeft / t.fTweenTime, "" );
			// Starts as a copy of the current state, so that anything the blend does not write
			// compares equal.
			Actor::TweenState expected = a.GetCurrentState();
			Actor::TweenState::MakeWeightedAverage( expected, a.GetStartState(), a.GetTweenDest( 0 ), f );
			const Actor::TweenState &cur = a.GetCurrentState();
			// The comparison covers the bytes from the start of the state through aux and stops
			// there, so members laid out behind aux are not compared. Bytes are used because ==
			// would call 0 and -0 equal and a NaN different from itself.
			const size_t iBytes = reinterpret_cast<const char *>( &cur.aux + 1 ) - reinterpret_cast<const char *>( &cur );
			EXPECT_EQ( 0, memcmp( &expected, &cur, iBytes ) ) << c.szName << ", step " << i;
		}
	}
	Actor::SetMusicTime( 0, 0 );
}

// A tween too long for a step to change its time left begins once: its
// command is not played again every update.
TEST_F( ActorTest, ATweenThatCannotAdvanceBeginsOnce )
{
	// Floats near 1e8 are 8 apart, so taking off 1/16 s rounds back to 1e8 and the time left still
	// equals the full length. That must not be taken for a tween that has yet to begin: addx would
	// then run at each of the three updates and x would end at 3.
	TestQuad a;
	a.AddCommand( "Foo", apActorCommands( new ActorCommands( "addx,1" ) ) );
	a.BeginTweening( 1e8f );
	a.DestTweenState().sCommandName = "Foo";
	Step( a, 3 );
	EXPECT_EQ( 1e8f, a.GetTweenInfo( 0 ).fTimeLeft );
	EXPECT_EQ( 1, a.GetTweenDest( 0 ).pos.x );
}

TEST_F( ActorTest, StretchAndScaleToRectangles )
{
	// Stretching moves the quad to the rectangle's middle and sets each zoom from the size ratio:
	// 640 / 320 and 480 / 240 are both 2.
	TestQuad a( 320, 240 );
	a.StretchTo( RectF( 0, 0, 640, 480 ) );
	EXPECT_EQ( 320, a.GetX() );
	EXPECT_EQ( 240, a.GetY() );
	EXPECT_EQ( 2, a.GetZoomX() );
	EXPECT_EQ( 2, a.GetZoomY() );
	EXPECT_EQ( 640, a.GetZoomedWidth() );

	// The default quad is 100x100, so the ratios to this rectangle are 1 across and 4 down.
	// Fitting takes the smaller, covering the larger, and both axes get the same zoom.
	TestQuad fit, cover;
	fit.ScaleToFit( RectF( 0, 0, 100, 400 ) );
	cover.ScaleToCover( RectF( 0, 0, 100, 400 ) );
	EXPECT_EQ( 1, fit.GetZoomX() );
	EXPECT_EQ( 4, cover.GetZoomX() );
	EXPECT_EQ( 4, cover.GetZoomY() );
	// A rectangle whose right edge lies left of its left edge asks for a mirrored picture, done by
	// turning the quad 180 degrees about y.
	TestQuad flipped;
	flipped.ScaleToFit( RectF( 100, 0, 0, 100 ) );
	EXPECT_EQ( 180, flipped.GetCurrentState().rotation.y );
}

void ExpectColor( const RageColor &expected, const RageColor &actual, const char *szWhat )
{
	EXPECT_NEAR( expected.r, actual.r, 0.01 ) << szWhat;
	EXPECT_NEAR( expected.g, actual.g, 0.01 ) << szWhat;
	EXPECT_NEAR( expected.b, actual.b, 0.01 ) << szWhat;
	EXPECT_NEAR( expected.a, actual.a, 0.01 ) << szWhat;
}

TEST_F( ActorTest, ColourEffectsFollowTheCycle )
{
	const RageColor c1( 1, 0, 0, 1 ), c2( 0, 0, 1, 1 );
	TestQuad blink;
	blink.SetEffectDiffuseBlink( 1, c1, c2 );
	// 0.25 s into a 1 s cycle shows the second colour; the eight updates below lead to 0.75 s and
	// the first colour.
	Step( blink, 4 );
	DrawDump( blink );
	ExpectColor( c2, LastDrawColor(), "blink, first half" );
	Step( blink, 8 );
	DrawDump( blink );
	ExpectColor( c1, LastDrawColor(), "blink, second half" );

	TestQuad shift;
	shift.SetEffectDiffuseShift( 1, c1, c2 );
	DrawDump( shift );
	ExpectColor( c1, LastDrawColor(), "shift at 0" );
	Step( shift, 8 );
	DrawDump( shift );
	ExpectColor( c2, LastDrawColor(), "shift at 0.5" );

	// The delay holds the end value; a negative offset wraps into the cycle.
	TestQuad ramp;
	ramp.SetEffectDiffuseRamp( 1, c1, c2 );
	ramp.SetEffectDelay( 1 );
	// Period and delay make a cycle of 2 s. 24 updates reach 1.5 s, inside the delay, where the
	// ramp stays on its last colour, c1.
	Step( ramp, 24 );
	DrawDump( ramp );
	ExpectColor( c1, LastDrawColor(), "ramp in the delay" );
	TestQuad offset;
	offset.SetEffectDiffuseRamp( 1, c1, c2 );
	// Position 0 - 0.25 wraps to 0.75. The ramp runs from c2 to c1, so the mix is three quarters
	// c1.
	offset.SetEffectOffset( -0.25f );
	DrawDump( offset );
	ExpectColor( c1 * 0.75f + c2 * 0.25f, LastDrawColor(), "ramp offset" );

	// The beat clock blinks once per beat.
	TestQuad beat;
	beat.SetEffectDiffuseBlink( 1, c1, c2 );
	beat.SetEffectClock( "beat" );
	const float aBeats[] = { 0.25f, 0.75f, 1.25f, 1.75f };
	for( int i = 0; i < 4; ++i )
	{
		Actor::SetMusicTime( 10, aBeats[i] );
		Step( beat );
		DrawDump( beat );
		ExpectColor( i % 2 ? c1 : c2, LastDrawColor(), "beat" );
	}
	// An unknown clock name is logged once, even when given twice, and leaves the clock that was
	// set before.
	beat.SetEffectClock( "nosuchclock" );
	beat.SetEffectClock( "nosuchclock" );
	EXPECT_EQ( 1, m_Log.Count( "[UNKNOWN_EFFECT_CLOCK]" ) );
	EXPECT_EQ( CLOCK_BGM_BEAT, beat.GetEffectClock() );
	beat.SetEffectClock( "BassLeft" );
	// On a lamp clock the light's level is itself the position in the cycle: 0.75 falls in the
	// second half, hence c1.
	Actor::SetCabinetLightLevel( 6, 0.75f );
	Step( beat );
	DrawDump( beat );
	ExpectColor( c1, LastDrawColor(), "lamp" );
}

// Setting an effect again with the same values keeps its running time, so a command repeated often
// does not freeze it at the start. Changed values restart it at 0.
TEST_F( ActorTest, MotionEffectsRestartOnlyWhenAsked )
{
	TestQuad a;
	a.SetEffectBob( 2 );
	Step( a, 8 );
	a.SetEffectBob( 2 );
	EXPECT_EQ( 0.5f, a.GetSecsIntoEffect() );
	a.SetEffectBob( 3 );
	EXPECT_EQ( 0, a.GetSecsIntoEffect() );

	TestQuad s;
	// Spin turns the current rotation itself, kept within 0 to 360. Half a second at 180 degrees a
	// second gives 90. Another 2.5 s gives 540, which is 180, and 1.5 s backwards from there gives
	// -90, which is 270.
	s.SetEffectSpin( RageVector3( 0, 0, 180 ) );
	Step( s, 8 );
	EXPECT_EQ( 90, s.GetCurrentState().rotation.z );
	Step( s, 40 );
	EXPECT_EQ( 180, s.GetCurrentState().rotation.z ); // 540 wrapped
	s.SetEffectSpin( RageVector3( 0, 0, -180 ) );
	Step( s, 24 );
	EXPECT_EQ( 270, s.GetCurrentState().rotation.z ); // -90 wrapped
}

TEST_F( ActorTest, EveryEffectDrawsTheSameTwiceAndLeavesTheState )
{
	for( int e = diffuse_blink; e < NUM_ACTOR_EFFECTS; ++e )
	{
		TestQuad a;
		a.RunCommands( CStdString( "x,10;y,20;diffuse,0.5,0.5,0.5,0.5" ) );
		// Indexed by the effect's enum value, so the order must follow the enum. An effect added
		// to the enum needs an entry here, or the loop reads past the end; the first two entries
		// are fillers the loop never reaches.
		const char *szEffects[] = { "", "", "diffuseblink", "diffuseshift", "diffuseramp", "glowblink", "glowshift",
			"glowramp", "rainbow", "wag", "floorwag", "bounce", "bob", "pulse", "pulseramp", "spin", "vibrate" };
		a.RunCommands( CStdString( szEffects[e] ) );
		Step( a, 5 );
		const Actor::TweenState before = a.GetCurrentState();
		// The same seed before both draws gives an effect that uses random numbers the same ones
		// twice, so a difference can come only from the first draw having changed the quad.
		g_RandomNumberGenerator.Seed( 5 );
		const CStdString s1 = DrawDump( a );
		const RageColor c1 = LastDrawColor();
		g_RandomNumberGenerator.Seed( 5 );
		const CStdString s2 = DrawDump( a );
		EXPECT_EQ( s1, s2 ) << szEffects[e];
		EXPECT_EQ( c1, LastDrawColor() ) << szEffects[e];
		EXPECT_EQ( before.pos, a.GetCurrentState().pos ) << szEffects[e];
		EXPECT_EQ( before.diffuse[0], a.GetCurrentState().diffuse[0] ) << szEffects[e];
		EXPECT_EQ( before.scale, a.GetCurrentState().scale ) << szEffects[e];
	}
}

TEST_F( ActorTest, CycleWithoutLengthHoldsTheEndValue )
{
	const RageColor c1( 1, 0, 0, 1 ), c2( 0, 0, 1, 1 );
	// None of these periods gives a usable position in the cycle. The ramp must then show its end
	// colour, c1, instead of a colour computed from a division by zero or a NaN.
	for( float fPeriod: { 0.0f, -1.0f, NAN, INFINITY } )
	{
		TestQuad a;
		a.SetEffectDiffuseRamp( 1, c1, c2 );
		a.SetEffectPeriod( fPeriod );
		Step( a, 3 );
		DrawDump( a );
		ExpectColor( c1, LastDrawColor(), "degenerate period" );
	}
	TestQuad b;
	b.RunCommands( CStdString( "diffuseshift;effectperiod,0" ) );
	Step( b );
	DrawDump( b );
	EXPECT_EQ( 1u, m_Display->Draws().size() );
}

TEST_F( ActorTest, CommandsAndMessageSubscriptions )
{
	// A name ending in "Message" subscribes the actor to the message without that ending. A second
	// definition replaces the first and logs a warning that names the actor.
	TestQuad a( 100, 100, "A" );
	a.AddCommand( "BarMessage", apActorCommands( new ActorCommands( "aux,1" ) ) );
	a.AddCommand( "BarMessage", apActorCommands( new ActorCommands( "aux,2" ) ) );
	EXPECT_EQ( 1, m_Log.Count( "[COMMAND_DEFINED_TWICE]" ) );
	EXPECT_TRUE( m_Log.Has( "A's message 'Bar' defined twice" ) );
	EXPECT_TRUE( a.HasCommand( "Bar" ) );
	// Playing the name as a command does not run the message's commands; the broadcast does.
	a.PlayCommand( "bar" );
	EXPECT_EQ( 0, a.GetAux() );
	MESSAGEMAN->Broadcast( "Bar" );
	EXPECT_EQ( 2, a.GetAux() ); // once, with the second command

	// A copy takes over the commands but not the subscription, so a broadcast does not reach it.
	std::unique_ptr<Actor> pCopy( a.Copy() );
	EXPECT_TRUE( pCopy->HasCommand( "Bar" ) );
	EXPECT_FALSE( MESSAGEMAN->IsSubscribed( pCopy.get(), "Bar" ) );
	a.AddCommand( "Baz", apActorCommands( new ActorCommands( "aux,5" ) ) );
	a.AddCommand( "Baz", apActorCommands( new ActorCommands( "aux,6" ) ) );
	EXPECT_TRUE( m_Log.Has( "A's command 'Baz' defined twice" ) );

	EXPECT_EQ( 1.5f, Actor::GetCommandsLengthSeconds( apActorCommands( new ActorCommands( "linear,1;sleep,0.5" ) ) ) );

	// A Lua function serves as a command as well as a command string does, with the actor passed
	// as self. The snippet returns nothing, which reads back as "nil".
	EXPECT_EQ( "nil", EvalOn( a, "a:addcommand('QuxMessage', function(self) self:aux(9) end)" ) );
	MESSAGEMAN->Broadcast( "Qux" );
	EXPECT_EQ( 9, a.GetAux() );
}

TEST_F( ActorTest, LuaMethodsReadTheirArguments )
{
	TestQuad a;
	a.RunCommands( CStdString( "visible,0" ) );
	EXPECT_FALSE( a.GetVisible() );
	EXPECT_EQ( "", DrawDump( a ) );
	// Numbers are cut to whole ones, so 0.5 becomes 0 and hides the quad. Values beyond an int are
	// held at its ends, and a NaN passes without an error; a plain C++ cast of such floats would
	// be undefined.
	a.RunCommands( CStdString( "visible,0.5" ) );
	EXPECT_FALSE( a.GetVisible() );
	a.RunCommands( CStdString( "visible,1e30;draworder,-1e30;setstate,0/0" ) );
	EXPECT_TRUE( a.GetVisible() );
	EXPECT_EQ( INT_MIN, a.GetDrawOrder() );

	// Argument types are strict in both directions: visible takes a number and refuses a boolean,
	// SetTextureFiltering takes a boolean and refuses a number.
	EXPECT_NE( std::string::npos, EvalOn( a, "a:visible(false)" ).find( "error: " ) );
	EXPECT_NE( std::string::npos, EvalOn( a, "a:SetTextureFiltering(1)" ).find( "error: " ) );
	EXPECT_EQ( "nil", EvalOn( a, "a:SetTextureFiltering(false)" ) );
	EXPECT_FALSE( m_Display->GetState().bTextureFiltering );

	// zoomxyz2 is not tweened state; diffusecolor keeps alphas.
	a.RunCommands( CStdString( "zoomxyz2,2,3,4;diffusealpha,0.5;diffusecolor,1,0,0,0;zoom,5;finishtweening" ) );
	EXPECT_EQ( RageVector3( 2, 3, 4 ), a.m_zoomFactor );
	EXPECT_EQ( RageColor( 1, 0, 0, 0.5f ), a.GetCurrentState().diffuse[3] );
	EXPECT_EQ( 1, a.GetCurrentState().scale.z );
	// Unlike StopTweening in C++, which leaves an empty queue, the Lua method leaves a tween of
	// 0.0001 s behind.
	a.RunCommands( CStdString( "linear,3;stoptweening" ) );
	EXPECT_EQ( 0.0001f, a.GetTweenTimeLeft() );

	// Alignments are stored as fractions, with right as 1. The unknown name is logged and the
	// vertical alignment stays in the middle at 0.5.
	a.RunCommands( CStdString( "horizalign,Right;vertalign,nowhere;blend,add;zbias,0" ) );
	EXPECT_EQ( 1, a.GetHorizAlign() );
	EXPECT_EQ( 0.5f, a.GetVertAlign() );
	EXPECT_TRUE( m_Log.Has( "Invalid VertAlign mode: nowhere" ) );
	EXPECT_EQ( BLEND_ADD, a.GetBlendMode() );
	// Drawing with this blend mode uses a z bias of 1 although the quad's own was set to 0 above.
	a.RunCommands( CStdString( "blend,noeffect" ) );
	DrawDump( a );
	EXPECT_EQ( 1, m_Display->Draws()[0].state.fZBias );
}

TEST_F( ActorTest, FailingCommandsAreReportedOnceAndPlayGoesOn )
{
	TestQuad a;
	a.AddCommand( "On", apActorCommands( new ActorCommands( "x,5;nosuchmethod,1;x,9" ) ) );
	a.AddCommand( "Loop", apActorCommands( new ActorCommands( "aux,1;playcommand,Loop" ) ) );
	// The effect plays "On" at each draw, so the failing command runs three times. Its error is
	// logged once, and the quad is still drawn once each time; DrawDump starts a fresh record, so
	// the count stays at 1.
	a.SetEffectLua( "On" );
	for( int i = 0; i < 3; ++i )
	{
		Step( a );
		DrawDump( a );
		EXPECT_EQ( 1u, m_Display->Draws().size() );
	}
	EXPECT_EQ( 1, m_Log.Count( "[LUA_ERROR]" ) );
	EXPECT_EQ( 0, a.GetX() ); // the effect's x went to the drawn state only

	// The command plays itself without end. The recursion is stopped with one more logged error,
	// making two with the one above, and a second play adds none.
	a.PlayCommand( "Loop" );
	EXPECT_EQ( 2, m_Log.Count( "[LUA_ERROR]" ) );
	EXPECT_EQ( 1, a.GetAux() );
	a.PlayCommand( "Loop" );
	EXPECT_EQ( 2, m_Log.Count( "[LUA_ERROR]" ) );

	// A negative tween every frame warns once.
	for( int i = 0; i < 100; ++i )
	{
		a.RunCommands( CStdString( "linear,-1" ) );
		Step( a );
	}
	EXPECT_EQ( 1, m_Log.Count( "[NEGATIVE_TWEEN_TIME]" ) );
}

TEST_F( ActorTest, ShaderProgramsThroughLua )
{
	TestQuad a;
	RageShaderProgram *p = DISPLAY->CreateShaderProgram( "v", "v.vert", "f", "f.frag" );
	ASSERT_NE( nullptr, p );
	a.SetShaderProgram( p );
	// The actor holds its own reference, so giving up the creator's leaves the program alive. The
	// actor is then the last holder, and ClearShader further down makes the program disappear from
	// the display.
	DISPLAY->ShaderRelease( p );
	EXPECT_EQ( "true", EvalOn( a, "local s = a:GetShader() s:uniform2f('pos', 1, 2) return tostring(s):find('^RageShaderProgram') ~= nil" ) );
	const auto *pShader = m_Display->GetShader( 1 );
	ASSERT_NE( nullptr, pShader );
	EXPECT_EQ( ( std::vector<float>{ 1, 2 } ), pShader->m_Uniforms.at( "pos" ) );
	DrawDump( a );
	EXPECT_EQ( 1, m_Display->Draws()[0].state.iShader );

	TestQuad b;
	EXPECT_EQ( "nil", EvalOn( b, "return a:GetShader()" ) );
	EXPECT_EQ( "true", EvalOn( a, "local s = a:GetShader() a:ClearShader() return a:GetShader() == nil" ) );
	EXPECT_EQ( nullptr, m_Display->GetShader( 1 ) );
	EXPECT_EQ( "true", Eval( "return tostring(DISPLAY):find('^RageDisplay') ~= nil and DISPLAY:GetDisplayWidth() == 640" ) );
}

// The window methods of "DISPLAY" over a framed 640x480 window (656x519 at
// zoom 1) on a 1920x1080 screen.
TEST_F( ActorTest, WindowMethodsOfTheDisplay )
{
	ScopedFakeWindow window;
	// The cases share one window and run in order, so each starts from where the last one left it.
	// Positions are those of the window's middle, and fractions are cut: 500 + 10.9 gives 510.
	// SetWindowPosition counts from the middle of the screen: 960 + 10 = 970, less half the width,
	// 328, is the left edge 642.
	const struct { const char *szLua, *szExpected; } cases[] = {
		{ "return DISPLAY:GetWindowWidth() .. ' ' .. DISPLAY:GetWindowHeight() .. ' ' .. DISPLAY:GetWindowZoomX()", "656 519 1" },
		{ "return DISPLAY:GetWindowX() .. ' ' .. DISPLAY:GetWindowY()", "428 359.5" },
		{ "DISPLAY:SetWindowZoomX(2) return DISPLAY:GetWindowWidth() .. ' ' .. DISPLAY:GetWindowX()", "1312 428" },
		{ "DISPLAY:SetWindowWidth(640) return DISPLAY:GetWindowWidth()", "656" }, // zoom 640/DisplayWidth
		{ "DISPLAY:SetWindow(500, 400, 1, 2) return DISPLAY:GetWindowHeight() .. ' ' .. DISPLAY:GetWindowY()", "1038 400" },
		{ "DISPLAY:SetWindowAddX(10.9) DISPLAY:SetWindowAddY(-1) return DISPLAY:GetWindowX() .. ' ' .. DISPLAY:GetWindowY()", "510 399" },
		{ "DISPLAY:SetWindowPosition(10.7, -20) return DISPLAY:GetWindowX() - 328 .. ' ' .. DISPLAY:GetWindowY() - 259.5", "642 261" },
		{ "DISPLAY:SetWindowPositionAndSize(10, -20, 801.9, 600) return DISPLAY:GetWindowX() - 400.5 .. ' ' .. DISPLAY:GetWindowWidth()", "570 801" },
		{ "return select('#', DISPLAY:SetWindowX(300)) + select('#', DISPLAY:SetWindowHeight(480))", "0" },
		{ "return DISPLAY.SetWindowZoom == nil", "true" },
		// Beyond what a window system can place: held at its ends.
		{ "DISPLAY:SetWindow(1e30, 0/0, 1, 1) return DISPLAY:GetWindowWidth()", "656" },
	};
	for( const auto &c: cases )
		EXPECT_EQ( c.szExpected, Eval( c.szLua ) ) << c.szLua;
	// One move for each setter call in the table, including the one with values out of range. The
	// call below lacks an argument and fails before the window is touched, so the count stays.
	EXPECT_EQ( 10, ScopedFakeWindow::Moves() );
	EXPECT_NE( std::string::npos, Eval( "DISPLAY:SetWindow(1, 2, 3)" ).find( "bad argument #4 to 'SetWindow' (number expected, got no value)" ) );
	EXPECT_EQ( 10, ScopedFakeWindow::Moves() );
}

namespace
{
// A renderer whose driver names its vendor, as the OpenGL one does.
class VendorDisplay: public RageDisplay_Recording
{
public:
	using RageDisplay_Recording::RageDisplay_Recording;
	CStdString GetVendor() const override { return "Acme Graphics"; }
};

// The least a texture needs to be registered and counted: a name and a fixed handle, with no image
// behind it.
class PlainTexture: public RageTexture
{
public:
	explicit PlainTexture( const CStdString &sName ): RageTexture( RageTextureID( sName ) ) {}
	unsigned GetTextureHandle() const override { return 7; }
};
}

// "GetVendor" asks the driver only on a machine set up for OpenGL first.
TEST( DisplayLua, VendorFollowsTheFirstRendererNamed )
{
	LuaFixture lua;
	ScopedDisplay<VendorDisplay> display;
	PREFSMAN = new PrefsManager;
	LUA->ResetState();
	const struct { const char *szRenderers, *szExpected; } cases[] = {
		{ "opengl,null", "Acme Graphics" },
		{ "OpenGL", "Acme Graphics" },
		{ "d3d,opengl", "nil" },
		{ "null", "nil" },
	};
	for( const auto &c: cases )
	{
		// The preference changes between calls on the same display, so the method must read it at
		// each call. Only the first name in the list counts, whatever its case: "d3d,opengl" gives
		// nil although this display has a vendor to report.
		PREFSMAN->m_sVideoRenderers.Set( c.szRenderers );
		EXPECT_EQ( c.szExpected, lua.Eval( "return DISPLAY:GetVendor()" ) ) << c.szRenderers;
	}
	SAFE_DELETE( PREFSMAN );
}

// A shader keeps the texture it is given from Lua: the manager counts the
// program as one more user, once per name, until the program goes.
TEST_F( ActorTest, ShaderUniformTextureFromLuaHoldsAReference )
{
	TEXTUREMAN = new RageTextureManager;
	const RageTextureID id( "/t/plain" );
	TEXTUREMAN->RegisterTexture( id, new PlainTexture( id.filename ) );
	RageTexture *pTexture = TEXTUREMAN->LoadTexture( id );
	// Taken after loading, so the check below measures what the shader adds and does not depend on
	// how many references the manager hands out.
	const int iRefs = pTexture->m_iRefCount;
	RageShaderProgram *p = DISPLAY->CreateShaderProgram( "v", "v.vert", "f", "f.frag" );
	lua_State *L = LUA->Get();
	// Stored as Lua globals so that the snippets evaluated below can reach both objects.
	ActorLuaArgs::PushShader( L, p );
	lua_setglobal( L, "shader" );
	pTexture->PushSelf( L );
	lua_setglobal( L, "tex" );
	LUA->Release( L );

	EXPECT_EQ( "0", Eval( "return select('#', shader:uniformTexture('image', tex))" ) );
	const auto *pShader = m_Display->GetShader( 1 );
	ASSERT_NE( nullptr, pShader );
	EXPECT_EQ( pTexture, pShader->m_Textures.at( "image" ) );
	EXPECT_EQ( iRefs + 1, pTexture->m_iRefCount );
	EXPECT_NE( std::string::npos, Eval( "shader:uniformTexture('image', 5)" ).find( "is not a texture" ) );

	// The shader goes first, because dropping it gives back its texture reference and the manager
	// must still exist for that. The test's own reference follows, and the manager comes last.
	DISPLAY->ShaderRelease( p );
	TEXTUREMAN->UnloadTexture( pTexture );
	SAFE_DELETE( TEXTUREMAN );
}

TEST_F( ActorTest, LoadFromNodeDefinesCommandsAndVar )
{
	// "Command" is another way to write "OnCommand", so giving both counts as one double
	// definition. "InitCommand" runs during loading, which is why aux is already 8 with no update,
	// while the On commands wait to be played.
	XmlNode node( "Actor" );
	node.AppendAttr( "Name", "N" );
	node.AppendAttr( "Var", "gActor" );
	node.AppendAttr( "Command", "x,3" );
	node.AppendAttr( "OnCommand", "x,4" );
	node.AppendAttr( "InitCommand", "aux,8" );
	node.AppendAttr( "BaseZoomX", "2" );
	TestQuad a;
	a.LoadFromNode( "Themes/t/", &node );
	EXPECT_EQ( 8, a.GetAux() );
	EXPECT_EQ( "Actor", a.GetTypeName() );
	EXPECT_EQ( 1, m_Log.Count( "[COMMAND_DEFINED_TWICE]" ) );
	EXPECT_EQ( 2, a.GetBaseZoomX() );
	EXPECT_EQ( "N", Eval( "return gActor:GetName()" ) );

	// The value of "Var" has to be a plain Lua name. This one is logged and not run as code, so
	// the os table is still there afterwards.
	XmlNode bad( "Actor" );
	bad.AppendAttr( "Var", "x = 1 os = nil --" );
	TestQuad b;
	b.LoadFromNode( "", &bad );
	EXPECT_TRUE( m_Log.Has( "is not a Lua name" ) );
	EXPECT_EQ( "table", Eval( "return type(os)" ) );
}
}
