/*
 * Builds a file database from the archive's central directory at load time and opens entries on
 * demand. Load finds the end record, reads the whole directory into memory and checks each record;
 * a usable file entry is kept in m_apFiles, with a raw pointer to it in FDB, and Open gets that
 * pointer back by path. Open then stacks its readers: a copy of the archive file, a slice showing
 * the entry's bytes and, for deflated entries, an inflater. One object takes one archive in its
 * life.
 */
#include "core/global.h"
#include "files/RageFileDriverZip.h"
#include "files/RageFile.h"
#include "files/RageFileDriverDeflate.h"
#include "files/RageFileDriverSlice.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include <cerrno>

// One file entry that can be served. FDB holds its address, so it must not move while the driver
// lives.
struct ZipFileInfo
{
	CStdString m_sName;
	int m_iHeaderOffset = 0;
	int m_iDataOffset = -1; // found from the local header on first open
	int m_iCompression = 0;
	uint32_t m_iCRC32 = 0;
	int m_iCompressedSize = 0, m_iUncompressedSize = 0;
};

namespace
{
enum
{
	EOCD_SIGNATURE = 0x06054b50,
	CENTRAL_SIGNATURE = 0x02014b50,
	LOCAL_SIGNATURE = 0x04034b50,
	EOCD_SIZE = 22,
	CENTRAL_SIZE = 46,
	LOCAL_SIZE = 30,
	SEARCH_BYTES = 1024 * 32,
	STORED = 0,
	DEFLATED = 8
};

// The entry's name made safe, or "" when it is absolute or climbs out.
CStdString SafeEntryName( CStdString sName, bool &bDir )
{
	FixSlashes( sName );
	// Noted before the split, because the joined result no longer ends in a slash.
	bDir = !sName.empty() && sName.back() == '/';
	if( sName.empty() || sName[0] == '/' || (sName.size() >= 2 && sName[1] == ':') )
		return CStdString();
	std::vector<CStdString> asParts, asOut;
	SplitPathComponents( sName, asParts );
	// "a/./b/../c.ogg" skips ".", pushes and pops "b", and comes out as "/a/c.ogg". "a/../../b" is
	// refused at its second "..", when no part is left to drop.
	for( const CStdString &sPart: asParts )
	{
		if( sPart == "." )
			continue;
		if( sPart == ".." )
		{
			if( asOut.empty() )
				return CStdString();
			asOut.pop_back();
			continue;
		}
		asOut.push_back( sPart );
	}
	if( asOut.empty() )
		return CStdString();
	return "/" + JoinStrings( "/", asOut );
}
}

RageFileDriverZip::RageFileDriverZip():
	RageFileDriver( new FilenameDB ), m_Mutex( "RageFileDriverZip" ), m_pZip( nullptr ), m_bZipOwned( false )
{
}

// A constructor can't return Load's result. Each failure sets m_sError, so an empty GetError
// afterwards means the archive was read.
RageFileDriverZip::RageFileDriverZip( RageFileBasic *pFile ): RageFileDriverZip()
{
	Load( pFile );
}

RageFileDriverZip::RageFileDriverZip( const CStdString &sPath ): RageFileDriverZip()
{
	Load( sPath );
}

RageFileDriverZip::~RageFileDriverZip()
{
	if( m_bZipOwned )
		delete m_pZip;
}

bool RageFileDriverZip::Load( const CStdString &sPath )
{
	RageFile *pFile = new RageFile;
	if( !pFile->Open( sPath ) )
	{
		m_sError = ssprintf( "Couldn't open %s: %s", sPath.c_str(), pFile->GetError().c_str() );
		if( LOG )
			LOG->Warn( "%s", m_sError.c_str() );
		delete pFile;
		return false;
	}
	m_sPath = sPath;
	// The other Load clears m_bZipOwned, so ownership must be set after it. It is set on failure
	// too: the destructor then deletes the file.
	const bool bRet = Load( pFile );
	m_bZipOwned = true;
	return bRet;
}

bool RageFileDriverZip::Load( RageFileBasic *pFile )
{
	// A failed load also leaves m_pZip set, so a retry needs a new object.
	ASSERT( m_pZip == nullptr );
	m_pZip = pFile;
	m_bZipOwned = false;
	if( m_sPath.empty() )
		m_sPath = "(file)";
	if( ReadCentralDirectory() )
		return true;
	if( LOG )
		LOG->Warn( "%s", m_sError.c_str() );
	return false;
}

int RageFileDriverZip::FindEndOfCentralDirectory()
{
	const int iFileSize = m_pZip->GetFileSize();
	if( iFileSize < EOCD_SIZE )
		return -1;
	// For a 100000-byte file this is 100000 - 32768 - 22 = 67210, and the buffer holds 32790
	// bytes. Smaller files are read from 0.
	const int iStart = std::max( 0, iFileSize - SEARCH_BYTES - EOCD_SIZE );
	std::vector<unsigned char> buf( iFileSize - iStart );
	if( m_pZip->Seek( iStart ) != iStart || m_pZip->Read( buf.data(), buf.size() ) != (int) buf.size() )
		return -1;
	// Starts where a whole record still fits, so the fixed fields can be read from any match.
	// Going backwards, the match nearest the end of the file wins.
	for( int i = (int) buf.size() - EOCD_SIZE; i >= 0; --i )
		if( LE32From( &buf[i] ) == EOCD_SIGNATURE )
			return iStart + i;
	return -1;
}

