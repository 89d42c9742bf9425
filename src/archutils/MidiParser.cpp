#include "core/global.h"
#include "archutils/MidiParser.h"

int MidiParser::DataBytes( uint8_t iStatus )
{
	if( iStatus < 0x80 )
		return 0;
	if( iStatus < 0xF0 )
		return ( iStatus & 0xF0 ) == 0xC0 || ( iStatus & 0xF0 ) == 0xD0 ? 1 : 2;
	switch( iStatus )
	{
	case 0xF1: case 0xF3: return 1; // time code quarter frame, song select
	case 0xF2: return 2;            // song position
	default: return 0;
	}
}

void MidiParser::Feed( const uint8_t *p, size_t iSize )
{
	for( size_t i = 0; i < iSize; ++i )
		Feed( p[i] );
}

void MidiParser::Feed( uint8_t iByte )
{
	MidiMessage m;
	if( iByte >= 0xF8 )
	{
		// Real time: may come anywhere and changes nothing of what it interrupts.
		m.iStatus = iByte;
		m_Message( m );
		return;
	}
	if( iByte >= 0x80 )
	{
		m_bSysEx = iByte == 0xF0;
		m_iHave = 0;
		// System common and exclusive messages end running status.
		m_iRunning = ( iByte < 0xF0 || DataBytes( iByte ) > 0 ) ? iByte : 0;
		if( iByte >= 0xF0 && iByte != 0xF0 && iByte != 0xF7 && DataBytes( iByte ) == 0 )
		{
			if( iByte != 0xF4 && iByte != 0xF5 ) // undefined
			{
				m.iStatus = iByte;
				m_Message( m );
			}
		}
		return;
	}
	if( m_bSysEx || m_iRunning == 0 )
		return; // exclusive data, or stray data
	m_aiData[m_iHave++] = iByte;
	if( m_iHave < DataBytes( m_iRunning ) )
		return;
	m.iStatus = m_iRunning;
	m.iData1 = m_aiData[0];
	m.iData2 = m_iHave > 1 ? m_aiData[1] : 0;
	m_iHave = 0;
	// System common messages have no running status.
	if( m_iRunning >= 0xF0 )
		m_iRunning = 0;
	m_Message( m );
}
