/*
 * Formats log lines, stamps them with the time and sends them to a ring of recent lines, the
 * console and two buffered files. The public logging calls, apart from keyed lines, meet in Write,
 * which holds one lock across all its outputs. Keyed lines are a separate small table in which a
 * new text replaces the old one for its key. The recent and keyed stores are fixed arrays read
 * without the lock, with atomic counts telling how much is filled.
 */
#include "core/global.h"
#include "core/RageLog.h"
#include "core/RageThreads.h"
#include "core/RageTimer.h"
#include "core/RageUtil.h"
#include "archutils/PlatformHelpers.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

RageLog *LOG = nullptr;

namespace
{
// Writes kept in the buffer before they go to disk, when not flushing per line.
const size_t FLUSH_THRESHOLD = 8192;
const char WARNING_FRAME[] = "/////////////////////////////////////////";
static_assert( sizeof(WARNING_FRAME) == 42, "a warning is framed by 41 slashes" );

// Fixed storage, so the crash handler can read it without allocating, and it
// outlives LOG.
char g_RecentLines[RageLog::NUM_RECENT_LINES][RageLog::MAX_LINE_LEN];
// Counts all lines ever written, not a position; the slot is this modulo the ring's size.
std::atomic<int> g_iRecentLinesWritten { 0 };

struct KeyedLine
{
	char szKey[64];
	char szLine[RageLog::MAX_LINE_LEN];
};
KeyedLine g_KeyedLines[RageLog::MAX_KEYED_LINES];
std::atomic<int> g_iNumKeyedLines { 0 };
// Guards every log's buffers and the shared line stores. Not a RageMutex:
// the thread layer logs through us.
std::mutex g_Lock;

void CopyTruncated( char *pDest, size_t iSize, const CStdString &s )
{
	// One byte is held back for the terminator, so longer text is cut to iSize - 1 bytes.
	const size_t iLen = std::min( s.size(), iSize - 1 );
	memcpy( pDest, s.data(), iLen );
	pDest[iLen] = 0;
}

int OpenRecreated( const CStdString &sPath )
{
	// Truncation starts both files empty each time a log is opened, and O_CLOEXEC keeps the
	// descriptors out of programs the process executes.
	const int iFD = open( sPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666 );
	if( iFD == -1 )
		fprintf( stderr, "%s\n", FormatSystemError( errno, "Couldn't open %s", sPath.c_str() ).c_str() );
	return iFD;
}

// Read from a fresh stamp, not GetSecondsSinceStart: refreshing the clock
// that game code caches per frame is not the log's business.
CStdString TimePrefix()
{
	const RageTimer now;
	// 754321 ms reads "12:34.321: "; minutes run on past 59, as there is no hour field.
	const int iMS = now.m_iSecs * 1000 + now.m_iUS / 1000;
	return ssprintf( "%02d:%02d.%03d: ", iMS / 60000, (iMS / 1000) % 60, iMS % 1000 );
}
}

// Declares s in the calling function and expects its last named parameter to be called fmt.
#define FORMAT_VA( s ) CStdString s; { va_list va; va_start( va, fmt ); s = vssprintf( fmt, va ); va_end( va ); }

RageLog::RageLog()
{
	m_bLogToDisk = m_bInfoToDisk = false;
}

RageLog::RageLog( const CStdString &sHostFolder )
{
	CStdString sFolder = sHostFolder;
	if( !sFolder.empty() && sFolder.back() != '/' )
		sFolder += '/';
	// An empty folder means the working directory, where nothing has to be created.
	if( !sFolder.empty() )
		CreateHostDirectories( sFolder.c_str() );
	m_iLogFD = OpenRecreated( sFolder + "log.txt" );
	m_iInfoFD = OpenRecreated( sFolder + "info.txt" );
}

RageLog::~RageLog()
{
	// Buffered text has to go out while the descriptors are still open.
	Flush();
	if( m_iLogFD != -1 )
		close( m_iLogFD );
	if( m_iInfoFD != -1 )
		close( m_iInfoFD );
}

void RageLog::Trace( const char *fmt, ... )
{
	FORMAT_VA( s );
	Write( 0, s );
}

void RageLog::Info( const char *fmt, ... )
{
	FORMAT_VA( s );
	Write( WRITE_TO_INFO, s );
}

void RageLog::Warn( const char *fmt, ... )
{
	FORMAT_VA( s );
	Write( WRITE_TO_INFO, WARNING_FRAME );
	// Only this line is loud; the frame lines reach the console only when log output is shown
	// there.
	Write( WRITE_TO_INFO | WRITE_LOUD, "WARNING: " + s );
	Write( WRITE_TO_INFO, WARNING_FRAME );
}

