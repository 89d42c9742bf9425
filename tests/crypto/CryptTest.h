#ifndef CRYPT_TEST_H
#define CRYPT_TEST_H

// Shared by the crypto tests: a temporary base folder mounted at "/", a log
// written into it, and the preferences with "SignProfileData" on.

#include "core/global.h"
#include "config/PrefsManager.h"
#include "files/RageFile.h"
#include "files/RageFileManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <optional>
#include <zlib.h>

class CryptTest: public ::testing::Test
{
protected:
	void SetUp() override
	{
		// A file system of our own: the test folder's own mount point
		// would show up in the mount tables.
		m_FileMan.emplace();
		MountBase();
		m_Log.emplace( m_Dir.HostPath( "log" ) );
		PREFSMAN = new PrefsManager;
		PREFSMAN->m_bSignProfileData.Set( true );
	}
	void TearDown() override
	{
		SAFE_DELETE( PREFSMAN );
		m_Log.reset();
		m_FileMan.reset();
	}
	// Tests of the start-up mounts mount the base themselves.
	virtual void MountBase() { FILEMAN->Mount( "dir", m_Dir.HostPath(), "/" ); }

	std::string Log() const { return m_Log->Text(); }
	bool LogHas( const std::string &s ) const { return m_Log->Has( s ); }

	// The whole file through the file system; "(unreadable)" when it can't be read.
	static std::string Contents( const CStdString &sPath )
	{
		CStdString s;
		return GetFileContents( sPath, s ) ? s : CStdString( "(unreadable)" );
	}

	TestDir m_Dir;
	std::optional<ScopedFileManager> m_FileMan;
	std::optional<LogCapture> m_Log;
};

// A zip archive of stored entries (name, contents).
inline std::string MakeStoredZip( const std::vector<std::pair<std::string, std::string>> &aFiles )
{
	auto le = []( uint32_t v, int iBytes ) { std::string s; for( int i = 0; i < iBytes; ++i ) s += (char) (v >> (8 * i)); return s; };
	std::string sZip, sDir;
	for( const auto &f: aFiles )
	{
		const uint32_t iCRC = crc32( 0, (const Bytef *) f.second.data(), f.second.size() );
		const std::string sCommon = le( 10, 2 ) + le( 0, 2 ) + le( 0, 2 ) + le( 0, 4 ) + le( iCRC, 4 ) +
			le( f.second.size(), 4 ) + le( f.second.size(), 4 ) + le( f.first.size(), 2 ) + le( 0, 2 );
		sDir += le( 0x02014b50, 4 ) + le( 10, 2 ) + sCommon + le( 0, 2 ) + le( 0, 2 ) + le( 0, 2 ) + le( 0, 4 ) + le( sZip.size(), 4 ) + f.first;
		sZip += le( 0x04034b50, 4 ) + sCommon + f.first + f.second;
	}
	return sZip + sDir + le( 0x06054b50, 4 ) + le( 0, 4 ) + le( aFiles.size(), 2 ) + le( aFiles.size(), 2 ) +
		le( sDir.size(), 4 ) + le( sZip.size(), 4 ) + le( 0, 2 );
}

#endif
