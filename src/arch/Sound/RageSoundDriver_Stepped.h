#ifndef RAGE_SOUND_DRIVER_STEPPED_H
#define RAGE_SOUND_DRIVER_STEPPED_H

// "Stepped": mixes on the main thread at each Update, decoding in the same
// thread just before, up to RageTimer's clock and a little ahead, and
// discards the result. What is heard follows the clock exactly however fast
// a replay moves it, and a run mixes the same frames every time.

#include "arch/Sound/RageSoundDriver_Generic_Software.h"

class RageSoundDriver_Stepped: public RageSoundDriver_Generic_Software
{
public:
	RageSoundDriver_Stepped();
	// 44100 frames a second of RageTimer's clock.
	int64_t GetPosition( const RageSoundBase *pSound ) const override;
	void Update( float fDeltaSeconds ) override;

	// The frames mixed so far, and a copy of the last mixed blocks when
	// asked for (tests listen to it).
	int64_t GetMixedFrames() const { return m_iMixedTo; }
	void KeepOutput( bool b ) { m_bKeep = b; }
	std::vector<int16_t> m_Output;

private:
	int64_t m_iMixedTo;
	bool m_bKeep = false;
};

#endif
