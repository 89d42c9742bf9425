#ifndef LIGHTS_DRIVER_PACDRIVE_H
#define LIGHTS_DRIVER_PACDRIVE_H

// The PacDrive LED controller. The main thread only computes the 16-bit
// word; a writer thread sends the latest word when it changed, so a slow or
// stuck USB transfer never holds a frame.

#include "input/LightsDriver.h"
#include "input/LightsMapper.h"
#include "core/RageThreads.h"
#include <atomic>

class PacDrive;

class LightsDriver_PacDrive: public LightsDriver
{
public:
	LightsDriver_PacDrive();
	~LightsDriver_PacDrive() override;
	void Set( const LightsState *ls ) override;
	bool IsConnected() const { return m_bConnected; }

private:
	static int WriterThread_Start( void *p ) { static_cast<LightsDriver_PacDrive *>( p )->WriterThread(); return 0; }
	void WriterThread();

	LightsOutputMapping m_Mapping;
	PacDrive *m_pDevice;
	std::atomic<bool> m_bConnected{ false };
	RageEvent m_Event;
	uint16_t m_iWanted = 0; // under m_Event
	bool m_bShutdown = false; // under m_Event
	RageThread m_Thread;
};

#endif
