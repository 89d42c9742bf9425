/*
 * Turns the events of one Linux evdev device into joystick button reports. The constructor maps
 * the device's axis and key codes to buttons; Read then drains the queue, stamps each event with a
 * time on RageTimer's clock and passes it to Handle, which looks the code up in those maps. When
 * the kernel reports lost events, Handle skips to the next report and Resync reads the full state
 * instead. Once the device is gone, Read closes the object and returns false from then on.
 */
#include "core/global.h"
#include "arch/InputHandler/EvdevJoystick.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "input/InputFilter.h"
#include "input/InputHandler.h"

#include <cerrno>
#include <time.h>

namespace
{
struct AxisButtons { int iCode; DeviceButton neg, pos; };
// One pairing for every read, whose names match the axes.
const AxisButtons g_AxisButtons[] =
{
	{ ABS_X, JOY_LEFT, JOY_RIGHT },
	{ ABS_Y, JOY_UP, JOY_DOWN },
	{ ABS_Z, JOY_Z_UP, JOY_Z_DOWN },
	{ ABS_RX, JOY_ROT_LEFT, JOY_ROT_RIGHT },
	{ ABS_RY, JOY_ROT_UP, JOY_ROT_DOWN },
	{ ABS_RZ, JOY_ROT_Z_UP, JOY_ROT_Z_DOWN },
	{ ABS_THROTTLE, JOY_AUX_1, JOY_AUX_2 },
	{ ABS_RUDDER, JOY_AUX_3, JOY_AUX_4 },
};

int64_t ClockMicroseconds( clockid_t clock )
{
	timespec ts;
	clock_gettime( clock, &ts );
	return int64_t( ts.tv_sec ) * 1000000 + ts.tv_nsec / 1000;
}

// Bit 10 is bit 2 of byte 1; a bit past the end of the array counts as clear.
bool TestBit( const std::vector<uint8_t> &aBits, int i )
{
	return size_t( i / 8 ) < aBits.size() && ( aBits[i / 8] & ( 1 << ( i % 8 ) ) );
}
}

bool EvdevJoystick::IsJoystick( const EvdevDevice &dev )
{
	if( dev.HasAbs( ABS_X ) )
		return true;
	for( int i = BTN_JOYSTICK; i < BTN_DIGI; ++i ) // joystick and gamepad buttons
		if( dev.HasKey( i ) )
			return true;
	return false;
}

EvdevJoystick::EvdevJoystick( const std::shared_ptr<EvdevDevice> &pDevice, InputDevice id ):
	m_pDevice( pDevice ), m_Device( id )
{
	m_sDescription = ssprintf( "%s (%04x:%04x)", pDevice->GetName().c_str(), pDevice->GetVendor(), pDevice->GetProduct() );
	// -1 marks a code without a mapped axis or button.
	std::fill( m_iAxisIndex, m_iAxisIndex + ABS_CNT, -1 );
	std::fill( m_iButtonIndex, m_iButtonIndex + KEY_CNT, -1 );

	for( const AxisButtons &ab: g_AxisButtons )
	{
		input_absinfo info;
		if( !pDevice->HasAbs( ab.iCode ) || !pDevice->GetAbsInfo( ab.iCode, info ) )
			continue;
		// An empty range can't be scaled; such an axis reports nothing.
		if( info.maximum <= info.minimum )
			continue;
		m_iAxisIndex[ab.iCode] = int( m_Axes.size() );
		m_Axes.push_back( Axis { ab.iCode, info.minimum, info.maximum, ab.neg, ab.pos } );
	}
	m_bHasHat = pDevice->HasAbs( ABS_HAT0X ) || pDevice->HasAbs( ABS_HAT0Y );

	// Buttons are numbered in order of key code without gaps: if the device has only codes 304 and
	// 307, they become JOY_1 and JOY_1 + 1. Keys beyond MAX_BUTTONS stay unmapped.
	for( int i = 0; i < KEY_CNT && m_iNumButtons < MAX_BUTTONS; ++i )
	{
		if( !pDevice->HasKey( i ) )
			continue;
		m_iButtonIndex[i] = m_iNumButtons;
		m_iButtonCodes[m_iNumButtons] = i;
		++m_iNumButtons;
	}

	// Event times on RageTimer's clock; without it they are realtime and are
	// moved by the clocks' difference when read.
	m_bMonotonic = pDevice->SetMonotonicClock();
	m_bOpen = true;
}

// iClockOffsetUS is realtime minus monotonic, or 0 when the stamps are already monotonic. With
// realtime at 1000 s and monotonic at 100 s the offset is 900 s, and an event stamped 999.5 s
// becomes 99.5 s.
RageTimer EvdevJoystick::Stamp( const input_event &ev, const RageTimer &readTime, int64_t iClockOffsetUS ) const
{
	const int64_t iUS = int64_t( ev.input_event_sec ) * 1000000 + ev.input_event_usec - iClockOffsetUS;
	const RageTimer t = RageTimer::FromMonotonic( 0, iUS );
	// A stamp from the future or long past is not believable; the read is.
	if( readTime < t || readTime - t > 1.0f )
		return readTime;
	return t;
}

