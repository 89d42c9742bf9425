#ifndef NET_SOCKET_H
#define NET_SOCKET_H

// One TCP (or UDP) endpoint with an incoming and an outgoing byte buffer and
// the length-prefixed frames of the online protocol. The descriptor is always
// non-blocking: "waitForData" only decides whether the class's own loops wait
// in poll(2) (up to a deadline) or take what is there. Every byte read comes
// from another machine, so both buffers are bounded: of a frame longer than
// a packet only a packet's worth is held, and the rest is dropped as it
// arrives.

#include "core/global.h"
#include <netinet/in.h>
#include <string>

class NetSocket
{
public:
	enum State { Closed, Listening, Connected, Failed };
	enum
	{
		MAX_FRAME = 1020,              // no honest sender sends more payload
		MAX_DECLARED_FRAME = 0x7FFFFFFB, // a longer declared length fails the connection
		MAX_INCOMING = 64 * 1024,      // reading pauses beyond this
		MAX_OUTGOING = 256 * 1024,     // a peer this far behind is failed
		CHUNK = 1024,
		OUTGOING_KEPT = 64 * 1024      // an emptied queue keeps at most this much room
	};

	NetSocket();
	~NetSocket();
	NetSocket( const NetSocket & ) = delete;
	NetSocket &operator=( const NetSocket & ) = delete;

	bool waitForData = true;
	std::string outgoing;
	State state = Closed;
	int lastResult = 0;
	// The peer's dotted address for an accepted or connected socket.
	CStdString identity;
	int handle = -1;
	sockaddr_in address;
	int listenBacklog = 5;
	// How long a waiting read, connect or accept may take, in seconds.
	float waitSeconds = 5.0f;
	// With waitForData false: true keeps queued bytes until the next Pump or
	// SendChunk (a server writing to many peers sends once per update);
	// false tries one send at once.
	bool holdSends = false;

	bool OpenTcp();
	bool Open( int iProtocol );
	bool BindAnyAddress( int iPort );
	bool StartListening();
	// The local port after a bind (the one the system chose for port 0).
	int GetBoundPort() const;
	bool AcceptInto( NetSocket &target );
	bool ConnectToHost( const CStdString &sHost, int iPort );
	int CloseConnection();

	bool PollReadable();
	bool PollWritable();
	bool CheckFailed();
	void Pump();

	void QueueBytes( const void *pData, size_t iCount );
	void QueueBytes( const std::string &s ) { QueueBytes( s.data(), s.size() ); }
	void SendFrame( const uint8_t *pData, int iLength );
	int PeekFrame( uint8_t *pDest, int iCapacity ) { return GetFrame( pDest, iCapacity, false ); }
	int ReceiveFrame( uint8_t *pDest, int iCapacity ) { return GetFrame( pDest, iCapacity, true ); }
	// Takes a frame only from the bytes already read (no system call), for
	// an owner that reads its sockets itself; -1 when none is complete.
	int ReceiveHeldFrame( uint8_t *pDest, int iCapacity ) { return GetHeldFrame( pDest, iCapacity, true ); }
	// The bytes of one frame (length clamped to MAX_FRAME), for sending one
	// encoded frame to many peers.
	static void EncodeFrame( const uint8_t *pData, int iLength, std::string &sOut );
	int PeekBytes( void *pDest, int iCount ) { return GetBytes( pDest, iCount, false ); }
	int ReceiveBytes( void *pDest, int iCount ) { return GetBytes( pDest, iCount, true ); }
	int PeekUntil( std::string &sOut, char cDelimiter ) { return GetUntil( sOut, cDelimiter, false ); }
	int ReceiveUntil( std::string &sOut, char cDelimiter ) { return GetUntil( sOut, cDelimiter, true ); }
	void SendText( const std::string &sText, char cDelimiter );
	NetSocket &operator<<( const std::string &s ) { SendText( s, '\0' ); return *this; }
	NetSocket &operator>>( std::string &s ) { ReceiveUntil( s, '\0' ); return *this; }

	// Bytes received and not yet consumed.
	std::string Unread() const { return m_sIncoming.substr( m_iHead ); }
	size_t UnreadSize() const { return m_sIncoming.size() - m_iHead; }
	const char *UnreadData() const { return m_sIncoming.data() + m_iHead; }
	void AddIncoming( const std::string &s ) { m_sIncoming += s; }
	std::string TakeUnread();
	void ClearIncoming();

	void SetBlockingMode( bool bWait ) { waitForData = bWait; }
	void SetPollTimeout( int iSeconds, int iMicroseconds ) { m_iPollTimeoutMs = iSeconds * 1000 + iMicroseconds / 1000; }

	// Reads one chunk; the count, 0 when nothing was there or reading is
	// paused, negative after a failure.
	int ReadChunk();
	int SendChunk();
	// Waits in poll(2) for the events up to the deadline (seconds of the
	// monotonic clock); true when they came.
	bool WaitFor( short iEvents, double fDeadline );
	bool WaitReadable( double fDeadline );
	static double Now();

private:
	void ResetStreams();
	int GetFrame( uint8_t *pDest, int iCapacity, bool bRemove );
	int GetHeldFrame( uint8_t *pDest, int iCapacity, bool bRemove );
	int GetBytes( void *pDest, int iCount, bool bRemove );
	int GetUntil( std::string &sOut, char cDelimiter, bool bRemove );
	bool PollFor( short iEvents, int iTimeoutMs );
	void SetFlags();

	void Consume( size_t iBytes );
	// Drops what is held of the rest of an overlong frame.
	void DropSkipped();

	std::string m_sIncoming;
	size_t m_iHead = 0;
	// Bytes of an overlong frame still to come and be dropped.
	size_t m_iSkip = 0;
	bool m_bDatagram = false;
	int m_iPollTimeoutMs = 0;
	sockaddr_in m_DatagramSender;
};

#endif
