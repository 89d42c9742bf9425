/*
 * Checks the listings of background effects, random movies, song movies and bitmaps, and the node
 * written for a background definition. The tests write files into a temporary folder whose effect
 * and movie folders are mounted at the root, then ask for listings, mostly for one song of group
 * G. For random movies, the song's genre leads through the group folder's ini to a section, and
 * the files listed there become the filter.
 */
#include "core/global.h"
#include "config/XmlFile.h"
#include "songs/BackgroundChange.h"
#include "songs/Song.h"
#include "SongFolderTest.h"
#include <algorithm>
#include <filesystem>

// The listings read the theme's folders from the root: the test's folder is
// shown there for each.
class BackgroundListingTest: public SongFolderTest
{
protected:
	void SetUp() override
	{
		SongFolderTest::SetUp();
		for( const char *sz : { "BackgroundEffects", "RandomMovies" } )
		{
			std::filesystem::create_directories( m_Dir.HostPath( sz ) );
			FILEMAN->Mount( "dir", m_Dir.HostPath( sz ), CStdString( "/" ) + sz );
		}
		m_Song.m_sSongDir = SongDir();
		m_Song.m_sGroupName = "G";
		m_Song.m_sGenre = "Trance";
	}
	void TearDown() override
	{
		for( const char *sz : { "BackgroundEffects", "RandomMovies" } )
			FILEMAN->Unmount( "dir", m_Dir.HostPath( sz ), CStdString( "/" ) + sz );
		SongFolderTest::TearDown();
	}
	// Returns the names and drops the paths. An empty match asks for everything the song's mapping
	// allows.
	std::vector<CStdString> RandomMovies( const CStdString &sMatch = "" )
	{
		std::vector<CStdString> vsPaths, vsNames;
		GetGlobalRandomMovies( &m_Song, sMatch, vsPaths, vsNames, true, true );
		return vsNames;
	}
	Song m_Song;
};

TEST_F( BackgroundListingTest, EffectsAreListedByName )
{
	WriteFile( "BackgroundEffects/Centered.xml", "<x/>" );
	WriteFile( "BackgroundEffects/StretchNormal.xml", "<x/>" );
	std::vector<CStdString> vsPaths, vsNames;
	GetBackgroundEffects( "", vsPaths, vsNames );
	std::sort( vsNames.begin(), vsNames.end() );
	EXPECT_EQ( std::vector<CStdString>( { "Centered", "StretchNormal" } ), vsNames );
	// The vectors still hold the earlier results; the size check below shows that a call replaces
	// them.
	GetBackgroundEffects( "Centered", vsPaths, vsNames );
	EXPECT_EQ( std::vector<CStdString>( { "Centered" } ), vsNames );
	ASSERT_EQ( 1u, vsPaths.size() );
	EXPECT_EQ( "BackgroundEffects/Centered.xml", vsPaths[0] );

	// Both files lie in one folder and each call returns just its own kind, with the extension
	// kept, unlike the effects.
	WriteFile( "Songs/G/S/clip.mpg", "m" );
	WriteFile( "Songs/G/S/pic.gif", "g" );
	GetSongMovies( &m_Song, "", vsPaths, vsNames );
	EXPECT_EQ( std::vector<CStdString>( { "clip.mpg" } ), vsNames );
	GetSongBitmaps( &m_Song, "", vsPaths, vsNames );
	EXPECT_EQ( std::vector<CStdString>( { "pic.gif" } ), vsNames );
}

TEST_F( BackgroundListingTest, GenreMappingPicksTheMappedMovies )
{
	// Trance leads to section Fast, which lists a.avi alone, so b.avi beside it is left out. The
	// top folder's a.avi is not added, as the group folder already gave a match.
	WriteFile( "RandomMovies/G/BackgroundMapping.ini", "[GenreToSection]\nTrance=Fast\n[Fast]\na.avi=1\n" );
	WriteFile( "RandomMovies/G/a.avi", "a" );
	WriteFile( "RandomMovies/G/b.avi", "b" );
	WriteFile( "RandomMovies/a.avi", "top" );
	EXPECT_EQ( std::vector<CStdString>( { "G/a.avi" } ), RandomMovies() );

	// Nothing listed in the group folder: the top folder, same whitelist.
	std::filesystem::remove( m_Dir.HostPath( "RandomMovies/G/a.avi" ) );
	// The file was removed behind the file manager's back, so cached listings are dropped under
	// both paths that show it.
	FILEMAN->FlushDirCache( m_Dir.VPath( "RandomMovies/G/a.avi" ) );
	FILEMAN->FlushDirCache( "/RandomMovies/G/" );
	EXPECT_EQ( std::vector<CStdString>( { "a.avi" } ), RandomMovies() );

	// A file asked for by name is found even though section Fast does not list it.
	EXPECT_EQ( std::vector<CStdString>( { "G/b.avi" } ), RandomMovies( "G/b.avi" ) );
	RandomMovies( "-nosongbg-" );
	EXPECT_FALSE( LogHas( "Background missing: -nosongbg-" ) );
	RandomMovies( "gone.avi" );
	EXPECT_TRUE( LogHas( "Background missing: gone.avi" ) );

	m_Song.m_sGenre = "Pop";
	RandomMovies();
	EXPECT_TRUE( LogHas( "Genre 'Pop' isn't mapped" ) );
}

TEST_F( BackgroundListingTest, AMappingToAMissingSectionWarnsAndFiltersNothing )
{
	WriteFile( "RandomMovies/G/BackgroundMapping.ini", "[GenreToSection]\nTrance=Nowhere\n" );
	WriteFile( "RandomMovies/G/b.avi", "b" );
	std::set<CStdString> names;
	GetMappedMovieNames( RANDOM_MOVIES_FOLDER, &m_Song, names );
	EXPECT_TRUE( names.empty() );
	EXPECT_TRUE( LogHas( "refers to a section 'Nowhere' that is missing." ) );
	// An empty name set means no filter, so b.avi is still listed.
	EXPECT_EQ( std::vector<CStdString>( { "G/b.avi" } ), RandomMovies() );
}

TEST_F( BackgroundListingTest, DefinitionNodesHoldOnlyTheFieldsSet )
{
	BackgroundDef def;
	def.m_sEffect = "StretchNoLoop";
	def.m_sFile1 = "a.avi";
	std::unique_ptr<XmlNode> pNode( def.CreateNode() );
	EXPECT_EQ( "BackgroundDef", pNode->m_sName );
	// The count shows that unset fields add no attributes.
	ASSERT_EQ( 2u, pNode->GetAttrs().size() );
	CStdString s;
	EXPECT_TRUE( pNode->GetAttrValue( "Effect", s ) );
	EXPECT_TRUE( pNode->GetAttrValue( "File1", s ) );
}

// A song loaded from outside the song folders has a genre but no group: no
// mapping and no group folder, only the top folder's movies.
TEST_F( BackgroundListingTest, ASongWithoutAGroupListsTheTopFolder )
{
	WriteFile( "RandomMovies/G/BackgroundMapping.ini", "[GenreToSection]\nTrance=Fast\n[Fast]\na.avi=1\n" );
	WriteFile( "RandomMovies/G/a.avi", "a" );
	WriteFile( "RandomMovies/top.avi", "t" );
	// With group G, this mapping would have picked G/a.avi.
	m_Song.m_sGroupName = "";
	std::set<CStdString> names;
	GetMappedMovieNames( RANDOM_MOVIES_FOLDER, &m_Song, names );
	EXPECT_TRUE( names.empty() );
	EXPECT_EQ( std::vector<CStdString>( { "top.avi" } ), RandomMovies() );
}
