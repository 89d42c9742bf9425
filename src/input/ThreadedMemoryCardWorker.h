#ifndef THREADED_MEMORY_CARD_WORKER_H
#define THREADED_MEMORY_CARD_WORKER_H

// The thread "MemoryCardWorker": every call into the memory-card driver
// (scans, mounts, write tests, flushes) happens here, behind time-outs, so
// a card that hangs mid-operation cannot freeze the game.

#include "core/global.h"
#include "core/RageThreads.h"
#include "core/RageWorkerThread.h"
#include "input/UsbStorageDevice.h"
#include <atomic>
#include <memory>

class MemoryCardDriver;

class ThreadedMemoryCardWorker: public RageWorkerThread
{
public:
	ThreadedMemoryCardWorker();
	~ThreadedMemoryCardWorker();

	// False at once while timed out; else true when the request finished in
	// time and (for Mount) the driver mounted the card.
	bool Mount( const UsbStorageDevice *pDevice );
	bool Unmount( const UsbStorageDevice *pDevice );

	// 0: detect and check cards; 2: paused (no scan runs).
	void SetMountThreadState( int iState ) { m_iMountThreadState = iState; }

	// The devices the worker saw since the last call; false when none.
	bool TakeNewDevices( std::vector<UsbStorageDevice> &vDevicesOut );

protected:
	void HandleRequest( int iRequest );
	void OnRequestTimedOut();
	void OnHeartbeat();

private:
	enum { REQ_MOUNT, REQ_UNMOUNT };

	std::unique_ptr<MemoryCardDriver> m_pDriver;
	std::atomic<int> m_iMountThreadState;

	UsbStorageDevice m_RequestDevice;
	bool m_bResult;

	RageMutex m_UsbStorageDevicesMutex;
	bool m_bUsbStorageDevicesChanged;
	std::vector<UsbStorageDevice> m_aUsbStorageDevices;

	// Worker thread only.
	std::vector<UsbStorageDevice> m_aMountedDevices;
};

#endif
