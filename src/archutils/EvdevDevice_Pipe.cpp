/*
 * Keeps a made-up input device whose axes and keys live in maps and whose events travel through a
 * nonblocking pipe from Write to Read. One mutex guards the maps and the write end, while the
 * flags are atomic and Read takes no lock. Write leaves the maps alone, so a caller who wants
 * GetAbsInfo or GetKeyState to agree with the events sent must also call SetAbsValue or
 * SetKeyDown.
 */
#include "core/global.h"
#include "archutils/EvdevDevice_Pipe.h"

#include <cerrno>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

EvdevDevice_Pipe::EvdevDevice_Pipe( const CStdString &sName, uint16_t iVendor, uint16_t iProduct ):
	m_sName( sName ), m_iVendor( iVendor ), m_iProduct( iProduct )
{
	int fds[2];
	// On failure both descriptors stay -1, and Write then drops its records.
	if( pipe2( fds, O_NONBLOCK | O_CLOEXEC ) == 0 )
	{
		m_iReadFD = fds[0];
		m_iWriteFD = fds[1];
	}
}

EvdevDevice_Pipe::~EvdevDevice_Pipe()
{
	if( m_iReadFD != -1 )
		close( m_iReadFD );
	if( m_iWriteFD != -1 )
		close( m_iWriteFD );
}

void EvdevDevice_Pipe::AddAbs( int iCode, int iMin, int iMax, int iValue )
{
	std::lock_guard<std::mutex> lock( m_Lock );
	input_absinfo info {};
	info.minimum = iMin;
	info.maximum = iMax;
	info.value = iValue;
	m_Abs[iCode] = info;
}

void EvdevDevice_Pipe::SetAbsValue( int iCode, int iValue )
{
	std::lock_guard<std::mutex> lock( m_Lock );
	// An axis not added before is created here with a range of 0 to 0, and HasAbs reports it from
	// then on.
	m_Abs[iCode].value = iValue;
}

void EvdevDevice_Pipe::AddKey( int iCode )
{
	std::lock_guard<std::mutex> lock( m_Lock );
	// emplace() leaves an existing entry as it is, so adding a key that is held down does not
	// release it.
	m_Keys.emplace( iCode, false );
}

void EvdevDevice_Pipe::SetKeyDown( int iCode, bool bDown )
{
	std::lock_guard<std::mutex> lock( m_Lock );
	m_Keys[iCode] = bDown;
}

bool EvdevDevice_Pipe::HasAbs( int iCode ) const
{
	std::lock_guard<std::mutex> lock( m_Lock );
	return m_Abs.count( iCode ) != 0;
}

bool EvdevDevice_Pipe::HasKey( int iCode ) const
{
	std::lock_guard<std::mutex> lock( m_Lock );
	return m_Keys.count( iCode ) != 0;
}

bool EvdevDevice_Pipe::GetAbsInfo( int iCode, input_absinfo &out ) const
{
	std::lock_guard<std::mutex> lock( m_Lock );
	auto it = m_Abs.find( iCode );
	if( it == m_Abs.end() )
		return false;
	out = it->second;
	return true;
}

bool EvdevDevice_Pipe::GetKeyState( std::vector<uint8_t> &aBitsOut ) const
{
	std::lock_guard<std::mutex> lock( m_Lock );
	aBitsOut.assign( KEY_MAX / 8 + 1, 0 );
	// Only held keys set a bit: code 30 becomes bit 6 of byte 3. The buffer is filled even when
	// the result is false after Unplug.
	for( const auto &k: m_Keys )
		if( k.second )
			aBitsOut[k.first / 8] |= uint8_t( 1 << ( k.first % 8 ) );
	return !m_bUnplugged;
}

bool EvdevDevice_Pipe::SetMonotonicClock()
{
	if( m_bClockRefused )
		return false;
	// The flag both records the request and switches the clock that Write stamps with.
	m_bMonotonic = true;
	return true;
}

void EvdevDevice_Pipe::Write( int iType, int iCode, int iValue, const timeval *pTime )
{
	input_event ev {};
	if( pTime != nullptr )
	{
		ev.input_event_sec = pTime->tv_sec;
		ev.input_event_usec = pTime->tv_usec;
	}
	else
	{
		timespec ts;
		clock_gettime( m_bMonotonic ? CLOCK_MONOTONIC : CLOCK_REALTIME, &ts );
		ev.input_event_sec = ts.tv_sec;
		ev.input_event_usec = ts.tv_nsec / 1000;
	}
	ev.type = uint16_t( iType );
	ev.code = uint16_t( iCode );
	ev.value = iValue;
	// Held across the check and the write, so Unplug cannot close the descriptor in between.
	std::lock_guard<std::mutex> lock( m_Lock );
	if( m_iWriteFD == -1 )
		return;
	const ssize_t iWrote = write( m_iWriteFD, &ev, sizeof( ev ) );
	(void) iWrote; // a full pipe drops the record, as a full kernel buffer would
}

void EvdevDevice_Pipe::Unplug()
{
	std::lock_guard<std::mutex> lock( m_Lock );
	m_bUnplugged = true;
	// The read end hangs up, so a waiting poll() wakes as it does for a
	// device node that went away.
	if( m_iWriteFD != -1 )
		close( m_iWriteFD );
	// Makes later Writes return early and keeps the destructor from closing the descriptor a
	// second time.
	m_iWriteFD = -1;
}

int EvdevDevice_Pipe::Read( input_event *pOut, int iMax )
{
	// Checked before the pipe, so records still queued are not delivered after Unplug. The closed
	// write end alone would give a read of 0 bytes, which looks like no events rather than a lost
	// device.
	if( m_bUnplugged )
	{
		errno = ENODEV;
		return -1;
	}
	const ssize_t iGot = read( m_iReadFD, pOut, sizeof( input_event ) * iMax );
	if( iGot < 0 )
		return ( errno == EAGAIN || errno == EINTR ) ? 0 : -1;
	return int( iGot / sizeof( input_event ) );
}
