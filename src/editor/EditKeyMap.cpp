/*
 * Maps keyboard input to editor commands, with a separate map for editing, playing and recording.
 * Make fills a map with up to two keys per command and, where wanted, a modifier that must be held
 * as well. DeviceToEdit finds the one command for a key event, trying modified bindings first.
 * EditPressed and EditIsBeingPressed instead ask about a single command and ignore what else
 * shares the key. Modifier state is read live from the input filter, not from the event.
 */
#include "core/global.h"
#include "editor/EditKeyMap.h"
#include "core/RageUtil.h"
#include "input/InputFilter.h"

namespace
{
// Indexed by EditButton, so the order must match the enum. The array size is fixed, so a forgotten
// name still compiles: the names after the gap move up by one and the last slot is null.
const char *const EDIT_BUTTON_NAMES[NUM_EDIT_BUTTONS] = {
	"COLUMN_0", "COLUMN_1", "COLUMN_2", "COLUMN_3", "COLUMN_4", "COLUMN_5", 
	"COLUMN_6", "COLUMN_7", "COLUMN_8", "COLUMN_9", "RIGHT_HALF_MODIFIER", "MINE_OR_ROLL_MODIFIER", 
	"ATTACK_MODIFIER", "CURSOR_UP", "CURSOR_UP_MEASURE", "CURSOR_DOWN", "CURSOR_DOWN_MEASURE", "CURSOR_TO_START", 
	"CURSOR_TO_END", "CURSOR_TO_END_2", "NEXT_NOTE_ROW", "PREV_NOTE_ROW", "NEXT_LABEL", "PREV_LABEL", 
	"JUMP_TO_BEAT", "DRAG_MODIFIER", "SET_MARKER", "SCROLL_SPEED_UP", "SCROLL_SPEED_DOWN", "SNAP_COARSER", 
	"SNAP_FINER", "OPEN_MAIN_MENU", "OPEN_AREA_MENU", "BG_CHANGE_LAYER_1", "BG_CHANGE_LAYER_2", "COURSE_MENU", 
	"HELP", "HELP_2", "OPEN_FEATURE_MENU", "INSERT_BPM", "INSERT_STOP", "INSERT_LABEL", 
	"DELETE_BPM", "DELETE_STOP", "DELETE_LABEL", "SAVE", "EXPORT_STEPS_TEXT", "EXPORT_BEATS_TEXT", 
	"CUT", "COPY", "PASTE", "MIRROR_LEFT_RIGHT", "MIRROR_UP_DOWN", "RANDOM_MOVIE_GROUP", 
	"RANDOM_MOVIE_GROUP_GENRE", "PLAY_WHOLE_SONG", "PLAY_FROM_CURSOR", "PLAY_SELECTION", "RECORD_SELECTION", "RETURN_TO_EDIT", 
	"INSERT_BEAT", "DELETE_BEAT", "INSERT_TIMING_BEAT", "DELETE_TIMING_BEAT", "NEXT_CHART", "PREV_CHART", 
	"TOGGLE_ASSIST_TICK", "TOGGLE_AUTOPLAY", "PREVIEW_MUSIC", "SWITCH_COUPLES_PLAYER", "BPM_UP", "BPM_DOWN", 
	"STOP_UP", "STOP_DOWN", "OFFSET_UP", "OFFSET_DOWN", "SAMPLE_START_UP", "SAMPLE_START_DOWN", 
	"SAMPLE_LENGTH_UP", "SAMPLE_LENGTH_DOWN", "TOGGLE_20THS", "TOGGLE_96THS", "FINE_MODIFIER", "UNDO", 
	
};

DeviceInput Key( int iKey ) { return DeviceInput( DEVICE_KEYBOARD, (DeviceButton) iKey ); }

// Also the index into MOD_KEYS in Bind, so the two must keep the same order.
enum Mod { NONE, CTRL, SHIFT, ALT };

// Gives a command its keys and modifier. When a modifier is set, its left and right keys fill both
// modifier slots; lookups rely on this when they test only slot 0 to see whether a binding is
// modified.
void Bind( EditKeyMap &m, EditButton eb, int iKey1, int iKey2 = KB_INVALID, Mod mod = NONE )
{
	// KB_INVALID leaves a slot unbound, so a command can use the second slot alone, as undo does
	// with 'u'.
	if( iKey1 != KB_INVALID )
		m.m_Keys[eb][0] = Key( iKey1 );
	if( iKey2 != KB_INVALID )
		m.m_Keys[eb][1] = Key( iKey2 );
	static const int MOD_KEYS[][2] = { { KB_INVALID, KB_INVALID }, { KB_LCTRL, KB_RCTRL }, { KB_LSHIFT, KB_RSHIFT }, { KB_LALT, KB_RALT } };
	if( mod != NONE )
		for( int s = 0; s < NUM_EDIT_TO_DEVICE_SLOTS; ++s )
			m.m_Modifiers[eb][s] = Key( MOD_KEYS[mod][s] );
}
// Takes the modifier before the keys, so that a modified binding with a single key needs no filler
// argument.
void BindMod( EditKeyMap &m, EditButton eb, Mod mod, int iKey1, int iKey2 = KB_INVALID ) { Bind( m, eb, iKey1, iKey2, mod ); }

void BuildEditMap( EditKeyMap &m )
{
	// Printable keys use their character as the key code. Column 0 gets '1' and column 9 gets '0',
	// as on the number row.
	static const char DIGITS[] = "1234567890";
	for( int c = 0; c < 10; ++c )
		Bind( m, EditButton( EDIT_BUTTON_COLUMN_0 + c ), DIGITS[c] );
	Bind( m, EDIT_BUTTON_RIGHT_HALF_MODIFIER, KB_LALT, KB_RALT );
	Bind( m, EDIT_BUTTON_MINE_OR_ROLL_MODIFIER, KB_LSHIFT );
	Bind( m, EDIT_BUTTON_ATTACK_MODIFIER, KB_RSHIFT );
	Bind( m, EDIT_BUTTON_CURSOR_UP, KB_UP );
	Bind( m, EDIT_BUTTON_CURSOR_UP_MEASURE, KB_PGUP );
	Bind( m, EDIT_BUTTON_CURSOR_DOWN, KB_DOWN );
	Bind( m, EDIT_BUTTON_CURSOR_DOWN_MEASURE, KB_PGDN );
	Bind( m, EDIT_BUTTON_CURSOR_TO_START, KB_HOME );
	Bind( m, EDIT_BUTTON_CURSOR_TO_END, KB_END );
	BindMod( m, EDIT_BUTTON_CURSOR_TO_END_2, CTRL, KB_INVALID, KB_HOME );
	Bind( m, EDIT_BUTTON_NEXT_NOTE_ROW, '.' );
	Bind( m, EDIT_BUTTON_PREV_NOTE_ROW, ',' );
	// Shares its key with the plain '.' binding above; holding Ctrl is what tells the two apart.
	BindMod( m, EDIT_BUTTON_NEXT_LABEL, CTRL, '.' );
	BindMod( m, EDIT_BUTTON_PREV_LABEL, CTRL, ',' );
	BindMod( m, EDIT_BUTTON_JUMP_TO_BEAT, CTRL, KB_PGUP, KB_PGDN );
	// Both Shift keys are already bound to the mine and attack modifiers, which come earlier in
	// the button order. DeviceToEdit therefore reports those, and dragging has to be asked for by
	// name.
	Bind( m, EDIT_BUTTON_DRAG_MODIFIER, KB_LSHIFT, KB_RSHIFT );
	Bind( m, EDIT_BUTTON_SET_MARKER, KB_SPACE );
	BindMod( m, EDIT_BUTTON_SCROLL_SPEED_UP, CTRL, KB_UP );
	BindMod( m, EDIT_BUTTON_SCROLL_SPEED_DOWN, CTRL, KB_DOWN );
	Bind( m, EDIT_BUTTON_SNAP_COARSER, KB_LEFT );
	Bind( m, EDIT_BUTTON_SNAP_FINER, KB_RIGHT );
	Bind( m, EDIT_BUTTON_OPEN_MAIN_MENU, KB_ESC );
	Bind( m, EDIT_BUTTON_OPEN_AREA_MENU, KB_ENTER );
	Bind( m, EDIT_BUTTON_BG_CHANGE_LAYER_1, 'b' );
	BindMod( m, EDIT_BUTTON_BG_CHANGE_LAYER_2, SHIFT, 'b' );
	Bind( m, EDIT_BUTTON_COURSE_MENU, 'c' );
	Bind( m, EDIT_BUTTON_HELP, KB_F1 );
	Bind( m, EDIT_BUTTON_HELP_2, KB_F2 );
	Bind( m, EDIT_BUTTON_OPEN_FEATURE_MENU, 'f' );
	Bind( m, EDIT_BUTTON_INSERT_BPM, 'g' );
	Bind( m, EDIT_BUTTON_INSERT_STOP, 'h' );
	Bind( m, EDIT_BUTTON_INSERT_LABEL, 'l' );
	BindMod( m, EDIT_BUTTON_DELETE_BPM, CTRL, 'g' );
	BindMod( m, EDIT_BUTTON_DELETE_STOP, CTRL, 'h' );
	BindMod( m, EDIT_BUTTON_DELETE_LABEL, CTRL, 'l' );
	BindMod( m, EDIT_BUTTON_SAVE, CTRL, 's' );
	BindMod( m, EDIT_BUTTON_EXPORT_STEPS_TEXT, CTRL, 'n' );
	BindMod( m, EDIT_BUTTON_EXPORT_BEATS_TEXT, SHIFT, 'n' );
	BindMod( m, EDIT_BUTTON_CUT, CTRL, 'x' );
	BindMod( m, EDIT_BUTTON_COPY, CTRL, 'c' );
	BindMod( m, EDIT_BUTTON_PASTE, CTRL, 'v' );
	BindMod( m, EDIT_BUTTON_MIRROR_LEFT_RIGHT, CTRL, KB_LEFT );
	BindMod( m, EDIT_BUTTON_MIRROR_UP_DOWN, CTRL, KB_RIGHT );
	BindMod( m, EDIT_BUTTON_RANDOM_MOVIE_GROUP, ALT, 'b' );
	BindMod( m, EDIT_BUTTON_RANDOM_MOVIE_GROUP_GENRE, CTRL, 'b' );
	BindMod( m, EDIT_BUTTON_PLAY_WHOLE_SONG, CTRL, 'p' );
	BindMod( m, EDIT_BUTTON_PLAY_FROM_CURSOR, SHIFT, 'p' );
	Bind( m, EDIT_BUTTON_PLAY_SELECTION, 'p' );
	BindMod( m, EDIT_BUTTON_RECORD_SELECTION, CTRL, 'r' );
	Bind( m, EDIT_BUTTON_INSERT_BEAT, KB_INSERT, '\\' );
	Bind( m, EDIT_BUTTON_DELETE_BEAT, KB_DEL );
	BindMod( m, EDIT_BUTTON_INSERT_TIMING_BEAT, CTRL, KB_INSERT, '\\' );
	BindMod( m, EDIT_BUTTON_DELETE_TIMING_BEAT, CTRL, KB_DEL );
	Bind( m, EDIT_BUTTON_NEXT_CHART, KB_F6 );
	Bind( m, EDIT_BUTTON_PREV_CHART, KB_F5 );
	Bind( m, EDIT_BUTTON_TOGGLE_ASSIST_TICK, KB_F4 );
	Bind( m, EDIT_BUTTON_PREVIEW_MUSIC, 'm' );
	Bind( m, EDIT_BUTTON_SWITCH_COUPLES_PLAYER, KB_INVALID, '/' );
	Bind( m, EDIT_BUTTON_BPM_UP, KB_F8 );
	Bind( m, EDIT_BUTTON_BPM_DOWN, KB_F7 );
	Bind( m, EDIT_BUTTON_STOP_UP, KB_F10 );
	Bind( m, EDIT_BUTTON_STOP_DOWN, KB_F9 );
	Bind( m, EDIT_BUTTON_OFFSET_UP, KB_F12 );
	Bind( m, EDIT_BUTTON_OFFSET_DOWN, KB_F11 );
	Bind( m, EDIT_BUTTON_SAMPLE_START_UP, ']' );
	Bind( m, EDIT_BUTTON_SAMPLE_START_DOWN, '[' );
	BindMod( m, EDIT_BUTTON_SAMPLE_LENGTH_UP, SHIFT, ']' );
	BindMod( m, EDIT_BUTTON_SAMPLE_LENGTH_DOWN, SHIFT, '[' );
	// Ctrl+5 also matches the key of column 4, but the modified binding is found first, so no
	// column is reported.
	BindMod( m, EDIT_BUTTON_TOGGLE_20THS, CTRL, '5' );
	BindMod( m, EDIT_BUTTON_TOGGLE_96THS, CTRL, '6' );
	// Uses the same Alt keys as the right-half modifier, so DeviceToEdit reports that one and this
	// command is seen only when queried directly.
	Bind( m, EDIT_BUTTON_FINE_MODIFIER, KB_RALT, KB_LALT );
	Bind( m, EDIT_BUTTON_UNDO, KB_INVALID, 'u' );
}
}

