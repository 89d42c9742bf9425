#ifndef PARALLEL_PORT_H
#define PARALLEL_PORT_H

// One parallel port's data lines, through the kernel's ppdev nodes
// ("/dev/parportN": claim the port, then write the data byte). Tests open
// fake ports instead.

#include "core/global.h"
#include <cstdint>
#include <functional>

class ParallelPort
{
public:
	virtual ~ParallelPort() {}
	virtual bool Write( uint8_t iByte ) = 0;
};

// Null, with the reason, when the node does not open.
typedef std::function<ParallelPort *( const CStdString &sNode, CStdString &sError )> ParallelPortOpener;
ParallelPort *OpenParallelPort( const CStdString &sNode, CStdString &sError );
// Null puts ppdev back.
// Tests only: by default ppdev opens the port.
void SetParallelPortOpener( const ParallelPortOpener &opener );

// Writes each byte to a file descriptor (a pipe the test reads).
class ParallelPort_Fd: public ParallelPort
{
public:
	explicit ParallelPort_Fd( int iFd ): m_iFd( iFd ) {}
	bool Write( uint8_t iByte ) override;

private:
	int m_iFd;
};

#endif
