/*
 * Loads a small LRC file and checks the lyric segments it yields by time, text and colour.
 */
#include "core/global.h"
#include "songs/formats/LyricsLoader.h"
#include "songs/Song.h"
#include "SongTest.h"

class LyricsTest: public SongTest { };

TEST_F( LyricsTest, TimeTagsColoursAndIgnoredTags )
{
	// A colour tag applies to the lines read after it, not to later times: Chorus stands above
	// both tags and stays white even at 62 seconds.
	const CStdString sFile = Write( "s.lrc",
		"[ti:Title]\r\n"
		"[00:12.50]Hello\r\n"
		"[01:02][00:30.1]Chorus|line two\n"
		"[COLOUR]0xFF8000\n"
		"[00:20]Orange\n"
		"[COLOR]#00FF00\n"
		"[00:40.000]\n"
		"no tag here\n"
		"[99:99]bad time\n" );
	Song song;
	ASSERT_TRUE( LyricsLoader::LoadFromLRCFile( sFile, song ) );
	const std::vector<LyricSegment> &v = song.m_LyricSegments;
	ASSERT_EQ( v.size(), 5u );
	// Sorted by time, not by file order. The line with two time tags gives two segments, at 62 and
	// 30.1, and 99:99 gives none.
	const struct { float fTime; const char *szText; RageColor color; } aWant[] = {
		{ 12.5f, "Hello", RageColor( 1, 1, 1, 1 ) },
		{ 20, "Orange", RageColor( 1, 128 / 255.0f, 0, 1 ) },
		{ 30.1f, "Chorus|line two", RageColor( 1, 1, 1, 1 ) },
		{ 40, "", RageColor( 0, 1, 0, 1 ) },
		{ 62, "Chorus|line two", RageColor( 1, 1, 1, 1 ) },
	};
	for( size_t i = 0; i < v.size(); ++i )
	{
		EXPECT_FLOAT_EQ( v[i].m_fStartTime, aWant[i].fTime ) << i;
		EXPECT_EQ( v[i].m_sLyric, aWant[i].szText ) << i;
		EXPECT_EQ( v[i].m_Color, aWant[i].color ) << i;
	}
}

TEST_F( LyricsTest, MissingFileWarns )
{
	Song song;
	EXPECT_FALSE( LyricsLoader::LoadFromLRCFile( m_Dir.VPath( "none.lrc" ), song ) );
	EXPECT_TRUE( LogHas( "none.lrc" ) );
	EXPECT_TRUE( song.m_LyricSegments.empty() );
}
