#include "core/global.h"
#include "files/RageFileDriverDirect.h"
#include "files/RageFile.h"
#include "files/RageFileObj.h"
#include "core/RageUtil.h"
#include "core/RageLog.h"
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
CStdString RealPath( const CStdString &sPath )
{
	char buf[PATH_MAX];
	if( realpath( sPath.c_str(), buf ) == nullptr )
		return CStdString();
	return buf;
}

bool IsBelow( const CStdString &sPath, const CStdString &sRoot )
{
	if( sRoot == "/" )
		return true;
	return sPath == sRoot || (sPath.size() > sRoot.size() && sPath.compare( 0, sRoot.size(), sRoot ) == 0 && sPath[sRoot.size()] == '/');
}

CStdString HostDirname( const CStdString &sPath )
{
	const size_t iSlash = sPath.rfind( '/' );
	if( iSlash == CStdString::npos )
		return ".";
	return iSlash == 0 ? CStdString( "/" ) : sPath.substr( 0, iSlash );
}

// Whether the path climbs with a ".." component.
bool HasParentStep( const CStdString &sPath )
{
	for( size_t iPos = sPath.find( ".." ); iPos != CStdString::npos; iPos = sPath.find( "..", iPos + 1 ) )
		if( (iPos == 0 || sPath[iPos - 1] == '/') && (iPos + 2 == sPath.size() || sPath[iPos + 2] == '/') )
			return true;
	return false;
}

class DirectFilenameDB: public FilenameDB
{
public:
	DirectFilenameDB( const CStdString &sRoot, bool bServe, bool bFollowLinks ):
		m_sRoot( sRoot ), m_bServe( bServe ), m_bFollowLinks( bFollowLinks ) {}
	void SetRoot( const CStdString &sRoot, bool bServe ) { m_sRoot = sRoot; m_bServe = bServe; }

protected:
	void PopulateFileSet( FileSet &fs, const CStdString &sPath )
	{
		if( !m_bServe )
			return;
		const CStdString sDir = m_sRoot + (sPath == "/" ? CStdString( "/" ) : sPath + "/");
		// Read straight into a buffer of our own: opendir's stream, with its
		// allocation and fstat, costs more than reading a song folder does.
		const int iFD = open( sDir.c_str(), O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC );
		if( iFD == -1 )
			return;
		std::vector<FileDBEntry> aEntries;
		ReadShownEntries( iFD, sDir, [&]( FileDBEntry &e, const char *szName ) {
			e.m_sName = szName;
			e.m_sLower = e.m_sName.ToLower();
			aEntries.push_back( std::move( e ) );
		} );
		close( iFD );
		fs.AddAll( std::move( aEntries ) );
	}

	bool ReadEntry( FileDBEntry &e, const CStdString &sPath )
	{
		if( !m_bServe )
			return false;
		const CStdString sFull = m_sRoot + sPath;
		struct stat st;
		if( lstat( sFull.c_str(), &st ) == -1 )
			return false;
		CStdString sRealRoot;
		return Describe( e, sFull, S_ISDIR( st.st_mode ) ? DT_DIR : S_ISLNK( st.st_mode ) ? DT_LNK : DT_REG, sRealRoot );
	}

public:
	// Each entry of the open folder at sHostDir ("/"-ended) that is shown,
	// to fn( entry (all but its names), name ).
	template<class Fn> void ReadShownEntries( int iFD, const CStdString &sHostDir, Fn fn )
	{
		CStdString sRealRoot;
		alignas(dirent64) char buf[16384];
		for(;;)
		{
			const ssize_t iGot = getdents64( iFD, buf, sizeof(buf) );
			if( iGot <= 0 )
				break;
			for( ssize_t iPos = 0; iPos < iGot; )
			{
				const dirent64 *ent = reinterpret_cast<const dirent64 *>( buf + iPos );
				iPos += ent->d_reclen;
				if( !strcmp( ent->d_name, "." ) || !strcmp( ent->d_name, ".." ) )
					continue;
				FileDBEntry e;
				if( Describe( e, sHostDir + ent->d_name, ent->d_type, sRealRoot ) )
					fn( e, ent->d_name );
			}
		}
	}

