/*
 * Keeps one I/O board in step with the game from a thread of its own: each pass sends a lamp word,
 * reads an input word and reports 16 buttons. The constructor claims a process-wide flag before it
 * opens the board. The destructor joins the thread before it blanks the lamps, closes the board
 * and gives the flag back.
 */
#include "core/global.h"
#include "arch/InputHandler/InputHandler_Iow.h"
#include "core/RageLog.h"

REGISTER_INPUT_HANDLER_CLASS( Iow );

namespace
{
std::atomic<bool> g_bActive { false };
}

InputHandler_Iow::InputHandler_Iow()
{
	// exchange returns the old value, so of two drivers only the first sees false and goes on. One
	// that stops here keeps m_bFoundDevice false, so its destructor leaves the other's flag alone.
	if( g_bActive.exchange( true ) )
	{
		if( LOG ) LOG->Warn( "InputHandler_Iow: Redundant driver loaded. Disabling..." );
		return;
	}
	if( !m_Board.Open() )
	{
		g_bActive = false;
		if( LOG ) LOG->Warn( "InputHandler_Iow: could not establish a connection with the I/O device." );
		return;
	}
	if( LOG ) LOG->Trace( "Opened ZYNIO board." );
	m_bFoundDevice = true;
	BoardInput::SetInputType( "ZYNIO" );
	LightsMapper::GetDefaultMapping( "ZYNIO", m_Mapping );
	LightsMapper::LoadOutputMapping( "ZYNIO", m_Mapping );

	m_DebugTimer.m_sName = "ZYNIO";
	m_DebugTimer.m_bAutoReport = false;
	m_DebugTimer.m_iReportInterval = 5000;
	m_Thread.Start( "Iow thread", [this] { Pass(); } );
}

InputHandler_Iow::~InputHandler_Iow()
{
	// A board stuck reconnecting gives up, so the join below returns.
	m_Board.RequestStop();
	if( m_Thread.IsRunning() )
	{
		// The thread updates the timer until it has stopped.
		m_Thread.Stop();
		m_DebugTimer.Report();
	}
	if( m_bFoundDevice )
	{
		m_Board.Write( 0 );
		m_Board.Close();
		g_bActive = false;
	}
}

void InputHandler_Iow::Pass()
{
	m_DebugTimer.StartUpdate();
	const uint32_t iOutput = BoardInput::OutputWord( m_Mapping, true );
	// Bits 16 to 31 go out as ones whatever the mapping gives, so only its low 16 bits can change
	// the output.
	m_Board.Write( iOutput | 0xFFFF0000 );
	uint32_t iInput = 0;
	if( !m_Board.Read( &iInput ) )
		return; // stopped while reconnecting
	// An input reads 0 while pressed: 0xFFFFFFFE becomes 0x00000001, one button down.
	iInput = ~iInput;
	BoardInput::ReportButtons( this, iInput, 16 );
	m_DebugTimer.EndUpdate();

	if( BoardInput::DebugInputDrivers() && m_DebugTimer.GetNumUpdates() >= 5000 )
		m_DebugText.Set( BoardInput::BitsText( iInput ) );
}

void InputHandler_Iow::Update( float fDeltaSeconds )
{
	m_DebugText.Show();
}

void InputHandler_Iow::GetDevicesAndDescriptions( std::vector<InputDevice> &vDevices, std::vector<CStdString> &vDescriptions )
{
	if( !m_bFoundDevice )
		return;
	vDevices.push_back( DEVICE_JOY1 );
	vDescriptions.push_back( "ZYNIO" );
}
