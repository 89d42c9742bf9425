/*
 * Fixture that runs a whole SongManager over a small library on disk. SetUp mounts the folders and
 * points the SongServices metric hooks at a static table; a test then writes songs, calls Load to
 * build and fill a manager, and queries it. m_pMan owns that manager and SONGMAN is a second
 * pointer to it, so the two must change together.
 */
#ifndef SONG_MANAGER_TEST_H
#define SONG_MANAGER_TEST_H

// Song manager tests: a library tree written under "Songs/" and "Courses/"
// of the test's folder, mounted where the engine looks, theme metrics from a
// table, and the banner cache.

#include "SongFolderTest.h"
#include "songs/SongManager.h"
#include "songs/SongServices.h"
#include <map>

class SongManagerTest: public SongFolderTest
{
protected:
	// Static because the hooks are plain functions with no fixture object; the table outlives a
	// test, so SetUp clears it.
	static std::map<std::string, std::string> &Metrics()
	{
		static std::map<std::string, std::string> m;
		return m;
	}
	static bool GetMetric( const CStdString &sGroup, const CStdString &sName, CStdString &sOut )
	{
		auto it = Metrics().find( sGroup + "::" + sName );
		if( it == Metrics().end() )
			return false;
		sOut = it->second;
		return true;
	}
	// Only red comes from the metric: "0.2" gives (0.2, 0, 0, 1).
	static bool GetColor( const CStdString &sGroup, const CStdString &sName, RageColor &out )
	{
		CStdString s;
		if( !GetMetric( sGroup, sName, s ) )
			return false;
		out = RageColor( (float) atof( s.c_str() ), 0, 0, 1 );
		return true;
	}
	void SetMetric( const std::string &sGroup, const std::string &sName, const std::string &sValue )
	{
		Metrics()[sGroup + "::" + sName] = sValue;
	}

	void SetUp() override
	{
		SongFolderTest::SetUp();
		for( const char *sz: { "Songs", "Courses", "Card" } )
		{
			std::filesystem::create_directories( m_Dir.HostPath( sz ) );
			FILEMAN->Mount( "dir", m_Dir.HostPath( sz ), CStdString( "/" ) + sz );
		}
		Metrics().clear();
		SongServices::SetMetricFn( GetMetric );
		SongServices::SetMetricColorFn( GetColor );
		BANNERCACHE = new BannerCache;
	}
	void TearDown() override
	{
		// Cleared first so that SONGMAN does not dangle while the manager is destroyed.
		SONGMAN = nullptr;
		m_pMan.reset();
		SongServices::SetMetricFn( nullptr );
		SongServices::SetMetricColorFn( nullptr );
		for( const char *sz: { "Songs", "Courses", "Card" } )
			FILEMAN->Unmount( "dir", m_Dir.HostPath( sz ), CStdString( "/" ) + sz );
		SongFolderTest::TearDown();
	}

	// "Songs/<group>/<folder>/" with music and a Hard chart; bMusic false
	// makes a folder that does not load.
	void AddSong( const std::string &sGroup, const std::string &sFolder, const std::string &sHeader = "", bool bMusic = true )
	{
		const std::string sDir = "Songs/" + sGroup + "/" + sFolder + "/";
		if( bMusic )
			WriteMusic( sDir + "m.wav", 1 );
		WriteJX( sDir + sFolder + ".jx", "#TITLE:" + sFolder + ";\n" + (bMusic ? "#MUSIC:m.wav;\n" : "") + sHeader );
	}
	SongManager &Load( int iThreads = 1 )
	{
		// Drops old listings, so files written since then are seen.
		FILEMAN->FlushDirCache();
		SONGMAN = nullptr;
		m_pMan.reset( new SongManager );
		// Set before InitAll because code running during the load may read SONGMAN.
		SONGMAN = m_pMan.get();
		m_pMan->SetLoadThreads( iThreads );
		m_pMan->InitAll( nullptr );
		return *m_pMan;
	}
	std::vector<CStdString> Groups() const
	{
		std::vector<CStdString> v;
		m_pMan->GetSongGroupNames( v );
		return v;
	}

	std::unique_ptr<SongManager> m_pMan;
};

#endif
