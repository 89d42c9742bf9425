/*
 * Builds the set of input drivers from a comma-separated list and passes each call on to all of
 * them in list order. The constructor installs the error-report hooks and then LoadDrivers fills
 * m_pDevices, the one piece of state that the other methods walk. The hooks are plain functions,
 * so they reach the drivers through the global INPUTMAN. Lua scripts get the device descriptions
 * and the reset through small wrappers at the end.
 */
#include "core/global.h"
#include "input/RageInput.h"
#include "config/PrefsManager.h"
#include "config/XmlFile.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "input/InputHandler.h"
#include "themes/LuaBinding.h"
#include "themes/LuaHelpers.h"

RageInput *INPUTMAN = nullptr;

namespace
{
const char *const DEFAULT_INPUT_DRIVER_LIST = "DirectInput,Pump,Para,Midi";
// Always appended: it presses keys by itself while "MonkeyInput" is on.
const char *const MONKEY_DRIVER = "MonkeyKeyboard";

// Null for an unregistered name and for a registered driver that is not an InputHandler; the
// latter is deleted here because nobody else would hold a pointer to it.
InputHandler *CreateDriver( const CStdString &sName )
{
	RageDriver *pDriver = InputHandler::m_pDriverList.Create( sName );
	InputHandler *pRet = dynamic_cast<InputHandler *>( pDriver );
	if( pDriver != nullptr && pRet == nullptr )
		delete pDriver;
	return pRet;
}

// An error dialog is about to take the keyboard: drivers let go of what they
// hold and listen again afterwards.
void ResetInputBeforeErrorReport()
{
	// INPUTMAN starts out null, so an error reported before it is set resets nothing.
	if( INPUTMAN != nullptr )
		INPUTMAN->WindowReset();
}
}

// Without PREFSMAN the list is empty, and LoadDrivers falls back to the default list.
RageInput::RageInput():
	RageInput( PREFSMAN != nullptr ? PREFSMAN->m_sInputDrivers.Get() : CStdString() )
{
}

RageInput::RageInput( const CStdString &sDrivers )
{
	if( LOG )
		LOG->Trace( "RageInput::RageInput()" );
	LuaHelpers::SetBeforeErrorReportHook( ResetInputBeforeErrorReport );
	XmlNode::SetBeforeErrorReportFn( ResetInputBeforeErrorReport );
	LoadDrivers( sDrivers );
}

// The vector holds plain pointers that this object owns, including those given to AddHandler, so a
// driver must not be deleted elsewhere or added twice.
RageInput::~RageInput()
{
	for( InputHandler *p : m_pDevices )
		delete p;
	m_pDevices.clear();
}

void RageInput::LoadDrivers( const CStdString &sDriversIn )
{
	CStdString sDrivers = sDriversIn;
	if( sDrivers.empty() )
		sDrivers = DEFAULT_INPUT_DRIVER_LIST;

	std::vector<CStdString> asDriversToTry;
	split( sDrivers, ",", asDriversToTry, true );
	for( const CStdString &sName : asDriversToTry )
	{
		InputHandler *pDriver = CreateDriver( sName );
		if( pDriver == nullptr )
		{
			if( LOG )
				LOG->Warn( "Unknown input handler name: %s", sName.c_str() );
			// One unknown name costs only that driver: if "Foo" is not registered, "Foo,Midi" logs
			// a warning and goes on to "Midi".
			continue;
		}
		m_pDevices.push_back( pDriver );
	}

	InputHandler *pMonkey = CreateDriver( MONKEY_DRIVER );
	if( pMonkey != nullptr )
		m_pDevices.push_back( pMonkey );
}

void RageInput::Update( float fDeltaSeconds )
{
	for( InputHandler *p : m_pDevices )
		p->Update( fDeltaSeconds );
}

void RageInput::GetDevicesAndDescriptions( std::vector<InputDevice> &vDevicesOut, std::vector<CStdString> &vDescriptionsOut ) const
{
	for( InputHandler *p : m_pDevices )
		p->GetDevicesAndDescriptions( vDevicesOut, vDescriptionsOut );
}

void RageInput::WindowReset()
{
	for( InputHandler *p : m_pDevices )
		p->WindowReset();
}

void RageInput::AddHandler( InputHandler *pHandler )
{
	// The other methods call through each pointer without a check, so null has to be stopped here.
	ASSERT( pHandler != NULL );
	m_pDevices.push_back( pHandler );
}

std::vector<CStdString> RageInput::GetDescriptions() const
{
	std::vector<InputDevice> aDevices;
	std::vector<CStdString> asDescriptions;
	GetDevicesAndDescriptions( aDevices, asDescriptions );
	return asDescriptions;
}

namespace
{
int GetDescriptions( RageInput *p, lua_State *L )
{
	const std::vector<CStdString> asDescriptions = p->GetDescriptions();
	lua_newtable( L );
	for( unsigned i = 0; i < asDescriptions.size(); ++i )
	{
		// Lua arrays start at 1, so description 0 goes to index 1. The pushed string sits on top,
		// which puts the table at -2 until lua_rawseti pops the string.
		lua_pushstring( L, asDescriptions[i].c_str() );
		lua_rawseti( L, -2, i + 1 );
	}
	return 1;
}
int Reset( RageInput *p, lua_State *L )
{
	p->WindowReset();
	return 0;
}
const LuaMethod<RageInput> g_RageInputMethods[] = {
	{ "GetDescriptions", GetDescriptions },
	{ "Reset", Reset },
	{ nullptr, nullptr }
};
}

REGISTER_LUA_SINGLETON_CLASS( RageInput, g_RageInputMethods, "INPUTMAN", INPUTMAN )
