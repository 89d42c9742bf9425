// The brightness overlay over a white screen, drawn by the OpenGL renderer:
// each side darkens by its player's cover, the band between them blends.
#include "core/global.h"
#include "../actors/ActorGLTestSupport.h"
#include "actors/Quad.h"
#include "charts/GameManager.h"
#include "gameplay/BrightnessOverlay.h"
#include "gamestate/GameState.h"

namespace
{
struct BrightnessGLTest: ActorGLFixture
{
	std::unique_ptr<GameState> m_pGS;
	BrightnessGLTest()
	{
		Write( "Themes/b/metrics.ini", "[Common]\nScreenWidth=640\nScreenHeight=480\n[Background]\nLeftEdge=0\nTopEdge=0\nRightEdge=640\nBottomEdge=480\nClampOutputPercent=0\nBrightnessFadeCommand=\n" );
		THEME->SwitchThemeAndLanguage( "b", "english" );
		m_pGS.reset( new GameState );
		GAMESTATE->m_pCurGame = GameManager::GetDefaultGame();
	}
};
}

TEST_F( BrightnessGLTest, CoverDarkensEachSideOverWhite )
{
	m_Prefs.m_fBGBrightness.Set( 0.8f );
	for( int p = 0; p < 2; ++p )
		GAMESTATE->m_bSideIsJoined[p] = true;
	GAMESTATE->m_pPlayerState[PLAYER_2]->m_PlayerOptions.m_fCover = 0.5f;

	ActorFrame frame;
	Quad white;
	white.StretchTo( RectF( 0, 0, 640, 480 ) );
	white.SetDiffuse( RageColor( 1, 1, 1, 1 ) );
	BrightnessOverlay overlay;
	frame.AddChild( &white );
	frame.AddChild( &overlay );
	frame.Update( 0 );
	auto pShot = Shoot( frame );
	// Alpha 0.2 over white on the left, 0.6 on the right.
	const auto Grey = [&]( int x ) { return int( PixelAt( pShot.get(), x, 240 ) & 0xFF ); };
	EXPECT_NEAR( Grey( 100 ), 204, 2 );
	EXPECT_NEAR( Grey( 540 ), 102, 2 );
	EXPECT_EQ( PixelAt( pShot.get(), 100, 240 ) >> 8 & 0xFF, PixelAt( pShot.get(), 100, 240 ) & 0xFF ) << "grey";
	// The 40-pixel band in the middle goes from one to the other.
	EXPECT_NEAR( Grey( 301 ), 204, 4 );
	EXPECT_NEAR( Grey( 338 ), 102, 4 );
	EXPECT_LT( Grey( 325 ), Grey( 315 ) );
}
