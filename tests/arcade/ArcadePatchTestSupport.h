#ifndef ARCADE_PATCH_TEST_SUPPORT_H
#define ARCADE_PATCH_TEST_SUPPORT_H

// Test keys made once per run and patch files made by "arcadetool patch
// sign": a stored zip holding "patch.xml" and "patch/Data/x.txt" (or the
// entries asked for), signed with one of the keys.

#include "core/global.h"
#include "TestSupport.h"
#include "../crypto/CryptTest.h"
#include "crypto/CryptManager.h"
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace PatchTest
{
struct KeyPair { std::string sPriv, sPub; };
// "a" and "b": RSA-1024; "short": RSA-512.
inline const KeyPair &Key( const std::string &sName )
{
	static std::map<std::string, KeyPair> m;
	auto it = m.find( sName );
	if( it == m.end() )
	{
		CStdString sPriv, sPub, sError;
		EXPECT_TRUE( CryptManager::GenerateRSAKey( sName == "short" ? 512 : 1024, sPriv, sPub, sError ) ) << sError;
		it = m.emplace( sName, KeyPair{ sPriv, sPub } ).first;
	}
	return it->second;
}

inline std::string PatchXml( const std::string &sGame, int iRevision, const std::string &sMessage )
{
	return "<?xml version=\"1.0\"?><Patch><Game>" + sGame + "</Game><Revision>" + std::to_string( iRevision ) +
		"</Revision><Message>" + sMessage + "</Message></Patch>";
}

typedef std::vector<std::pair<std::string, std::string>> Entries;
inline Entries DefaultEntries( const std::string &sGame = "Halcyra", int iRevision = 7, const std::string &sMessage = "Patch installed." )
{
	return { { "patch.xml", PatchXml( sGame, iRevision, sMessage ) }, { "patch/Data/x.txt", "x" } };
}

// The signed patch's bytes.
inline std::string SignedPatch( const Entries &aEntries, const std::string &sKey = "a" )
{
	TestDir dir;
	dir.WriteFile( "in.zip", MakeStoredZip( aEntries ) );
	dir.WriteFile( "key.der", Key( sKey ).sPriv );
	int iExit = -1;
	const std::string sOut = RunTool( "arcadetool", "patch sign --key " + ShellQuote( dir.HostPath( "key.der" ) ) + " " +
		ShellQuote( dir.HostPath( "in.zip" ) ) + " " + ShellQuote( dir.HostPath( "out.zyn" ) ), &iExit, true );
	EXPECT_EQ( iExit, 0 ) << sOut;
	return dir.ReadFile( "out.zyn" );
}
}

#endif