CStdString EditButtonToString( EditButton eb )
{
	// Checked before the table is read, so a value outside the enum gives "none" instead of an
	// out-of-range read.
	if( eb < 0 || eb >= NUM_EDIT_BUTTONS )
		return "none";
	return EDIT_BUTTON_NAMES[eb];
}

// Commands not bound for a kind keep invalid keys and cannot match. The same key may mean
// different things per kind: F8 raises the BPM while editing but toggles autoplay while playing.
EditKeyMap EditKeyMap::Make( Kind k )
{
	EditKeyMap m;
	switch( k )
	{
	case EDITING:
		BuildEditMap( m );
		break;
	case PLAYING:
		Bind( m, EDIT_BUTTON_RETURN_TO_EDIT, KB_ESC );
		Bind( m, EDIT_BUTTON_TOGGLE_ASSIST_TICK, KB_F4 );
		Bind( m, EDIT_BUTTON_TOGGLE_AUTOPLAY, KB_F8 );
		Bind( m, EDIT_BUTTON_OFFSET_UP, KB_F12 );
		Bind( m, EDIT_BUTTON_OFFSET_DOWN, KB_F11 );
		break;
	case RECORDING:
		Bind( m, EDIT_BUTTON_RETURN_TO_EDIT, KB_ESC );
		break;
	}
	return m;
}

