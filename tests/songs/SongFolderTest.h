#ifndef SONG_FOLDER_TEST_H
#define SONG_FOLDER_TEST_H

// Song folder tests: preferences, the song cache index, "Data/" and
// "Cache/" in the test's own folder, and writers of the small files a song
// folder holds (music, images, charts).

#include "SongCacheTest.h"
#include "config/PrefsManager.h"
#include "display/RageSurface.h"
#include "display/RageSurface_Save_PNG.h"
#include "files/RageFile.h"
#include "songs/BannerCache.h"
#include "songs/Song.h"
#include "songs/SongCacheIndex.h"
#include "../sound/SoundTestUtil.h"
#include <filesystem>

class SongFolderTest: public SongCacheTest
{
protected:
	void SetUp() override
	{
		SongCacheTest::SetUp();
		std::filesystem::create_directories( m_Dir.HostPath( "Data" ) );
		FILEMAN->Mount( "dir", m_Dir.HostPath( "Data" ), "/Data" );
		PREFSMAN = new PrefsManager;
		SONGINDEX = new SongCacheIndex;
		Song::ReloadTitleRules();
	}
	void TearDown() override
	{
		SAFE_DELETE( BANNERCACHE );
		SAFE_DELETE( SONGINDEX );
		SAFE_DELETE( PREFSMAN );
		Song::ReloadTitleRules();
		FILEMAN->Unmount( "dir", m_Dir.HostPath( "Data" ), "/Data" );
		SongCacheTest::TearDown();
	}

	// A mono 8 kHz WAV of that length.
	void WriteMusic( const std::string &sRel, double fSeconds ) const
	{
		WriteFile( sRel, SoundTest::MakeWav16( 8000, 1, std::vector<int16_t>( (size_t) (fSeconds * 8000), 0 ) ) );
	}
	// Listings are cached, so each write drops them.
	void WriteFile( const std::string &sRel, const std::string &sBytes ) const
	{
		m_Dir.WriteFile( sRel, sBytes );
		FILEMAN->FlushDirCache( m_Dir.VPath( sRel ) );
	}
	// A grey PNG of that size; bPaletted makes it an 8-bit one.
	CStdString WriteImage( const std::string &sRel, int iWidth, int iHeight, bool bPaletted = false ) const
	{
		m_Dir.WriteFile( sRel, "" );
		std::unique_ptr<RageSurface> pImg( bPaletted ? CreateSurface( iWidth, iHeight, 8, 0, 0, 0, 0 )
			: CreateSurface( iWidth, iHeight, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000 ) );
		memset( pImg->pixels, 0x80, pImg->pitch * pImg->h );
		RageFile f;
		EXPECT_TRUE( f.Open( m_Dir.VPath( sRel ), RageFile::WRITE ) );
		CStdString sError;
		EXPECT_TRUE( SavePNG( pImg.get(), f, sError ) ) << sError;
		return m_Dir.VPath( sRel );
	}
	// A JX chart file with one Hard dance chart of steps on beats 0 to
	// iLastBeat, and the given extra header tags.
	void WriteJX( const std::string &sRel, const std::string &sHeader, int iLastBeat = 8 ) const
	{
		WriteFile( sRel, "#BPMS:0=120;\n" + sHeader + "\n#NOTES:dance-single::Hard:5::\n" + Notes( iLastBeat ) + ";\n" );
	}
	// A step on every measure's first beat and on iLastBeat.
	static std::string Notes( int iLastBeat )
	{
		std::string s;
		for( int iBeat = 0; iBeat < (iLastBeat / 4 + 1) * 4; ++iBeat )
		{
			if( iBeat && iBeat % 4 == 0 )
				s += ",\n";
			s += iBeat % 4 == 0 || iBeat == iLastBeat ? "1000\n" : "0000\n";
		}
		return s;
	}
	// The song folder's engine path.
	CStdString SongDir( const std::string &sRel = "Songs/G/S/" ) const { return m_Dir.VPath( sRel ); }
};

#endif
