#include "core/global.h"
#include "files/RageFileDriverTimeout.h"
#include "files/RageFile.h"
#include "files/RageFileManager.h"
#include "files/RageFileObj.h"
#include "core/RageLog.h"
#include "core/RageTimer.h"
#include "core/RageUtil.h"
#include "core/RageWorkerThread.h"
#include <cerrno>
#include <set>

namespace
{
RageMutex g_WorkersLock( "ThreadedFileWorker list" );
std::set<ThreadedFileWorker *> g_apWorkers;
float g_fTimeout = -1;

const char *const TIMED_OUT = "Operation timed out";
}

// Runs the child driver's calls, one at a time.  Callers fill the request
// fields under m_CallLock; results come back in the same fields.  A call
// that times out leaves its fields to the worker, which undoes what the late
// result did (closes a late-opened file) before it takes the next call.
class ThreadedFileWorker: public RageWorkerThread
{
public:
	enum Request
	{
		REQ_OPEN, REQ_CLOSE, REQ_READ, REQ_WRITE, REQ_FLUSH, REQ_COPY,
		REQ_LISTING, REQ_FILE_TYPE, REQ_SIZE, REQ_HASH, REQ_FLUSH_DIR_CACHE, REQ_MOVE, REQ_REMOVE
	};

	explicit ThreadedFileWorker( RageFileDriver *pChild ):
		RageWorkerThread( "ThreadedFileWorker" ), m_CallLock( "ThreadedFileWorker call" ), m_pChild( pChild )
	{
		LockMut( g_WorkersLock );
		SetTimeout( g_fTimeout );
		g_apWorkers.insert( this );
		StartThread();
	}
	~ThreadedFileWorker()
	{
		{
			LockMut( g_WorkersLock );
			g_apWorkers.erase( this );
		}
		StopThread();
		for( RageFileBasic *p: m_apDeferredClose )
			delete p;
	}

	// The call lock must be held.  fnSet fills the request fields once the
	// worker is free.  False with sError when it timed out.
	template<typename F> bool Call( Request r, CStdString &sError, F fnSet )
	{
		// A late call still running: wait for it, as long as a call may take.
		const float fTimeout = GetTimeoutSeconds();
		RageTimer start;
		while( IsTimedOut() )
		{
			if( fTimeout >= 0 && start.Ago() >= fTimeout )
			{
				sError = TIMED_OUT;
				return false;
			}
			usleep( 1000 );
		}
		fnSet();
		if( !DoRequest( r ) )
		{
			sError = TIMED_OUT;
			return false;
		}
		return true;
	}

	// Files can't be closed while the worker is stuck; they go when it is back.
	void Close( RageFileBasic *pFile )
	{
		LockMut( m_CallLock );
		CStdString sError;
		if( !Call( REQ_CLOSE, sError, [&] { m_pFile = pFile; } ) )
		{
			LockMut( m_DeferredLock );
			m_apDeferredClose.push_back( pFile );
		}
	}

