/*
 * Moves bytes between a non-blocking IPv4 socket and two buffers in memory, and cuts the incoming
 * one into text, raw bytes or frames behind a four-byte length. A descriptor comes from Open,
 * followed by a bind and listen or by a connect, or from another socket's AcceptInto. ReadChunk
 * appends to the incoming buffer, from which the Get methods copy and Consume moves on; QueueBytes
 * fills the outgoing buffer and SendChunk drains it. A failure is kept in state as Failed, which
 * stops further reading and queueing but leaves bytes already held to be taken.
 */
#include "core/global.h"
#include "online/NetSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

NetSocket::NetSocket()
{
	memset( &address, 0, sizeof(address) );
	memset( &m_DatagramSender, 0, sizeof(m_DatagramSender) );
}

NetSocket::~NetSocket()
{
	CloseConnection();
}

// The monotonic clock does not jump when the system time is set, so a deadline computed from it
// stays right.
double NetSocket::Now()
{
	timespec ts;
	clock_gettime( CLOCK_MONOTONIC, &ts );
	return ts.tv_sec + ts.tv_nsec / 1e9;
}

void NetSocket::SetFlags()
{
	int iFlags = fcntl( handle, F_GETFL, 0 );
	fcntl( handle, F_SETFL, iFlags | O_NONBLOCK );
	// A program started by exec must not inherit the descriptor, or the connection would stay open
	// in it after close here.
	fcntl( handle, F_SETFD, FD_CLOEXEC );
	if( !m_bDatagram )
	{
		// A frame is written in one send; it should leave at once.
		int iOne = 1;
		setsockopt( handle, IPPROTO_TCP, TCP_NODELAY, &iOne, sizeof(iOne) );
	}
}

bool NetSocket::OpenTcp()
{
	return Open( IPPROTO_TCP );
}

// May be called again on a used object: the old descriptor is closed first. Any protocol besides
// TCP and UDP gives a raw socket, which is read like a datagram socket.
bool NetSocket::Open( int iProtocol )
{
	if( handle >= 0 )
		CloseConnection();
	int iType = iProtocol == IPPROTO_TCP ? SOCK_STREAM : iProtocol == IPPROTO_UDP ? SOCK_DGRAM : SOCK_RAW;
	m_bDatagram = iType != SOCK_STREAM;
	state = Closed;
	ResetStreams();
	handle = socket( AF_INET, iType, iProtocol );
	lastResult = handle;
	if( handle < 0 )
		return false;
	SetFlags();
	return true;
}

bool NetSocket::BindAnyAddress( int iPort )
{
	// Port 0 is allowed here, unlike in ConnectToHost: the system then picks a free port.
	if( handle < 0 || iPort < 0 || iPort > 65535 )
		return false;
	int iOne = 1;
	// Lets a restarted listener bind its port while old connections on it are still in TIME_WAIT.
	setsockopt( handle, SOL_SOCKET, SO_REUSEADDR, &iOne, sizeof(iOne) );
	memset( &address, 0, sizeof(address) );
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl( INADDR_ANY );
	address.sin_port = htons( (uint16_t) iPort );
	lastResult = bind( handle, (sockaddr *) &address, sizeof(address) );
	return lastResult == 0;
}

bool NetSocket::StartListening()
{
	if( handle < 0 )
		return false;
	lastResult = listen( handle, listenBacklog );
	if( lastResult != 0 )
		return false;
	state = Listening;
	return true;
}

int NetSocket::GetBoundPort() const
{
	sockaddr_in sa;
	socklen_t iLen = sizeof(sa);
	if( handle < 0 || getsockname( handle, (sockaddr *) &sa, &iLen ) != 0 )
		return 0;
	return ntohs( sa.sin_port );
}

bool NetSocket::AcceptInto( NetSocket &target )
{
	if( handle < 0 )
		return false;
	if( !waitForData ? !PollReadable() : !WaitFor( POLLIN, Now() + waitSeconds ) )
		return false;
	sockaddr_in peer;
	socklen_t iLen = sizeof(peer);
	int iHandle = accept( handle, (sockaddr *) &peer, &iLen );
	lastResult = iHandle;
	if( iHandle < 0 )
		return false;
	// The target is touched only after accept succeeded, so a failed or timed-out accept leaves
	// its old connection as it was.
	target.CloseConnection();
	target.handle = iHandle;
	// Must be set before SetFlags, which reads it to decide on TCP_NODELAY.
	target.m_bDatagram = false;
	target.address = peer;
	target.SetFlags();
	char szAddr[INET_ADDRSTRLEN] = "";
	inet_ntop( AF_INET, &peer.sin_addr, szAddr, sizeof(szAddr) );
	target.identity = szAddr;
	target.ResetStreams();
	target.state = Connected;
	return true;
}

