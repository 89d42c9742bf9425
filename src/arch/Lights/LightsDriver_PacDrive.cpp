/*
 * Opens the device, passes lamp words from Set to a writer thread through one shared slot, and
 * clears the outputs at the end. Set overwrites m_iWanted under m_Event, so words that arrive
 * during a slow write collapse into the last one.
 */
#include "core/global.h"
#include "arch/Lights/LightsDriver_PacDrive.h"
#include "core/RageLog.h"
#include "io/PacDrive.h"

REGISTER_LIGHTS_DRIVER_CLASS( PacDrive );

LightsDriver_PacDrive::LightsDriver_PacDrive(): m_Event( "PacDriveWriter" )
{
	m_pDevice = new PacDrive;
	if( !m_pDevice->Open() )
	{
		if( LOG ) LOG->Warn( "Could not establish a connection with PacDrive." );
		return;
	}
	LightsMapper::GetDefaultMapping( "PacDrive", m_Mapping );
	LightsMapper::LoadOutputMapping( "PacDrive", m_Mapping );
	if( !m_pDevice->Write( 0 ) )
	{
		if( LOG ) LOG->Warn( "Lost connection with PacDrive." );
		return;
	}
	m_bConnected = true;
	m_Thread.SetName( "PacDrive writer" );
	m_Thread.Create( WriterThread_Start, this );
}

LightsDriver_PacDrive::~LightsDriver_PacDrive()
{
	if( m_Thread.IsCreated() )
	{
		{
			LockMut( m_Event );
			m_bShutdown = true;
			m_Event.Signal();
		}
		// The writer uses the device without a lock, so it must have ended before the last Write(
		// 0 ) and the delete.
		m_Thread.Wait();
	}
	if( m_bConnected )
		m_pDevice->Write( 0 );
	delete m_pDevice;
}

void LightsDriver_PacDrive::Set( const LightsState *ls )
{
	if( !m_bConnected )
		return;
	const uint16_t iWord = uint16_t( m_Mapping.GetOutput( *ls, false ) & 0xFFFF );
	LockMut( m_Event );
	if( iWord != m_iWanted )
	{
		m_iWanted = iWord;
		m_Event.Signal();
	}
}

void LightsDriver_PacDrive::WriterThread()
{
	uint16_t iSent = 0; // the constructor wrote 0
	for( ;; )
	{
		uint16_t iWord;
		{
			LockMut( m_Event );
			// Compares with what was sent, not with the last request: 1 sent, then 3 and 1 again
			// before the writer wakes, sends nothing.
			while( !m_bShutdown && m_iWanted == iSent )
				m_Event.Wait();
			if( m_bShutdown )
				return;
			iWord = m_iWanted;
		}
		if( !m_pDevice->Write( iWord ) )
		{
			if( LOG ) LOG->Warn( "Lost connection with PacDrive." );
			m_bConnected = false;
			return;
		}
		iSent = iWord;
	}
}