	RageMutex m_CallLock;
	// Request fields.
	CStdString m_sPath, m_sPath2, m_sPattern, m_sPrefix;
	int m_iMode = 0, m_iPos = 0, m_iBytes = 0;
	bool m_bOnlyDirs = false;
	std::vector<char> m_Buffer;
	RageFileBasic *m_pFile = nullptr;
	// Result fields.
	RageFileBasic *m_pResultFile = nullptr;
	int m_iResult = 0, m_iResultSize = -1;
	CStdString m_sResultError;
	std::vector<CStdString> m_asResult;

protected:
	void HandleRequest( int iRequest )
	{
		CloseDeferred();
		m_sResultError = "";
		switch( (Request) iRequest )
		{
		case REQ_OPEN:
			m_iResult = 0;
			m_pResultFile = m_pChild->Open( m_sPath, m_iMode, m_iResult );
			m_iResultSize = m_pResultFile ? m_pResultFile->GetFileSize() : -1;
			break;
		case REQ_CLOSE:
			delete m_pFile;
			break;
		case REQ_READ:
			m_Buffer.resize( m_iBytes );
			m_iResult = SeekChild();
			if( m_iResult != -1 )
				m_iResult = m_pFile->Read( m_Buffer.data(), m_iBytes );
			if( m_iResult == -1 )
				m_sResultError = m_pFile->GetError();
			break;
		case REQ_WRITE:
			m_iResult = SeekChild();
			if( m_iResult != -1 )
				m_iResult = m_pFile->Write( m_Buffer.data(), m_Buffer.size() );
			if( m_iResult == -1 )
				m_sResultError = m_pFile->GetError();
			break;
		case REQ_FLUSH:
			m_iResult = m_pFile->Flush();
			if( m_iResult == -1 )
				m_sResultError = m_pFile->GetError();
			break;
		case REQ_COPY:
			m_pResultFile = m_pFile->Copy();
			break;
		case REQ_LISTING:
			m_asResult.clear();
			m_pChild->GetDirListing( m_sPath, m_sPattern, m_asResult, m_bOnlyDirs, m_sPrefix );
			break;
		case REQ_FILE_TYPE: m_iResult = m_pChild->GetFileType( m_sPath ); break;
		case REQ_SIZE: m_iResult = m_pChild->GetFileSizeInBytes( m_sPath ); break;
		case REQ_HASH: m_iResult = m_pChild->GetFileHash( m_sPath ); break;
		case REQ_FLUSH_DIR_CACHE: m_pChild->FlushDirCache( m_sPath ); break;
		case REQ_MOVE: m_iResult = m_pChild->Move( m_sPath, m_sPath2 ); break;
		case REQ_REMOVE: m_iResult = m_pChild->Remove( m_sPath ); break;
		}
	}

	void OnRequestTimedOut()
	{
		// Nobody will take these any more.
		delete m_pResultFile;
		m_pResultFile = nullptr;
		CloseDeferred();
	}

private:
	float GetTimeoutSeconds()
	{
		LockMut( g_WorkersLock );
		return g_fTimeout;
	}
	// Reads and writes say where they happen: after a time-out the child's
	// own position is not to be trusted.
	int SeekChild()
	{
		if( m_pFile->Tell() == m_iPos )
			return 0;
		return m_pFile->Seek( m_iPos ) == -1 ? -1 : 0;
	}
	void CloseDeferred()
	{
		std::vector<RageFileBasic *> apClose;
		{
			LockMut( m_DeferredLock );
			apClose.swap( m_apDeferredClose );
		}
		for( RageFileBasic *p: apClose )
			delete p;
	}

	RageFileDriver *m_pChild;
	RageMutex m_DeferredLock { "ThreadedFileWorker deferred" };
	std::vector<RageFileBasic *> m_apDeferredClose;
	friend class RageFileDriverTimeout;
};

namespace
{
class RageFileObjTimeout: public RageFileObj
{
public:
	RageFileObjTimeout( const std::shared_ptr<ThreadedFileWorker> &pWorker, RageFileBasic *pFile, int iFileSize, int iMode ):
		m_pWorker( pWorker ), m_pFile( pFile ), m_iFileSize( iFileSize ), m_iPos( 0 ), m_iMode( iMode )
	{
		// Each call is a round trip to the worker: gather small ones.
		EnableReadBuffering();
		if( iMode & RageFile::WRITE )
			EnableWriteBuffering();
	}
	~RageFileObjTimeout()
	{
		EmptyWriteBuf();
		m_pWorker->Close( m_pFile );
	}

