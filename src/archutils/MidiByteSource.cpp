/*
 * Waits on a descriptor with poll, then reads once, folding timeouts and interruptions into 0.
 */
#include "core/global.h"
#include "archutils/MidiByteSource.h"
#include <cerrno>
#include <poll.h>
#include <unistd.h>

MidiByteSource_Fd::~MidiByteSource_Fd()
{
	if( m_iFD != -1 )
		close( m_iFD );
}

int MidiByteSource_Fd::Read( uint8_t *pBuf, int iSize, int iTimeoutMS )
{
	pollfd pfd = { m_iFD, POLLIN, 0 };
	const int iRet = poll( &pfd, 1, iTimeoutMS );
	if( iRet < 0 )
		return errno == EINTR ? 0 : -1;
	if( iRet == 0 )
		return 0;
	const ssize_t iGot = read( m_iFD, pBuf, size_t( iSize ) );
	if( iGot < 0 )
		return errno == EAGAIN || errno == EINTR ? 0 : -1;
	// Ready but empty means end of file, so the source is gone.
	return iGot == 0 ? -1 : int( iGot );
}
