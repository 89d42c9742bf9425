/*
 * Brings up the cabinet's input and lights board, then waits for the memory card hub before moving
 * on. Init calls LoadIOBoard once; Update then asks CheckHub on each frame and calls MenuStart
 * when the hub is there or the countdown has run out. Both checks leave their complaint in
 * m_sMessage, which Update puts on the screen.
 */
#include "core/global.h"
#include "arcade/ScreenArcadeStart.h"
#include "arcade/ArcadeService.h"
#include "actors/ActorUtil.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "engine/ScreenManager.h"
#include "input/InputHandler.h"
#include "input/InputMapper.h"
#include "input/LightsManager.h"
#include "input/RageInput.h"
#include "io/PIUIO.h"
#include "io/USBDevice.h"
#include "io/ZYNIO.h"
#include "themes/ThemeManager.h"
#include <algorithm>
#include <memory>

REGISTER_SCREEN_CLASS( ScreenArcadeStart );

static const float HUB_WARNING_SECONDS = 15;

ScreenArcadeStart::ScreenArcadeStart( const CStdString &sName ): ScreenWithMenuElements( sName )
{
	LOG->Trace( "ScreenArcadeStart::ScreenArcadeStart()" );
}

ScreenArcadeStart::~ScreenArcadeStart()
{
	LOG->Trace( "ScreenArcadeStart::~ScreenArcadeStart()" );
}

void ScreenArcadeStart::Init()
{
	ScreenWithMenuElements::Init();
	if( LIGHTSMAN )
		LIGHTSMAN->SetLightsMode( LIGHTSMODE_JOINING );

	m_Error.LoadFromFont( THEME->GetPathF( "ScreenArcadeStart error" ) );
	m_Error.SetName( "Error" );
	ActorUtil::SetXYAndOnCommand( &m_Error, m_sName, this );
	AddChild( &m_Error );
	SortByDrawOrder();

	// The entry animation is added on top, so the warning keeps its full time: with 2 seconds of
	// tween left the timer starts at 17.
	m_fTimer = GetTweenTimeLeft() + HUB_WARNING_SECONDS;
	m_bBoardOK = LoadIOBoard();
}

void ScreenArcadeStart::Update( float fDeltaTime )
{
	Screen::Update( fDeltaTime );
	m_Error.SetText( m_sMessage );

	// Judges by the hub result of the previous frame. With the timer below zero this is reached on
	// every frame, and MenuStart ignores the repeats during the transition.
	if( m_fTimer < 0 || ( m_bBoardOK && m_bHubOK ) )
		MenuStart( PLAYER_INVALID );

	// A board that would not open holds everything: no countdown, no hub.
	if( !m_bBoardOK )
		return;
	m_fTimer -= fDeltaTime;
	m_bHubOK = CheckHub();
}

void ScreenArcadeStart::Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI )
{
	if( type != IET_FIRST_PRESS && type != IET_SLOW_REPEAT )
		return;
	Screen::Input( DeviceI, type, GameI, MenuI, StyleI );
}

void ScreenArcadeStart::MenuStart( PlayerNumber pn )
{
	if( IsTransitioning() )
		return;
	// A handler that opened has named its input type by now; an empty one gets the fallback before
	// the next screen.
	if( ArcadeService::GetInputType().empty() )
		ArcadeService::SetInputType( "Home" );
	PlayCommand( "Off" );
	StartTransitioning( SM_ToNextScreen );
}

void ScreenArcadeStart::HandleScreenMessage( ScreenMessage sm )
{
	if( sm == SM_ToNextScreen || sm == SM_ToPrevScreen )
		SCREENMAN->SetNewScreen( THEME->GetMetric( m_sName, "NextScreen" ) );
}

// False only when a board is present but will not open; having no board at all counts as success.
bool ScreenArcadeStart::LoadIOBoard()
{
	std::vector<USBDevice> aDevices;
	ListUSBDevices( aDevices );

	// The first device that is a board decides its kind.
	enum { NONE, BOARD_ZYNIO, BOARD_PIUIO } kind = NONE;
	for( const USBDevice &d: aDevices )
	{
		if( d.IsZYNIOBoard() )
			kind = BOARD_ZYNIO;
		else if( d.IsPIUIOBoard() )
			kind = BOARD_PIUIO;
		if( kind != NONE )
			break;
	}
	if( kind == NONE )
	{
		LOG->Warn( "ScreenArcadeStart: I/O board not found. Continuing anyway..." );
		return true;
	}

	std::unique_ptr<USBDriver> pTest( kind == BOARD_ZYNIO ? (USBDriver *) new ZYNIO : (USBDriver *) new PIUIO );
	if( !pTest->Open() )
	{
		m_sMessage = "The input/lights controller could not be initialized.\n\nPlease consult the service manual.";
		return false;
	}
	// This was only a trial. The device is released before the handler, which opens it for itself,
	// is created.
	pTest->Close();
	pTest.reset();

	// The handlers register by name; each names the input type as it opens.
	InputHandler *pHandler = dynamic_cast<InputHandler *>( InputHandler::m_pDriverList.Create( kind == BOARD_ZYNIO ? "Iow" : "PIUIO" ) );
	// INPUTMAN takes the handler over here. Otherwise it is deleted, which does nothing when the
	// name gave no handler.
	if( pHandler != nullptr && INPUTMAN != nullptr )
		INPUTMAN->AddHandler( pHandler );
	else
		delete pHandler;
	LOG->Trace( "Remapping joysticks after loading driver." );
	if( INPUTMAPPER )
	{
		// Has to follow AddHandler so that the mapping takes the new device into account.
		INPUTMAPPER->AutoMapJoysticksForCurrentGame();
		INPUTMAPPER->SaveMappingsToDisk();
	}
	return true;
}

bool ScreenArcadeStart::CheckHub()
{
	if( ArcadeService::HubIsConnected() )
		return true;
	// The timer also covers the animation and can end just below zero, so the number shown is held
	// between 0 and 15: 16.2 reads as 15.
	m_sMessage = ssprintf( "The memory card hub is not connected.\nPlease consult the service manual for details.\n\n"
		"Connect the USB hub or press START to continue,\nor wait %.0f seconds for this warning to automatically dismiss.",
		std::min( std::max( m_fTimer, 0.0f ), HUB_WARNING_SECONDS ) );
	return false;
}