// Scales the value to -100..100 and presses a direction past half way. With a range of 0 to 255,
// 60 gives about -52.9, so the negative button is pressed at level 0.53; 64 gives about -49.8 and
// presses nothing. Both directions are reported each time, so a jump from one side to the other
// releases the first.
void EvdevJoystick::ReportAxis( InputHandler &handler, const Axis &axis, int iValue, const RageTimer &ts )
{
	const double fPos = double( iValue - axis.m_iMin ) * 200.0 / double( axis.m_iMax - axis.m_iMin ) - 100.0;
	const float fLevel = float( fPos / 100.0 );
	handler.ButtonPressed( DeviceInput( m_Device, axis.m_Negative, std::max( -fLevel, 0.0f ), ts ), fPos < -50 );
	handler.ButtonPressed( DeviceInput( m_Device, axis.m_Positive, std::max( fLevel, 0.0f ), ts ), fPos > 50 );
}

// A centred hat, value 0, releases both directions.
void EvdevJoystick::ReportHat( InputHandler &handler, int iCode, int iValue, const RageTimer &ts )
{
	const bool bX = iCode == ABS_HAT0X;
	handler.ButtonPressed( DeviceInput( m_Device, bX ? JOY_HAT_LEFT : JOY_HAT_UP, -1, ts ), iValue < 0 );
	handler.ButtonPressed( DeviceInput( m_Device, bX ? JOY_HAT_RIGHT : JOY_HAT_DOWN, -1, ts ), iValue > 0 );
}

void EvdevJoystick::Handle( InputHandler &handler, const input_event &ev, const RageTimer &ts )
{
	if( ev.type == EV_SYN )
	{
		if( ev.code == SYN_DROPPED )
			m_bDropping = true;
		else if( ev.code == SYN_REPORT && m_bDropping )
		{
			m_bDropping = false;
			Resync( handler, ts );
		}
		return;
	}
	// The records up to the next report are incomplete; the state read then
	// replaces them.
	if( m_bDropping )
		return;

	if( ev.type == EV_KEY && ev.code < KEY_CNT && m_iButtonIndex[ev.code] != -1 )
	{
		// 2 is the kernel's own auto-repeat: still held.
		handler.ButtonPressed( DeviceInput( m_Device, JOY_1 + m_iButtonIndex[ev.code], -1, ts ), ev.value != 0 );
	}
	else if( ev.type == EV_ABS && ( ev.code == ABS_HAT0X || ev.code == ABS_HAT0Y ) )
	{
		ReportHat( handler, ev.code, ev.value, ts );
	}
	else if( ev.type == EV_ABS && ev.code < ABS_CNT && m_iAxisIndex[ev.code] != -1 )
	{
		ReportAxis( handler, m_Axes[m_iAxisIndex[ev.code]], ev.value, ts );
	}
}

// Reports the current state of the mapped buttons, axes and hats, so a release lost with the
// dropped events can't leave a button held. Whatever can't be read is left as it was.
void EvdevJoystick::Resync( InputHandler &handler, const RageTimer &ts )
{
	std::vector<uint8_t> aKeys;
	if( m_pDevice->GetKeyState( aKeys ) )
		for( int i = 0; i < m_iNumButtons; ++i )
			handler.ButtonPressed( DeviceInput( m_Device, JOY_1 + i, -1, ts ), TestBit( aKeys, m_iButtonCodes[i] ) );
	for( const Axis &axis: m_Axes )
	{
		input_absinfo info;
		if( m_pDevice->GetAbsInfo( axis.m_iCode, info ) )
			ReportAxis( handler, axis, info.value, ts );
	}
	for( int iCode: { ABS_HAT0X, ABS_HAT0Y } )
	{
		input_absinfo info;
		if( m_pDevice->HasAbs( iCode ) && m_pDevice->GetAbsInfo( iCode, info ) )
			ReportHat( handler, iCode, info.value, ts );
	}
}

bool EvdevJoystick::Read( InputHandler &handler, bool bDiscard )
{
	if( !m_bOpen )
		return false;

	const RageTimer readTime;
	const int64_t iOffsetUS = m_bMonotonic ? 0 : ClockMicroseconds( CLOCK_REALTIME ) - ClockMicroseconds( CLOCK_MONOTONIC );
	input_event aEvents[64];
	for( ;; )
	{
		const int iGot = m_pDevice->Read( aEvents, ARRAYLEN( aEvents ) );
		if( iGot < 0 )
		{
			// Only ENODEV means the device is gone; after other errors it stays open and the next
			// Read tries again.
			if( errno == ENODEV )
			{
				if( LOG )
					LOG->Info( "Joystick '%s' went away", m_sDescription.c_str() );
				Close( handler );
				return false;
			}
			if( LOG )
				LOG->Trace( "Reading joystick '%s' failed: %s", m_sDescription.c_str(), strerror( errno ) );
			return true;
		}
		if( !bDiscard )
			for( int i = 0; i < iGot; ++i )
				Handle( handler, aEvents[i], Stamp( aEvents[i], readTime, iOffsetUS ) );
		// A full buffer may mean more events are waiting, so the loop reads again; fewer than 64
		// end it.
		if( iGot < int( ARRAYLEN( aEvents ) ) )
			return true;
	}
}

void EvdevJoystick::Close( InputHandler & )
{
	// The cleared flag makes later Reads return false before they touch the released device
	// pointer.
	m_bOpen = false;
	m_pDevice.reset();
	// No button of a device that is gone may stay held.
	if( INPUTFILTER )
		INPUTFILTER->ResetDevice( m_Device );
}
