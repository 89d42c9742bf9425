// Slow: 45: whole songs replayed and drawn every frame
// The replay with the player drawn every frame by the OpenGL renderer:
// drawing reads the judging state and must never change it.
#include "core/global.h"
#include "../actors/ActorGLTestSupport.h"
#include "../support/PlayerReplay.h"
#include "gameplay/Player.h"
#include "themes/ScreenDimensions.h"
#include <gtest/gtest.h>

using namespace PlayerReplay;

namespace
{
// The renderer is a first base, so it outlives the texture manager that
// frees its textures; it starts once the fixture's preferences exist.
struct GLWindow
{
	std::unique_ptr<RageDisplay_OGL> m_pGL{ new RageDisplay_OGL };
	CStdString m_sInitError;
};

struct ReplayGLTest: GLWindow, Fixture, ReplayRun
{
	ReplayGLTest(): ReplayRun( static_cast<const Fixture &>( *this ) )
	{
		GTEST_FLAG_SET( death_test_style, "threadsafe" );
		m_sInitError = StartTestWindow( *m_pGL );
		if( m_sInitError.empty() )
			DISPLAY = m_pGL.get();
	}
	void SetUp() override { ASSERT_EQ( m_sInitError, "" ); }

	// Draws the player at the screen's centre, a whole frame each time.
	void DrawFrame()
	{
		Player &p = m_pReplayer->GetPlayer();
		p.SetXY( 320, 240 );
		ASSERT_TRUE( m_pGL->BeginFrame() );
		m_pGL->LoadMenuPerspective( 0, ScreenDimensions::GetScreenWidth(), ScreenDimensions::GetScreenHeight(),
			ScreenDimensions::GetScreenWidth() / 2, ScreenDimensions::GetScreenHeight() / 2 );
		p.Draw();
		// Once, just after the first note's press: its judgment shows.
		if( !m_pShot && PlayerReplayer::ClockUS() >= PlayerReplayer::START_US + 2100000 )
			m_pShot.reset( m_pGL->CreateScreenshot() );
		m_pGL->EndFrame();
		++m_iFrames;
	}
	int m_iFrames = 0;
	std::unique_ptr<RageSurface> m_pShot;

	// Pixels of the shot in the rectangle that are not black.
	int LitPixels( int x0, int y0, int x1, int y1 ) const
	{
		int n = 0;
		for( int y = y0; y < y1; ++y )
			for( int x = x0; x < x1; ++x )
				n += ActorGLFixture::PixelAt( m_pShot.get(), x, y ) != 0;
		return n;
	}
};
}

// One case a rate or a machine, so each drawn run has a test's time of its
// own.
struct ReplayGLRate: ReplayGLTest, testing::WithParamInterface<int> {};

TEST_P( ReplayGLRate, DrawingEveryFrameLeavesTheTraceAsItsGolden )
{
	const std::vector<std::string> golden = GoldenLines( "default.trace" );
	ASSERT_FALSE( golden.empty() );
	const int iHz = GetParam();
	PlayerStageStats pss;
	m_iFrames = 0;
	m_pShot.reset();
	EXPECT_EQ( Play( ReadData( "default.replay" ), iHz, &pss, [this] { DrawFrame(); } ), golden ) << iHz << " Hz";
	EXPECT_GT( m_iFrames, 50 * iHz ) << "the run's last press is at 54 s";
	// The judgment's gray label, 30 pixels above the player's centre,
	// and nothing far off the playfield.
	ASSERT_TRUE( m_pShot != nullptr );
	EXPECT_GT( LitPixels( 300, 200, 340, 220 ), 400 ) << iHz << " Hz";
	const uint32_t c = ActorGLFixture::PixelAt( m_pShot.get(), 320, 210 );
	EXPECT_TRUE( c >> 16 == ( c & 0xFF ) && ( c & 0xFF ) >= 0x70 && ( c & 0xFF ) <= 0x90 ) << std::hex << c << " at " << std::dec << iHz << " Hz";
	EXPECT_EQ( LitPixels( 0, 0, 40, 40 ), 0 ) << iHz << " Hz";
}
INSTANTIATE_TEST_SUITE_P( Rates, ReplayGLRate, testing::Values( 60, 144 ) );

struct ReplayGLMachine: ReplayGLTest, testing::WithParamInterface<int> {};

// One rate each: a drawn run takes long, and the plain replay covers every
// rate.
TEST_P( ReplayGLMachine, DrawnEveryFrameGivesItsGolden )
{
	const int aHz[] = { 60, 144, 60 };
	const size_t i = GetParam();
	ASSERT_LT( i, Machines().size() );
	const Machine &m = Machines()[i];
	const std::vector<std::string> golden = GoldenLines( m.szGolden );
	ASSERT_FALSE( golden.empty() ) << m.szGolden;
	PlayerStageStats pss;
	m_iFrames = 0;
	EXPECT_EQ( PlayMachine( m, aHz[i], &pss, [this] { DrawFrame(); } ), golden ) << m.szGolden << " at " << aHz[i] << " Hz";
	EXPECT_GT( m_iFrames, 53 * aHz[i] ) << m.szGolden;
}
INSTANTIATE_TEST_SUITE_P( AutoplayDemonstrationCpu, ReplayGLMachine, testing::Values( 0, 1, 2 ) );