bool RageFileDriverZip::ReadCentralDirectory()
{
	const int iEOCD = FindEndOfCentralDirectory();
	if( iEOCD == -1 )
	{
		m_sError = ssprintf( "Couldn't open %s: couldn't find end of central directory record", m_sPath.c_str() );
		return false;
	}

	unsigned char eocd[EOCD_SIZE];
	if( m_pZip->Seek( iEOCD ) != iEOCD || m_pZip->Read( eocd, EOCD_SIZE ) != EOCD_SIZE )
	{
		m_sError = ssprintf( "Couldn't open %s: %s", m_sPath.c_str(), m_pZip->GetError().c_str() );
		return false;
	}
	const uint32_t iEntries = LE16From( eocd + 10 );
	// Stored before the checks below, so the count is available even when the load fails.
	m_iDeclaredEntries = iEntries;
	const uint32_t iDirSize = LE32From( eocd + 12 );
	const uint32_t iDirOffset = LE32From( eocd + 16 );
	// Compared by subtraction, since a sum could wrap in 32 bits: offset 0xFFFFFFF0 plus size 0x20
	// gives 0x10. The first test keeps the subtraction from going below zero.
	if( iDirOffset > (uint32_t) iEOCD || iDirSize > (uint32_t) iEOCD - iDirOffset )
	{
		m_sError = ssprintf( "Couldn't open %s: the central directory lies outside the file", m_sPath.c_str() );
		return false;
	}

	std::vector<unsigned char> dir( iDirSize );
	if( m_pZip->Seek( iDirOffset ) != (int) iDirOffset || m_pZip->Read( dir.data(), iDirSize ) != (int) iDirSize )
	{
		m_sError = ssprintf( "Couldn't open %s: couldn't read the central directory", m_sPath.c_str() );
		return false;
	}

	size_t iPos = 0;
	for( uint32_t i = 0; i < iEntries; ++i )
	{
		// Tests that the fixed part fits before reading the signature. A damaged record fails the
		// load, but the records before it stay in m_aCentral.
		if( iPos + CENTRAL_SIZE > dir.size() || LE32From( &dir[iPos] ) != CENTRAL_SIGNATURE )
		{
			m_sError = ssprintf( "Couldn't open %s: the central directory is damaged", m_sPath.c_str() );
			return false;
		}
		const unsigned char *p = &dir[iPos];
		const uint32_t iNameLen = LE16From( p + 28 ), iExtraLen = LE16From( p + 30 ), iCommentLen = LE16From( p + 32 );
		if( iPos + CENTRAL_SIZE + iNameLen + iExtraLen + iCommentLen > dir.size() )
		{
			m_sError = ssprintf( "Couldn't open %s: the central directory is damaged", m_sPath.c_str() );
			return false;
		}

		const CStdString sRawName( (const char *) p + CENTRAL_SIZE, iNameLen );
		// Moves on before any "continue" below, so a skipped record can't be read twice. p still
		// points at the current record.
		iPos += CENTRAL_SIZE + iNameLen + iExtraLen + iCommentLen;

		bool bDir;
		ZipFileInfo info;
		info.m_sName = SafeEntryName( sRawName, bDir );
		info.m_iCompression = LE16From( p + 10 );
		info.m_iCRC32 = LE32From( p + 16 );
		const uint32_t iCompressed = LE32From( p + 20 ), iUncompressed = LE32From( p + 24 ), iOffset = LE32From( p + 42 );
		// Added before the entry is judged, so that skipped entries and folders are listed too.
		m_aCentral.emplace_back();
		ZipCentralEntry &central = m_aCentral.back();
		central.m_sRawName = sRawName;
		central.m_iCompressedSize = iCompressed;
		central.m_iUncompressedSize = iUncompressed;
		central.m_iHeaderOffset = iOffset;
		central.m_iMethod = info.m_iCompression;
		central.m_bDirectory = bDir;
		const char *szSkip = nullptr;
		if( info.m_sName.empty() )
			szSkip = "its name is absolute or leaves the archive";
		else if( bDir )
		{
			// Folders get no ZipFileInfo, which is how Open tells them from files. The checks
			// below are not reached for them.
			FDB->AddFile( info.m_sName, true, 0, 0 );
			continue;
		}
		else if( LE16From( p + 8 ) & 1 )
			szSkip = "it is encrypted";
		else if( info.m_iCompression != STORED && info.m_iCompression != DEFLATED )
			szSkip = "its compression method is not supported";
		else if( iCompressed > INT32_MAX || iUncompressed > INT32_MAX || iOffset > INT32_MAX )
			// 0xFFFFFFFF marks a Zip64 record; files are read with 32-bit sizes.
			szSkip = "entries of 2 GiB or more (and Zip64 entries) are not read";
		else if( iOffset > (uint32_t) iDirOffset || iCompressed > iDirOffset - iOffset ||
			(info.m_iCompression == STORED && iCompressed != iUncompressed) )
			szSkip = "its sizes or offsets point outside the file";
		// An entry's data must start and end before the central directory. A stored entry also
		// needs equal sizes: Open shows its compressed size, while FDB lists the uncompressed one.
		if( szSkip != nullptr )
		{
			central.m_bSkipped = true;
			if( LOG )
				LOG->Warn( "%s: skipped \"%s\": %s", m_sPath.c_str(), sRawName.c_str(), szSkip );
			continue;
		}
		// These casts can't overflow: larger values were skipped above.
		info.m_iHeaderOffset = (int) iOffset;
		info.m_iCompressedSize = (int) iCompressed;
		info.m_iUncompressedSize = (int) iUncompressed;
		AddEntry( info );
	}
	return true;
}

