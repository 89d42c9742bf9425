/*
 * Runs decoding and mixing in one call chain from Update, with no thread of its own, so the clock
 * alone decides how many blocks are made.
 */
#include "core/global.h"
#include "arch/Sound/RageSoundDriver_Stepped.h"

static RageDriver *Create_Stepped() { return new RageSoundDriver_Stepped; }
static DriverRegistration g_Register( RageSoundDriver::m_pDriverList, "Stepped", Create_Stepped );

// Mixed this far ahead of what is heard, as a device's buffer would be.
static const int AHEAD_FRAMES = 4096;

RageSoundDriver_Stepped::RageSoundDriver_Stepped()
{
	DecodeWithoutThread();
	m_iMixedTo = GetPosition( nullptr );
}

int64_t RageSoundDriver_Stepped::GetPosition( const RageSoundBase * ) const
{
	// Whole-number arithmetic, so no rounding error builds up: 1000000 microseconds give 44100
	// frames.
	return RageTimer::GetMicrosecondsSinceStart() * 441 / 10000;
}

void RageSoundDriver_Stepped::Update( float fDeltaSeconds )
{
	int16_t buf[BLOCK_FRAMES * 2];
	const int64_t iHeard = GetPosition( nullptr );
	while( m_iMixedTo < iHeard + AHEAD_FRAMES )
	{
		// No thread fills the rings here, so each block mixed needs a pass before it.
		DecodePass();
		Mix( buf, BLOCK_FRAMES, m_iMixedTo, iHeard );
		if( m_bKeep )
			m_Output.insert( m_Output.end(), buf, buf + BLOCK_FRAMES * 2 );
		m_iMixedTo += BLOCK_FRAMES;
	}
	RageSoundDriver_Generic_Software::Update( fDeltaSeconds );
}
