#ifndef IO_PORTS_H
#define IO_PORTS_H

// 16-bit I/O port access for ISA boards: a range is asked of the platform
// hooks (ioperm), then read and written with inw/outw. x86 only; elsewhere
// every range is refused. Tests install their own ports.

#include "core/global.h"
#include <cstdint>

class IoPorts
{
public:
	virtual ~IoPorts() {}
	virtual bool Open( uint16_t iStart, uint16_t iCount );
	virtual void Close( uint16_t iStart, uint16_t iCount );
	virtual void Out16( uint16_t iPort, uint16_t iValue );
	virtual uint16_t In16( uint16_t iPort );
};

// The ports in use: the installed ones, else the platform's.
IoPorts *GetIoPorts();
// Tests only: by default the platform's ports are used.
void SetIoPorts( IoPorts *pPorts );

#endif