void RageFileDriverZip::AddEntry( ZipFileInfo info )
{
	// Allocated singly, so the address given to FDB stays valid when the vector grows.
	m_apFiles.emplace_back( new ZipFileInfo( info ) );
	const ZipFileInfo *p = m_apFiles.back().get();
	FDB->AddFile( p->m_sName, false, p->m_iUncompressedSize, (int) p->m_iCRC32, p );
}

RageFileBasic *RageFileDriverZip::Open( const CStdString &sPath, int iMode, int &iError )
{
	if( iMode & RageFile::WRITE )
	{
		iError = EROFS;
		return nullptr;
	}
	// The cast allows m_iDataOffset to be filled in later, which happens under m_Mutex.
	ZipFileInfo *pInfo = (ZipFileInfo *) FDB->GetFilePriv( sPath );
	if( pInfo == nullptr )
	{
		iError = FDB->GetFileType( sPath ) == TYPE_DIR ? EISDIR : ENOENT;
		return nullptr;
	}

	// Held to the end of the method, because the header read and the copy both use the shared
	// m_pZip.
	LockMut( m_Mutex );
	if( pInfo->m_iDataOffset == -1 )
	{
		// The local header's name and extra field may differ in length from
		// the central directory's.
		unsigned char local[LOCAL_SIZE];
		if( m_pZip->Seek( pInfo->m_iHeaderOffset ) != pInfo->m_iHeaderOffset ||
			m_pZip->Read( local, LOCAL_SIZE ) != LOCAL_SIZE || LE32From( local ) != LOCAL_SIGNATURE )
		{
			if( LOG )
				LOG->Warn( "%s: \"%s\" has no valid local header", m_sPath.c_str(), pInfo->m_sName.c_str() );
			iError = EIO;
			return nullptr;
		}
		// A header at 1000 with an 8-byte name and 4 extra bytes puts the data at 1000 + 30 + 8 +
		// 4 = 1042. The sum is 64-bit because an offset near 2 GiB would overflow an int.
		const int64_t iData = (int64_t) pInfo->m_iHeaderOffset + LOCAL_SIZE + LE16From( local + 26 ) + LE16From( local + 28 );
		if( iData + pInfo->m_iCompressedSize > m_pZip->GetFileSize() )
		{
			iError = EIO;
			return nullptr;
		}
		// Kept only once the data is known to fit in the file, which also makes the cast fit.
		// After a failure it stays -1, and the next open reads the header again.
		pInfo->m_iDataOffset = (int) iData;
	}

	// Later reads seek this copy rather than m_pZip, so they don't need m_Mutex.
	RageFileBasic *pZip = m_pZip->Copy();
	if( pZip == nullptr )
	{
		iError = EIO;
		return nullptr;
	}
	RageFileDriverSlice *pSlice = new RageFileDriverSlice( pZip, pInfo->m_iDataOffset, pInfo->m_iCompressedSize );
	// The slice now owns the copy and deletes it when it is closed.
	pSlice->DeleteFileWhenFinished();
	if( pInfo->m_iCompression == STORED )
		return pSlice;

	RageFileObjInflate *pInflate = new RageFileObjInflate( pSlice, pInfo->m_iUncompressedSize );
	pInflate->SetExpectedCRC32( pInfo->m_iCRC32 );
	return pInflate;
}

namespace
{
struct ZipEntry: public FileDriverEntry
{
	ZipEntry(): FileDriverEntry( "zip" ) {}
	RageFileDriver *Create( const CStdString &sRoot ) const
	{
		RageFileDriverZip *pZip = new RageFileDriverZip;
		// sRoot is the archive's own path. On failure the warning has already been logged by Load.
		if( pZip->Load( sRoot ) )
			return pZip;
		delete pZip;
		return nullptr;
	}
};
const ZipEntry g_ZipEntry;
}
