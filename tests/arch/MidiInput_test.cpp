// ThreadSanitizer: Midi\.(NotesAndMessages|RealSequencer)
#include "core/global.h"
#include "TestSupport.h"
#include "../themes/LuaTestSupport.h"
#include "arch/InputHandler/InputHandler_Win32_MIDI.h"
#include "archutils/Alsa/AlsaMidiIn.h"
#include "archutils/MidiByteSource.h"
#include "archutils/MidiParser.h"
#include "input/InputFilter.h"
#include "config/PrefsManager.h"
#include "core/RageUtil.h"
#include "themes/MessageManager.h"
#include <alsa/asoundlib.h>
#include <gtest/gtest.h>
#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace
{
std::vector<MidiMessage> Parse( std::vector<uint8_t> a )
{
	std::vector<MidiMessage> v;
	MidiParser p( [&]( const MidiMessage &m ) { v.push_back( m ); } );
	p.Feed( a.data(), a.size() );
	return v;
}
// Prints three bytes whatever the message holds, so one with a single data byte ends in 00, as in
// "C1 05 00;".
CStdString Text( const std::vector<MidiMessage> &v )
{
	CStdString s;
	for( const MidiMessage &m: v )
		s += ssprintf( "%02X %02X %02X;", m.iStatus, m.iData1, m.iData2 );
	return s;
}

// Reads the Lua globals while the message is being delivered, so each entry shows the values that
// belonged to that message.
struct Counter: public IMessageSubscriber
{
	std::vector<CStdString> m_asSeen;
	void HandleMessage( const CStdString & ) override
	{
		m_asSeen.push_back( LuaEval( "return midi_type .. ',' .. midi_controlnum .. ',' .. midi_value" ) );
	}
};

// Gives another thread about two seconds, 2000 rounds of 1 ms. The condition is called once more
// at the end, so it must bear being repeated.
template<class F> bool WaitFor( F f )
{
	for( int i = 0; i < 2000 && !f(); ++i )
		std::this_thread::sleep_for( std::chrono::milliseconds( 1 ) );
	return f();
}
}

TEST( Midi, ParserRunningStatusRealTimeSysExAndStrayData )
{
	// In order: a second note without its own status byte takes over 90; a real-time F8 in the
	// middle of a note comes out first and leaves the note whole; system exclusive data vanishes;
	// data before a status is dropped, and C1 takes one data byte per message; the last row gives
	// nothing at all.
	const struct { std::vector<uint8_t> in; const char *szOut; } cases[] = {
		{ { 0x90, 0x3C, 0x64, 0x3C, 0x00 }, "90 3C 64;90 3C 00;" },
		{ { 0x90, 0x3C, 0xF8, 0x64 }, "F8 00 00;90 3C 64;" },
		{ { 0xF0, 0x01, 0x02, 0xF7, 0xB0, 0x07, 0x7F }, "B0 07 7F;" },
		{ { 0x3C, 0x64, 0xC1, 0x05, 0x06 }, "C1 05 00;C1 06 00;" },
		{ { 0x90, 0x3C, 0xF2, 0x01, 0x02, 0x03 }, "F2 01 02;" }, // no running status after system common
		{ { 0xF7, 0xF4, 0x40 }, "" },
	};
	for( const auto &c: cases )
		EXPECT_EQ( Text( Parse( c.in ) ), c.szOut );
}

