/*
 * Drives a board through x86 port reads and writes, from a thread that starts once the ports are
 * open. Each pass goes through the sensor phases and merges their reads into a single word of 32
 * buttons.
 */
#include "core/global.h"
#include "arch/InputHandler/InputHandler_MK3.h"
#include "archutils/IoPorts.h"
#include "core/RageLog.h"

REGISTER_INPUT_HANDLER_CLASS( MK3 );

namespace
{
const uint16_t FIRST_PORT = 0x2A0, NUM_PORTS = 8;
}

void InputHandler_MK3::WritePorts( uint32_t iData )
{
	// 0x12345678 puts 0x5678 on port 0x2A2 and 0x1234 on port 0x2A0.
	GetIoPorts()->Out16( 0x2A2, uint16_t( iData & 0xFFFF ) );
	GetIoPorts()->Out16( 0x2A0, uint16_t( iData >> 16 ) );
}

uint32_t InputHandler_MK3::ReadPorts()
{
	const uint32_t iHigh = GetIoPorts()->In16( 0x2A4 );
	const uint32_t iLow = GetIoPorts()->In16( 0x2A6 );
	return ( iHigh << 16 ) | iLow;
}

InputHandler_MK3::InputHandler_MK3()
{
	if( !GetIoPorts()->Open( FIRST_PORT, NUM_PORTS ) )
	{
		if( LOG ) LOG->Warn( "InputHandler_MK3 requires root privileges to run." );
		return;
	}
	m_bFoundDevice = true;
	LightsMapper::GetDefaultMapping( "MK3", m_Mapping );
	LightsMapper::LoadOutputMapping( "MK3", m_Mapping );
	m_Thread.Start( "MK3 thread", [this] { Pass(); } );
}

InputHandler_MK3::~InputHandler_MK3()
{
	// The thread must end before the lamps are cleared, or a later pass could light them again,
	// and before the ports are closed under it.
	m_Thread.Stop();
	if( m_bFoundDevice )
		WritePorts( 0 );
	GetIoPorts()->Close( FIRST_PORT, NUM_PORTS );
}

void InputHandler_MK3::Pass()
{
	uint32_t iOutput = BoardInput::OutputWord( m_Mapping, false );
	uint32_t iCombined = 0;
	for( int k = 0; k < BoardInput::NUM_PHASES; ++k )
	{
		iOutput = BoardInput::PhaseOutput( iOutput, k );
		WritePorts( iOutput );
		// Pressed inputs read 0, so the inverse is ORed in: a button seen in just one phase counts
		// as pressed for the whole pass.
		iCombined |= ~ReadPorts();
	}
	BoardInput::ReportButtons( this, iCombined, 32 );
}

void InputHandler_MK3::GetDevicesAndDescriptions( std::vector<InputDevice> &vDevices, std::vector<CStdString> &vDescriptions )
{
	if( !m_bFoundDevice )
		return;
	vDevices.push_back( DEVICE_JOY1 );
	vDescriptions.push_back( "MK3" );
}
