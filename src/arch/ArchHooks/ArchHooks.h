#ifndef ARCH_HOOKS_H
#define ARCH_HOOKS_H

// Platform services for the rest of the engine. Created first by the engine
// main and deleted last.

#include "core/global.h"
#include <ctime>

class ArchHooks
{
public:
	// The implementation for this platform.
	static ArchHooks *Create();
	virtual ~ArchHooks() {}

	// Crash reporting and process set-up; once, at start-up.
	virtual void Init() {}
	// System and driver information, into the log.
	virtual void DumpDebugInfo() {}
	// Once per frame.
	virtual void Update( float fDeltaTime ) {}

	// The command line a restart runs again (argv[0] first). The engine main
	// sets it; unset, the current process's own command line is used.
	void SetCommandLine( const std::vector<CStdString> &asArgs ) { m_asCommandLine = asArgs; }
	// Starts a new copy of the program and ends this one with exit code 0.
	NORETURN virtual void RestartProgram() = 0;

	// Raise the process above normal priority / back to normal; best effort.
	virtual void BoostPriority() {}
	virtual void UnBoostPriority() {}

	// "" when the clipboard holds no text.
	virtual CStdString GetClipboard() { return CStdString(); }

	// Bracket a short stretch that must not be preempted (reading a time
	// stamp together with the sound position): takes "TimeCritMutex" and
	// raises the calling thread's priority.
	void EnterTimeCriticalSection();
	void ExitTimeCriticalSection();

	// Access to I/O ports for port-mapped input boards.
	virtual bool OpenMemoryRange( unsigned short iStartPort, unsigned short iBytes ) { return false; }
	virtual void CloseMemoryRange( unsigned short iStartPort, unsigned short iBytes ) {}
	// Called at the start and the end of a board's input thread.
	virtual void BeginPortIOThread() {}
	virtual void EndPortIOThread() {}

	// Bytes free for the program / in total on the disk holding the path; 0
	// with a warning when the system can't tell.
	virtual uint64_t GetDiskSpaceFree( const CStdString &sPath ) { return 0; }
	virtual uint64_t GetDiskSpaceTotal( const CStdString &sPath ) { return 0; }

	// The machine's address and netmask, or false with the reason.
	virtual bool GetNetworkInfo( CStdString &sIP, CStdString &sNetmask, CStdString &sError );

	// Sets the system's local date and time; false with "Couldn't set the
	// system time" and the reason when the system refused (on Linux the
	// program needs CAP_SYS_TIME), so a refused change is never shown as
	// done.
	virtual bool SetTime( tm newtime, CStdString &sError );

protected:
	// Raise the calling thread to time-critical priority, or put it back.
	virtual void SetTimeCritical( bool bOn ) {}

	std::vector<CStdString> m_asCommandLine;
};

extern ArchHooks *HOOKS; // global and accessible from anywhere

#endif