	// Whether the entry at sFull, of directory-entry type iType, is shown,
	// and whether it is a folder.  sRealRoot: the root's real location,
	// looked up on first need.
	bool Describe( FileDBEntry &e, const CStdString &sFull, unsigned char iType, CStdString &sRealRoot )
	{
		if( iType == DT_DIR )
		{
			e.m_bDir = true;
			return true;
		}
		if( iType != DT_LNK && iType != DT_UNKNOWN )
			return true;
		struct stat st;
		// Some file systems do not give the type: a link among them is judged
		// as any other link.
		if( iType == DT_UNKNOWN )
		{
			if( lstat( sFull.c_str(), &st ) == -1 )
				return false;
			if( !S_ISLNK( st.st_mode ) )
			{
				e.m_bDir = S_ISDIR( st.st_mode );
				return true;
			}
		}
		if( stat( sFull.c_str(), &st ) == -1 )
		{
			LogSkipped( sFull, ssprintf( "the link leads nowhere (%s)", strerror( errno ) ) );
			return false;
		}
		if( !m_bFollowLinks )
		{
			if( sRealRoot.empty() )
				sRealRoot = RealPath( m_sRoot.empty() ? CStdString( "/" ) : m_sRoot );
			if( !IsBelow( RealPath( sFull ), sRealRoot ) )
			{
				LogSkipped( sFull, ssprintf( "the link leads out of \"%s\", whose links are not followed", m_sRoot.c_str() ) );
				return false;
			}
		}
		e.m_bDir = S_ISDIR( st.st_mode );
		if( e.m_bDir && LeadsToItsOwnFolder( sFull ) )
		{
			LogSkipped( sFull, "the link leads back to a folder that holds it" );
			return false;
		}
		return true;
	}

private:
	static void LogSkipped( const CStdString &sFull, const CStdString &sWhy )
	{
		if( LOG )
			LOG->Warn( "Skipping \"%s\": %s.", sFull.c_str(), sWhy.c_str() );
	}

	// Whether the folder link at sFull leads to a folder it lies in, as
	// reached from the root (through links too): a walk down it would never
	// end.
	bool LeadsToItsOwnFolder( const CStdString &sFull ) const
	{
		const CStdString sTarget = RealPath( sFull );
		if( sTarget.empty() )
			return false;
		for( CStdString sUp = HostDirname( sFull ); ; sUp = HostDirname( sUp ) )
		{
			const CStdString sReal = RealPath( sUp );
			if( !sReal.empty() && IsBelow( sReal, sTarget ) )
				return true;
			if( sUp.size() <= std::max<size_t>( m_sRoot.size(), 1 ) )
				return false;
		}
	}

	CStdString m_sRoot;
	bool m_bServe;
	bool m_bFollowLinks;
};

void SyncHostFolder( const CStdString &sHostDir )
{
	const int iFD = open( sHostDir.empty() ? "/" : sHostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC );
	if( iFD == -1 )
		return;
	fsync( iFD );
	close( iFD );
}

class RageFileObjDirect: public RageFileObj
{
public:
	// sTempPath: a card write, made at sTempPath and put in place of
	// sHostPath only by a clean close.
	RageFileObjDirect( int iFD, const CStdString &sHostPath, int iMode, const CStdString &sTempPath = CStdString() ):
		m_iFD( iFD ), m_sHostPath( sHostPath ), m_iMode( iMode ), m_sTempPath( sTempPath )
	{
		if( iMode & RageFile::WRITE )
			EnableWriteBuffering();
	}
	~RageFileObjDirect()
	{
		if( !m_sTempPath.empty() )
		{
			CloseCardWrite();
			return;
		}
		EmptyWriteBuf();
		if( m_iMode & RageFile::SLOW_FLUSH )
			fsync( m_iFD );
		close( m_iFD );
	}

