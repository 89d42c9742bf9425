#ifndef NET_FRAME_TEXT_H
#define NET_FRAME_TEXT_H

// A frame of the online protocol as text: the command and its fields as a
// JSON list, the form tests/online/netpeer.py decodes to.

#include "core/global.h"
#include <string>

class NetPacket;

std::string NetFrameText( const NetPacket &p, int iLength );

#endif