TEST( Midi, NotesAndMessages )
{
	LuaFixture lua;
	ScopedInputFilter filter;
	MessageManager messages;
	Counter counter;
	MESSAGEMAN->Subscribe( &counter, "MidiIn" );
	int aiPipe[2];
	ASSERT_EQ( pipe2( aiPipe, O_CLOEXEC ), 0 );
	{
		// The handler gets the read end. It is destroyed while the write end is still open, so its
		// shutdown cannot wait for an end of file.
		InputHandler_Win32_MIDI midi( std::unique_ptr<MidiByteSource>( new MidiByteSource_Fd( aiPipe[0] ) ) );
		std::vector<InputDevice> aDevices;
		std::vector<CStdString> asDesc;
		midi.GetDevicesAndDescriptions( aDevices, asDesc );
		EXPECT_EQ( asDesc, std::vector<CStdString>{ "Win32_MIDI" } );

		// Note 60 on, then off by running status with velocity 0, a controller change, note 60 on
		// the second channel, and note 110 on.
		const uint8_t aBytes[] = { 0x90, 0x3C, 0x64, 0x3C, 0x00, 0xB0, 0x07, 0x7F, 0x91, 0x3C, 0x64, 0x90, 0x6E, 0x64 };
		ASSERT_EQ( write( aiPipe[1], aBytes, sizeof( aBytes ) ), ssize_t( sizeof( aBytes ) ) );
		std::vector<InputEvent> aEvents;
		// The complaint about note 110, the last message sent, marks that the bytes before it have
		// been handled, so the events can be counted.
		WaitFor( [&] { return lua.m_Log.Has( "Invalid button 110,100" ); } );
		INPUTFILTER->GetInputEvents( aEvents );
		// Just the press and release on the first channel become button events; the controller,
		// the second channel and note 110 do not.
		ASSERT_EQ( aEvents.size(), 2u );
		EXPECT_EQ( aEvents[0].m_DeviceInput.ToString(), "Midi_Midi 60" );
		EXPECT_EQ( aEvents[0].m_Type, IET_FIRST_PRESS );
		EXPECT_EQ( aEvents[1].m_Type, IET_RELEASE );
		EXPECT_TRUE( counter.m_asSeen.empty() ); // only on the main thread's update
		midi.Update( 0 );
		// All five messages are broadcast, also those that gave no button event, with their bytes
		// in decimal: 0x90 is 144 and 0x3C is 60.
		EXPECT_EQ( counter.m_asSeen, std::vector<CStdString>( { "144,60,100", "144,60,0", "176,7,127", "145,60,100", "144,110,100" } ) );
	}
	close( aiPipe[1] );
	// The counter is destroyed before the message manager, which must not be left with a pointer
	// to it.
	MESSAGEMAN->Unsubscribe( &counter, "MidiIn" );
}

TEST( Midi, RealSequencer )
{
	if( !AlsaMidiIn::HaveSequencer() )
		GTEST_SKIP() << "no ALSA sequencer (/dev/snd/seq) on this machine";
	snd_seq_t *pSeq = nullptr;
	ASSERT_EQ( snd_seq_open( &pSeq, "default", SND_SEQ_OPEN_OUTPUT, 0 ), 0 );
	snd_seq_set_client_name( pSeq, "midi test sender" );
	// The two read capabilities let another client subscribe to this port and receive what it
	// sends.
	const int iPort = snd_seq_create_simple_port( pSeq, "out", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ, SND_SEQ_PORT_TYPE_MIDI_GENERIC );
	ASSERT_GE( iPort, 0 );

	LuaFixture lua;
	ScopedInputFilter filter;
	// Names the sender as client:port, such as 128:0, and has to be set before the handler is
	// built.
	PREFSMAN->m_sMidiInputPort.Set( ssprintf( "%d:%d", snd_seq_client_id( pSeq ), iPort ) );
	InputHandler_Win32_MIDI midi;
	std::vector<InputDevice> aDevices;
	std::vector<CStdString> asDesc;
	midi.GetDevicesAndDescriptions( aDevices, asDesc );
	ASSERT_EQ( asDesc.size(), 1u );

	snd_seq_event_t ev;
	snd_seq_ev_clear( &ev );
	snd_seq_ev_set_source( &ev, iPort );
	snd_seq_ev_set_subs( &ev );
	snd_seq_ev_set_direct( &ev );
	snd_seq_ev_set_noteon( &ev, 0, 60, 100 );
	// Sends at once, past the output buffer, so no drain call is needed. No note-off follows, so
	// button 60 stays down for the wait to find.
	snd_seq_event_output_direct( pSeq, &ev );
	EXPECT_TRUE( WaitFor( [] { return INPUTFILTER->IsBeingPressed( DeviceInput( DEVICE_MIDI, 60 ) ); } ) );
	snd_seq_close( pSeq );
}

// Without a sequencer the library's complaint goes to the log, once, and
// not to the terminal.
TEST( Midi, AlsaErrorsGoToTheLogOnce )
{
	if( AlsaMidiIn::HaveSequencer() )
		GTEST_SKIP() << "this machine has an ALSA sequencer: opening it raises no error";
	LogCapture log;
	::testing::internal::CaptureStderr();
	// The second failure shows that a repeated error is not logged again.
	for( int i = 0; i < 2; ++i )
	{
		AlsaMidiIn midi;
		CStdString sError;
		EXPECT_FALSE( midi.Open( "", sError ) );
		EXPECT_NE( sError.find( "no sequencer" ), std::string::npos ) << sError;
	}
	EXPECT_EQ( ::testing::internal::GetCapturedStderr(), "" );
	EXPECT_EQ( log.Count( "ALSA: snd_seq_hw_open" ), 1 ) << log.Text();
}