bool NetSocket::ConnectToHost( const CStdString &sHost, int iPort )
{
	if( handle < 0 || iPort < 1 || iPort > 65535 )
		return false;
	addrinfo hints;
	memset( &hints, 0, sizeof(hints) );
	// Asking for IPv4 only makes the result a sockaddr_in, which is what address can hold.
	hints.ai_family = AF_INET;
	hints.ai_socktype = m_bDatagram ? SOCK_DGRAM : SOCK_STREAM;
	addrinfo *pResult = nullptr;
	if( getaddrinfo( sHost.c_str(), nullptr, &hints, &pResult ) != 0 || pResult == nullptr )
		return false;
	memset( &address, 0, sizeof(address) );
	memcpy( &address, pResult->ai_addr, std::min<size_t>( sizeof(address), pResult->ai_addrlen ) );
	freeaddrinfo( pResult );
	address.sin_family = AF_INET;
	address.sin_port = htons( (uint16_t) iPort );

	int iRet = connect( handle, (sockaddr *) &address, sizeof(address) );
	if( iRet != 0 )
	{
		// A non-blocking connect usually reports EINPROGRESS. The socket turns writable when the
		// attempt has ended, well or badly, so SO_ERROR has to tell which.
		if( errno != EINPROGRESS || !WaitFor( POLLOUT, Now() + waitSeconds ) )
			return false;
		int iError = 0;
		socklen_t iLen = sizeof(iError);
		if( getsockopt( handle, SOL_SOCKET, SO_ERROR, &iError, &iLen ) != 0 || iError != 0 )
			return false;
	}
	char szAddr[INET_ADDRSTRLEN] = "";
	inet_ntop( AF_INET, &address.sin_addr, szAddr, sizeof(szAddr) );
	identity = szAddr;
	state = Connected;
	return true;
}

int NetSocket::CloseConnection()
{
	// Also discards received bytes not yet taken, so an owner that still wants them must take them
	// before closing.
	state = Closed;
	ResetStreams();
	if( handle < 0 )
		return 0;
	int iRet = close( handle );
	handle = -1;
	return iRet;
}

// True on an error or hang-up as well: the caller's next recv or send then reports the failure at
// once instead of waiting out its deadline.
bool NetSocket::PollFor( short iEvents, int iTimeoutMs )
{
	if( handle < 0 )
		return false;
	pollfd pfd = { handle, iEvents, 0 };
	int iRet;
	do
		iRet = poll( &pfd, 1, iTimeoutMs );
	while( iRet < 0 && errno == EINTR );
	return iRet > 0 && (pfd.revents & (iEvents | POLLERR | POLLHUP)) != 0;
}

bool NetSocket::WaitFor( short iEvents, double fDeadline )
{
	for(;;)
	{
		double fLeft = fDeadline - Now();
		// The extra millisecond rounds up: with 0.0004 s left, int(0.4) is 0 and the timeout
		// becomes 1 ms, where 0 would spin. A deadline already past still gets one immediate poll.
		if( PollFor( iEvents, fLeft > 0 ? int( fLeft * 1000 ) + 1 : 0 ) )
			return true;
		if( fLeft <= 0 )
			return false;
	}
}

bool NetSocket::WaitReadable( double fDeadline ) { return WaitFor( POLLIN, fDeadline ); }
bool NetSocket::PollReadable() { return PollFor( POLLIN, m_iPollTimeoutMs ); }
bool NetSocket::PollWritable() { return PollFor( POLLOUT, m_iPollTimeoutMs ); }

bool NetSocket::CheckFailed()
{
	if( state == Failed )
		return true;
	if( handle < 0 )
		return false;
	// No events are asked for, since poll reports errors regardless. A hang-up is not counted
	// here, because unread data may still be waiting; ReadChunk finds the close when recv returns
	// 0.
	pollfd pfd = { handle, 0, 0 };
	int iRet = poll( &pfd, 1, 0 );
	if( iRet < 0 || (pfd.revents & (POLLERR | POLLNVAL)) )
	{
		state = Failed;
		return true;
	}
	return false;
}

// A fresh connection starts with nothing read, skipped or waiting to go.
void NetSocket::ResetStreams()
{
	ClearIncoming();
	m_iSkip = 0;
	outgoing.clear();
}

void NetSocket::ClearIncoming()
{
	m_sIncoming.clear();
	m_iHead = 0;
}

// Moves m_iHead, where the unread bytes begin; a count beyond the end stops at the end. Pointers
// got from UnreadData must not be used after this.
void NetSocket::Consume( size_t iBytes )
{
	// Taking frames off the front one by one would move the rest each
	// time; the taken bytes are dropped in one go once they are many.
	m_iHead = std::min( m_iHead + iBytes, m_sIncoming.size() );
	if( m_iHead == m_sIncoming.size() )
		ClearIncoming();
	else if( m_iHead >= 16 * 1024 )
	{
		m_sIncoming.erase( 0, m_iHead );
		m_iHead = 0;
	}
}

