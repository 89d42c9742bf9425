// Hostile image data that the reader tests leave out.
#include "global.h"
#include "RageSurface_Load.h"
#include "RageSurface_Load_GIF.h"
#include "ImageFixtures.h"
#include "ImageTestUtil.h"

using namespace ImageFixtures;

TEST( LoadGIF, ACodeChainThatNeverEndsIsRefused )
{
	// Minimum code size 2 (clear 4, end 5). Clear, literal 1, then code 7
	// three times: the first two 7s lie beyond the table and so define
	// entry 7 as "entry 7 plus a value"; the third one walks that loop.
	GIFImage loop;
	loop.iWidth = 64; loop.iHeight = 64;
	loop.sData = std::string( "\x02\x02\xCC\x7F\x00", 5 );
	TestDir dir;
	dir.WriteFile( "loop.gif", MakeGIF( { loop } ) );

	RageSurface *pImg = nullptr;
	CStdString sError;
	EXPECT_EQ( LoadGIF( dir.VPath( "loop.gif" ), pImg, false, sError ), LOAD_FAILED );
	EXPECT_EQ( pImg, nullptr );
	EXPECT_EQ( sError, "corrupt LZW data: a code chain overflows the decoder's stack" );
	// A damaged GIF ends the search with its own reason.
	EXPECT_EQ( LoadSurface( dir.VPath( "loop.gif" ), sError ), nullptr );
	EXPECT_EQ( sError, "corrupt LZW data: a code chain overflows the decoder's stack" );
}
