// The radar and the life graph drawn by the OpenGL renderer, read back as
// pixels.
#include "core/global.h"
#include "../actors/ActorGLTestSupport.h"
#include "StatsWidgetTestSupport.h"
#include "gamestate/StageStats.h"
#include "widgets/GraphDisplay.h"
#include "widgets/GrooveRadar.h"

namespace
{
// The renderer first, so that it outlives the textures the fixture frees.
struct StatsGLTest: GLDisplayOnly, StatsWidgetFixture
{
	StatsGLTest()
	{
		GTEST_FLAG_SET( death_test_style, "threadsafe" );
		InitGL();
		if( m_sInitError.empty() )
			DISPLAY = m_pGL.get();
	}
	void SetUp() override { ASSERT_EQ( m_sInitError, "" ); }
	std::unique_ptr<RageSurface> Shoot( Actor &a )
	{
		EXPECT_TRUE( m_pGL->BeginFrame() );
		m_pGL->LoadMenuPerspective( 0, 640, 480, 320, 240 );
		a.Draw();
		std::unique_ptr<RageSurface> pShot( m_pGL->CreateScreenshot() );
		m_pGL->EndFrame();
		return pShot;
	}
	static bool Near( uint32_t a, uint32_t b )
	{
		for( int s = 0; s < 24; s += 8 )
			if( std::abs( int( ( a >> s ) & 0xFF ) - int( ( b >> s ) & 0xFF ) ) > 24 )
				return false;
		return true;
	}
};
}

TEST_F( StatsGLTest, RadarTipInThePlayersColourOverTheBase )
{
	GrooveRadar radar;
	radar.SetXY( 320, 240 );
	Song *pSong = MakeSong();
	radar.SetFromSteps( PLAYER_1, AddSteps( pSong, DIFFICULTY_HARD, { 1, 0, 0, 0, 0 } ) );
	std::unique_ptr<RageSurface> p = Shoot( radar );
	// The outline (full red) at the Stream tip, 117.7 above the centre.
	const uint32_t tip = ActorGLFixture::PixelAt( p.get(), 320, 240 - 116 );
	EXPECT_TRUE( Near( tip, 0xFF0000 ) ) << std::hex << tip;
	// Beside the spike, inside the base (grey 0x808080); above the tip nothing.
	EXPECT_TRUE( Near( ActorGLFixture::PixelAt( p.get(), 320 + 20, 240 - 80 ), 0x808080 ) );
	EXPECT_TRUE( Near( ActorGLFixture::PixelAt( p.get(), 320, 240 - 125 ), 0x000000 ) );
	// The half-transparent fill over the base near the centre.
	const uint32_t fill = ActorGLFixture::PixelAt( p.get(), 320, 240 );
	EXPECT_TRUE( Near( fill, 0xC04040 ) ) << std::hex << fill;
}

TEST_F( StatsGLTest, ColorizedLifeGraphShowsTheColourTextures )
{
	WriteImage( "Themes/readouts/Graphics/GLLife plain.png", 200, 100, 0xFFFFFF );
	WriteImage( "Themes/readouts/Graphics/GLLife FFC.png", 200, 100, 0xFF0000 );
	WriteImage( "Themes/readouts/Graphics/GLLife FEC.png", 200, 100, 0x00FF00 );
	WriteImage( "Themes/readouts/Graphics/GLLife FGC.png", 200, 100, 0x0000FF );
	StageStats ss;
	PlayerStageStats &pss = ss.m_player[PLAYER_1];
	ss.vpPlayedSongs = { MakeSong( 60 ) };
	for( int i = 0; i <= 60; ++i )
		pss.SetLifeRecordAt( 0.5f, float( i ), i == 18 ? TNS_GREAT : TNS_MARVELOUS );

	GraphDisplay g;
	g.Load( THEME->GetPathG( "GLLife plain" ), 0.5f, THEME->GetPathG( "JustBarely" ), true,
		THEME->GetPathG( "GLLife FFC" ), THEME->GetPathG( "GLLife FEC" ), THEME->GetPathG( "GLLife FGC" ) );
	g.ShowLifeRecord( ss, pss, THEME->GetPathG( "SongBoundary" ) );
	g.Update( 1 );
	g.SetXY( 320, 240 );
	std::unique_ptr<RageSurface> p = Shoot( g );
	// 200 wide from x 220; the area under life 0.5 is y 240 to 290.
	const uint32_t left = ActorGLFixture::PixelAt( p.get(), 220 + 40, 270 );
	const uint32_t right = ActorGLFixture::PixelAt( p.get(), 220 + 140, 270 );
	EXPECT_TRUE( Near( left, 0xFF0000 ) ) << std::hex << left;
	EXPECT_TRUE( Near( right, 0x0000FF ) ) << std::hex << right;
	// Above the curve nothing is drawn.
	EXPECT_TRUE( Near( ActorGLFixture::PixelAt( p.get(), 220 + 140, 220 ), 0x000000 ) );
}
