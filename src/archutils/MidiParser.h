#ifndef MIDI_PARSER_H
#define MIDI_PARSER_H

// Turns a MIDI byte stream into whole messages: running status, real-time
// bytes (0xF8-0xFF) passed at once even inside a message, system exclusive
// skipped, data bytes without a status dropped. A device's bytes are
// untrusted; any sequence is safe.

#include "core/global.h"
#include <cstdint>
#include <functional>

struct MidiMessage
{
	uint8_t iStatus = 0, iData1 = 0, iData2 = 0;
};

class MidiParser
{
public:
	typedef std::function<void( const MidiMessage & )> MessageFn;
	explicit MidiParser( MessageFn fn ): m_Message( std::move( fn ) ) {}

	void Feed( const uint8_t *p, size_t iSize );
	void Feed( uint8_t iByte );

	// Data bytes that follow a status byte (0 for none).
	static int DataBytes( uint8_t iStatus );

private:
	MessageFn m_Message;
	uint8_t m_iRunning = 0; // 0: no status to continue
	uint8_t m_aiData[2] = {};
	int m_iHave = 0;
	bool m_bSysEx = false;
};

#endif
