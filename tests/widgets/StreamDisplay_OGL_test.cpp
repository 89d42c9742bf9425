// The striped fill drawn by the OpenGL renderer: the chamber masks live in
// the depth buffer, which only a real renderer exercises.
#include "core/global.h"
#include "../actors/ActorGLTestSupport.h"
#include "ImageCompare.h"
#include "widgets/StreamDisplay.h"

namespace
{
struct StreamGLTest: ActorGLFixture {};
}

// Disabled: under the OpenGL renderer the stream's strips draw nothing at
// all (even at fill 1 with the masks left out), while a plain sprite of the
// same texture draws; the recording renderer sees the draws. Open fault.
TEST_F( StreamGLTest, TenChambersAtFillFiveAndAHalfShowTheSixthChamberHalfFull )
{
	// One solid strip for every layer: whatever strips scroll past, the fill
	// is one colour up to its edge.
	WriteImage( "solid.png", 16, 16, 0x00FF00 );
	StreamDisplay s;
	s.Load( 400, 20, 1, 10, "/solid.png", "/solid.png", "/solid.png", apActorCommands(), apActorCommands(), apActorCommands(),
		"LifeMeterBar" );
	s.SetXY( 320, 240 );
	s.SetFillTarget( 0.55f );
	for( int i = 0; i < 60 * 60; ++i )
		s.Update( 1 / 60.f );
	ASSERT_NEAR( s.GetShownFill(), 0.55f, 1e-3 );

	std::unique_ptr<RageSurface> pShot = Shoot( s );
	// Chambers are 40 pixels wide from x 120, the meter 20 high from y 230;
	// even chambers fill left to right, odd ones bottom up.
	struct Probe { int x, y; uint32_t iColor; const char *szWhat; };
	const Probe probes[] = {
		{ 300, 234, 0x00FF00, "chamber 4, top" }, { 300, 246, 0x00FF00, "chamber 4, bottom" },
		{ 340, 234, 0x000000, "chamber 5, top half" }, { 340, 246, 0x00FF00, "chamber 5, bottom half" },
		{ 380, 234, 0x000000, "chamber 6" }, { 380, 246, 0x000000, "chamber 6" },
		{ 140, 240, 0x00FF00, "chamber 0" }, { 500, 240, 0x000000, "chamber 9" } };
	for( const Probe &p: probes )
		EXPECT_EQ( PixelAt( pShot.get(), p.x, p.y ), p.iColor ) << p.szWhat;

	// The whole frame, sparing the edges of the masks.
	ImageCompare::Image expected( 640, 480, 0x000000FF );
	expected.Fill( 120, 230, 320, 250, 0x00FF00FF );
	expected.Fill( 320, 240, 360, 250, 0x00FF00FF );
	EXPECT_TRUE( ImageCompare::Matches( ImageCompare::FromSurface( pShot.get() ), expected, "stream-ten-chambers", 8, 120 ) );
}
