#ifndef SONG_TEST_H
#define SONG_TEST_H

// Shared by the song tests: a temporary folder reachable through the file
// system at its VPath, and a log written into it that the tests can read.

#include "core/global.h"
#include "files/RageFileManager.h"
#include "core/RageLog.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <optional>

class SongTest: public ::testing::Test
{
protected:
	TestDir m_Dir;
	std::optional<LogCapture> m_Log;
	void SetUp() override
	{
		FILEMAN->Mount( "dir", FIXTURES_HOST, FIXTURES );
		m_Log.emplace( m_Dir.HostPath( "log" ) );
	}
	void TearDown() override
	{
		m_Log.reset();
		FILEMAN->Unmount( "dir", FIXTURES_HOST, FIXTURES );
	}
	std::string Log() const { return m_Log->Text(); }
	bool LogHas( const std::string &s ) const { return m_Log->Has( s ); }
	// A file in the folder, by its engine path.
	CStdString Write( const std::string &sRel, const std::string &sText ) const
	{
		m_Dir.WriteFile( sRel, sText );
		return m_Dir.VPath( sRel );
	}
	// The fixtures under tests/data/song, by their engine path.
	static CStdString Fixture( const std::string &sName ) { return CStdString( FIXTURES ) + "/" + sName; }
	static constexpr const char *FIXTURES_HOST = TREVALION_TEST_DATA "/song";
	static constexpr const char *FIXTURES = "/@songfixtures";
};

#endif
