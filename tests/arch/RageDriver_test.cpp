/*
 * Tests a driver list that makes objects by name: a registration at namespace scope puts a name
 * and its create function into one list, and the tests then ask that list, or an empty one, for
 * drivers.
 */
#include "core/global.h"
#include "arch/RageDriver.h"
#include <gtest/gtest.h>
#include <memory>

namespace
{
class InputDriver: public RageDriver {};
class InputDriver_DirectInput: public InputDriver {};

DriverList g_InputFamily;
DriverList g_EmptyFamily;

RageDriver *CreateDirectInput() { return new InputDriver_DirectInput; }
DriverRegistration g_RegisterDirectInput( g_InputFamily, "DirectInput", CreateDirectInput );
}

TEST( RageDriver, CreateMatchesNamesIgnoringCase )
{
	std::unique_ptr<RageDriver> pDriver( g_InputFamily.Create( "directinput" ) );
	ASSERT_NE( pDriver, nullptr );
	EXPECT_NE( dynamic_cast<InputDriver *>( pDriver.get() ), nullptr );
	EXPECT_EQ( g_InputFamily.Create( "nope" ), nullptr );
	EXPECT_EQ( g_EmptyFamily.Create( "DirectInput" ), nullptr );
	EXPECT_EQ( g_InputFamily.GetNames(), std::vector<CStdString>{ "DirectInput" } );
}

TEST( RageDriverDeathTest, DuplicateNameIsAnAssertion )
{
	// The name differs from the registered one only in case, which already counts as a duplicate.
	EXPECT_DEATH( DriverRegistration( g_InputFamily, "DIRECTINPUT", CreateDirectInput ), "registered twice" );
}
