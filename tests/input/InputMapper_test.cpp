/*
 * Checks how InputMapper ties device buttons to game buttons: reading the key map file, filling in
 * the default keys, saving, and mapping known joysticks by their description. The fixture points
 * KEYMAPS_PATH into a temporary folder, so a test writes its file first and then builds a mapper,
 * which reads it. Most results are compared as the text that Slots() makes of one game button.
 */
#include "core/global.h"
#include "InputTestSupport.h"
#include "TestSupport.h"
#include "config/PrefsManager.h"
#include "input/InputFilter.h"
#include "input/InputHandler.h"
#include "input/InputMapper.h"
#include "input/RageInput.h"
#include <gtest/gtest.h>
#include <fstream>
#include <sstream>

namespace
{
std::string ReadGolden( const std::string &sRel )
{
	// Opened as binary so that line ends are compared as they are stored. A file that cannot be
	// opened gives an empty string.
	std::ifstream f( std::string( TREVALION_TEST_DATA ) + "/" + sRel, std::ios::binary );
	std::stringstream ss;
	ss << f.rdbuf();
	return ss.str();
}

struct MapperTest: public ::testing::Test
{
	LogCapture m_Log;
	ScopedFileManager m_FileMan;
	TestDir m_Dir;
	ScopedInputHooks m_Hooks;
	CStdString m_sOldPath = InputMapper::KEYMAPS_PATH;
	MapperTest() { InputMapper::KEYMAPS_PATH = m_Dir.VPath( "Keymaps.ini" ); }
	~MapperTest() { InputMapper::KEYMAPS_PATH = m_sOldPath; }

	GameInput GI( const char *s ) { GameInput gi; gi.FromString( m_Hooks.m_pGame, s ); return gi; }
	DeviceInput DI( const char *s ) { DeviceInput di; di.FromString( s ); return di; }
	// Joins the slots with commas and leaves an empty slot blank: ",Key_a,,,Key_left" has keys in
	// slots 1 and 4 only.
	std::string Slots( InputMapper &m, const char *szGameInput )
	{
		std::string s;
		for( int i = 0; i < InputMapper::NUM_GAME_TO_DEVICE_SLOTS; ++i )
		{
			DeviceInput di;
			s += ( i ? "," : "" ) + ( m.GameToDevice( GI( szGameInput ), i, di ) ? di.ToString() : CStdString() );
		}
		return s;
	}
};
}

TEST_F( MapperTest, KeyMapValuesBindBySlot )
{
	m_Dir.WriteFile( "Keymaps.ini",
		"[dance]\n"
		"Controller1_Left=Key_a,Key_a\n"
		"Controller1_Up=Key_b,Key_c,Key_d,Key_e,Key_f,Key_g,Key_h\n"
		"Controller2_Down=,,Joy1_3\n"
		"Controller3_Left=Key_x\n"
		"Controller1_Nonsense=Key_y\n" );
	InputMapper m;
	// The second binding of one key removes the first; slot 4 is the default.
	EXPECT_EQ( Slots( m, "Controller1_Left" ), ",Key_a,,,Key_left" );
	// The file can fill slots 0 to 3. The keys from f on are dropped, and slot 4 holds the default
	// key.
	EXPECT_EQ( Slots( m, "Controller1_Up" ), "Key_b,Key_c,Key_d,Key_e,Key_up" );
	// Empty fields keep their place, so the joystick button lands in slot 2.
	EXPECT_EQ( Slots( m, "Controller2_Down" ), ",,Joy1_3,,Key_KP 2" );
	// Lines for a controller or a button that does not exist bind nothing.
	EXPECT_FALSE( m.IsMapped( DI( "Key_x" ) ) );
	EXPECT_FALSE( m.IsMapped( DI( "Key_y" ) ) );
	EXPECT_FALSE( m.IsMapped( DI( "Key_g" ) ) );
	GameInput gi;
	ASSERT_TRUE( m.DeviceToGame( DI( "Joy1_3" ), gi ) );
	EXPECT_EQ( gi, GI( "Controller2_Down" ) );
}

TEST_F( MapperTest, ADefaultKeyBoundElsewhereIsNotAddedAgain )
{
	m_Dir.WriteFile( "Keymaps.ini", "[dance]\nController1_Up=Key_left\n" );
	InputMapper m;
	EXPECT_EQ( Slots( m, "Controller1_Up" ), "Key_left,,,,Key_up" );
	// Key_left is the default of this button, but the file has given it to Up. Adding it here
	// would take it away from there.
	EXPECT_EQ( Slots( m, "Controller1_Left" ), ",,,," );
}

TEST_F( MapperTest, SavingWithNothingBoundWritesEveryKeyEmpty )
{
	{
		InputMapper m;
		m.ClearAllMappings();
		// Written while the cleared mapper still exists. The file compared below is therefore what
		// the mapper saves when it is destroyed at the end of the block.
		m_Dir.WriteFile( "Keymaps.ini", "[pump]\nController1_Center=Key_s\n" );
	}
	EXPECT_EQ( m_Dir.ReadFile( "Keymaps.ini" ), ReadGolden( "input/keymaps-empty-dance.ini" ) );
}

namespace
{
// Three joysticks with one and the same description, one more than there are controllers to map
// them to.
struct FakeJoysticks: public InputHandler
{
	void GetDevicesAndDescriptions( std::vector<InputDevice> &vDevices, std::vector<CStdString> &vDescriptions ) override
	{
		for( int i = 0; i < 3; ++i )
		{
			vDevices.push_back( InputDevice( DEVICE_JOY1 + i ) );
			vDescriptions.push_back( "GIC USB Joystick" );
		}
	}
};
}

TEST_F( MapperTest, OnlyTwoMatchingJoysticksAreMapped )
{
	ScopedInputFilter filter;
	RageInput *pOld = INPUTMAN;
	RageInput input( "Nothing" );
	input.AddHandler( new FakeJoysticks );
	INPUTMAN = &input;
	InputMapper m;
	m.AutoMapJoysticksForCurrentGame();
	// Both the local input object and its fake handler go out of use here, so the former global is
	// put back before the checks.
	INPUTMAN = pOld;
	// The joystick takes slot 0 and leaves the default key in slot 4.
	EXPECT_EQ( Slots( m, "Controller1_Left" ), "Joy1_16,,,,Key_left" );
	EXPECT_EQ( Slots( m, "Controller2_Left" ), "Joy2_16,,,,Key_KP 4" );
	EXPECT_FALSE( m.IsMapped( DI( "Joy3_16" ) ) );
	EXPECT_EQ( m_Log.Count( "Applying default joystick mapping #1 for device 'GIC USB Joystick'" ), 1 );
	EXPECT_EQ( m_Log.Count( "Applying default joystick mapping #2" ), 1 );
	EXPECT_EQ( m_Log.Count( "Applying default joystick mapping #3" ), 0 );
}
