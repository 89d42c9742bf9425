/*
 * A reader thread feeds bytes from a source to a parser, whose callback, HandleMessage, reports
 * notes as buttons at once and queues every message. Update empties that queue into Lua globals
 * and broadcasts. The queue is shared by both threads and guarded by m_QueueLock. If no port
 * opens, no thread starts and no device is listed.
 */
#include "core/global.h"
#include "arch/InputHandler/InputHandler_Win32_MIDI.h"
#include "archutils/Alsa/AlsaMidiIn.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "themes/LuaManager.h"
#include "themes/MessageManager.h"

REGISTER_INPUT_HANDLER_CLASS2( MIDI, InputHandler_Win32_MIDI );

InputHandler_Win32_MIDI::InputHandler_Win32_MIDI():
	m_Parser( [this]( const MidiMessage &m ) { HandleMessage( m ); } )
{
	std::unique_ptr<AlsaMidiIn> pAlsa( new AlsaMidiIn );
	CStdString sError;
	const CStdString sPort = PREFSMAN != nullptr ? PREFSMAN->m_sMidiInputPort.Get() : CStdString();
	if( !pAlsa->Open( sPort, sError ) )
	{
		if( LOG )
		{
			LOG->Info( "NOT FOUND MIDI D-:" );
			LOG->Trace( "MIDI input: %s", sError.c_str() );
		}
		return;
	}
	if( LOG )
	{
		LOG->Info( "found midi device YEBOI!!!!!!!" );
		LOG->Trace( "MIDI input: %s", pAlsa->GetSourceName().c_str() );
	}
	Start( std::move( pAlsa ) );
}

InputHandler_Win32_MIDI::InputHandler_Win32_MIDI( std::unique_ptr<MidiByteSource> pSource ):
	m_Parser( [this]( const MidiMessage &m ) { HandleMessage( m ); } )
{
	Start( std::move( pSource ) );
}

void InputHandler_Win32_MIDI::Start( std::unique_ptr<MidiByteSource> pSource )
{
	// Set before the thread is created, because the reader uses m_pSource straight away and
	// without a lock.
	m_pSource = std::move( pSource );
	m_bFound = true;
	m_Thread.SetName( "MIDI thread" );
	m_Thread.Create( ReaderThread_Start, this );
}

InputHandler_Win32_MIDI::~InputHandler_Win32_MIDI()
{
	if( m_Thread.IsCreated() )
	{
		// The reader tests this between reads, so it must be set before the wait. The join keeps
		// the source, parser and queue alive until the reader has left them.
		m_bShutdown = true;
		m_Thread.Wait();
	}
}

int InputHandler_Win32_MIDI::ReaderThread_Start( void *p )
{
	( (InputHandler_Win32_MIDI *) p )->ReaderThread();
	return 0;
}

void InputHandler_Win32_MIDI::ReaderThread()
{
	uint8_t aBuf[256];
	while( !m_bShutdown )
	{
		const int iGot = m_pSource->Read( aBuf, sizeof( aBuf ), 100 );
		if( iGot < 0 )
		{
			if( LOG ) LOG->Warn( "The MIDI input went away." );
			return;
		}
		// A read of 0 bytes is no error: it feeds nothing and the loop goes back to the shutdown
		// test.
		m_Parser.Feed( aBuf, size_t( iGot ) );
	}
}

void InputHandler_Win32_MIDI::HandleMessage( const MidiMessage &m )
{
	const RageTimer now;
	{
		std::lock_guard<std::mutex> lock( m_QueueLock );
		m_Queue.push_back( m );
	}
	// Velocity 0 counts as a release: 0x90 60 100 presses button 60 and 0x90 60 0 lets go of it.
	// Status 0x91, the second channel, only reaches the queue.
	if( m.iStatus == 0x90 )
		ButtonPressed( DeviceInput( DEVICE_MIDI, m.iData1, 0, now ), m.iData2 != 0 );
}

void InputHandler_Win32_MIDI::Update( float fDeltaSeconds )
{
	std::deque<MidiMessage> queue;
	{
		std::lock_guard<std::mutex> lock( m_QueueLock );
		// Swapping takes all messages under one short lock, so the reader isn't held up while Lua
		// runs. Later arrivals wait for the next Update.
		queue.swap( m_Queue );
	}
	for( const MidiMessage &m: queue )
	{
		if( LUA != nullptr )
		{
			LUA->SetGlobal( "midi_type", int( m.iStatus ) );
			LUA->SetGlobal( "midi_controlnum", int( m.iData1 ) );
			LUA->SetGlobal( "midi_value", int( m.iData2 ) );
		}
		if( MESSAGEMAN != nullptr )
			MESSAGEMAN->Broadcast( "MidiIn" );
	}
}

void InputHandler_Win32_MIDI::GetDevicesAndDescriptions( std::vector<InputDevice> &vDevices, std::vector<CStdString> &vDescriptions )
{
	if( !m_bFound )
		return;
	vDevices.push_back( DEVICE_MIDI );
	vDescriptions.push_back( "Win32_MIDI" );
}