void RageLog::TraceToConsole( const char *fmt, ... )
{
	FORMAT_VA( s );
	Write( WRITE_LOUD, s );
}

void RageLog::SetKeyedLine( const CStdString &sKey, const char *fmt, ... )
{
	FORMAT_VA( s );
	std::lock_guard<std::mutex> lock( g_Lock );
	const int iNum = g_iNumKeyedLines.load();
	int i = 0;
	// Stored keys are cut to 63 characters, so the comparison is too: longer keys alike in their
	// first 63 share one entry.
	while( i < iNum && sKey.compare( 0, sizeof(g_KeyedLines[i].szKey) - 1, g_KeyedLines[i].szKey ) != 0 )
		++i;
	if( i == MAX_KEYED_LINES )
		return; // the few keys the engine uses fit; more are dropped, not grown into
	CopyTruncated( g_KeyedLines[i].szLine, sizeof(g_KeyedLines[i].szLine), s );
	if( i == iNum )
	{
		CopyTruncated( g_KeyedLines[i].szKey, sizeof(g_KeyedLines[i].szKey), sKey );
		// Raised only once line and key are in place, so a reader going by the count doesn't meet
		// a half-made new entry.
		g_iNumKeyedLines.store( iNum + 1 );
	}
}

void RageLog::SetLogCheckpoints( bool b )
{
	Checkpoints::LogCheckpoints( b );
}

void RageLog::Flush()
{
	std::lock_guard<std::mutex> lock( g_Lock );
	if( m_iLogFD != -1 )
		WriteFully( m_iLogFD, m_sLogBuffer.data(), m_sLogBuffer.size() );
	if( m_iInfoFD != -1 )
		WriteFully( m_iInfoFD, m_sInfoBuffer.data(), m_sInfoBuffer.size() );
	// Both buffers are emptied even when a file couldn't be opened.
	m_sLogBuffer.clear();
	m_sInfoBuffer.clear();
}

void RageLog::Write( int iWhere, const CStdString &sLine )
{
	// Stamped before taking the lock, which keeps the formatting out of the locked section.
	const CStdString sStamped = TimePrefix() + sLine;
	std::lock_guard<std::mutex> lock( g_Lock );

	const int iSlot = g_iRecentLinesWritten.load() % NUM_RECENT_LINES;
	CopyTruncated( g_RecentLines[iSlot], sizeof(g_RecentLines[iSlot]), sStamped );
	// Counted after the text is copied, so while the ring is first filling, a reader doesn't count
	// an unfinished line.
	g_iRecentLinesWritten.fetch_add( 1 );

	if( m_bShowLogOutput || (iWhere & WRITE_LOUD) )
		fprintf( stderr, "%s\n", sLine.c_str() );
	if( m_bLogToDisk && m_iLogFD != -1 )
		WriteToFile( m_iLogFD, m_sLogBuffer, sStamped );
	// Unlike log.txt, the info file gets the line without its time stamp, as does the console.
	if( m_bInfoToDisk && m_iInfoFD != -1 && (iWhere & WRITE_TO_INFO) )
		WriteToFile( m_iInfoFD, m_sInfoBuffer, sLine );
}

void RageLog::WriteToFile( int iFD, CStdString &sBuffer, const CStdString &sText )
{
	sBuffer += sText;
	sBuffer += '\n';
	// With m_bFlush each line is written at once; otherwise text waits until the buffer holds 8192
	// bytes or Flush is called.
	if( m_bFlush || sBuffer.size() >= FLUSH_THRESHOLD )
	{
		WriteFully( iFD, sBuffer.data(), sBuffer.size() );
		sBuffer.clear();
	}
}

int RageLog::GetNumRecentLines()
{
	return std::min<int>( g_iRecentLinesWritten.load(), NUM_RECENT_LINES );
}

const char *RageLog::GetRecentLine( int iIndex )
{
	const int iWritten = g_iRecentLinesWritten.load();
	// Index 0 is the oldest line kept: three lines after the ring has filled, reading starts at
	// slot 3. iIndex must lie below GetNumRecentLines().
	const int iFirst = iWritten > NUM_RECENT_LINES ? iWritten - NUM_RECENT_LINES : 0;
	return g_RecentLines[(iFirst + iIndex) % NUM_RECENT_LINES];
}

int RageLog::GetNumKeyedLines()
{
	return g_iNumKeyedLines.load();
}

const char *RageLog::GetKeyedLine( int iIndex )
{
	// The index isn't checked; it must lie below GetNumKeyedLines(). Entries keep the order in
	// which their keys first appeared.
	return g_KeyedLines[iIndex].szLine;
}
