/*
 * Opens identical USB pads and turns their 32-bit reports into button events. Either the thread
 * waits on the open pads and reads one report at a time, or Update asks each pad once per frame;
 * never both. Both ways end in Report, which sends the state of every button in the table, or in
 * PadGone for a lost pad. After construction the pad list keeps its size and order, so the device
 * number taken from a pad's index holds even when another pad is lost.
 */
#include "core/global.h"
#include "arch/InputHandler/InputHandler_HidPad.h"
#include "archutils/ThreadPriority.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"

// The kind is kept by reference, so it must outlive the handler.
InputHandler_HidPad::InputHandler_HidPad( const PadKind &kind, int iMaxPads ):
	m_Kind( kind )
{
	bool bAnyOpen = false;
	for( int i = 0; i < iMaxPads; ++i )
	{
		std::unique_ptr<HidRawReader> pReader( new HidRawReader );
		// The index i asks for the next matching pad; the first one not found ends the search.
		if( !OpenHidDevice( *pReader, kind.iVendorID, kind.iProductID, 4, i ) )
			break;
		if( LOG )
		{
			if( iMaxPads == 1 )
				LOG->Info( "Found %s controller", kind.szName );
			else
				LOG->Info( "Found %s pad %i", kind.szName, i );
		}
		bAnyOpen |= pReader->IsOpen();
		m_apPads.push_back( std::move( pReader ) );
	}

	// A thread with nothing open to wait on would only sleep.
	const bool bThreaded = PREFSMAN == nullptr || PREFSMAN->m_bThreadedInput.Get();
	if( bAnyOpen && bThreaded )
	{
		m_InputThread.SetName( ssprintf( "%s thread", kind.szName ) );
		m_InputThread.Create( InputThread_Start, this );
	}
}

InputHandler_HidPad::~InputHandler_HidPad()
{
	// The thread holds plain pointers to the readers, so it must end before they are destroyed.
	// Its wait is limited to 0.1 s, which bounds the delay here.
	if( m_InputThread.IsCreated() )
	{
		m_bShutdown = true;
		if( LOG ) LOG->Trace( "Shutting down %s thread ...", m_Kind.szName );
		m_InputThread.Wait();
		if( LOG ) LOG->Trace( "%s thread shut down.", m_Kind.szName );
	}
	m_apPads.clear();
}

std::vector<CStdString> InputHandler_HidPad::DecodeReport( const PadKind &kind, InputDevice device, uint32_t iValue )
{
	std::vector<CStdString> asRet;
	// A cleared bit means held down: with a mask of 0x4, the value 0xFFFFFFFB yields just that
	// button.
	for( int i = 0; i < kind.iNumButtons; ++i )
		if( ( iValue & kind.pButtons[i].iMask ) == 0 )
			asRet.push_back( DeviceButtonToString( device, kind.pButtons[i].iButton ) );
	return asRet;
}

void InputHandler_HidPad::Report( int iPad, uint32_t iValue, bool bStamp )
{
	const InputDevice device = InputDevice( m_Kind.FirstDevice + iPad );
	// Only the thread reads a report close to its arrival; reports found once per frame go out
	// with the zero timer instead.
	const RageTimer now = bStamp ? RageTimer() : RageZeroTimer;
	for( int i = 0; i < m_Kind.iNumButtons; ++i )
	{
		const ButtonBit &b = m_Kind.pButtons[i];
		ButtonPressed( DeviceInput( device, b.iButton, 0, now ), ( iValue & b.iMask ) == 0 );
	}
}

void InputHandler_HidPad::PadGone( int iPad )
{
	HidRawReader &pad = *m_apPads[iPad];
	if( LOG ) LOG->Warn( "%s pad %i (%s) went away", m_Kind.szName, iPad, pad.GetPath().c_str() );
	// Closed first, so that IsOpen keeps both reading loops away from this pad from now on.
	pad.Close();
	Report( iPad, 0xFFFFFFFF, true ); // everything released
}

void InputHandler_HidPad::Update( float fDeltaSeconds )
{
	if( m_InputThread.IsCreated() )
		return;
	for( size_t i = 0; i < m_apPads.size(); ++i )
	{
		if( !m_apPads[i]->IsOpen() )
			continue;
		uint32_t iValue;
		const HidRawReader::ReadResult r = m_apPads[i]->Read( iValue );
		if( r == HidRawReader::REPORT )
			Report( int( i ), iValue, false );
		else if( r == HidRawReader::GONE )
			PadGone( int( i ) );
	}
	UpdateTimer();
}

int InputHandler_HidPad::InputThread_Start( void *p )
{
	( (InputHandler_HidPad *) p )->InputThreadMain();
	return 0;
}

void InputHandler_HidPad::InputThreadMain()
{
	CStdString sError;
	if( !SetCurrentThreadPriority( THREAD_PRIORITY_TIME_CRITICAL, sError ) && LOG )
		LOG->Warn( "Failed to set %s thread priority: %s", m_Kind.szName, sError.c_str() );

	while( !m_bShutdown )
	{
		// Built anew each round because PadGone may have closed a pad. aiPads leads back from a
		// place in the open list to the pad number: with pads 0 and 2 open, place 1 is pad 2.
		std::vector<HidRawReader *> apOpen;
		std::vector<int> aiPads;
		for( size_t i = 0; i < m_apPads.size(); ++i )
			if( m_apPads[i]->IsOpen() )
				apOpen.push_back( m_apPads[i].get() ), aiPads.push_back( int( i ) );
		const int iReady = HidRawReader::WaitForAny( apOpen, 0.1f );
		// Nothing came within the time limit; going round again tests the shutdown flag.
		if( iReady == -1 )
			continue;
		const int iPad = aiPads[iReady];
		uint32_t iValue;
		const HidRawReader::ReadResult r = m_apPads[iPad]->Read( iValue );
		if( r == HidRawReader::REPORT )
		{
			Report( iPad, iValue, true );
			UpdateTimer();
		}
		else if( r == HidRawReader::GONE )
			PadGone( iPad );
	}
}

void InputHandler_HidPad::GetDevicesAndDescriptions( std::vector<InputDevice> &vDevices, std::vector<CStdString> &vDescriptions )
{
	for( size_t i = 0; i < m_apPads.size(); ++i )
	{
		if( !m_apPads[i]->IsOpen() )
			continue;
		// Uses the pad's own index, not its place among the open ones, to match the device Report
		// sends.
		vDevices.push_back( InputDevice( m_Kind.FirstDevice + i ) );
		vDescriptions.push_back( m_Kind.szDescription );
	}
}
