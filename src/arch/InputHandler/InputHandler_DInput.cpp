/*
 * Opens the game window's X11 keyboard and the kernel's joysticks and turns what they send into
 * engine input. ReadDevices is the one reading path: it polls every open descriptor and lets the
 * keyboard and joystick objects report through this handler. It runs on the input thread with a 50
 * ms wait or, when there is no thread, from Update without waiting. This handler puts no lock
 * around the device objects, so the constructor, WindowReset and the destructor change them only
 * while the thread is not running; an eventfd wakes the thread out of poll to stop it.
 */
#include "core/global.h"
#include "arch/InputHandler/InputHandler_DInput.h"
#include "arch/InputHandler/EvdevJoystick.h"
#include "arch/InputHandler/X11Keyboard.h"
#include "archutils/EvdevDevice.h"
#include "archutils/GameWindowHandle.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "input/InputFilter.h"

#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

REGISTER_INPUT_HANDLER_CLASS2( DirectInput, InputHandler_DInput );

namespace
{
const char *const KEYBOARD_DESCRIPTION = "X11 keyboard";

// Asked at each thread start, so a changed preference takes effect at the next WindowReset.
// Without preferences the answer is yes.
bool ThreadedInput()
{
	return PREFSMAN == nullptr || PREFSMAN->m_bThreadedInput.Get();
}
}

InputHandler_DInput::InputHandler_DInput()
{
	if( LOG )
		LOG->Trace( "InputHandler_DInput::InputHandler_DInput()" );

	// Non-blocking, so reading it can never hold up a pass. If it can't be made, -1 stays and
	// ReadDevices polls without it.
	m_iWakeFD = eventfd( 0, EFD_NONBLOCK | EFD_CLOEXEC );
	OpenKeyboard();

	for( const std::shared_ptr<EvdevDevice> &pDevice: EnumerateEvdevDevices() )
	{
		if( !EvdevJoystick::IsJoystick( *pDevice ) )
			continue;
		// Ids run up from DEVICE_JOY1 in the order of opening, so the third joystick gets
		// DEVICE_JOY1 + 2. The limit keeps them inside the joystick range; devices that are no
		// joysticks use up no id.
		if( m_apJoysticks.size() >= size_t( NUM_JOYSTICKS ) )
		{
			if( LOG )
				LOG->Info( "Joystick '%s' skipped: %d are already open", pDevice->GetName().c_str(), NUM_JOYSTICKS );
			continue;
		}
		if( LOG )
			LOG->Trace( "Opening device '%s'", pDevice->GetName().c_str() );
		const InputDevice id = InputDevice( DEVICE_JOY1 + m_apJoysticks.size() );
		m_apJoysticks.emplace_back( new EvdevJoystick( pDevice, id ) );
	}

	if( LOG )
	{
		const unsigned iCount = unsigned( m_apJoysticks.size() + ( m_pKeyboard ? 1 : 0 ) );
		LOG->Info( "Found %u DirectInput devices:", iCount );
		int i = 0;
		if( m_pKeyboard )
			LOG->Info( "   %d: '%s' axes: %d, hats: %d, buttons: %d (%s)", i++, KEYBOARD_DESCRIPTION, 0, 0, 256, "buffered" );
		for( const auto &pJoy: m_apJoysticks )
			LOG->Info( "   %d: '%s' axes: %d, hats: %d, buttons: %d (%s)", i++, pJoy->GetDescription().c_str(),
				pJoy->GetNumAxes(), pJoy->GetNumHats(), pJoy->GetNumButtons(), "buffered" );
	}

	m_DebugTimer.m_sName = "DirectInput";
	StartThread();
}

InputHandler_DInput::~InputHandler_DInput()
{
	// The thread uses the keyboard, the joysticks and the wake descriptor, so it has to end before
	// they go.
	ShutdownThread();
	m_pKeyboard.reset();
	m_apJoysticks.clear();
	if( m_iWakeFD != -1 )
		close( m_iWakeFD );
}

void InputHandler_DInput::OpenKeyboard()
{
	// On failure the pointer stays empty, which the other methods take as "no keyboard"; the pads
	// are then read whatever window is in front.
	m_pKeyboard.reset();
	GameWindowHandle window;
	// Without a game window there is no keyboard to listen to.
	if( !GetGameWindow( window ) )
		return;
	std::unique_ptr<X11Keyboard> pKeyboard( new X11Keyboard );
	if( pKeyboard->Open( window ) )
		m_pKeyboard = std::move( pKeyboard );
}

void InputHandler_DInput::GetDevicesAndDescriptions( std::vector<InputDevice> &vDevices, std::vector<CStdString> &vDescriptions )
{
	if( m_pKeyboard )
	{
		vDevices.push_back( DEVICE_KEYBOARD );
		vDescriptions.push_back( KEYBOARD_DESCRIPTION );
	}
	for( const auto &pJoy: m_apJoysticks )
	{
		// A joystick that went away stays in the vector, so the ids of the others do not shift; it
		// is only left out here.
		if( !pJoy->IsOpen() )
			continue;
		vDevices.push_back( pJoy->GetInputDevice() );
		vDescriptions.push_back( pJoy->GetDescription() );
	}
}

