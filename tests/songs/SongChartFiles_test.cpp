// Every chart file the repository holds (demo songs, test fixtures, fuzz
// seeds), each alone in a song folder: its first load, its load from the
// cache that load wrote, and the song written and read back hold the same
// notes.
#include "core/global.h"
#include "SongFolderTest.h"
#include "charts/GameManager.h"
#include "charts/NoteData.h"
#include "charts/Steps.h"
#include "config/MsdFile.h"
#include "core/RageUtil.h"
#include "songs/formats/NotesLoaderJX.h"
#include "songs/formats/NotesWriterJX.h"
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
namespace fs = std::filesystem;

// Relative to the source folder, sorted so the test names stay put.
std::vector<std::string> FindChartFiles()
{
	static const char *const szExtensions[] = { ".jx", ".dwi", ".ksf", ".bms", ".bme", ".bml", ".gmd" };
	std::vector<std::string> v;
	for( const char *szRoot : { "Songs", "tests/data", "fuzz/corpus" } )
	{
		const fs::path root = fs::path( TREVALION_SOURCE_DIR ) / szRoot;
		for( const fs::directory_entry &e : fs::recursive_directory_iterator( root ) )
		{
			std::string sExt = e.path().extension().string();
			std::transform( sExt.begin(), sExt.end(), sExt.begin(), ::tolower );
			if( e.is_regular_file() && std::find( std::begin( szExtensions ), std::end( szExtensions ), sExt ) != std::end( szExtensions ) )
				v.push_back( fs::relative( e.path(), TREVALION_SOURCE_DIR ).string() );
		}
	}
	std::sort( v.begin(), v.end() );
	return v;
}

std::string ReadHostFile( const std::string &sPath )
{
	std::ifstream f( sPath, std::ios::binary );
	std::ostringstream s;
	s << f.rdbuf();
	return s.str();
}

// A chart's notes with what tells it from the song's other charts.
struct ChartNotes
{
	StepsType st;
	Difficulty dc;
	CStdString sDescription;
	NoteData nd;
	bool operator==( const ChartNotes &o ) const { return st == o.st && dc == o.dc && sDescription == o.sDescription && nd == o.nd; }
};
std::vector<ChartNotes> NotesOf( const Song &song )
{
	std::vector<ChartNotes> v;
	for( const Steps *p : song.GetAllSteps() )
	{
		if( p->IsAutogen() )
			continue;
		v.push_back( { p->m_StepsType, p->GetDifficulty(), p->GetDescription(), NoteData() } );
		p->GetNoteData( v.back().nd );
	}
	return v;
}
}

class SongChartFiles: public SongFolderTest, public ::testing::WithParamInterface<std::string>
{
};

TEST_P( SongChartFiles, FirstLoadCachedLoadAndWrittenSongHoldTheSameNotes )
{
	const std::string sName = fs::path( GetParam() ).filename().string();
	WriteFile( "Songs/G/S/" + sName, ReadHostFile( fs::path( TREVALION_SOURCE_DIR ) / GetParam() ) );

	Song first;
	first.LoadFromSongDir( SongDir() );
	const std::vector<ChartNotes> vFirst = NotesOf( first );
	// A file without a chart (a fuzz seed of the header tags) has no notes to lose.
	if( vFirst.empty() )
		return;
	ASSERT_FALSE( first.WasLoadedFromCache() );
	ASSERT_TRUE( IsAFile( first.GetCacheFilePath() ) );

	Song cached;
	cached.LoadFromSongDir( SongDir() );
	ASSERT_TRUE( cached.WasLoadedFromCache() );
	EXPECT_TRUE( NotesOf( cached ) == vFirst );
	EXPECT_FALSE( LogHas( "could not be read again" ) ) << Log();

	MsdFile msd;
	msd.ReadFromString( NotesWriterJX::GetJXText( first, false ), MsdFile::ESCAPES_KEPT );
	Song back;
	JXLoader::LoadFromMsd( msd, first.m_sSongFileName, back, false );
	EXPECT_TRUE( NotesOf( back ) == vFirst );
}

INSTANTIATE_TEST_SUITE_P( Repository, SongChartFiles, ::testing::ValuesIn( FindChartFiles() ),
	[]( const ::testing::TestParamInfo<std::string> &info ) {
		std::string s = info.param;
		for( char &c : s )
			if( !isalnum( (unsigned char) c ) )
				c = '_';
		return s;
	} );