	int GetFileSize() const
	{
		struct stat st;
		if( fstat( m_iFD, &st ) == -1 )
			return -1;
		return (int) std::min<off_t>( st.st_size, INT_MAX ); // saturates: a wrapped size would pass for a small file
	}
	int GetFD() { return m_iFD; }
	// Read from a regular file of iSize bytes when opened: a read that
	// comes back short is at its end.
	void SetRegularFile( int iSize ) { m_bRegularFile = true; m_iSizeWhenOpened = iSize; }

protected:
	int ReadInternal( void *pBuf, size_t iBytes )
	{
		for(;;)
		{
			const ssize_t iGot = read( m_iFD, pBuf, iBytes );
			if( iGot >= 0 )
				return (int) iGot;
			if( errno != EINTR )
			{
				SetError( strerror( errno ) );
				return -1;
			}
		}
	}
	int WriteInternal( const void *pBuf, size_t iBytes )
	{
		m_bDirty = true;
		const char *p = (const char *) pBuf;
		while( iBytes > 0 )
		{
			const ssize_t iPut = write( m_iFD, p, iBytes );
			if( iPut == -1 && errno == EINTR )
				continue;
			if( iPut <= 0 )
			{
				SetError( strerror( iPut == 0 ? ENOSPC : errno ) );
				m_bFailed = true;
				return -1;
			}
			p += iPut;
			iBytes -= iPut;
		}
		return (int) (p - (const char *) pBuf);
	}
	int SeekInternal( int iOffset )
	{
		const off_t iPos = lseek( m_iFD, iOffset, SEEK_SET );
		if( iPos == -1 )
		{
			SetError( strerror( errno ) );
			return -1;
		}
		return (int) iPos;
	}
	int FlushInternal()
	{
		const bool bCard = !m_sTempPath.empty();
		if( m_bFailed )
		{
			SetError( "A write to this file failed" );
			return -1;
		}
		if( (bCard || (m_iMode & RageFile::SLOW_FLUSH)) && fsync( m_iFD ) == -1 )
		{
			SetError( strerror( errno ) );
			m_bFailed = true;
			return -1;
		}
		m_bDirty = false;
		return 0;
	}
	// A reader of its own (a duplicated descriptor would share the position).
	bool ShortReadIsEnd() const { return m_bRegularFile; }
	int GetSizeHint() const { return m_bRegularFile ? m_iSizeWhenOpened : GetFileSize(); }
	RageFileObj *CopyInternal() const
	{
		if( m_iMode & RageFile::WRITE )
			return nullptr;
		const int iFD = open( m_sHostPath.c_str(), O_RDONLY | O_CLOEXEC );
		if( iFD == -1 )
			return nullptr;
		return new RageFileObjDirect( iFD, m_sHostPath, m_iMode );
	}

private:
	// Written bytes not yet flushed, or a failure, mean the writer did not
	// finish (a pulled card, a time-out): the old file stays.
	void CloseCardWrite()
	{
		const bool bClean = !m_bFailed && !m_bDirty && !HasBufferedWrites();
		close( m_iFD );
		if( !bClean || rename( m_sTempPath.c_str(), m_sHostPath.c_str() ) == -1 )
		{
			unlink( m_sTempPath.c_str() );
			return;
		}
		SyncHostFolder( HostDirname( m_sHostPath ) );
	}

	int m_iFD;
	CStdString m_sHostPath;
	int m_iMode;
	CStdString m_sTempPath;
	bool m_bDirty = true;
	bool m_bFailed = false;
	bool m_bRegularFile = false;
	int m_iSizeWhenOpened = -1;
};

CStdString StripTrailingSlashes( CStdString s )
{
	while( s.size() > 1 && s.back() == '/' )
		s.pop_back();
	if( s == "/" )
		return "";
	return s.empty() ? CStdString( "." ) : s;
}
}

RageFileDriverDirect::RageFileDriverDirect( const CStdString &sRoot, bool bReadOnly, bool bCardMode, LinkRule links ):
	RageFileDriver( new DirectFilenameDB( StripTrailingSlashes( sRoot ), !bCardMode || !sRoot.empty(), links == LINKS_FOLLOWED && !bCardMode ) ),
	m_sRoot( StripTrailingSlashes( sRoot ) ), m_bReadOnly( bReadOnly ),
	m_bCardMode( bCardMode ), m_bHasRoot( !sRoot.empty() ), m_bFollowLinks( links == LINKS_FOLLOWED && !bCardMode )
{
}

RageFileDriverDirect::~RageFileDriverDirect()
{
	if( m_iRootFD != -1 )
		close( m_iRootFD );
	for( int iFD: m_aiOldRootFDs )
		close( iFD );
}

bool RageFileDriverDirect::Remount( const CStdString &sNewRoot )
{
	m_sRoot = StripTrailingSlashes( sNewRoot );
	m_bHasRoot = !sNewRoot.empty();
	{
		std::lock_guard<std::mutex> lock( m_RealRootMutex );
		m_sRealRoot = "";
		if( m_iRootFD != -1 )
			m_aiOldRootFDs.push_back( m_iRootFD );
		m_iRootFD = -1;
	}
	( (DirectFilenameDB *) FDB )->SetRoot( m_sRoot, Serving() );
	FDB->FlushDirCache( "" );
	return true;
}

