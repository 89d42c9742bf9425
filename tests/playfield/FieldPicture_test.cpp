/*
 * Runs the tool once for each mix of modifiers and batching, then loads the PNG it wrote and
 * compares it with a picture from the test data.
 */
#include "core/global.h"
#include "TestSupport.h"
#include "ImageCompare.h"
#include <gtest/gtest.h>

// The fixture chart in the default skin drawn by OpenGL through
// "gametool field", batched and one by one, against the stored pictures.
namespace
{
const std::string DATA = TREVALION_TEST_DATA "/playfield/";

void ExpectPicture( const std::string &sMods, const std::string &sGolden, bool bBatching )
{
	TestDir dir;
	// Both drawing modes are compared with the same sGolden file, so batching may not change the
	// picture; only the label differs, as in "notefield-field" and "notefield-field-no-batching".
	const std::string sName = sGolden + ( bBatching ? "" : "-no-batching" );
	std::string sArgs = "field --chart " + ShellQuote( DATA + "field.jx" ) + " --png " +
		ShellQuote( dir.HostPath( "shot.png" ) );
	if( !sMods.empty() )
		sArgs += " --mods " + ShellQuote( sMods );
	if( !bBatching )
		sArgs += " --no-batching";
	int iExit = -1;
	const std::string sOut = RunTool( "gametool", sArgs, &iExit, true );
	// A failed ASSERT returns from this helper only, so the test still goes on to the remaining
	// pictures.
	ASSERT_EQ( iExit, 0 ) << sOut;
	ImageCompare::Image shot;
	ASSERT_EQ( ImageCompare::LoadPNG( dir.HostPath( "shot.png" ), shot ), "" );
	ASSERT_EQ( shot.iWidth, 640 );
	ASSERT_EQ( shot.iHeight, 480 );
	EXPECT_TRUE( ImageCompare::MatchesPNG( shot, DATA + sGolden + ".png", "notefield-" + sName, 2 ) );
}
}

TEST( FieldPicture, FixtureChartMatchesTheStoredPictures )
{
	for( bool bBatching: { true, false } )
	{
		ExpectPicture( "", "field", bBatching );
		ExpectPicture( "Reverse", "field-reverse", bBatching );
	}
}
