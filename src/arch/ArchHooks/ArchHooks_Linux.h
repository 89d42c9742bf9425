/*
 * Declares the Linux hooks that ArchHooks::Create returns; whatever isn't overridden here, such as
 * BeginPortIOThread, keeps the base class's default.
 */
#ifndef ARCH_HOOKS_LINUX_H
#define ARCH_HOOKS_LINUX_H

#include "arch/ArchHooks/ArchHooks.h"

class ArchHooks_Linux: public ArchHooks
{
public:
	void Init() override;
	void DumpDebugInfo() override;
	NORETURN void RestartProgram() override;
	void BoostPriority() override;
	void UnBoostPriority() override;
	// The X11 CLIPBOARD selection, waiting at most a second for its owner.
	CStdString GetClipboard() override;
	bool OpenMemoryRange( unsigned short iStartPort, unsigned short iBytes ) override;
	void CloseMemoryRange( unsigned short iStartPort, unsigned short iBytes ) override;
	uint64_t GetDiskSpaceFree( const CStdString &sPath ) override;
	uint64_t GetDiskSpaceTotal( const CStdString &sPath ) override;
	bool GetNetworkInfo( CStdString &sIP, CStdString &sNetmask, CStdString &sError ) override;
	bool SetTime( tm newtime, CStdString &sError ) override;

protected:
	// Reached through EnterTimeCriticalSection and ExitTimeCriticalSection, which hold the lock
	// around it; each call with true needs one with false.
	void SetTimeCritical( bool bOn ) override;
};

#endif
