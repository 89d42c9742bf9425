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
		m_pGL->EndFrame();
		++m_iFrames;
	}
	int m_iFrames = 0;
};
}

TEST_F( ReplayGLTest, DrawingEveryFrameLeavesTheTraceAsItsGolden )
{
	const std::vector<std::string> golden = GoldenLines( "default.trace" );
	ASSERT_FALSE( golden.empty() );
	for( int iHz: { 60, 144 } )
	{
		PlayerStageStats pss;
		m_iFrames = 0;
		EXPECT_EQ( Play( ReadData( "default.replay" ), iHz, &pss, [this] { DrawFrame(); } ), golden ) << iHz << " Hz";
		EXPECT_GT( m_iFrames, 30 * iHz ) << "the run's last note is at 34 s";
	}
}
