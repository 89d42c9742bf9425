#include "core/global.h"
#include "MenuWidgetTestSupport.h"
#include "engine/ScreenMessage.h"
#include "widgets/MenuTimer.h"
#include <gtest/gtest.h>
#include <memory>

namespace
{
std::vector<std::string> &HurryUps()
{
	static std::vector<std::string> v;
	return v;
}
void RecordAnnouncer( const CStdString &sFolder )
{
	HurryUps().push_back( sFolder );
}

struct MenuTimerTest: MenuWidgetFixture
{
	std::unique_ptr<MenuTimer> m_pTimer;
	MenuTimerTest()
	{
		HurryUps().clear();
		MenuTimer::SetPlayAnnouncerFn( &RecordAnnouncer );
	}
	~MenuTimerTest() override { MenuTimer::SetPlayAnnouncerFn( nullptr ); }

	MenuTimer &Make()
	{
		m_pTimer.reset( new MenuTimer );
		return *m_pTimer;
	}
	// Steps the timer, and the top screen's queue, by dt until the time
	// has fallen to fUntil; the warnings logged on the way.
	std::vector<std::string> RunDown( float fUntil, float fDelta = 1 / 16.0f )
	{
		TraceLog().clear();
		for( int i = 0; i < 100000 && m_pTimer->GetSeconds() > fUntil; ++i )
		{
			m_pTimer->Update( fDelta );
			DeliverMessages();
		}
		std::vector<std::string> v;
		for( const std::string &s: TraceLog() )
			if( s.compare( 0, 5, "warn " ) == 0 )
				v.push_back( s );
		return v;
	}
	std::string Text( int i ) const { return m_pTimer->GetText( i ).GetText(); }
};

TEST_F( MenuTimerTest, CountdownWarnsEachSecondAndExpiresOnce )
{
	MenuTimer &t = Make();
	t.SetSeconds( 10 );
	t.Start();
	EXPECT_EQ( Text( 0 ), "10.00" );
	EXPECT_EQ( Text( 1 ), "T2" );

	// Whole seconds are landed on exactly by 1/16 s steps; each still warns
	// as the time leaves it, except the one it started on and 0.
	EXPECT_EQ( RunDown( 8.5f ), std::vector<std::string>( { "warn 9" } ) );
	EXPECT_EQ( HurryUps().size(), 0u );
	EXPECT_EQ( RunDown( 5.4f ), std::vector<std::string>( { "warn 8", "warn 7", "warn 6" } ) );
	EXPECT_EQ( HurryUps(), std::vector<std::string>( { "hurry up" } ) );
	EXPECT_EQ( RunDown( 0.5f ), std::vector<std::string>( { "warn 5", "warn 4", "warn 3", "warn 2", "warn 1" } ) );
	EXPECT_EQ( MessagesOf( SM_MenuTimerExpired ), 0 );
	EXPECT_EQ( RunDown( 0 ), std::vector<std::string>() );
	EXPECT_EQ( Text( 0 ), "0.00" );
	EXPECT_TRUE( t.IsPaused() );
	for( int i = 0; i < 30; ++i )
	{
		t.Update( 1 / 16.0f );
		DeliverMessages();
	}
	EXPECT_EQ( MessagesOf( SM_MenuTimerExpired ), 1 );
	EXPECT_EQ( HurryUps().size(), 1u );
	// Five ticks: seconds 5 down to 1.
	EXPECT_EQ( Started( "MenuTimer tick.wav" ), 5 );
}

TEST_F( MenuTimerTest, LongFramesAndExactStartsWarnOnlyForWhatTheyPass )
{
	struct Case { float fSet, fFirst, fDelta; std::vector<std::string> asWarn; size_t iHurry; };
	const Case aCases[] = {
		// One warning for the second just below the old time; no "hurry
		// up" from below 5.5.
		{ 5.2f, 0, 1.3f, { "warn 5" }, 0 },
		{ 5.0f, 0, 1 / 16.0f, {}, 0 },
		{ 5.6f, 0, 0.2f, {}, 1 },
	};
	for( const Case &c: aCases )
	{
		MenuTimer &t = Make();
		HurryUps().clear();
		t.SetSeconds( c.fSet );
		t.Start();
		TraceLog().clear();
		t.Update( c.fDelta );
		std::vector<std::string> v;
		for( const std::string &s: TraceLog() )
			if( s.compare( 0, 5, "warn " ) == 0 )
				v.push_back( s );
		EXPECT_EQ( v, c.asWarn ) << c.fSet;
		EXPECT_EQ( HurryUps().size(), c.iHurry ) << c.fSet;
	}
}

TEST_F( MenuTimerTest, StopDisableAndStall )
{
	MenuTimer &t = Make();
	t.SetSeconds( 0.4f );
	TraceLog().clear();
	t.Stop();
	EXPECT_EQ( Text( 0 ), "0.40" );
	EXPECT_TRUE( t.IsPaused() );
	EXPECT_TRUE( TraceLog().empty() );

	t.SetSeconds( 3 );
	t.Start();
	TraceLog().clear();
	t.Stop();
	EXPECT_EQ( Text( 0 ), "0.00" );
	EXPECT_EQ( TraceLog(), std::vector<std::string>( { "Text1 On" } ) );

	// Disabled: the frozen reading, never expiring.
	t.Disable();
	EXPECT_EQ( Text( 0 ), "99.99" );
	for( int i = 0; i < 100; ++i )
		t.Update( 1.0f );
	DeliverMessages();
	EXPECT_EQ( Text( 0 ), "99.99" );
	EXPECT_EQ( MessagesOf( SM_MenuTimerExpired ), 0 );

	// A budget of 1 s: three stalls half a second apart hold 1 s in all.
	MenuTimer &s = Make();
	s.SetSeconds( 10 );
	s.Start();
	float fHeld = 0;
	for( int i = 0; i < 48; ++i )
	{
		if( i % 8 == 0 && i < 24 )
			s.Stall();
		const float fBefore = s.GetSeconds();
		s.Update( 1 / 16.0f );
		if( s.GetSeconds() == fBefore )
			fHeld += 1 / 16.0f;
	}
	EXPECT_FLOAT_EQ( fHeld, 1.0f - 2 / 16.0f ); // each stall's last frame counts down
	EXPECT_FLOAT_EQ( s.GetSeconds(), 10 - 48 / 16.0f + fHeld );
}

TEST_F( MenuTimerTest, StealthAndFormatErrors )
{
	MenuTimer &t = Make();
	t.EnableStealth( true );
	t.SetSeconds( 6 );
	t.Start();
	RunDown( 0 );
	EXPECT_EQ( Started( "MenuTimer tick.wav" ), 0 );
	EXPECT_FALSE( t.GetText( 0 ).GetVisible() );
	t.EnableStealth( false );
	EXPECT_TRUE( t.GetText( 1 ).GetVisible() );

	// A function that raises for 3: reported once, the last text kept.
	SetMetrics( "[MenuTimer]\nText1FormatFunction=function(f) if f < 3.5 then error('no three') end return string.format('%d', f) end\n" );
	LogCapture log;
	MenuTimer &e = Make();
	e.SetSeconds( 4 );
	e.Start();
	RunDown( 2 );
	EXPECT_EQ( Text( 0 ), "3" );
	EXPECT_EQ( log.Count( "no three" ), 1 );

	SetMetrics( "[MenuTimer]\nText2FormatFunction=nil\n" );
	EXPECT_DEATH( Make(), "MenuTimer::Text2FormatFunction evaluates to nil" );
}
}