void RageFileDriverDirect::GetDirListing( const CStdString &sDir, const CStdString &sPattern, std::vector<CStdString> &asOut, bool bOnlyDirs, const CStdString &sPrefix )
{
	if( Serving() )
		RageFileDriver::GetDirListing( sDir, sPattern, asOut, bOnlyDirs, sPrefix );
}

CStdString RageFileDriverDirect::HostPath( const CStdString &sPath, bool *pbExists )
{
	CStdString sReal = sPath;
	const bool bExists = FDB->ResolvePath( sReal );
	if( pbExists )
		*pbExists = bExists;
	return m_sRoot + (sReal == "/" ? CStdString() : sReal);
}

CStdString RageFileDriverDirect::RealRoot( bool bFresh )
{
	std::lock_guard<std::mutex> lock( m_RealRootMutex );
	if( bFresh || m_sRealRoot.empty() )
		m_sRealRoot = RealPath( m_sRoot.empty() ? CStdString( "/" ) : m_sRoot );
	return m_sRealRoot;
}

int RageFileDriverDirect::OpenBeneathRoot( const CStdString &sHostPath, int iFlags )
{
#if defined(SYS_openat2)
	// Beneath the root is no bound when links lead out of it.
	if( m_bFollowLinks )
		return -1;
	if( sHostPath.size() < m_sRoot.size() || sHostPath.compare( 0, m_sRoot.size(), m_sRoot ) != 0 )
		return -1;
	int iRootFD;
	{
		std::lock_guard<std::mutex> lock( m_RealRootMutex );
		if( m_iRootFD == -1 )
			m_iRootFD = open( m_sRoot.empty() ? "/" : m_sRoot.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC );
		iRootFD = m_iRootFD;
	}
	if( iRootFD == -1 )
		return -1;
	size_t iStart = m_sRoot.size();
	while( iStart < sHostPath.size() && sHostPath[iStart] == '/' )
		++iStart;
	const CStdString sRelative = iStart == sHostPath.size() ? CStdString( "." ) : sHostPath.substr( iStart );
	open_how how = {};
	how.flags = (uint64_t) iFlags;
	how.resolve = RESOLVE_BENEATH;
	const int iErrno = errno;
	const long iFD = syscall( SYS_openat2, iRootFD, sRelative.c_str(), &how, sizeof(how) );
	if( iFD >= 0 )
		return (int) iFD;
	errno = iErrno;
#endif
	return -1;
}

bool RageFileDriverDirect::IsInsideRoot( const CStdString &sHostPath )
{
	if( m_bFollowLinks )
		return sHostPath.compare( 0, m_sRoot.size(), m_sRoot ) == 0 && !HasParentStep( sHostPath.substr( m_sRoot.size() ) );
	const CStdString sRealRoot = RealRoot( false );
	if( sRealRoot.empty() )
		return false;
	CStdString sProbe = sHostPath;
	for(;;)
	{
		const CStdString sReal = RealPath( sProbe );
		if( !sReal.empty() )
			return IsRealInsideRoot( sReal );
		if( errno != ENOENT && errno != ENOTDIR )
			return false;
		const CStdString sUp = HostDirname( sProbe );
		if( sUp == sProbe )
			return false;
		sProbe = sUp;
	}
}

bool RageFileDriverDirect::IsRealInsideRoot( const CStdString &sReal )
{
	const CStdString sRealRoot = RealRoot( false );
	if( sRealRoot.empty() )
		return false;
	if( IsBelow( sReal, sRealRoot ) )
		return true;
	// The root may lead elsewhere since it was looked up: judge by where it
	// leads now.
	const CStdString sRootNow = RealRoot( true );
	return !sRootNow.empty() && IsBelow( sReal, sRootNow );
}

bool RageFileDriverDirect::IsOpenFileInsideRoot( int iFD, const CStdString &sHostPath )
{
	if( m_bFollowLinks )
		return IsInsideRoot( sHostPath );
	// One look-up of where the open file really is, instead of one per
	// component of its path; it also judges the file that was opened, not
	// whatever the path leads to a moment later.
	char szLink[64], buf[PATH_MAX];
	snprintf( szLink, sizeof(szLink), "/proc/self/fd/%d", iFD );
	const ssize_t iLen = readlink( szLink, buf, sizeof(buf) - 1 );
	if( iLen <= 0 || buf[0] != '/' || iLen == (ssize_t) sizeof(buf) - 1 )
		return false;
	return IsRealInsideRoot( CStdString( buf, (size_t) iLen ) );
}

