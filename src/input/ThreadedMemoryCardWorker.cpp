/*
 * Runs memory-card work on its own thread and hands the results back to the game. Mount and
 * Unmount copy the device into m_RequestDevice and post a request, which HandleRequest carries out
 * with the driver. Between requests, OnHeartbeat scans for cards and leaves the newest list under
 * the mutex for TakeNewDevices.
 */
#include "core/global.h"
#include "input/ThreadedMemoryCardWorker.h"
#include "config/Preference.h"
#include "core/RageLog.h"
#include "input/MemoryCardDriver.h"
#include <algorithm>

static Preference<bool> g_bMemoryCards( "MemoryCards", true );

ThreadedMemoryCardWorker::ThreadedMemoryCardWorker():
	RageWorkerThread( "MemoryCardWorker" ),
	m_pDriver( MemoryCardDriver::Create( g_bMemoryCards ) ),
	m_iMountThreadState( 0 ),
	m_bResult( false ),
	m_UsbStorageDevicesMutex( "UsbStorageDevicesMutex" ),
	m_bUsbStorageDevicesChanged( false )
{
	// The thread starts last because its handlers use the driver, the mutex and the state set up
	// above.
	SetHeartbeat( 0.1f );
	StartThread();
}

ThreadedMemoryCardWorker::~ThreadedMemoryCardWorker()
{
	// Members are destroyed after this body, so the thread has to end while its driver and lists
	// still exist.
	StopThread();
}

bool ThreadedMemoryCardWorker::Mount( const UsbStorageDevice *pDevice )
{
	ASSERT( TimeoutEnabled() );
	if( IsTimedOut() )
		return false;
	// A copy, since after a time-out the caller's device may be gone while the worker still uses
	// it.
	m_RequestDevice = *pDevice;
	if( !DoRequest( REQ_MOUNT ) )
		return false;
	return m_bResult;
}

bool ThreadedMemoryCardWorker::Unmount( const UsbStorageDevice *pDevice )
{
	ASSERT( TimeoutEnabled() );
	if( IsTimedOut() )
		return false;
	m_RequestDevice = *pDevice;
	return DoRequest( REQ_UNMOUNT );
}

void ThreadedMemoryCardWorker::HandleRequest( int iRequest )
{
	switch( iRequest )
	{
	case REQ_MOUNT:
		m_bResult = m_pDriver->Mount( &m_RequestDevice );
		// Also after a failed mount: the driver may have done half of it,
		// and a time-out unmounts everything listed here.
		m_aMountedDevices.push_back( m_RequestDevice );
		break;
	case REQ_UNMOUNT:
	{
		m_pDriver->Unmount( &m_RequestDevice );
		const auto it = std::find( m_aMountedDevices.begin(), m_aMountedDevices.end(), m_RequestDevice );
		if( it == m_aMountedDevices.end() )
		{
			if( LOG )
				LOG->Warn( "Unmounted a device that wasn't mounted" );
		}
		else
			m_aMountedDevices.erase( it );
		break;
	}
	}
}

void ThreadedMemoryCardWorker::OnRequestTimedOut()
{
	for( UsbStorageDevice &d: m_aMountedDevices )
		m_pDriver->Unmount( &d );
	m_aMountedDevices.clear();
}

void ThreadedMemoryCardWorker::OnHeartbeat()
{
	if( m_iMountThreadState == 2 )
		return;
	std::vector<UsbStorageDevice> aDevices;
	if( !m_pDriver->ScanAndCheckDevices( m_iMountThreadState == 0, aDevices ) )
		return;
	// Locked only after the scan, so a slow driver does not hold up TakeNewDevices.
	LockMut( m_UsbStorageDevicesMutex );
	m_aUsbStorageDevices = aDevices;
	m_bUsbStorageDevicesChanged = true;
}

bool ThreadedMemoryCardWorker::TakeNewDevices( std::vector<UsbStorageDevice> &vDevicesOut )
{
	LockMut( m_UsbStorageDevicesMutex );
	if( !m_bUsbStorageDevicesChanged )
		return false;
	vDevicesOut = m_aUsbStorageDevices;
	m_aUsbStorageDevices.clear();
	m_bUsbStorageDevicesChanged = false;
	return true;
}
