/*
 * Checks how the logical screen size follows the aspect ratio preference, and that the side covers
 * paint black over whatever is drawn beside that area. The size test counts log warnings as
 * differences, and the cover test reads the vertices that the recording display collected for one
 * frame.
 */
#include "core/global.h"
#include "ScreenTestSupport.h"
#include "../actors/ActorTestSupport.h"
#include "themes/ScreenDimensions.h"
#include <cmath>

// In a namespace of its own, so the suite's name can be the functions'.
namespace dims
{
struct ScreenDimensions: ScreenFixture {};

TEST_F( ScreenDimensions, TheLogicalSizeFollowsTheAspectRatio )
{
	Start();
	// The smaller side stays fixed and the other grows: 16/9 gives 480 * 16 / 9 = 853.333 wide,
	// while 5/4 gives 640 / 1.25 = 512 high. Unusable ratios fall back to 640x480.
	const struct { float fAspect, fWidth, fHeight; } aCases[] = {
		{ 4 / 3.f, 640, 480 },
		{ 16 / 9.f, 853.333f, 480 },
		{ 5 / 4.f, 640, 512 },
		{ 0, 640, 480 },
		{ NAN, 640, 480 },
		{ -1, 640, 480 },
	};
	for( const auto &c: aCases )
	{
		SCOPED_TRACE( c.fAspect );
		PREFSMAN->m_fDisplayAspectRatio.Set( c.fAspect );
		const int iWarningsBefore = m_Log.Count( "not a usable aspect ratio" );
		EXPECT_NEAR( ::ScreenDimensions::GetScreenWidth(), c.fWidth, 0.01f );
		EXPECT_NEAR( ::ScreenDimensions::GetScreenHeight(), c.fHeight, 0.01f );
		// The negated comparison also catches NaN, for which every ordering test is false.
		const bool bBad = !( c.fAspect > 0 ) || !std::isfinite( c.fAspect );
		// One warning per unusable value, not one per call.
		EXPECT_EQ( m_Log.Count( "not a usable aspect ratio" ) - iWarningsBefore, bBad ? 1 : 0 );
		::ScreenDimensions::GetScreenWidth();
		EXPECT_EQ( m_Log.Count( "not a usable aspect ratio" ) - iWarningsBefore, bBad ? 1 : 0 );
		PREFSMAN->m_fDisplayAspectRatio.Set( 4 / 3.f );
		::ScreenDimensions::GetScreenWidth();
	}
}

TEST_F( ScreenDimensions, SideCoversHideWhatLiesBesideTheLogicalScreen )
{
	Start( "ScreenSideCovers" );
	TestQuad quad( 10, 10 );
	// Ten wide and centred on -20, the quad spans -25 to -15 and lies wholly left of the screen,
	// where a cover must be drawn after it.
	quad.SetXY( -20, 240 );
	Behaviours()["ScreenA"].OnInit = [&quad]( ScreenRecording &s ) { s.AddChild( &quad ); };
	SCREENMAN->SetNewScreen( "ScreenA" );
	SCREENMAN->Update( 0 );
	m_Display->Clear();
	SCREENMAN->Draw();

	const auto &draws = m_Display->Draws();
	ASSERT_EQ( draws.size(), 3u );
	EXPECT_NEAR( draws[0].aScreen[0].x, -25, 0.01f ); // the quad first
	const struct { float fLeft, fRight; } aCovers[] = { { -640, 0 }, { 640, 1280 } };
	for( int i = 0; i < 2; ++i )
	{
		SCOPED_TRACE( i );
		const auto &d = draws[i + 1];
		float fMinX = 1e9, fMaxX = -1e9, fMinY = 1e9, fMaxY = -1e9;
		for( const RageVector2 &p: d.aScreen )
		{
			fMinX = std::min( fMinX, p.x ); fMaxX = std::max( fMaxX, p.x );
			fMinY = std::min( fMinY, p.y ); fMaxY = std::max( fMaxY, p.y );
		}
		EXPECT_NEAR( fMinX, aCovers[i].fLeft, 0.01f );
		EXPECT_NEAR( fMaxX, aCovers[i].fRight, 0.01f );
		EXPECT_NEAR( fMinY, 0, 0.01f );
		EXPECT_NEAR( fMaxY, 480, 0.01f );
		for( const RageColorVertex &v: d.aVertices )
			EXPECT_EQ( v.c, PackedColor( RageColor( 0, 0, 0, 1 ) ) );
	}
	const Screen *pCovers = SCREENMAN->GetOverlayScreens()[0];
	ASSERT_EQ( pCovers->GetChildren().size(), 2u );
	for( const Actor *p: pCovers->GetChildren() )
		EXPECT_EQ( p->GetDrawOrder(), 199 );
	// The quad lives on this function's stack, so the screen has to let go of it before it is
	// destroyed.
	SCREENMAN->GetTopScreen()->RemoveChild( &quad );
}
}
