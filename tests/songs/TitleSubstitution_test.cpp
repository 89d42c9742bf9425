/*
 * Checks the rules that rewrite song titles, first alone and then through Song. The fixture writes
 * a rules text to the test file system, loads one section of it and applies it to a set of title
 * fields. The later tests put rules in Data/Translation.dat, where Song finds them when it
 * translates its titles, either on request or as part of a full save.
 */
#include "core/global.h"
#include "SongFolderTest.h"
#include "songs/SongServices.h"
#include "songs/TitleSubstitution.h"

class TitleSubstitutionTest: public SongFolderTest
{
protected:
	// Each call overwrites the rules file and loads it into a new object, so no rule carries over
	// between cases. The input is copied, which lets one set of fields serve them all.
	TitleFields Subst( const std::string &sRules, const TitleFields &in, const char *szSection = "songs" )
	{
		WriteFile( "Data/rules.dat", sRules );
		TitleSubstitution ts;
		ts.Load( "Data/rules.dat", szSection );
		TitleFields tf = in;
		ts.Subst( tf );
		return tf;
	}
	static TitleFields Fields( const char *szTitle, const char *szSub = "", const char *szArtist = "" )
	{
		TitleFields tf;
		tf.Title = szTitle;
		tf.Subtitle = szSub;
		tf.Artist = szArtist;
		return tf;
	}
};

TEST_F( TitleSubstitutionTest, RulesReplaceWholeFieldsOfTheirSection )
{
	const TitleFields in = Fields( "Koi", "sub", "someone" );
	// The section name ignores case. With no transliteration in the rule, the replaced title moves
	// to TitleTranslit.
	TitleFields tf = Subst( "[Songs]\nTitleFrom:Koi\nTitleTo:\xe6\x81\x8b\n*\n", in );
	EXPECT_EQ( "\xe6\x81\x8b", tf.Title );
	EXPECT_EQ( "Koi", tf.TitleTranslit );
	EXPECT_EQ( "sub", tf.Subtitle );

	// The UTF-8 byte order mark in front must not hide the section header. Here TitleTransTo
	// supplies the transliteration, so the old title is not kept.
	tf = Subst( "\xef\xbb\xbf[songs]\nDontTransliterate\nTitleFrom:Koi\nTitleTo:Love\nTitleTransTo:Ai\n*\n", in );
	EXPECT_EQ( "Love", tf.Title );
	EXPECT_EQ( "Ai", tf.TitleTranslit );

	// In the last case both patterns of the first rule must match before it sets A; the second
	// rule then sees A, not Koi, and gives B.
	struct Case { const char *szRules; const char *szTitle; } cases[] = {
		{ "[songs]\nTitleFrom:Ko\nTitleTo:X\n*\n", "Koi" },           // patterns match whole fields
		{ "TitleFrom:Koi\nTitleTo:X\n*\n[songs]\n", "Koi" },           // a rule before any section
		{ "[songs]\nTitleFrom:Koi\nTitleTo:X\n", "Koi" },              // never ended
		{ "[courses]\nTitleFrom:Koi\nTitleTo:X\n*\n", "Koi" },         // another section
		{ "[songs]\nTitleFrom:Koi\nTitleTo:-erase-\n*\n", "" },
		{ "[songs]\nTitleFrom:K.i\nArtistFrom:some.*\nTitleTo:A\n*\nTitleFrom:A\nTitleTo:B\n*\n", "B" },
	};
	for( const Case &c : cases )
		EXPECT_EQ( c.szTitle, Subst( c.szRules, in ).Title ) << c.szRules;

	Subst( "[songs]\nTitleFrm:x\n*\n", in );
	EXPECT_TRUE( LogHas( "Unknown TitleSubst tag: \"TitleFrm\"" ) );
}

static void MarkersToStars( CStdString &s ) { s.Replace( "&heart;", "*" ); }

TEST_F( TitleSubstitutionTest, SongsTranslateThroughTheRulesFileAndTheMarkerSeam )
{
	WriteFile( "Data/Translation.dat", "[songs]\nArtistFrom:dj x\nArtistTo:DJ &heart;\n*\n" );
	Song song;
	song.m_sMainTitle = "T";
	song.m_sArtist = "dj x";
	// No marker function is set yet, so the marker text passes through unchanged.
	song.TranslateTitles();
	EXPECT_EQ( "DJ &heart;", song.m_sArtist );
	EXPECT_EQ( "dj x", song.m_sArtistTranslit );

	SongServices::SetReplaceMarkersFn( MarkersToStars );
	// The first translation replaced the artist, so it is reset for the rule to match again.
	song.m_sArtist = "dj x";
	song.TranslateTitles();
	// The function is set for the whole program, not for this song, and would stay in force in
	// later tests.
	SongServices::SetReplaceMarkersFn( nullptr );
	EXPECT_EQ( "DJ *", song.m_sArtist );
}

TEST_F( TitleSubstitutionTest, AFullSaveTranslatesTitles )
{
	WriteFile( "Data/Translation.dat", "[songs]\nTitleFrom:old\nTitleTo:New\n*\n" );
	WriteMusic( "Songs/G/S/music.wav", 5 );
	WriteJX( "Songs/G/S/s.jx", "#TITLE:new;" );
	Song song;
	ASSERT_TRUE( song.LoadFromSongDir( SongDir() ) );
	// Only the title in memory matches the rule, so the new title in the file proves that saving
	// translated it before writing.
	song.m_sMainTitle = "old";
	song.SaveToSongFile();
	EXPECT_EQ( "New", song.m_sMainTitle );
	EXPECT_NE( std::string::npos, m_Dir.ReadFile( "Songs/G/S/s.jx" ).find( "#TITLE:New;" ) );
	EXPECT_NE( std::string::npos, m_Dir.ReadFile( "Songs/G/S/s.jx" ).find( "#TITLETRANSLIT:old;" ) );
}
