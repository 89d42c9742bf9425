#ifndef SONG_TEST_H
#define SONG_TEST_H

// Shared by the song tests: a temporary folder reachable through the file
// system at its VPath, and a log written into it that the tests can read.

#include "global.h"
#include "RageFileManager.h"
#include "RageLog.h"
#include "TestSupport.h"
#include <gtest/gtest.h>

class SongTest: public ::testing::Test
{
protected:
	TestDir m_Dir;
	bool m_bOwnFileManager = false;
	void SetUp() override
	{
		if( FILEMAN == nullptr )
		{
			FILEMAN = new RageFileManager( "" );
			m_bOwnFileManager = true;
		}
		FILEMAN->Mount( "dir", m_Dir.HostPath(), m_Dir.VPath() );
		FILEMAN->Mount( "dir", FIXTURES_HOST, FIXTURES );
		LOG = new RageLog( m_Dir.HostPath( "log" ) );
		LOG->SetFlush( true );
	}
	void TearDown() override
	{
		SAFE_DELETE( LOG );
		FILEMAN->Unmount( "dir", m_Dir.HostPath(), m_Dir.VPath() );
		FILEMAN->Unmount( "dir", FIXTURES_HOST, FIXTURES );
		if( m_bOwnFileManager )
			SAFE_DELETE( FILEMAN );
	}
	std::string Log() const { return m_Dir.ReadFile( "log/log.txt" ); }
	bool LogHas( const std::string &s ) const { return Log().find( s ) != std::string::npos; }
	// A file in the folder, by its engine path.
	CStdString Write( const std::string &sRel, const std::string &sText ) const
	{
		m_Dir.WriteFile( sRel, sText );
		FlushDirCache();
		return m_Dir.VPath( sRel );
	}
	// The fixtures under tests/data/song, by their engine path.
	static CStdString Fixture( const std::string &sName ) { return CStdString( FIXTURES ) + "/" + sName; }
	static constexpr const char *FIXTURES_HOST = TREVALION_TEST_DATA "/song";
	static constexpr const char *FIXTURES = "/@songfixtures";
};

#endif
