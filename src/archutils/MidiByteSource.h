#ifndef MIDI_BYTE_SOURCE_H
#define MIDI_BYTE_SOURCE_H

// Where the MIDI driver's reader thread gets its bytes: the sound system's
// sequencer or raw MIDI port, or any file descriptor (a pipe in tests).

#include "core/global.h"
#include <cstdint>

class MidiByteSource
{
public:
	virtual ~MidiByteSource() {}
	// Waits up to iTimeoutMS for bytes; the count read, 0 for none, -1 when
	// the source is gone.
	virtual int Read( uint8_t *pBuf, int iSize, int iTimeoutMS ) = 0;
};

// Reads a descriptor it owns.
class MidiByteSource_Fd: public MidiByteSource
{
public:
	explicit MidiByteSource_Fd( int iFD ): m_iFD( iFD ) {}
	~MidiByteSource_Fd() override;
	int Read( uint8_t *pBuf, int iSize, int iTimeoutMS ) override;

private:
	int m_iFD;
};

#endif