	int GetFileSize() const { return m_iFileSize; }

protected:
	int ReadInternal( void *pBuf, size_t iBytes )
	{
		ThreadedFileWorker &w = *m_pWorker;
		LockMut( w.m_CallLock );
		CStdString sError;
		if( !w.Call( ThreadedFileWorker::REQ_READ, sError, [&] { w.m_pFile = m_pFile; w.m_iPos = m_iPos; w.m_iBytes = (int) iBytes; } ) )
			return Error( sError );
		if( w.m_iResult == -1 )
			return Error( w.m_sResultError );
		memcpy( pBuf, w.m_Buffer.data(), w.m_iResult );
		m_iPos += w.m_iResult;
		return w.m_iResult;
	}
	int WriteInternal( const void *pBuf, size_t iBytes )
	{
		ThreadedFileWorker &w = *m_pWorker;
		LockMut( w.m_CallLock );
		CStdString sError;
		if( !w.Call( ThreadedFileWorker::REQ_WRITE, sError, [&] {
			w.m_pFile = m_pFile;
			w.m_iPos = m_iPos;
			w.m_Buffer.assign( (const char *) pBuf, (const char *) pBuf + iBytes );
		} ) )
			return WriteFailed( sError );
		if( w.m_iResult == -1 )
			return WriteFailed( w.m_sResultError );
		m_iPos += (int) iBytes;
		m_iFileSize = std::max( m_iFileSize, m_iPos );
		return (int) iBytes;
	}
	int SeekInternal( int iOffset )
	{
		// The worker seeks before each read or write.
		m_iPos = std::max( 0, std::min( iOffset, m_iFileSize ) );
		return m_iPos;
	}
	int FlushInternal()
	{
		// A flush is what commits a file (a card's writes are kept only
		// then): after a lost write the child must never see one.
		if( m_bWriteFailed )
			return Error( "A write to this file failed" );
		ThreadedFileWorker &w = *m_pWorker;
		LockMut( w.m_CallLock );
		CStdString sError;
		if( !w.Call( ThreadedFileWorker::REQ_FLUSH, sError, [&] { w.m_pFile = m_pFile; } ) )
			return WriteFailed( sError );
		return w.m_iResult == -1 ? WriteFailed( w.m_sResultError ) : 0;
	}
	RageFileObj *CopyInternal() const
	{
		ThreadedFileWorker &w = *m_pWorker;
		LockMut( w.m_CallLock );
		CStdString sError;
		if( !w.Call( ThreadedFileWorker::REQ_COPY, sError, [&] { w.m_pFile = m_pFile; w.m_pResultFile = nullptr; } ) || w.m_pResultFile == nullptr )
			return nullptr;
		RageFileBasic *pCopy = w.m_pResultFile;
		w.m_pResultFile = nullptr;
		return new RageFileObjTimeout( m_pWorker, pCopy, m_iFileSize, m_iMode );
	}

private:
	int Error( const CStdString &sError )
	{
		SetError( sError );
		return -1;
	}
	int WriteFailed( const CStdString &sError )
	{
		m_bWriteFailed = true;
		return Error( sError );
	}
	bool m_bWriteFailed = false;

	std::shared_ptr<ThreadedFileWorker> m_pWorker;
	RageFileBasic *m_pFile;
	int m_iFileSize, m_iPos, m_iMode;
};
}

RageFileDriverTimeout::RageFileDriverTimeout( RageFileDriver *pChild, bool bOwnChild ):
	RageFileDriver( nullptr ), m_pWorker( std::make_shared<ThreadedFileWorker>( pChild ) ),
	m_pChild( pChild ), m_bOwnChild( bOwnChild )
{
}

RageFileDriverTimeout::~RageFileDriverTimeout()
{
	// Open files keep the worker; the child must outlive it, so wait for
	// the worker when this is the last user.
	m_pWorker.reset();
	if( m_bOwnChild )
		delete m_pChild;
	else if( FILEMAN )
		FILEMAN->ReleaseFileDriver( m_pChild );
}

void RageFileDriverTimeout::SetTimeout( float fSeconds )
{
	LockMut( g_WorkersLock );
	g_fTimeout = fSeconds;
	for( ThreadedFileWorker *p: g_apWorkers )
		p->SetTimeout( fSeconds );
}

float RageFileDriverTimeout::GetTimeout()
{
	LockMut( g_WorkersLock );
	return g_fTimeout;
}