std::string NetSocket::TakeUnread()
{
	std::string s = Unread();
	ClearIncoming();
	return s;
}

int NetSocket::ReadChunk()
{
	if( handle < 0 || state == Failed )
		return -1;
	// Tested before the read, so the buffer can pass the limit by less than one chunk: 65535
	// unread bytes plus 1024 make 66559.
	if( UnreadSize() >= MAX_INCOMING )
		return 0; // the reader is behind; let the kernel hold the rest
	char buf[CHUNK];
	ssize_t iGot;
	if( !m_bDatagram )
		iGot = recv( handle, buf, sizeof(buf), 0 );
	else
	{
		socklen_t iLen = sizeof(m_DatagramSender);
		iGot = recvfrom( handle, buf, sizeof(buf), 0, (sockaddr *) &m_DatagramSender, &iLen );
	}
	if( iGot < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) )
		return 0;
	// Zero bytes mean a closed peer on a stream, but only an empty packet on a datagram socket.
	if( iGot <= 0 && !(m_bDatagram && iGot == 0) )
	{
		state = Failed; // an orderly close counts as failure too
		return -1;
	}
	m_sIncoming.append( buf, iGot );
	return (int) iGot;
}

int NetSocket::SendChunk()
{
	if( outgoing.empty() || handle < 0 )
		return 0;
	// The kernel may take just a part; the rest stays queued in order. Without MSG_NOSIGNAL,
	// writing to a closed peer would raise SIGPIPE, which by default ends the process.
	ssize_t iSent = send( handle, outgoing.data(), outgoing.size(), MSG_NOSIGNAL );
	if( iSent < 0 )
	{
		if( errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR )
			return 0;
		state = Failed;
		return -1;
	}
	outgoing.erase( 0, iSent );
	// A peer that fell behind once must not keep its queue's largest size
	// for the rest of the connection: sixty-four of them would hold megabytes.
	if( outgoing.empty() && outgoing.capacity() > OUTGOING_KEPT )
		std::string().swap( outgoing );
	return (int) iSent;
}

// Reads until nothing is left or the buffer is full, then makes a single send attempt.
void NetSocket::Pump()
{
	if( CheckFailed() )
		return;
	while( UnreadSize() < MAX_INCOMING && PollReadable() && !CheckFailed() && ReadChunk() > 0 )
		;
	if( !outgoing.empty() && state != Failed && PollWritable() )
		SendChunk();
}

void NetSocket::QueueBytes( const void *pData, size_t iCount )
{
	if( state == Failed || handle < 0 )
		return;
	outgoing.append( (const char *) pData, iCount );
	if( !waitForData )
	{
		// Reading waits for the owner's next Pump or receive: a send must
		// stay one cheap attempt when it goes to many peers.
		if( !holdSends )
			SendChunk();
		// Checked after the attempt, so only bytes the kernel did not take count, or the whole
		// queue under holdSends.
		if( outgoing.size() > MAX_OUTGOING )
			state = Failed; // it reads nothing we send; never let it block us
		return;
	}
	// One deadline covers the whole queue, however many sends it takes. On return either all is
	// sent or the socket has failed.
	double fDeadline = Now() + waitSeconds;
	while( !outgoing.empty() )
	{
		if( CheckFailed() )
			return;
		if( !WaitFor( POLLOUT, fDeadline ) )
		{
			state = Failed;
			return;
		}
		if( SendChunk() < 0 )
			return;
	}
}

void NetSocket::EncodeFrame( const uint8_t *pData, int iLength, std::string &sOut )
{
	if( iLength < 0 )
		iLength = 0;
	if( iLength > MAX_FRAME )
		iLength = MAX_FRAME;
	sOut.clear();
	// The length goes first in network byte order: a payload of 3 bytes becomes 00 00 00 03 and
	// then the payload, 7 bytes in all.
	uint32_t iNet = htonl( (uint32_t) iLength );
	sOut.append( (const char *) &iNet, 4 );
	sOut.append( (const char *) pData, iLength );
}

void NetSocket::SendFrame( const uint8_t *pData, int iLength )
{
	std::string sFrame;
	EncodeFrame( pData, iLength, sFrame );
	QueueBytes( sFrame );
}

void NetSocket::SendText( const std::string &sText, char cDelimiter )
{
	std::string s = sText;
	s += cDelimiter;
	QueueBytes( s );
}

