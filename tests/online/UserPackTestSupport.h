#ifndef USER_PACK_TEST_SUPPORT_H
#define USER_PACK_TEST_SUPPORT_H

// Pack zips written by python3's zipfile, which stores any entry name as
// given (the hostile ones "zip" refuses), with optional patches of the
// central directory that a writer would never make.

#include "core/global.h"
#include "core/RageUtil.h"
#include "TestSupport.h"
#include "arch/ArchHooks/ArchHooks.h"
#include <gtest/gtest.h>
#include <fstream>
#include <string>
#include <vector>

struct PackEntry
{
	std::string m_sName, m_sData;
};

enum PackPatch
{
	PATCH_NONE,
	PATCH_SIZE_2GIB,    // the first file entry declares 2 GiB uncompressed
	PATCH_OVERLAP,      // the second entry points at the first one's local header
};

// Writes the zip at sHostPath; iExtraEntries adds that many tiny files
// "many/N" (for the entry limit).
inline void WritePackZip( const std::string &sHostPath, const std::vector<PackEntry> &aEntries, PackPatch patch = PATCH_NONE,
	int iExtraEntries = 0 )
{
	TestDir tmp;
	std::string sPy = "import sys, zipfile, struct\n"
		"p = sys.argv[1]\n"
		"import os; os.makedirs(os.path.dirname(p), exist_ok=True)\n"
		"z = zipfile.ZipFile(p, 'w', zipfile.ZIP_DEFLATED)\n";
	for( size_t i = 0; i < aEntries.size(); ++i )
	{
		// Names and data go through files: no quoting can change them.
		tmp.WriteFile( ssprintf( "n%zu", i ), aEntries[i].m_sName );
		tmp.WriteFile( ssprintf( "e%zu", i ), aEntries[i].m_sData );
		sPy += ssprintf( "z.writestr(zipfile.ZipInfo(open('n%zu', 'rb').read().decode()), open('e%zu', 'rb').read())\n", i, i );
	}
	sPy += ssprintf( "for i in range(%d): z.writestr('many/%%d' %% i, b'')\n", iExtraEntries );
	sPy += "z.close()\n"
		"b = bytearray(open(p, 'rb').read())\n"
		"c = [i for i in range(len(b)) if b[i:i+4] == b'PK\\x01\\x02']\n";
	if( patch == PATCH_SIZE_2GIB )
		sPy += "struct.pack_into('<I', b, c[0] + 24, 0x80000000)\n";
	else if( patch == PATCH_OVERLAP )
		sPy += "struct.pack_into('<I', b, c[1] + 42, struct.unpack_from('<I', b, c[0] + 42)[0])\n";
	sPy += "open(p, 'wb').write(b)\n";
	tmp.WriteFile( "make.py", sPy );
	int iCode = -1;
	const std::string sOut = RunCommand( "cd " + ShellQuote( tmp.HostPath() ) + " && python3 make.py" + " " + ShellQuote( sHostPath ) + " 2>&1", &iCode );
	ASSERT_EQ( iCode, 0 ) << sOut;
}

// Hooks whose free space the test sets, installed as HOOKS for their life.
struct FakeDiskHooks: ArchHooks
{
	ArchHooks *m_pOld = HOOKS;
	uint64_t m_iFree = uint64_t( 1 ) << 40;
	std::string m_sAskedFor;
	FakeDiskHooks() { HOOKS = this; }
	~FakeDiskHooks() override { HOOKS = m_pOld; }
	uint64_t GetDiskSpaceFree( const CStdString &sPath ) override
	{
		m_sAskedFor = sPath;
		return m_iFree;
	}
	NORETURN void RestartProgram() override { abort(); }
};

#endif