void InputHandler_DInput::ReadDevices( int iWaitMS )
{
	// The order is wake descriptor, keyboard, then open joysticks. The index i below walks aFDs in
	// this same order, so an entry added here needs its step there too.
	std::vector<pollfd> aFDs;
	std::vector<EvdevJoystick *> apPolled;
	if( m_iWakeFD != -1 )
		aFDs.push_back( pollfd { m_iWakeFD, POLLIN, 0 } );
	const int iKeyboardFD = m_pKeyboard ? m_pKeyboard->GetFD() : -1;
	if( iKeyboardFD != -1 )
	{
		// Xlib may hold events it already read from the socket.
		m_pKeyboard->Read( *this );
		aFDs.push_back( pollfd { iKeyboardFD, POLLIN, 0 } );
	}
	for( const auto &pJoy: m_apJoysticks )
	{
		if( !pJoy->IsOpen() )
			continue;
		aFDs.push_back( pollfd { pJoy->GetFD(), POLLIN, 0 } );
		apPolled.push_back( pJoy.get() );
	}

	const int iReady = poll( aFDs.data(), aFDs.size(), iWaitMS );
	if( iReady < 0 )
	{
		// A signal that interrupts the wait is no failure; the next pass polls again.
		if( errno != EINTR && LOG )
			LOG->Trace( "InputHandler_DInput: poll failed: %s", strerror( errno ) );
		return;
	}
	if( iReady == 0 && iWaitMS > 0 )
		return;

	size_t i = 0;
	if( m_iWakeFD != -1 )
	{
		// Reading sets the eventfd's count back to zero; otherwise each later poll would return at
		// once.
		uint64_t iCount;
		if( aFDs[i].revents & POLLIN )
			(void) !read( m_iWakeFD, &iCount, sizeof( iCount ) );
		++i;
	}
	if( iKeyboardFD != -1 )
	{
		if( aFDs[i].revents & ( POLLIN | POLLHUP | POLLERR ) )
			m_pKeyboard->Read( *this );
		++i;
	}
	// While another window is in front the pads' records are taken and
	// dropped, as the keyboard's are: they are not meant for the game.
	const bool bDiscard = m_pKeyboard && !m_pKeyboard->HasFocus();
	for( EvdevJoystick *pJoy: apPolled )
	{
		// Error and hang-up flags count too, not just data: Read has to run to notice a lost
		// device and close it, which keeps it out of the next poll.
		if( aFDs[i].revents != 0 )
			pJoy->Read( *this, bDiscard );
		++i;
	}
}

void InputHandler_DInput::Update( float fDeltaSeconds )
{
	if( !m_InputThread.IsCreated() )
		ReadDevices( 0 );
	UpdateTimer();
}

void InputHandler_DInput::WindowReset()
{
	// The keyboard is tied to the window; the joysticks stay open.
	ShutdownThread();
	m_pKeyboard.reset();
	if( INPUTFILTER )
		INPUTFILTER->ResetDevice( DEVICE_KEYBOARD );
	OpenKeyboard();
	StartThread();
}

void InputHandler_DInput::StartThread()
{
	ASSERT( !m_InputThread.IsCreated() );
	if( !ThreadedInput() )
		return;
	m_InputThread.SetName( "DirectInput thread" );
	m_InputThread.Create( InputThread_Start, this );
}

void InputHandler_DInput::ShutdownThread()
{
	if( !m_InputThread.IsCreated() )
		return;
	// Set before the wake-up, so that the woken thread finds it when it tests its loop condition.
	m_bShutdown = true;
	if( m_iWakeFD != -1 )
	{
		const uint64_t iOne = 1;
		(void) !write( m_iWakeFD, &iOne, sizeof( iOne ) );
	}
	if( LOG )
		LOG->Trace( "Shutting down DirectInput thread ..." );
	m_InputThread.Wait();
	if( LOG )
		LOG->Trace( "DirectInput thread shut down." );
	// Cleared only after the thread has ended, so that StartThread can run a new one.
	m_bShutdown = false;
}

int InputHandler_DInput::InputThread_Start( void *p )
{
	static_cast<InputHandler_DInput *>( p )->InputThreadMain();
	return 0;
}

void InputHandler_DInput::InputThreadMain()
{
	// Best effort: raising the priority needs privileges most users lack.
	if( setpriority( PRIO_PROCESS, pid_t( syscall( SYS_gettid ) ), -10 ) != 0 && LOG )
		LOG->Warn( "Failed to set DirectInput thread priority: %s", strerror( errno ) );

	while( !m_bShutdown )
	{
		m_DebugTimer.StartUpdate();
		// The limit also bounds the shutdown: without a wake descriptor the flag is still seen
		// after about 50 ms.
		ReadDevices( 50 );
		m_DebugTimer.EndUpdate();
	}
}
