/*
 * Collects facts about the machine as display text or plain counts. Build and uptime text come in
 * pairs: a Format function that works on the values it is given, and a getter that feeds it the
 * current ones. The input type and the revision function are kept in globals that their setters
 * replace, while disk, network and file figures are asked for again at each call. Edits or scores
 * that can't be read count as 0.
 */
#include "core/global.h"
#include "arcade/ArcadeService.h"
#include "arcade/ScreenArcadePatch.h"
#include "arch/ArchHooks/ArchHooks.h"
#include "config/XmlFile.h"
#include "core/BuildInfo.h"
#include "core/RageLog.h"
#include "core/RageTimer.h"
#include "core/RageUtil.h"
#include "engine/InitialMounts.h"
#include "engine/ScreenSystemLayer.h"
#include "files/RageFileHelpers.h"
#include "files/RageFileManager.h"
#include "gamestate/ProfileManager.h"
#include "io/USBDevice.h"
#include "io/UsbBoardError.h"
#include <memory>
#include <sys/stat.h>

namespace
{
CStdString g_sInputType;
ArcadeService::RevisionFn g_pRevisionFn = nullptr;

// The platform's answers; tools run without the engine's hooks.
ArchHooks &Hooks()
{
	// Made at the first call that finds no engine hooks, then kept. HOOKS is tested first each
	// time, so the engine's own take over as soon as they exist.
	static std::unique_ptr<ArchHooks> pOwn;
	if( HOOKS != nullptr )
		return *HOOKS;
	if( !pOwn )
		pOwn.reset( ArchHooks::Create() );
	return *pOwn;
}

// The host folder the disk figures are taken of; made when missing so that a
// fresh machine reports its drive rather than a failure.
CStdString UserPacksHostDir()
{
	// No base folder (a tool without the file system): nothing to measure.
	if( GetBaseDir().empty() )
		return CStdString();
	const CStdString sDir = GetBaseDir() + "UserPacks/";
	// An existing folder makes mkdir fail, which is the normal case, so the result is ignored.
	// Only the last level is created.
	mkdir( sDir.c_str(), 0755 );
	return sDir;
}
}

CStdString ArcadeService::FormatBuildText( const CStdString &sDate, unsigned long iNumber )
{
	return ScreenSystemLayer::FormatBuild( sDate, iNumber );
}

CStdString ArcadeService::FormatBuildSerial( const CStdString &sDate, unsigned long iNumber )
{
	// The number is padded to three hex digits but never cut: 26 gives 01A and 4096 gives 1000.
	return ssprintf( "HLCY-%c-%s-%03lX-%c", 'W', sDate.c_str(), iNumber, 'P' );
}

CStdString ArcadeService::GetBuildText()
{
	return FormatBuildText( GetVersionDate(), BuildInfo::GetBuildNumber() );
}

CStdString ArcadeService::MakeBuildSerial()
{
	return FormatBuildSerial( GetVersionDate(), BuildInfo::GetBuildNumber() );
}

void ArcadeService::SetInputType( const CStdString &sType ) { g_sInputType = sType; }
const CStdString &ArcadeService::GetInputType() { return g_sInputType; }

bool ArcadeService::HubIsConnected( const std::vector<USBDevice> &aDevices )
{
	// 9 is the USB class code for hubs. Some devices declare the class on an interface instead, so
	// either place counts.
	for( const USBDevice &d: aDevices )
		if( !d.IsRootHub() && ( d.m_iDeviceClass == 9 || d.HasHubInterface() ) )
			return true;
	return false;
}

bool ArcadeService::HubIsConnected()
{
	std::vector<USBDevice> aDevices;
	ListUSBDevices( aDevices );
	return HubIsConnected( aDevices );
}

CStdString ArcadeService::FormatUptime( unsigned iSeconds )
{
	// Only minutes and seconds wrap: 90061 seconds give 25:01:01.
	return ssprintf( "%02u:%02u:%02u", iSeconds / 3600, iSeconds / 60 % 60, iSeconds % 60 );
}

CStdString ArcadeService::GetUptime()
{
	const float fSeconds = RageTimer::GetSecondsSinceStart( true );
	// Converting a negative float to unsigned is undefined in C++, so anything not above zero
	// becomes 0. Fractions of a second are dropped.
	return FormatUptime( fSeconds > 0 ? (unsigned) fSeconds : 0 );
}

CStdString ArcadeService::GetIP()
{
	CStdString sIP, sNetmask, sError;
	if( !Hooks().GetNetworkInfo( sIP, sNetmask, sError ) )
		return sError;
	return ssprintf( "%s, Netmask: %s", sIP.c_str(), sNetmask.c_str() );
}

CStdString ArcadeService::GetDiskSpaceFree()
{
	return FormatByteCount( Hooks().GetDiskSpaceFree( UserPacksHostDir() ) );
}

CStdString ArcadeService::GetDiskSpaceTotal()
{
	return FormatByteCount( Hooks().GetDiskSpaceTotal( UserPacksHostDir() ) );
}

int ArcadeService::GetNumCrashLogs()
{
	std::vector<CStdString> asFiles;
	GetDirListing( "Data/crashinfo-*.txt", asFiles );
	return (int) asFiles.size();
}

int ArcadeService::GetNumMachineEdits()
{
	if( PROFILEMAN == nullptr )
		return 0;
	std::vector<CStdString> asEntries;
	GetDirListing( PROFILEMAN->GetProfileDir( PROFILE_SLOT_MACHINE ) + "Edits/*", asEntries );
	return (int) asEntries.size();
}

int ArcadeService::GetNumMachineScores()
{
	// A missing file, an unloadable one and one without the scores node all return 0; only the log
	// tells them apart.
	const CStdString sPath = "Data/MachineProfile/Stats.xml";
	if( !IsAFile( sPath ) )
	{
		LOG->Warn( "There is no Stats.xml file!" );
		return 0;
	}
	XmlNode xml;
	if( !xml.LoadFromFile( sPath ) )
	{
		LOG->Trace( "Stats.xml unloadable!" );
		return 0;
	}
	const XmlNode *pScores = xml.GetChild( "SongScores" );
	if( pScores == nullptr )
	{
		LOG->Warn( "Error loading scores: <SongScores> node missing" );
		return 0;
	}
	// Counts the direct children of the node, however much is nested below each.
	return (int) pScores->GetChildren().size();
}

int ArcadeService::GetNumIOErrors()
{
	return UsbBoardError::GetCount();
}

int ArcadeService::GetRevision()
{
	// A plugged-in function wins; setting it back to null restores the patch screen's answer.
	return g_pRevisionFn ? g_pRevisionFn() : ScreenArcadePatch::GetRevision();
}

void ArcadeService::SetRevisionFn( RevisionFn pfn ) { g_pRevisionFn = pfn; }
