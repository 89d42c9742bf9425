#ifndef RAGE_SOUND_DRIVER_NULL_H
#define RAGE_SOUND_DRIVER_NULL_H

// "Null": mixes on the main thread, paced by the clock, and discards the
// result, so sounds start, advance and finish without a device.

#include "arch/Sound/RageSoundDriver_Generic_Software.h"

class RageSoundDriver_Null: public RageSoundDriver_Generic_Software
{
public:
	RageSoundDriver_Null();
	~RageSoundDriver_Null() override;
	int64_t GetPosition( const RageSoundBase *pSound ) const override;
	void Update( float fDeltaSeconds ) override;

private:
	int64_t m_iLastCursorPos;
};

#endif
