// Arbitrary file names in a memory card's chart, through a card song's load
// and its path look-ups: no path the song resolves may leave its folder.
#include "core/global.h"
#include "core/RageUtil.h"
#include "files/RageFile.h"
#include "files/RageFileManager.h"
#include "songs/Song.h"

#include <cstdint>
#include <vector>

// The input's lines become asset names in a chart written to an in-memory card folder, which is
// then loaded as a custom song, and the paths it gives back go through CheckInside. The file
// manager and its mount outlive a run, while the chart and the Song are made anew. A failed CHECK
// traps, which ends the run as a crash.
#define CHECK( cond ) do { if( !(cond) ) __builtin_trap(); } while(0)

static const CStdString SONG_DIR = "/@mc1/Song/";

static void CheckInside( const CStdString &sPath )
{
	CHECK( sPath.empty() || BeginsWith( sPath, SONG_DIR ) );
	// The prefix alone proves too little: "/@mc1/Song/../x" begins with SONG_DIR and still leaves
	// it.
	CHECK( sPath.find( "/../" ) == CStdString::npos );
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size )
{
	if( FILEMAN == nullptr )
	{
		FILEMAN = new RageFileManager( "fuzz" );
		FILEMAN->Mount( "mem", "", "/@mc1" );
		RageFile f;
		if( f.Open( SONG_DIR + "music.ogg", RageFile::WRITE ) )
			f.Write( "x" );
	}

	// One asset name per line, into every tag that names a file.
	std::vector<CStdString> asNames;
	SplitString( CStdString( (const char *) data, size ), "\n", asNames, false );
	// Pads with empty names or drops the surplus, so indexes 0 to 7 exist below.
	asNames.resize( 8 );
	for( CStdString &s : asNames )
	{
		// A ';' would end the tag's value and a '#' could begin another, so a name keeps neither.
		s.Replace( ";", "" );
		s.Replace( "#", "" );
	}
	const CStdString sChart = ssprintf(
		"#MUSIC:%s;\n#LYRICSPATH:%s;\n#CDTITLE:%s;\n#BANNER:%s;\n#KEYSOUNDS:%s,%s;\n"
		"#BGCHANGES:0=%s=1;\n#FGCHANGES:0=%s=1;\n#BPMS:0=120;\n#NOTES:dance-single::Hard:1::\n1000\n;\n",
		asNames[0].c_str(), asNames[1].c_str(), asNames[2].c_str(), asNames[3].c_str(), asNames[4].c_str(),
		asNames[5].c_str(), asNames[6].c_str(), asNames[7].c_str() );
	{
		RageFile f;
		if( !f.Open( SONG_DIR + "s.jx", RageFile::WRITE ) )
			return 0;
		f.Write( sChart );
	}

	Song song;
	song.LoadFromCustomSongDir( SONG_DIR, "Card", PLAYER_1 );
	CheckInside( song.GetMusicPath() );
	CheckInside( song.GetLyricsPath() );
	CheckInside( song.GetCDTitlePath() );
	CheckInside( song.GetBannerPath() );
	CheckInside( song.GetBackgroundPath() );
	for( const CStdString &s : song.m_vsKeysoundFile )
		CheckInside( song.GetAssetPath( s ) );
	for( const BackgroundChange &c : song.GetBackgroundChanges( BACKGROUND_LAYER_1 ) )
		CheckInside( song.GetAssetPath( c.m_def.m_sFile1 ) );
	for( const BackgroundChange &c : song.GetForegroundChanges() )
		CheckInside( song.GetAssetPath( c.m_def.m_sFile1 ) );
	// The names as typed too, whatever the loader made of them.
	for( const CStdString &s : asNames )
		CheckInside( song.GetAssetPath( s ) );
	return 0;
}