RageFileBasic *RageFileDriverTimeout::Open( const CStdString &sPath, int iMode, int &iError )
{
	ThreadedFileWorker &w = *m_pWorker;
	LockMut( w.m_CallLock );
	CStdString sError;
	if( !w.Call( ThreadedFileWorker::REQ_OPEN, sError, [&] { w.m_sPath = sPath; w.m_iMode = iMode; w.m_pResultFile = nullptr; } ) )
	{
		iError = ETIMEDOUT;
		return nullptr;
	}
	if( w.m_pResultFile == nullptr )
	{
		iError = w.m_iResult;
		return nullptr;
	}
	RageFileBasic *pFile = w.m_pResultFile;
	w.m_pResultFile = nullptr;
	return new RageFileObjTimeout( m_pWorker, pFile, w.m_iResultSize, iMode );
}

void RageFileDriverTimeout::GetDirListing( const CStdString &sDir, const CStdString &sPattern, std::vector<CStdString> &asOut, bool bOnlyDirs, const CStdString &sPrefix )
{
	ThreadedFileWorker &w = *m_pWorker;
	LockMut( w.m_CallLock );
	CStdString sError;
	const bool bDone = w.Call( ThreadedFileWorker::REQ_LISTING, sError, [&] {
		w.m_sPath = sDir;
		w.m_sPattern = sPattern;
		w.m_bOnlyDirs = bOnlyDirs;
		w.m_sPrefix = sPrefix;
	} );
	if( bDone )
		asOut.insert( asOut.end(), w.m_asResult.begin(), w.m_asResult.end() );
}

namespace
{
// A path query: the result, or iFailed when the call timed out.
int PathCall( ThreadedFileWorker &w, ThreadedFileWorker::Request r, const CStdString &sPath, int iFailed, const CStdString &sPath2 = "" )
{
	LockMut( w.m_CallLock );
	CStdString sError;
	return w.Call( r, sError, [&] { w.m_sPath = sPath; w.m_sPath2 = sPath2; } ) ? w.m_iResult : iFailed;
}
}

FileType RageFileDriverTimeout::GetFileType( const CStdString &sPath ) { return (FileType) PathCall( *m_pWorker, ThreadedFileWorker::REQ_FILE_TYPE, sPath, TYPE_NONE ); }
int RageFileDriverTimeout::GetFileSizeInBytes( const CStdString &sPath ) { return PathCall( *m_pWorker, ThreadedFileWorker::REQ_SIZE, sPath, -1 ); }
int RageFileDriverTimeout::GetFileHash( const CStdString &sPath ) { return PathCall( *m_pWorker, ThreadedFileWorker::REQ_HASH, sPath, -1 ); }
void RageFileDriverTimeout::FlushDirCache( const CStdString &sPath ) { PathCall( *m_pWorker, ThreadedFileWorker::REQ_FLUSH_DIR_CACHE, sPath, 0 ); }
bool RageFileDriverTimeout::Move( const CStdString &sOld, const CStdString &sNew ) { return PathCall( *m_pWorker, ThreadedFileWorker::REQ_MOVE, sOld, 0, sNew ) != 0; }
bool RageFileDriverTimeout::Remove( const CStdString &sPath ) { return PathCall( *m_pWorker, ThreadedFileWorker::REQ_REMOVE, sPath, 0 ) != 0; }

namespace
{
struct TimeoutEntry: public FileDriverEntry
{
	TimeoutEntry(): FileDriverEntry( "timeout" ) {}
	RageFileDriver *Create( const CStdString &sRoot ) const
	{
		RageFileDriver *pChild = FILEMAN ? FILEMAN->GetFileDriver( sRoot ) : nullptr;
		if( pChild == nullptr )
		{
			if( LOG )
				LOG->Warn( "Can't mount \"timeout\": nothing is mounted at \"%s\"", sRoot.c_str() );
			return nullptr;
		}
		return new RageFileDriverTimeout( pChild, false );
	}
};
const TimeoutEntry g_TimeoutEntry;
}
