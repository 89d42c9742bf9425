#ifndef LIGHTS_DRIVER_G15_H
#define LIGHTS_DRIVER_G15_H

// Shows the lamps on the G15 keyboard's display: a band per output bit and
// the arrows of two pad diagrams. A thread of its own draws and writes at most
// every 50 ms; it only copies the word under "G15LightMutex".

#include "input/LightsDriver.h"
#include "input/LightsMapper.h"
#include "core/RageThreads.h"
#include <atomic>
#include <cstdint>

class G15;

class LightsDriver_G15: public LightsDriver
{
public:
	LightsDriver_G15();
	~LightsDriver_G15() override;
	void Set( const LightsState *ls ) override;

	// 160 x 43 pixels, one byte each, 1 dark.
	static void DrawPicture( uint16_t iWord, uint8_t *pPicture );

private:
	static int Thread_Start( void *p ) { static_cast<LightsDriver_G15 *>( p )->Thread(); return 0; }
	void Thread();

	LightsOutputMapping m_Mapping;
	G15 *m_pDevice;
	std::atomic<bool> m_bConnected{ false };
	std::atomic<bool> m_bStop{ false };
	uint16_t m_iOutput = 0; // under the mutex
	RageThread m_Thread;
};

#endif
