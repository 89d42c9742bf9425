/*
 * Holds the global HOOKS pointer, picks the Linux implementation and supplies the answers a
 * platform without network or clock support falls back on.
 */
#include "core/global.h"
#include "arch/ArchHooks/ArchHooks.h"
#include "arch/ArchHooks/ArchHooks_Linux.h"
#include "core/RageThreads.h"

ArchHooks *HOOKS = nullptr;

static RageMutex &TimeCritMutex()
{
	static RageMutex m( "TimeCritMutex" );
	return m;
}

ArchHooks *ArchHooks::Create()
{
	return new ArchHooks_Linux;
}

void ArchHooks::EnterTimeCriticalSection()
{
	TimeCritMutex().Lock();
	SetTimeCritical( true );
}

void ArchHooks::ExitTimeCriticalSection()
{
	// Priority drops before the lock is released, the reverse of entering, so SetTimeCritical runs
	// only under the lock.
	SetTimeCritical( false );
	TimeCritMutex().Unlock();
}

bool ArchHooks::GetNetworkInfo( CStdString &sIP, CStdString &sNetmask, CStdString &sError )
{
	sError = "Not implemented";
	return false;
}

bool ArchHooks::SetTime( tm newtime, CStdString &sError )
{
	sError = "Couldn't set the system time (Not implemented)";
	return false;
}
