#ifndef SONG_CACHE_TEST_H
#define SONG_CACHE_TEST_H

// Song tests that need the cache folder: "Cache/" lies in the test's own
// folder, as "Cache" beside the other files.

#include "SongTest.h"
#include <filesystem>

class SongCacheTest: public SongTest
{
protected:
	void SetUp() override
	{
		SongTest::SetUp();
		std::filesystem::create_directories( m_Dir.HostPath( "Cache" ) );
		FILEMAN->Mount( "dir", m_Dir.HostPath( "Cache" ), "/Cache" );
	}
	void TearDown() override
	{
		FILEMAN->Unmount( "dir", m_Dir.HostPath( "Cache" ), "/Cache" );
		SongTest::TearDown();
	}
};

#endif
