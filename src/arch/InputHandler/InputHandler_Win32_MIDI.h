#ifndef INPUT_HANDLER_WIN32_MIDI_H
#define INPUT_HANDLER_WIN32_MIDI_H

// A MIDI keyboard or drum kit, registered as "MIDI": note on of the first
// channel presses (velocity above 0) or releases the MIDI device's button of
// that note. Every message also reaches the theme: on the main thread, in
// arrival order, the Lua globals "midi_type", "midi_controlnum" and
// "midi_value" are set and "MidiIn" is broadcast. A reader thread takes the
// bytes from ALSA (the preference "MidiInputPort" names the port).

#include "core/global.h"
#include "archutils/MidiParser.h"
#include "core/RageThreads.h"
#include "input/InputHandler.h"
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

class MidiByteSource;

class InputHandler_Win32_MIDI: public InputHandler
{
public:
	InputHandler_Win32_MIDI();
	// Reads the given source (tests: a pipe).
	explicit InputHandler_Win32_MIDI( std::unique_ptr<MidiByteSource> pSource );
	~InputHandler_Win32_MIDI() override;

	// Applies the queued messages to Lua and broadcasts them.
	void Update( float fDeltaSeconds ) override;
	void GetDevicesAndDescriptions( std::vector<InputDevice> &vDevices, std::vector<CStdString> &vDescriptions ) override;

	// Any thread: one parsed message (what the reader does with each).
	void HandleMessage( const MidiMessage &m );

private:
	void Start( std::unique_ptr<MidiByteSource> pSource );
	static int ReaderThread_Start( void *p );
	void ReaderThread();

	std::unique_ptr<MidiByteSource> m_pSource;
	MidiParser m_Parser;
	RageThread m_Thread;
	std::atomic<bool> m_bShutdown { false };
	bool m_bFound = false;

	std::mutex m_QueueLock;
	std::deque<MidiMessage> m_Queue;
};

#endif
