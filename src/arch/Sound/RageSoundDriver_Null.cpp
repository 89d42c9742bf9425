/*
 * Plays to no device: the decoding thread fills the rings while Update drains them through Mix
 * into a buffer that is dropped.
 */
#include "core/global.h"
#include "arch/Sound/RageSoundDriver_Null.h"

static RageDriver *Create_Null() { return new RageSoundDriver_Null; }
static DriverRegistration g_Register( RageSoundDriver::m_pDriverList, "Null", Create_Null );

RageSoundDriver_Null::RageSoundDriver_Null()
{
	m_iLastCursorPos = GetPosition( nullptr );
	StartDecodeThread();
}

RageSoundDriver_Null::~RageSoundDriver_Null()
{
	StopDecodeThread();
}

int64_t RageSoundDriver_Null::GetPosition( const RageSoundBase *pSound ) const
{
	return int64_t( RageTimer::GetSecondsSinceStart() * 44100.0 );
}

void RageSoundDriver_Null::Update( float fDeltaSeconds )
{
	int16_t buf[BLOCK_FRAMES * 2];
	// 4096 frames is about 93 ms: with the clock at 44100 and the cursor at 48000, one block
	// reaches 48256, past 48196.
	while( m_iLastCursorPos < GetPosition( nullptr ) + 4096 )
	{
		Mix( buf, BLOCK_FRAMES, m_iLastCursorPos, GetPosition( nullptr ) );
		m_iLastCursorPos += BLOCK_FRAMES;
	}
	RageSoundDriver_Generic_Software::Update( fDeltaSeconds );
}
