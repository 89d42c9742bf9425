/*
 * Opens a port through the replaceable opener if one is set, else through ppdev, and writes single
 * data bytes to it. The caller owns the returned port; deleting a ppdev one releases the claim and
 * closes the node.
 */
#include "core/global.h"
#include "arch/Lights/ParallelPort.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace
{
class ParallelPort_Ppdev: public ParallelPort
{
public:
	explicit ParallelPort_Ppdev( int iFd ): m_iFd( iFd ) {}
	~ParallelPort_Ppdev() override
	{
		ioctl( m_iFd, PPRELEASE );
		close( m_iFd );
	}
	bool Write( uint8_t iByte ) override
	{
		unsigned char c = iByte;
		return ioctl( m_iFd, PPWDATA, &c ) == 0;
	}

private:
	int m_iFd;
};

ParallelPort *OpenPpdev( const CStdString &sNode, CStdString &sError )
{
	const int iFd = open( sNode.c_str(), O_RDWR | O_CLOEXEC );
	if( iFd == -1 )
	{
		sError = strerror( errno );
		return nullptr;
	}
	if( ioctl( iFd, PPCLAIM ) != 0 )
	{
		// The reason is taken before close, which may change errno.
		sError = strerror( errno );
		close( iFd );
		return nullptr;
	}
	return new ParallelPort_Ppdev( iFd );
}

ParallelPortOpener g_Opener;
}

ParallelPort *OpenParallelPort( const CStdString &sNode, CStdString &sError )
{
	return g_Opener ? g_Opener( sNode, sError ) : OpenPpdev( sNode, sError );
}

void SetParallelPortOpener( const ParallelPortOpener &opener ) { g_Opener = opener; }

// This class has no destructor of its own, so the descriptor stays open when the port is deleted.
bool ParallelPort_Fd::Write( uint8_t iByte )
{
	return write( m_iFd, &iByte, 1 ) == 1;
}
