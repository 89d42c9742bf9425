/*
 * Chooses a card driver and runs the checks that take a newly found drive to ready or error.
 * ScanAndCheckDevices compares each fresh device list with the last one, which it keeps between
 * calls, and passes drives in the checking state to CheckDevice. A new drive needs two scans: the
 * first only reports it as checking, and a later one with bMount set mounts and tests it.
 */
#include "core/global.h"
#include "input/MemoryCardDriver.h"
#include "core/RageLog.h"
#include "files/RageFileDriverDirect.h"
#include "files/RageFileManager.h"
#include <algorithm>

DriverList MemoryCardDriver::m_pDriverList;
const char *const MemoryCardDriver::TEMP_MOUNT_POINT = "/@mctemptimeout/";

namespace
{
CStdString g_sPlatformDriver = "Linux";
MemoryCardDriver::FindCardProfileNameFn g_pFindCardProfileName = nullptr;
}

void MemoryCardDriver::SetPlatformDriverName( const CStdString &sName ) { g_sPlatformDriver = sName; }
void MemoryCardDriver::SetFindCardProfileNameFn( FindCardProfileNameFn pfn ) { g_pFindCardProfileName = pfn; }

MemoryCardDriver *MemoryCardDriver::Create( bool bPlatform )
{
	// A platform name that yields no driver falls back to "Null", which must therefore be
	// registered. The cast below also needs every driver in this list to derive from
	// MemoryCardDriver.
	RageDriver *pDriver = bPlatform ? m_pDriverList.Create( g_sPlatformDriver ) : nullptr;
	if( pDriver == nullptr )
		pDriver = m_pDriverList.Create( "Null" );
	ASSERT( pDriver != nullptr );
	return static_cast<MemoryCardDriver *>( pDriver );
}

void MemoryCardDriver::CheckDevice( UsbStorageDevice &d )
{
	if( !Mount( &d ) )
	{
		d.m_sError = "MountFailed";
		d.m_State = UsbStorageDevice::STATE_ERROR;
		return;
	}

	// A false result sets no state here, so WriteTest itself has to record the error in the
	// device; one left in CHECKING is tested again by the next mounting scan.
	if( WriteTest( &d ) )
	{
		d.m_State = UsbStorageDevice::STATE_READY;
		// A card driver: the card's content is untrusted, so nothing outside
		// its root is served, and the read happens on this thread.
		if( FILEMAN )
		{
			FILEMAN->Mount( new RageFileDriverDirect( d.sOsMountDir, true, true ), "dir", d.sOsMountDir, TEMP_MOUNT_POINT );
			CStdString sName;
			d.bIsNameAvailable = g_pFindCardProfileName != nullptr && g_pFindCardProfileName( TEMP_MOUNT_POINT, sName );
			d.sName = d.bIsNameAvailable ? sName : CStdString();
			// The temporary mount goes before the device is unmounted below, so no file driver
			// still points at the card by then.
			FILEMAN->Unmount( "dir", d.sOsMountDir, TEMP_MOUNT_POINT );
		}
	}

	Unmount( &d );
	if( LOG )
		LOG->Trace( "WriteTest: %s, Name: %s", d.m_State == UsbStorageDevice::STATE_ERROR ? "failed" : "succeeded", d.sName.c_str() );
}

bool MemoryCardDriver::ScanAndCheckDevices( bool bMount, std::vector<UsbStorageDevice> &vStorageDevicesOut )
{
	bool bScan = false;
	// A drive waiting for its check forces a scan even if the system reports no change; otherwise
	// it could stay in CHECKING.
	if( bMount )
		bScan = std::any_of( m_vDevicesLastSeen.begin(), m_vDevicesLastSeen.end(),
			[]( const UsbStorageDevice &d ) { return d.m_State == UsbStorageDevice::STATE_CHECKING; } );
	if( !bScan && !DevicesMayHaveChanged() )
		return false;

	const std::vector<UsbStorageDevice> vOld = m_vDevicesLastSeen;
	vStorageDevicesOut.clear();
	GetUSBStorageDevices( vStorageDevicesOut );

	for( UsbStorageDevice &d: vStorageDevicesOut )
	{
		const auto it = std::find( vOld.begin(), vOld.end(), d );
		if( it == vOld.end() )
		{
			if( LOG )
			{
				LOG->Trace( "New device connected: %s", d.sDevice.c_str() );
				LOG->Trace( "New device entering CHECKING: %s", d.sDevice.c_str() );
			}
			d.m_State = UsbStorageDevice::STATE_CHECKING;
			continue;
		}
		// The fresh list knows nothing of earlier checks, so their results are carried over. A
		// drive in error is thus not retried until a scan has missed it.
		d.m_State = it->m_State;
		d.m_sError = it->m_sError;
		d.bIsNameAvailable = it->bIsNameAvailable;
		d.sName = it->sName;
		if( d.m_State == UsbStorageDevice::STATE_CHECKING && bMount )
			CheckDevice( d );
	}

	// Stored after the checks, so the next scan inherits their results.
	m_vDevicesLastSeen = vStorageDevicesOut;
	return true;
}
