/*
 * Keeps whole files in memory: a map leads from each resolved path to a shared buffer, and FDB
 * holds the tree of names and folders beside it. Open finds or creates a buffer and hands out an
 * object that then reads and writes it without going through the driver. The driver's lock keeps
 * map and tree in step, while each buffer's own lock guards its bytes and generation. Where both
 * are held, the driver's is taken first.
 */
#include "core/global.h"
#include "files/RageFileDriverMem.h"
#include "files/RageFile.h"
#include "files/RageFileObj.h"
#include <cerrno>

struct RageFileMemData
{
	RageFileMemData(): m_Lock( "RageFileMemData" ) {}
	RageMutex m_Lock;
	CStdString m_sData;
	int m_iGeneration = 0; // bumped by every write, for the file hash
};

namespace
{
class RageFileObjMem: public RageFileObj
{
public:
	explicit RageFileObjMem( const std::shared_ptr<RageFileMemData> &pData ): m_pData( pData ), m_iPos( 0 ) {}

	int GetFileSize() const
	{
		LockMut( m_pData->m_Lock );
		return (int) m_pData->m_sData.size();
	}

protected:
	int ReadInternal( void *pBuf, size_t iBytes )
	{
		LockMut( m_pData->m_Lock );
		const CStdString &s = m_pData->m_sData;
		// Besides reporting the end of the file, this keeps the subtraction below from wrapping
		// around.
		if( (size_t) m_iPos >= s.size() )
			return 0;
		const size_t iGot = std::min( iBytes, s.size() - m_iPos );
		memcpy( pBuf, s.data() + m_iPos, iGot );
		m_iPos += (int) iGot;
		return (int) iGot;
	}
	int WriteInternal( const void *pBuf, size_t iBytes )
	{
		LockMut( m_pData->m_Lock );
		CStdString &s = m_pData->m_sData;
		// Grows only when the write passes the end: with 10 bytes held, 5 written at position 8
		// make 13, replacing the last two.
		if( s.size() < m_iPos + iBytes )
			s.resize( m_iPos + iBytes );
		memcpy( &s[m_iPos], pBuf, iBytes );
		m_iPos += (int) iBytes;
		++m_pData->m_iGeneration;
		return (int) iBytes;
	}
	int SeekInternal( int iOffset )
	{
		// A seek past the end stops at the end, so a later write leaves no gap.
		m_iPos = std::min( iOffset, GetFileSize() );
		return m_iPos;
	}
	// The copy shares the buffer, not just its present contents, but has a position of its own.
	RageFileObj *CopyInternal() const { return new RageFileObjMem( m_pData ); }

private:
	std::shared_ptr<RageFileMemData> m_pData;
	int m_iPos;
};
}

RageFileDriverMem::RageFileDriverMem(): RageFileDriver( new FilenameDB ), m_Lock( "RageFileDriverMem" )
{
}

RageFileDriverMem::~RageFileDriverMem()
{
}

// The caller must hold m_Lock. pResolved is filled even when no file is found, since Open and
// Remove go on to use the path.
std::shared_ptr<RageFileMemData> RageFileDriverMem::Find( const CStdString &sPath, CStdString *pResolved )
{
	CStdString sResolved = sPath;
	FDB->ResolvePath( sResolved );
	if( pResolved )
		*pResolved = sResolved;
	auto it = m_Files.find( sResolved );
	return it == m_Files.end() ? nullptr : it->second;
}

RageFileBasic *RageFileDriverMem::Open( const CStdString &sPath, int iMode, int &iError )
{
	LockMut( m_Lock );
	CStdString sResolved;
	std::shared_ptr<RageFileMemData> pData = Find( sPath, &sResolved );
	// Folders exist only in the tree, never in m_Files.
	if( pData == nullptr && FDB->GetFileType( sResolved ) == TYPE_DIR )
	{
		iError = EISDIR;
		return nullptr;
	}

	if( iMode & RageFile::WRITE )
	{
		// A new buffer, so objects still reading the old contents keep them.
		pData = std::make_shared<RageFileMemData>();
		m_Files[sResolved] = pData;
		FDB->AddFile( sResolved, false, 0, 0 );
	}
	else if( pData == nullptr )
	{
		iError = ENOENT;
		return nullptr;
	}
	return new RageFileObjMem( pData );
}

int RageFileDriverMem::GetFileSizeInBytes( const CStdString &sPath )
{
	LockMut( m_Lock );
	std::shared_ptr<RageFileMemData> pData = Find( sPath );
	if( pData == nullptr )
		return -1;
	LockMut( pData->m_Lock );
	return (int) pData->m_sData.size();
}

int RageFileDriverMem::GetFileHash( const CStdString &sPath )
{
	LockMut( m_Lock );
	std::shared_ptr<RageFileMemData> pData = Find( sPath );
	if( pData == nullptr )
		return FDB->GetFileType( sPath ) == TYPE_DIR ? 0 : -1;
	LockMut( pData->m_Lock );
	// The generation lets an overwrite of equal length change the hash: 10 bytes from one write
	// give 11, and writing over them once more gives 12.
	return (int) pData->m_sData.size() + pData->m_iGeneration;
}

bool RageFileDriverMem::Remove( const CStdString &sPath )
{
	LockMut( m_Lock );
	CStdString sResolved;
	if( Find( sPath, &sResolved ) != nullptr )
		m_Files.erase( sResolved );
	else
	{
		// Only an empty folder goes.
		std::vector<CStdString> asEntries;
		FDB->GetDirListing( sResolved, "*", asEntries, false, "" );
		if( FDB->GetFileType( sResolved ) != TYPE_DIR || !asEntries.empty() || sResolved == "/" )
			return false;
	}
	FDB->DelFile( sResolved );
	return true;
}

bool RageFileDriverMem::Move( const CStdString &sOld, const CStdString &sNew )
{
	LockMut( m_Lock );
	CStdString sOldResolved;
	std::shared_ptr<RageFileMemData> pData = Find( sOld, &sOldResolved );
	// Folders have no buffer, so they are refused here too.
	if( pData == nullptr )
		return false;
	CStdString sNewResolved = sNew;
	FDB->ResolvePath( sNewResolved );
	// The old name goes before the new one is added, so a file moved onto its own name is still
	// there afterwards. pData keeps the buffer alive in between.
	m_Files.erase( sOldResolved );
	FDB->DelFile( sOldResolved );
	m_Files[sNewResolved] = pData;
	FDB->AddFile( sNewResolved, false, 0, 0 );
	return true;
}

namespace
{
struct MemEntry: public FileDriverEntry
{
	MemEntry(): FileDriverEntry( "mem" ) {}
	RageFileDriver *Create( const CStdString &sRoot ) const { return new RageFileDriverMem; }
};
const MemEntry g_MemEntry;
}
