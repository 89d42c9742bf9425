/*
 * Implements the platform hooks with Linux and POSIX calls. Refused requests usually end as a log
 * line or error text and, where there is a result, false or 0. The time-critical state is kept per
 * thread and relies on the base class calling SetTimeCritical in matched pairs. A restart uses the
 * command line given to SetCommandLine, or reads the process's own when none was set.
 */
#include "core/global.h"
#include "arch/ArchHooks/ArchHooks_Linux.h"
#include "archutils/CrashHandler.h"
#include "archutils/PlatformHelpers.h"
#include "archutils/X11Clipboard.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <gnu/libc-version.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>
#if defined(__i386__) || defined(__x86_64__)
#include <sys/io.h>
#define HAVE_IOPERM
#endif

namespace
{
// Priority changes are refused to ordinary users on most systems; say so
// once, not on every call.
void WarnOnce( std::atomic<bool> &bWarned, const CStdString &sText )
{
	// exchange sets the flag and returns its old value in one step, so of several threads failing
	// at once only one logs.
	if( !bWarned.exchange( true ) && LOG )
		LOG->Warn( "%s", sText.c_str() );
}

// The kernel ends each argument with a NUL: "game", NUL, "-x", NUL gives "game" and "-x", and an
// empty argument stays as an empty string. The list is empty when the file can't be opened.
std::vector<CStdString> ReadOwnCommandLine()
{
	std::vector<CStdString> asArgs;
	const int iFD = open( "/proc/self/cmdline", O_RDONLY | O_CLOEXEC );
	if( iFD == -1 )
		return asArgs;
	CStdString sAll;
	char szBuf[4096];
	ssize_t iGot;
	while( (iGot = read( iFD, szBuf, sizeof(szBuf) )) > 0 )
		sAll.append( szBuf, iGot );
	close( iFD );
	for( size_t iStart = 0; iStart < sAll.size(); )
	{
		const size_t iEnd = sAll.find( '\0', iStart );
		asArgs.push_back( sAll.substr( iStart, iEnd - iStart ) );
		if( iEnd == CStdString::npos )
			break;
		iStart = iEnd + 1;
	}
	return asArgs;
}

thread_local int t_iTimeCriticalDepth = 0;
thread_local int t_iOldPolicy = SCHED_OTHER;
thread_local sched_param t_OldParam;
}

void ArchHooks_Linux::Init()
{
	CrashHandler::InstallCrashHandler();
}

void ArchHooks_Linux::DumpDebugInfo()
{
	if( LOG == nullptr )
		return;
	utsname u;
	if( uname( &u ) == 0 )
		LOG->Info( "OS: %s %s %s (%s)", u.sysname, u.release, u.version, u.machine );
	LOG->Info( "C library: glibc %s", gnu_get_libc_version() );
	LOG->Info( "Processors: %ld", sysconf( _SC_NPROCESSORS_ONLN ) );
	struct sysinfo si;
	if( sysinfo( &si ) == 0 )
		LOG->Info( "Memory: %llu MB total, %llu MB free",
			(unsigned long long) si.totalram * si.mem_unit / (1024 * 1024),
			(unsigned long long) si.freeram * si.mem_unit / (1024 * 1024) );
	LOG->Info( "Executable: %s", GetExecutablePath().c_str() );
}

// The child becomes the new program while this process exits, so the new copy has a different
// process ID. A failed fork is logged, and this process still ends.
void ArchHooks_Linux::RestartProgram()
{
	std::vector<CStdString> asArgs = m_asCommandLine.empty() ? ReadOwnCommandLine() : m_asCommandLine;
	const CStdString sExe = GetExecutablePath();
	if( LOG )
	{
		LOG->Trace( "Restarting %s", sExe.c_str() );
		// _exit below doesn't flush buffers the way exit does, so the log is flushed here.
		LOG->Flush();
	}
	std::vector<char *> apArgs;
	// The pointers refer into asArgs, which must stay unchanged until execv. The list is built
	// before the fork because allocating in the child could hang on a lock another thread held.
	for( CStdString &s : asArgs )
		apArgs.push_back( &s[0] );
	apArgs.push_back( nullptr );

	const pid_t iPid = fork();
	if( iPid == 0 )
	{
		execv( sExe.c_str(), apArgs.data() );
		// Only reached when execv failed; _exit keeps the child from running the parent's exit
		// handlers.
		_exit( 127 );
	}
	if( iPid == -1 && LOG )
		LOG->Warn( "%s", FormatSystemError( errno, "RestartProgram: fork failed" ).c_str() );
	// The engine may be half shut down; leave without running destructors.
	_exit( 0 );
}

void ArchHooks_Linux::BoostPriority()
{
	static std::atomic<bool> s_bWarned { false };
	if( setpriority( PRIO_PROCESS, 0, -5 ) == -1 )
		WarnOnce( s_bWarned, FormatSystemError( errno, "Couldn't raise the process priority" ) );
}

void ArchHooks_Linux::UnBoostPriority()
{
	static std::atomic<bool> s_bWarned { false };
	if( setpriority( PRIO_PROCESS, 0, 0 ) == -1 )
		WarnOnce( s_bWarned, FormatSystemError( errno, "Couldn't restore the process priority" ) );
}