// An unbound slot, or a missing input filter, counts as not held, so callers can pass slots
// without checking them first.
bool EditKeyMap::Held( const DeviceInput &di )
{
	return di.IsValid() && INPUTFILTER && INPUTFILTER->IsBeingPressed( di );
}

// Either side is enough: left or right Ctrl satisfies a Ctrl binding.
bool EditKeyMap::AnyModifierHeld( EditButton eb ) const
{
	for( const DeviceInput &mod: m_Modifiers[eb] )
		if( Held( mod ) )
			return true;
	return false;
}

// Returns the first match in button order within each pass. With Shift held, 'b' gives the second
// background layer; with no modifier held, the modified bindings fail and the second pass gives
// the first layer. Ctrl+Shift+B also gives the second layer, as it comes before the Ctrl command
// on that key.
EditButton EditKeyMap::DeviceToEdit( const DeviceInput &di ) const
{
	ASSERT( di.IsValid() );
	// Modified bindings first, so Shift+B beats B.
	for( int pass = 0; pass < 2; ++pass )
		for( int b = 0; b < NUM_EDIT_BUTTONS; ++b )
		{
			const EditButton eb = (EditButton) b;
			const bool bModified = m_Modifiers[eb][0].IsValid();
			// Pass 0 looks only at modified bindings and pass 1 only at plain ones. A plain
			// binding does not mind a held modifier: Ctrl+M has no binding of its own and still
			// previews the music.
			if( bModified != ( pass == 0 ) )
				continue;
			for( const DeviceInput &key: m_Keys[eb] )
				if( key.IsValid() && key == di && ( !bModified || AnyModifierHeld( eb ) ) )
					return eb;
		}
	return EDIT_BUTTON_INVALID;
}

// Tests one command without regard to priority. For Shift+B it is true for both the first and the
// second background layer, whereas DeviceToEdit picks only the second.
bool EditKeyMap::EditPressed( EditButton eb, const DeviceInput &di ) const
{
	for( const DeviceInput &key: m_Keys[eb] )
		if( key.IsValid() && key == di )
			return !m_Modifiers[eb][0].IsValid() || AnyModifierHeld( eb );
	return false;
}

// Asks for the state now, without an event. For a plain binding with two keys, such as dragging,
// holding either Shift is enough.
bool EditKeyMap::EditIsBeingPressed( EditButton eb ) const
{
	for( int s = 0; s < NUM_EDIT_TO_DEVICE_SLOTS; ++s )
		if( Held( GetEditButtonInput( eb, s ) ) )
			return true;
	return false;
}

DeviceInput EditKeyMap::GetEditButtonInput( EditButton eb, int iSlot ) const
{
	ASSERT_M( iSlot < NUM_EDIT_TO_DEVICE_SLOTS, "iSlotNum < NUM_EDIT_TO_DEVICE_SLOTS" );
	return m_Keys[eb][iSlot].IsValid() ? m_Keys[eb][iSlot] : m_Modifiers[eb][iSlot];
}