void RageFileDriverDirect::SyncFolder( const CStdString &sHostDir )
{
	SyncHostFolder( sHostDir );
}

void RageFileDriverDirect::UpdateCachedEntry( const CStdString &sHostPath )
{
	FDB->RefreshEntry( sHostPath.substr( m_sRoot.size() ) );
}

int RageFileDriverDirect::CreateParents( const CStdString &sHostPath )
{
	const CStdString sDir = HostDirname( sHostPath );
	struct stat st;
	if( stat( sDir.c_str(), &st ) == 0 )
		return S_ISDIR( st.st_mode ) ? 0 : ENOTDIR;
	if( sDir.size() <= m_sRoot.size() )
		return ENOENT;
	if( const int iErr = CreateParents( sDir ) )
		return iErr;
	if( mkdir( sDir.c_str(), 0777 ) == -1 && errno != EEXIST )
		return errno;
	UpdateCachedEntry( sDir );
	return 0;
}

RageFileBasic *RageFileDriverDirect::Open( const CStdString &sPath, int iMode, int &iError )
{
	if( !Serving() )
	{
		iError = ENOENT;
		return nullptr;
	}
	bool bCached;
	const CStdString sHost = HostPath( sPath, &bCached );
	const bool bWrite = (iMode & RageFile::WRITE) != 0;
	// A read is checked once it is open (below), unless the check needs no
	// opening (links followed); a write before it can make anything.
	if( (bWrite || m_bFollowLinks) && !IsInsideRoot( sHost ) )
	{
		iError = EACCES;
		return nullptr;
	}

	int iFD;
	if( bWrite )
	{
		if( m_bReadOnly )
		{
			iError = EROFS;
			return nullptr;
		}
		if( (iError = CreateParents( sHost )) != 0 )
			return nullptr;
		if( m_bCardMode )
			return OpenCardWrite( sHost, iMode, iError );
		iFD = open( sHost.c_str(), ((iMode & RageFile::READ) ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC | O_CLOEXEC, 0666 );
		if( iFD != -1 && !bCached )
			UpdateCachedEntry( sHost );
	}
	else
	{
		// Opened without waiting: a path leading outside the root to a pipe
		// must not stall the caller before the check below refuses it.
		iFD = OpenBeneathRoot( sHost, O_RDONLY | O_CLOEXEC | O_NONBLOCK );
		const bool bBeneath = iFD != -1;
		if( !bBeneath )
			iFD = open( sHost.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK );
		const int iOpenError = errno; // the checks below may change it
		if( !bBeneath && (iFD == -1 ? !IsInsideRoot( sHost ) : !IsOpenFileInsideRoot( iFD, sHost ) && !IsInsideRoot( sHost )) )
		{
			if( iFD != -1 )
				close( iFD );
			iError = EACCES;
			return nullptr;
		}
		errno = iOpenError;
		// Something else created it since the folder was cached.
		if( iFD != -1 && !bCached )
			UpdateCachedEntry( sHost );
	}
	if( iFD == -1 )
	{
		iError = errno;
		return nullptr;
	}

	struct stat st;
	const bool bStat = fstat( iFD, &st ) == 0;
	if( bStat && S_ISDIR( st.st_mode ) )
	{
		close( iFD );
		iError = EISDIR;
		return nullptr;
	}
	// Reads of a regular file never wait, with or without O_NONBLOCK: only
	// anything else (a pipe, a device) has it cleared.
	const bool bRegular = bStat && S_ISREG( st.st_mode );
	if( !bWrite && !bRegular )
		fcntl( iFD, F_SETFL, fcntl( iFD, F_GETFL ) & ~O_NONBLOCK );
	RageFileObjDirect *pFile = new RageFileObjDirect( iFD, sHost, iMode );
	if( !bWrite && bRegular )
		pFile->SetRegularFile( (int) std::min<off_t>( st.st_size, INT_MAX ) );
	return pFile;
}

RageFileBasic *RageFileDriverDirect::OpenCardWrite( const CStdString &sHost, int iMode, int &iError )
{
	// A hidden name beside the file: it lands in the same folder, so the
	// rename that replaces the file is atomic.
	static std::atomic<unsigned> s_iSerial( 0 );
	const CStdString sDir = HostDirname( sHost );
	const CStdString sName = sHost.substr( sDir.size() + (sDir == "/" ? 0 : 1) );
	for( int iTry = 0; iTry < 100; ++iTry )
	{
		const CStdString sTemp = ssprintf( "%s/.%s.new-%d-%u", sDir == "/" ? "" : sDir.c_str(), sName.c_str(), (int) getpid(), s_iSerial++ );
		const int iFD = open( sTemp.c_str(), ((iMode & RageFile::READ) ? O_RDWR : O_WRONLY) | O_CREAT | O_EXCL | O_CLOEXEC, 0666 );
		if( iFD != -1 )
			return new RageFileObjDirect( iFD, sHost, iMode, sTemp );
		if( errno != EEXIST )
			break;
	}
	iError = errno;
	return nullptr;
}

FileType RageFileDriverDirect::GetFileType( const CStdString &sPath )
{
	if( !Serving() )
		return TYPE_NONE;
	const FileType ft = FDB->GetFileType( sPath );
	if( ft != TYPE_NONE )
		return ft;

	// The cache may predate the file; ask the disk once.
	const CStdString sHost = HostPath( sPath );
	struct stat st;
	if( stat( sHost.c_str(), &st ) == -1 || !IsInsideRoot( sHost ) )
		return TYPE_NONE;
	// Judged as a listing judges it: a link left out there stays out.
	UpdateCachedEntry( sHost );
	return FDB->GetFileType( sPath );
}

int RageFileDriverDirect::GetFileSizeInBytes( const CStdString &sPath )
{
	if( !Serving() )
		return -1;
	const CStdString sHost = HostPath( sPath );
	struct stat st;
	if( stat( sHost.c_str(), &st ) == -1 || !S_ISREG( st.st_mode ) || !IsInsideRoot( sHost ) )
		return -1;
	return (int) std::min<off_t>( st.st_size, INT_MAX ); // saturates: a wrapped size would pass for a small file
}

int RageFileDriverDirect::GetFileHash( const CStdString &sPath )
{
	if( !Serving() )
		return -1;
	const CStdString sHost = HostPath( sPath );
	struct stat st;
	if( stat( sHost.c_str(), &st ) == -1 || !IsInsideRoot( sHost ) )
		return -1;
	return (int) ((uint32_t) st.st_size + (uint32_t) st.st_mtime);
}

// The folder is opened once, beneath the root or checked once;
// its entries are then read through the open folder, so that no entry's path
// is resolved again and none can lead anywhere else.  Links, and names the
// folder does not hold as spelled, are asked one by one as GetFileHash asks.
void RageFileDriverDirect::GetFileHashes( const CStdString &sDir, const std::vector<CStdString> &asNames, std::vector<int> &aiOut )
{
	aiOut.assign( asNames.size(), -1 );
	if( !Serving() )
		return;
	const CStdString sSlashed = sDir.empty() || sDir.back() != '/' ? sDir + "/" : sDir;
	CStdString sHostDir = HostPath( sSlashed );
	while( sHostDir.size() > m_sRoot.size() && sHostDir.back() == '/' )
		sHostDir.pop_back();
	const int iDirFlags = O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC;
	int iDirFD = OpenBeneathRoot( sHostDir, iDirFlags );
	bool bDirInside = iDirFD != -1;
	if( !bDirInside )
	{
		iDirFD = open( sHostDir.empty() ? "/" : sHostDir.c_str(), iDirFlags );
		bDirInside = iDirFD != -1 && IsOpenFileInsideRoot( iDirFD, sHostDir );
	}
	for( size_t i = 0; i < asNames.size(); ++i )
	{
		const CStdString &sName = asNames[i];
		struct stat st;
		if( !bDirInside || sName.empty() || sName.find( '/' ) != CStdString::npos ||
			fstatat( iDirFD, sName.c_str(), &st, AT_SYMLINK_NOFOLLOW ) == -1 || S_ISLNK( st.st_mode ) )
			aiOut[i] = GetFileHash( sSlashed + sName );
		else
			aiOut[i] = (int) ((uint32_t) st.st_size + (uint32_t) st.st_mtime);
	}
	if( iDirFD != -1 )
		close( iDirFD );
}

// What PopulateFileSet and GetFileHashes would read of the folder, through
// one opening of it (beneath the root, or checked once): a song folder is
// listed only to be hashed, so nothing of it is cached.
bool RageFileDriverDirect::GetFolderHashes( const CStdString &sDir, std::vector<CStdString> &asNames, std::vector<int> &aiOut )
{
	asNames.clear();
	aiOut.clear();
	if( !Serving() )
		return true;
	const CStdString sSlashed = sDir.empty() || sDir.back() != '/' ? sDir + "/" : sDir;
	bool bExists;
	CStdString sHostDir = HostPath( sSlashed, &bExists );
	// The listing shows only what the cached tree holds.
	if( !bExists )
		return true;
	while( sHostDir.size() > m_sRoot.size() && sHostDir.back() == '/' )
		sHostDir.pop_back();
	const int iDirFlags = O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC;
	int iDirFD = OpenBeneathRoot( sHostDir, iDirFlags );
	if( iDirFD == -1 )
	{
		iDirFD = open( sHostDir.empty() ? "/" : sHostDir.c_str(), iDirFlags );
		if( iDirFD != -1 && !IsOpenFileInsideRoot( iDirFD, sHostDir ) )
		{
			close( iDirFD );
			iDirFD = -1;
		}
	}
	if( iDirFD == -1 )
		return false;

	( (DirectFilenameDB *) FDB )->ReadShownEntries( iDirFD, sHostDir + "/", [&]( FileDBEntry &, const char *szName ) {
		struct stat st;
		int iHash;
		if( fstatat( iDirFD, szName, &st, AT_SYMLINK_NOFOLLOW ) == -1 || S_ISLNK( st.st_mode ) )
			iHash = GetFileHash( sSlashed + szName );
		else
			iHash = (int) ((uint32_t) st.st_size + (uint32_t) st.st_mtime);
		asNames.emplace_back( szName );
		aiOut.push_back( iHash );
	} );
	close( iDirFD );
	return true;
}

bool RageFileDriverDirect::Move( const CStdString &sOld, const CStdString &sNew )
{
	if( m_bReadOnly || !Serving() )
		return false;
	bool bExists;
	const CStdString sHostOld = HostPath( sOld, &bExists );
	// The cache may predate the file (a card write lands at its close).
	struct stat st;
	if( !bExists && lstat( sHostOld.c_str(), &st ) == -1 )
		return false;
	const CStdString sHostNew = HostPath( sNew );
	if( !IsInsideRoot( sHostOld ) || !IsInsideRoot( sHostNew ) || CreateParents( sHostNew ) != 0 )
		return false;
	if( rename( sHostOld.c_str(), sHostNew.c_str() ) == -1 )
		return false;
	// The rename is only on the disk once its folders are: without this a
	// power cut just after a safe save can still lose the new file.
	SyncFolder( HostDirname( sHostNew ) );
	if( HostDirname( sHostOld ) != HostDirname( sHostNew ) )
		SyncFolder( HostDirname( sHostOld ) );
	UpdateCachedEntry( sHostOld );
	UpdateCachedEntry( sHostNew );
	return true;
}

bool RageFileDriverDirect::Remove( const CStdString &sPath )
{
	if( m_bReadOnly || !Serving() )
		return false;
	const CStdString sHost = HostPath( sPath );
	if( sHost.size() <= m_sRoot.size() || !IsInsideRoot( HostDirname( sHost ) ) )
		return false;
	// The entry itself may be a link; removing it never touches its target.
	struct stat st;
	if( lstat( sHost.c_str(), &st ) == -1 )
		return false;
	const int iRet = S_ISDIR( st.st_mode ) ? rmdir( sHost.c_str() ) : unlink( sHost.c_str() );
	UpdateCachedEntry( sHost );
	return iRet == 0;
}

namespace
{
struct DirectEntry: public FileDriverEntry
{
	DirectEntry( const char *szType, bool bReadOnly ): FileDriverEntry( szType ), m_bReadOnly( bReadOnly ) {}
	RageFileDriver *Create( const CStdString &sRoot ) const { return new RageFileDriverDirect( sRoot, m_bReadOnly ); }
	bool m_bReadOnly;
};
const DirectEntry g_DirEntry( "dir", false );
const DirectEntry g_DirROEntry( "dirro", true );
}