// Depth goes 0, 1, 2 on two nested entries and 2, 1, 0 on the way out: only 0 to 1 raises the
// priority and only 1 to 0 restores it.
void ArchHooks_Linux::SetTimeCritical( bool bOn )
{
	// Sections nest (the lock is recursive): change the priority only at the
	// outermost one.
	if( bOn && t_iTimeCriticalDepth++ != 0 )
		return;
	if( !bOn && --t_iTimeCriticalDepth != 0 )
		return;

	// Remembered for the whole process, so after one refusal later sections skip the attempt.
	static std::atomic<bool> s_bRefused { false };
	if( bOn )
	{
		if( s_bRefused )
			return;
		// Saved first, so the outermost exit can put back the thread's own policy and not an
		// assumed default.
		pthread_getschedparam( pthread_self(), &t_iOldPolicy, &t_OldParam );
		sched_param param;
		param.sched_priority = sched_get_priority_max( SCHED_FIFO );
		const int iErr = pthread_setschedparam( pthread_self(), SCHED_FIFO, &param );
		if( iErr != 0 )
		{
			static std::atomic<bool> s_bWarned { false };
			s_bRefused = true;
			WarnOnce( s_bWarned, FormatSystemError( iErr, "Couldn't raise a thread to time-critical priority" ) );
		}
	}
	else if( !s_bRefused )
		pthread_setschedparam( pthread_self(), t_iOldPolicy, &t_OldParam );
}

bool ArchHooks_Linux::OpenMemoryRange( unsigned short iStartPort, unsigned short iBytes )
{
	if( LOG )
		LOG->Trace( "ArchHooks_Linux::OpenMemoryRange( %u, %u )", iStartPort, iBytes );
#if defined(HAVE_IOPERM)
	if( ioperm( iStartPort, iBytes, 1 ) == 0 )
		return true;
	if( LOG )
		LOG->Trace( "%s", FormatSystemError( errno, "ioperm" ).c_str() );
#endif
	return false;
}

void ArchHooks_Linux::CloseMemoryRange( unsigned short iStartPort, unsigned short iBytes )
{
	if( LOG )
		LOG->Trace( "CloseMemoryRange( %u, %u )", iStartPort, iBytes );
#if defined(HAVE_IOPERM)
	ioperm( iStartPort, iBytes, 0 );
#endif
}

// Until the virtual file system maps paths to the disk, a path here is a host
// path.
static bool GetDiskStats( const CStdString &sPath, struct statvfs &st )
{
	if( statvfs( sPath.c_str(), &st ) == 0 )
		return true;
	if( LOG )
		LOG->Warn( "%s", FormatSystemError( errno, "GetDiskSpace() failed" ).c_str() );
	return false;
}

uint64_t ArchHooks_Linux::GetDiskSpaceFree( const CStdString &sPath )
{
	struct statvfs st;
	// f_bavail counts the blocks ordinary users may take, without those reserved for root. The
	// cast makes the product 64 bits wide: 2,000,000 blocks of 4096 bytes are 8,192,000,000, too
	// many for 32.
	return GetDiskStats( sPath, st ) ? uint64_t( st.f_bavail ) * st.f_frsize : 0;
}

uint64_t ArchHooks_Linux::GetDiskSpaceTotal( const CStdString &sPath )
{
	struct statvfs st;
	return GetDiskStats( sPath, st ) ? uint64_t( st.f_blocks ) * st.f_frsize : 0;
}

// Takes the first IPv4 interface that is up and isn't loopback. On failure sIP and sNetmask are
// left untouched.
bool ArchHooks_Linux::GetNetworkInfo( CStdString &sIP, CStdString &sNetmask, CStdString &sError )
{
	ifaddrs *pList;
	if( getifaddrs( &pList ) == -1 )
	{
		sError = FormatSystemError( errno, "getifaddrs" );
		return false;
	}
	bool bFound = false;
	for( ifaddrs *p = pList; p && !bFound; p = p->ifa_next )
	{
		if( p->ifa_addr == nullptr || p->ifa_netmask == nullptr || p->ifa_addr->sa_family != AF_INET )
			continue;
		if( !(p->ifa_flags & IFF_UP) || (p->ifa_flags & IFF_LOOPBACK) )
			continue;
		char szAddr[INET_ADDRSTRLEN], szMask[INET_ADDRSTRLEN];
		inet_ntop( AF_INET, &((sockaddr_in *) p->ifa_addr)->sin_addr, szAddr, sizeof(szAddr) );
		inet_ntop( AF_INET, &((sockaddr_in *) p->ifa_netmask)->sin_addr, szMask, sizeof(szMask) );
		sIP = szAddr;
		sNetmask = szMask;
		bFound = true;
	}
	freeifaddrs( pList );
	if( !bFound )
		sError = "No network interface is up";
	return bFound;
}

bool ArchHooks_Linux::SetTime( tm newtime, CStdString &sError )
{
	// The caller's DST flag belongs to the time it started from: let mktime
	// decide, or a change across DST shifts the hour.
	newtime.tm_isdst = -1;
	timespec ts;
	// Gives the message below a reason if mktime returns -1 without setting errno.
	errno = EINVAL;
	ts.tv_sec = mktime( &newtime );
	ts.tv_nsec = 0;
	if( ts.tv_sec != -1 && clock_settime( CLOCK_REALTIME, &ts ) == 0 )
		return true;
	sError = FormatSystemError( errno, "Couldn't set the system time" );
	if( LOG )
		LOG->Warn( "%s", sError.c_str() );
	return false;
}

CStdString ArchHooks_Linux::GetClipboard()
{
	return X11Clipboard::GetText( 1.0f );
}
