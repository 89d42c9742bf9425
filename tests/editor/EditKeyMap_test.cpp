/*
 * Checks how a key map turns a keyboard input into an editor button for the editing, recording and
 * playing maps. The map takes the key as an argument but reads held modifiers from the shared
 * INPUTFILTER, so a lookup gives the right answer only while the modifiers are registered there.
 * Each key pressed on the filter has to be released again before the next lookup.
 */
#include "core/global.h"
#include "../support/TestSupport.h"
#include "editor/EditKeyMap.h"
#include "input/InputFilter.h"
#include <gtest/gtest.h>
#include <memory>

namespace
{
struct EditorKeyMapTest: public ::testing::Test
{
	ScopedInputFilter filter;
	static DeviceInput Key( int k ) { return DeviceInput( DEVICE_KEYBOARD, k ); }
	// The button the key makes with the modifiers held.
	static EditButton With( const EditKeyMap &m, const std::vector<int> &aiHeld, int iKey )
	{
		for( int h: aiHeld )
			INPUTFILTER->ButtonPressed( DeviceInput( DEVICE_KEYBOARD, h, 1 ), true );
		// The lookup has to sit between the two loops. If the keys stayed down, the second table
		// row, plain 'b', would still see the left Shift of the first and give layer 2 instead of
		// layer 1.
		const EditButton eb = m.DeviceToEdit( Key( iKey ) );
		for( int h: aiHeld )
			INPUTFILTER->ButtonPressed( DeviceInput( DEVICE_KEYBOARD, h, 0 ), false );
		return eb;
	}
};

TEST_F( EditorKeyMapTest, ModifiedBindingsWinAndEarlierRowsWinAmongThem )
{
	const EditKeyMap m = EditKeyMap::Make( EditKeyMap::EDITING );
	// Shift with '1' has no binding of its own and falls back to plain '1', column 0, while Ctrl
	// with '5' has one and hides column 4. With Alt and Ctrl both held, the Alt binding of 'b'
	// wins over the Ctrl one.
	struct Case { std::vector<int> held; int key; EditButton expect; } cases[] = {
		{ { KB_LSHIFT }, 'b', EDIT_BUTTON_BG_CHANGE_LAYER_2 },
		{ {}, 'b', EDIT_BUTTON_BG_CHANGE_LAYER_1 },
		{ { KB_LALT, KB_LCTRL }, 'b', EDIT_BUTTON_RANDOM_MOVIE_GROUP },
		{ { KB_RSHIFT, KB_RALT }, 'b', EDIT_BUTTON_BG_CHANGE_LAYER_2 },
		{ { KB_RCTRL }, 'b', EDIT_BUTTON_RANDOM_MOVIE_GROUP_GENRE },
		{ { KB_LSHIFT }, '1', EDIT_BUTTON_COLUMN_0 },
		{ { KB_LCTRL }, '5', EDIT_BUTTON_TOGGLE_20THS },
		{ {}, '5', EDIT_BUTTON_COLUMN_4 },
		{ {}, KB_LSHIFT, EDIT_BUTTON_MINE_OR_ROLL_MODIFIER },
		{ {}, KB_RSHIFT, EDIT_BUTTON_ATTACK_MODIFIER },
		{ {}, KB_RALT, EDIT_BUTTON_RIGHT_HALF_MODIFIER },
		{ { KB_LCTRL }, KB_HOME, EDIT_BUTTON_CURSOR_TO_END_2 },
		{ {}, 'u', EDIT_BUTTON_UNDO },
		{ {}, '/', EDIT_BUTTON_SWITCH_COUPLES_PLAYER },
		{ {}, KB_F8, EDIT_BUTTON_BPM_UP },
		{ {}, 'q', EDIT_BUTTON_INVALID },
	};
	for( const Case &c: cases )
		EXPECT_EQ( EditButtonToString( With( m, c.held, c.key ) ), EditButtonToString( c.expect ) ) << c.key;
}

TEST_F( EditorKeyMapTest, RecordMapKnowsOnlyEscapeAndPlayMapMakesF8TheAutoplayToggle )
{
	const EditKeyMap rec = EditKeyMap::Make( EditKeyMap::RECORDING );
	// The casts give the braced list a single element type, which the loop needs to deduce it.
	for( int k: { (int) '1', (int) KB_F8, (int) KB_SPACE, (int) KB_ENTER, (int) 'b' } )
		EXPECT_EQ( rec.DeviceToEdit( Key( k ) ), EDIT_BUTTON_INVALID ) << k;
	EXPECT_EQ( rec.DeviceToEdit( Key( KB_ESC ) ), EDIT_BUTTON_RETURN_TO_EDIT );
	const EditKeyMap play = EditKeyMap::Make( EditKeyMap::PLAYING );
	EXPECT_EQ( play.DeviceToEdit( Key( KB_F8 ) ), EDIT_BUTTON_TOGGLE_AUTOPLAY );
	EXPECT_EQ( play.DeviceToEdit( Key( KB_F12 ) ), EDIT_BUTTON_OFFSET_UP );
}

TEST_F( EditorKeyMapTest, EitherShiftReleaseIsTheDragKeyAndHeldTestsUseTheSecondSlot )
{
	const EditKeyMap m = EditKeyMap::Make( EditKeyMap::EDITING );
	// Both Shifts translate to other buttons in the first test. EditPressed asks about one given
	// button, so a key can serve several.
	EXPECT_TRUE( m.EditPressed( EDIT_BUTTON_DRAG_MODIFIER, Key( KB_LSHIFT ) ) );
	EXPECT_TRUE( m.EditPressed( EDIT_BUTTON_DRAG_MODIFIER, Key( KB_RSHIFT ) ) );
	EXPECT_FALSE( m.EditPressed( EDIT_BUTTON_DRAG_MODIFIER, Key( KB_LCTRL ) ) );
	EXPECT_EQ( m.GetEditButtonInput( EDIT_BUTTON_UNDO, 0 ), DeviceInput() );
	EXPECT_EQ( m.GetEditButtonInput( EDIT_BUTTON_UNDO, 1 ), Key( 'u' ) );
	EXPECT_FALSE( m.EditIsBeingPressed( EDIT_BUTTON_FINE_MODIFIER ) );
	INPUTFILTER->ButtonPressed( DeviceInput( DEVICE_KEYBOARD, KB_LALT, 1 ), true );
	EXPECT_TRUE( m.EditIsBeingPressed( EDIT_BUTTON_FINE_MODIFIER ) );
	INPUTFILTER->ButtonPressed( DeviceInput( DEVICE_KEYBOARD, KB_LALT, 0 ), false );
}
}