// Must run before a length is read, or the tail of an overlong frame would be taken for a header.
// With 100 to skip and 40 held, 40 are dropped and 60 remain.
void NetSocket::DropSkipped()
{
	const size_t iDrop = std::min<size_t>( m_iSkip, UnreadSize() );
	Consume( iDrop );
	m_iSkip -= iDrop;
}

// Returns the declared length, not the number of bytes copied: a 2000-byte frame copies at most
// 1020 and returns 2000.
int NetSocket::GetHeldFrame( uint8_t *pDest, int iCapacity, bool bRemove )
{
	DropSkipped();
	if( m_iSkip > 0 || UnreadSize() < 4 )
		return -1;
	const uint8_t *p = (const uint8_t *) UnreadData();
	uint32_t iLen = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
	if( iLen > MAX_DECLARED_FRAME )
	{
		// No stream carries this; the result could not even say its length.
		state = Failed;
		return -1;
	}
	// Of a longer frame only the first MAX_FRAME bytes are held; the rest is
	// dropped as it arrives, never buffered.
	const size_t iHeld = std::min<size_t>( iLen, MAX_FRAME );
	// Without waitForData five bytes are needed, so an empty frame is reported only once a byte
	// behind it has arrived.
	if( UnreadSize() < 4 + iHeld || (!waitForData && UnreadSize() < 5) )
		return -1;
	int iCopy = std::min<int>( (int) iHeld, std::max( iCapacity, 0 ) );
	memcpy( pDest, UnreadData() + 4, iCopy );
	if( bRemove )
	{
		Consume( 4 + iHeld );
		// A declared 3000 leaves 3000 - 1020 = 1980 bytes to drop, some of which may be here
		// already.
		m_iSkip = iLen - iHeld;
		DropSkipped();
	}
	return (int) iLen;
}

int NetSocket::GetFrame( uint8_t *pDest, int iCapacity, bool bRemove )
{
	// A frame already here needs no system call: a reader taking a burst of
	// frames would otherwise poll once per frame.
	int iHeld = GetHeldFrame( pDest, iCapacity, bRemove );
	if( iHeld >= 0 || state == Failed )
		return iHeld;
	if( PollReadable() )
		ReadChunk();
	double fDeadline = Now() + waitSeconds;
	// Used for the header and then for the body under the same deadline. Without waitForData it
	// only drops skipped bytes and does not wait.
	auto WaitUntilHolding = [&]( size_t iBytes ) {
		DropSkipped();
		while( waitForData && ( m_iSkip > 0 || UnreadSize() < iBytes ) && !CheckFailed() )
		{
			if( !WaitFor( POLLIN, fDeadline ) )
				return;
			ReadChunk();
			DropSkipped();
		}
	};
	WaitUntilHolding( 4 );
	if( m_iSkip > 0 || UnreadSize() < 4 )
		return -1;
	const uint8_t *p = (const uint8_t *) UnreadData();
	uint32_t iLen = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
	// An impossible length is not waited for; the GetHeldFrame below fails the connection on it.
	if( iLen <= MAX_DECLARED_FRAME )
		WaitUntilHolding( 4 + std::min<size_t>( iLen, MAX_FRAME ) );
	return GetHeldFrame( pDest, iCapacity, bRemove );
}

int NetSocket::GetBytes( void *pDest, int iCount, bool bRemove )
{
	if( iCount <= 0 )
		return 0;
	// Waiting mode wants the full count but settles for less at the deadline or on failure; the
	// result is what was copied.
	if( waitForData )
	{
		double fDeadline = Now() + waitSeconds;
		while( UnreadSize() < (size_t) iCount && !CheckFailed() && WaitFor( POLLIN, fDeadline ) )
			ReadChunk();
	}
	else
		while( PollReadable() && !CheckFailed() && ReadChunk() > 0 )
			;
	int iCopy = std::min<int>( iCount, (int) UnreadSize() );
	memcpy( pDest, UnreadData(), iCopy );
	if( bRemove )
		Consume( iCopy );
	return iCopy;
}

int NetSocket::GetUntil( std::string &sOut, char cDelimiter, bool bRemove )
{
	double fDeadline = Now() + waitSeconds;
	size_t iPos;
	while( (iPos = Unread().find( cDelimiter )) == std::string::npos )
	{
		if( CheckFailed() )
			break;
		if( waitForData ? !WaitFor( POLLIN, fDeadline ) : !PollReadable() )
			break;
		// When waiting, an empty read just goes round again until the deadline.
		if( ReadChunk() <= 0 && !waitForData )
			break;
	}
	if( iPos == std::string::npos )
		return -1;
	sOut = std::string( UnreadData(), iPos );
	// The delimiter goes too but is not returned: from "abc", NUL, "de" the result is 3, sOut is
	// "abc" and "de" stays. When none is found, sOut is left alone.
	if( bRemove )
		Consume( iPos + 1 );
	return (int) iPos;
}
