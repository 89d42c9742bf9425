#ifndef ARCADE_SERVICE_H
#define ARCADE_SERVICE_H

// What the operator's pages show of the machine: the build identity, the kind
// of input board in use, the card hub, uptime, disk, crash logs, machine edits
// and scores. Themes reach it through the Lua functions of the same names;
// the arcade start screen and the music choice use the input type and hub.

#include "core/global.h"
#include <vector>

class USBDevice;

namespace ArcadeService
{
	// "build DATE-NNN" and "HLCY-W-DATE-NNN-P" (the number in at least three
	// upper-case hex digits).
	CStdString FormatBuildText( const CStdString &sDate, unsigned long iNumber );
	CStdString FormatBuildSerial( const CStdString &sDate, unsigned long iNumber );
	// The same for this build (GetVersionDate and the build number).
	CStdString GetBuildText();
	CStdString MakeBuildSerial();

	// "ZYNIO", "PIUIO", "Home", or empty until a board or the start screen
	// names it.
	void SetInputType( const CStdString &sType );
	const CStdString &GetInputType();

	// A hub for the players' cards: a device or interface of the hub class.
	// A bus's root hub belongs to the host controller, not to the cabinet,
	// so it does not count.
	bool HubIsConnected( const std::vector<USBDevice> &aDevices );
	bool HubIsConnected();

	// "HH:MM:SS" with hours not wrapped at a day.
	CStdString FormatUptime( unsigned iSeconds );
	CStdString GetUptime();
	// "<address>, Netmask: <mask>", or the platform's reason.
	CStdString GetIP();
	// The drive holding the base folder's "UserPacks/", as FormatByteCount.
	CStdString GetDiskSpaceFree();
	CStdString GetDiskSpaceTotal();
	int GetNumCrashLogs();
	int GetNumMachineEdits();
	int GetNumMachineScores();
	int GetNumIOErrors();

	// The machine's patch revision, as the patch screen reads it (1 unless
	// "Data/patch/patch.xml" names another); tests may plug in their own.
	int GetRevision();
	typedef int (*RevisionFn)();
	// Tests only: the default reads the machine's patch file, as the engine does.
	void SetRevisionFn( RevisionFn pfn );
}

#endif
