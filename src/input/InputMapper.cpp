/*
 * Translates between device buttons, game buttons, menu inputs and style inputs. m_GItoDI, indexed
 * by controller, game button and slot, is the master table; m_tempDItoGI is its reverse, rebuilt
 * by UpdateTempDItoGI after a change so that a press is looked up in one step. Mappings come from
 * the current game's section of the key map file, from the joystick table below and from the
 * game's default keys, which fill DEFAULTS_SLOT. The press and hold queries turn their input into
 * game inputs, then into the device buttons of each slot, and ask INPUTFILTER.
 */
#include "core/global.h"
#include "input/InputMapper.h"
#include "charts/Game.h"
#include "charts/GameManager.h"
#include "charts/Style.h"
#include "config/IniFile.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "core/Regex.h"
#include "input/InputFilter.h"
#include "input/InputHooks.h"
#include "input/RageInput.h"

InputMapper *INPUTMAPPER = nullptr; // global and accessible from anywhere
CStdString InputMapper::KEYMAPS_PATH = "Data/Keymaps.ini";

namespace
{
// Dance game buttons the joystick table names.
enum { D_MENULEFT = 0, D_MENURIGHT = 1, D_MENUUP = 2, D_MENUDOWN = 3, D_START = 4, D_SELECT = 5, D_BACK = 6,
	D_COIN = 7, D_OPERATOR = 8, D_LEFT = 9, D_RIGHT = 10, D_UP = 11, D_DOWN = 12, D_UPLEFT = 13, D_UPRIGHT = 14 };
// Pump game buttons.
enum { P_BACK = 6, P_UPLEFT = 9, P_UPRIGHT = 10, P_CENTER = 11, P_DOWNLEFT = 12, P_DOWNRIGHT = 13 };

// gb counts buttons of the game named in the enclosing entry, so one number differs by game: 11 is
// D_UP for dance and P_CENTER for pump.
struct AutoJoyMapping
{
	int iSlot;               // -1 ends the list
	const char *szDeviceButton; // the device's own button name
	GameButton gb;
	// True puts the row on the controller after the one the device was given, for boxes that carry
	// two pads.
	bool bSecondController;
};
// Counts the end marker too: the longest list, EMS USB2, has 28 rows and the marker, 29 of 32.
const int MAX_AUTO_MAPPINGS = 32;
struct AutoMappings
{
	const char *szGame;
	const char *szDriverRegex;
	const char *szControllerName;
	AutoJoyMapping maps[MAX_AUTO_MAPPINGS];
};
// Needed at the end of each list: the unused rows after it are zero-filled, so their slot reads 0
// and not -1, and their name is null.
#define END_MARKER { -1, "", 0, false }

// The dance panels, menu and system buttons of common pads and gamepads.
const AutoMappings g_AutoMappings[] =
{
	{ "dance", "ZYNIO", "ZYN input device", {
		{ 0, "14", D_LEFT, false }, { 0, "13", D_RIGHT, false }, { 0, "16", D_UP, false }, { 0, "15", D_DOWN, false },
		{ 0, "12", D_START, false }, { 0, "11", D_MENULEFT, false }, { 0, "10", D_MENURIGHT, false },
		{ 1, "7", D_LEFT, true }, { 1, "6", D_RIGHT, true }, { 1, "9", D_UP, true }, { 1, "8", D_DOWN, true },
		{ 1, "5", D_START, true }, { 1, "4", D_MENULEFT, true }, { 1, "3", D_MENURIGHT, true },
		{ 0, "2", D_OPERATOR, false }, { 0, "1", D_COIN, false }, END_MARKER } },
	{ "dance", "PIUIO", "ZYN input device", {
		{ 0, "30", D_LEFT, false }, { 0, "29", D_RIGHT, false }, { 0, "32", D_UP, false }, { 0, "31", D_DOWN, false },
		{ 0, "27", D_SELECT, false }, { 0, "28", D_START, false }, { 0, "26", D_MENULEFT, false }, { 0, "25", D_MENURIGHT, false },
		{ 1, "14", D_LEFT, true }, { 1, "13", D_RIGHT, true }, { 1, "16", D_UP, true }, { 1, "15", D_DOWN, true },
		{ 1, "11", D_SELECT, true }, { 1, "12", D_START, true }, { 1, "10", D_MENULEFT, true }, { 1, "9", D_MENURIGHT, true },
		{ 0, "23", D_OPERATOR, false }, { 1, "18", D_OPERATOR, false }, { 0, "22", D_COIN, false }, END_MARKER } },
	{ "dance", "GIC USB Joystick", "Boom USB convertor (black/gray)", {
		{ 0, "16", D_LEFT, false }, { 0, "14", D_RIGHT, false }, { 0, "13", D_UP, false }, { 0, "15", D_DOWN, false }, END_MARKER } },
	{ "dance", "4 axis 16 button joystick", "PC Magic Box", {
		{ 0, "16", D_LEFT, false }, { 0, "14", D_RIGHT, false }, { 0, "13", D_UP, false }, { 0, "15", D_DOWN, false }, END_MARKER } },
	{ "dance", "GamePad Pro USB ", "GamePad Pro USB", {
		{ 0, "Left", D_LEFT, false }, { 0, "Right", D_RIGHT, false }, { 0, "Up", D_UP, false }, { 0, "Down", D_DOWN, false },
		{ 1, "1", D_LEFT, false }, { 1, "3", D_RIGHT, false }, { 1, "4", D_UP, false }, { 1, "2", D_DOWN, false },
		{ 0, "5", D_UPLEFT, false }, { 0, "6", D_UPRIGHT, false }, { 0, "9", D_BACK, false }, { 0, "10", D_START, false }, END_MARKER } },
	{ "dance", "SideWinder Game Pad USB version 1.0", "SideWinder Game Pad USB", {
		{ 0, "Left", D_LEFT, false }, { 0, "Right", D_RIGHT, false }, { 0, "Up", D_UP, false }, { 0, "Down", D_DOWN, false },
		{ 1, "4", D_LEFT, false }, { 1, "2", D_RIGHT, false }, { 1, "5", D_UP, false }, { 1, "1", D_DOWN, false },
		{ 0, "7", D_UPLEFT, false }, { 0, "8", D_UPRIGHT, false }, { 0, "9", D_START, false }, { 0, "10", D_BACK, false }, END_MARKER } },
	{ "dance", "4 axis 12 button joystick with hat switch", "Super Joy Box 5", {
		{ 0, "H-Left", D_LEFT, false }, { 0, "H-Right", D_RIGHT, false }, { 0, "H-Up", D_UP, false }, { 0, "H-Down", D_DOWN, false },
		{ 1, "4", D_LEFT, false }, { 1, "2", D_RIGHT, false }, { 1, "1", D_UP, false }, { 1, "3", D_DOWN, false },
		{ 0, "5", D_UPLEFT, false }, { 0, "6", D_UPRIGHT, false }, { 0, "7", D_UPLEFT, false }, { 0, "8", D_UPRIGHT, false },
		{ 0, "10", D_START, false }, { 0, "9", D_BACK, false }, END_MARKER } },
	{ "dance", "MP-8866 Dual USB Joypad", "Super Dual Box", {
		{ 0, "H-Left", D_LEFT, false }, { 0, "H-Right", D_RIGHT, false }, { 0, "H-Up", D_UP, false }, { 0, "H-Down", D_DOWN, false },
		{ 1, "4", D_LEFT, false }, { 1, "2", D_RIGHT, false }, { 1, "1", D_UP, false }, { 1, "3", D_DOWN, false },
		{ 0, "5", D_UPLEFT, false }, { 0, "6", D_UPRIGHT, false }, { 0, "7", D_UPLEFT, false }, { 0, "8", D_UPRIGHT, false },
		{ 0, "10", D_START, false }, { 0, "9", D_BACK, false }, END_MARKER } },
	{ "dance", "NTPAD", "NTPAD", {
		{ 0, "H-Left", D_LEFT, false }, { 0, "H-Right", D_RIGHT, false }, { 0, "H-Up", D_UP, false }, { 0, "H-Down", D_DOWN, false },
		{ 1, "4", D_LEFT, false }, { 1, "2", D_RIGHT, false }, { 1, "1", D_UP, false }, { 1, "3", D_DOWN, false },
		{ 0, "5", D_UPLEFT, false }, { 0, "6", D_UPRIGHT, false }, { 0, "7", D_UPLEFT, false }, { 0, "8", D_UPRIGHT, false },
		{ 0, "10", D_START, false }, { 0, "9", D_BACK, false }, END_MARKER } },
	{ "dance", "Psx Gamepad", "PSXPAD", {
		{ 0, "Left", D_LEFT, false }, { 0, "Right", D_RIGHT, false }, { 0, "Up", D_UP, false }, { 0, "Down", D_DOWN, false },
		{ 1, "4", D_LEFT, false }, { 1, "2", D_RIGHT, false }, { 1, "1", D_UP, false }, { 1, "3", D_DOWN, false },
		{ 0, "5", D_UPLEFT, false }, { 0, "6", D_UPRIGHT, false }, { 0, "7", D_UPLEFT, false }, { 0, "8", D_UPRIGHT, false },
		{ 0, "10", D_START, false }, { 0, "9", D_BACK, false }, END_MARKER } },
	{ "dance", "XBOX Gamepad Plugin V0.01", "X-Box gamepad", {
		{ 0, "Left", D_LEFT, false }, { 0, "Right", D_RIGHT, false }, { 0, "Up", D_UP, false }, { 0, "Down", D_DOWN, false },
		{ 1, "3", D_LEFT, false }, { 1, "2", D_RIGHT, false }, { 1, "4", D_UP, false }, { 1, "1", D_DOWN, false },
		{ 0, "5", D_UPLEFT, false }, { 0, "6", D_UPRIGHT, false }, { 0, "7", D_START, false }, { 0, "8", D_BACK, false }, END_MARKER } },
	{ "dance", "0b43:0003", "EMS USB2", {
		{ 0, "16", D_LEFT, false }, { 0, "14", D_RIGHT, false }, { 0, "13", D_UP, false }, { 0, "15", D_DOWN, false },
		{ 1, "4", D_LEFT, false }, { 1, "2", D_RIGHT, false }, { 1, "1", D_UP, false }, { 1, "3", D_DOWN, false },
		{ 0, "7", D_UPLEFT, false }, { 0, "8", D_UPRIGHT, false }, { 0, "10", D_START, false }, { 0, "9", D_BACK, false },
		{ 0, "5", D_MENULEFT, false }, { 0, "6", D_MENURIGHT, false },
		{ 0, "32", D_LEFT, true }, { 0, "30", D_RIGHT, true }, { 0, "29", D_UP, true }, { 0, "31", D_DOWN, true },
		{ 1, "20", D_LEFT, true }, { 1, "18", D_RIGHT, true }, { 1, "17", D_UP, true }, { 1, "19", D_DOWN, true },
		{ 0, "23", D_UPLEFT, true }, { 0, "24", D_UPRIGHT, true }, { 0, "26", D_START, true }, { 0, "25", D_BACK, true },
		{ 0, "21", D_MENULEFT, true }, { 0, "22", D_MENURIGHT, true }, END_MARKER } },
	{ "dance", "Dance ", "LevelSix USB Pad (DDR638)", {
		{ 0, "1", D_UP, false }, { 0, "2", D_DOWN, false }, { 0, "3", D_LEFT, false }, { 0, "4", D_RIGHT, false },
		{ 0, "7", D_UPLEFT, false }, { 0, "8", D_UPRIGHT, false }, { 0, "9", D_SELECT, false }, { 0, "10", D_START, false }, END_MARKER } },
	{ "pump", "Pump USB", "Pump USB pad", {
		{ 0, "UL", P_UPLEFT, false }, { 0, "UR", P_UPRIGHT, false }, { 0, "MID", P_CENTER, false },
		{ 0, "DL", P_DOWNLEFT, false }, { 0, "DR", P_DOWNRIGHT, false }, { 0, "Esc", P_BACK, false },
		{ 0, "P2 UL", P_UPLEFT, true }, { 0, "P2 UR", P_UPRIGHT, true }, { 0, "P2 MID", P_CENTER, true },
		{ 0, "P2 DL", P_DOWNLEFT, true }, { 0, "P2 DR", P_DOWNRIGHT, true }, END_MARKER } },
	// Techno: MenuLeft 0, MenuRight 1, Start 4, Select 5, Back 6, then the
	// eight panels from 9: Left, Right, Up, Down, UpLeft, UpRight, Center...
	{ "techno", "Dance ", "LevelSix USB Pad (DDR638)", {
		{ 0, "1", 11, false }, { 0, "2", 12, false }, { 0, "3", 9, false }, { 0, "4", 10, false },
		{ 0, "5", 15, false }, { 0, "6", 16, false }, { 0, "7", 13, false }, { 0, "8", 14, false },
		{ 0, "9", D_SELECT, false }, { 0, "10", D_START, false }, END_MARKER } },
};
#undef END_MARKER
}

InputMapper::InputMapper()
{
	ClearAllMappings();
	UpdateTempDItoGI();
	// GAMEMAN must exist by now, as the read asserts it. Without a current game the tables stay
	// empty, so the mappings have to be read again once a game is set.
	ReadMappingsFromDisk();
}

InputMapper::~InputMapper()
{
	// Written for the game current at this moment; with none, nothing is saved, so the hook must
	// still answer here.
	SaveMappingsToDisk();
}

const Game *InputMapper::GetGame() const
{
	return INPUTHOOKS().CurrentGame();
}

// Leaves m_tempDItoGI as it was; the caller rebuilds it.
void InputMapper::ClearAllMappings()
{
	for( auto &c: m_GItoDI )
		for( auto &b: c )
			for( auto &slot: b )
				slot = DeviceInput();
}

// Resets all 22 * 513 reverse entries, then walks the master table. If a device button stood in
// two places, the later one in controller, button, slot order would win; SetInputMap avoids that
// by clearing the old place first.
void InputMapper::UpdateTempDItoGI()
{
	for( int d = 0; d < NUM_INPUT_DEVICES; ++d )
		for( int b = 0; b < NUM_KEYS; ++b )
			m_tempDItoGI[d][b] = GameInput();
	for( int c = 0; c < MAX_GAME_CONTROLLERS; ++c )
		for( int b = 0; b < MAX_GAME_BUTTONS; ++b )
			for( int s = 0; s < NUM_GAME_TO_DEVICE_SLOTS; ++s )
			{
				const DeviceInput &di = m_GItoDI[c][b][s];
				if( di.IsValid() && di.device < NUM_INPUT_DEVICES && di.button >= 0 && di.button < NUM_KEYS )
					m_tempDItoGI[di.device][di.button] = GameInput( GameController( c ), b );
			}
}

void InputMapper::SetInputMap( const DeviceInput &di, const GameInput &gi, int iSlot )
{
	// A device button drives one game input and a slot holds one device button, so both old ties
	// go first. An invalid target therefore still unmaps di.
	ClearFromInputMap( di );
	ClearFromInputMap( gi, iSlot );
	if( !gi.IsValid() || gi.button < 0 || gi.button >= MAX_GAME_BUTTONS || iSlot < 0 || iSlot >= NUM_GAME_TO_DEVICE_SLOTS )
		return;
	m_GItoDI[gi.controller][gi.button][iSlot] = DeviceInput( di.device, di.button );
	UpdateTempDItoGI();
}

void InputMapper::ClearFromInputMap( const DeviceInput &di )
{
	for( auto &c: m_GItoDI )
		for( auto &b: c )
			for( auto &slot: b )
				if( slot == di )
					slot = DeviceInput();
	UpdateTempDItoGI();
}

// Empties the one slot; the button's other slots keep working.
void InputMapper::ClearFromInputMap( const GameInput &gi, int iSlot )
{
	if( !gi.IsValid() || gi.button < 0 || gi.button >= MAX_GAME_BUTTONS || iSlot < 0 || iSlot >= NUM_GAME_TO_DEVICE_SLOTS )
		return;
	m_GItoDI[gi.controller][gi.button][iSlot] = DeviceInput();
	UpdateTempDItoGI();
}

void InputMapper::AddDefaultMappings()
{
	// The old defaults go first, and the reverse table is rebuilt, because IsMapped below reads
	// it: a key left from the last set of defaults would otherwise count as taken.
	for( auto &c: m_GItoDI )
		for( auto &b: c )
			b[DEFAULTS_SLOT] = DeviceInput();
	UpdateTempDItoGI();

	const Game *pGame = GetGame();
	if( pGame == nullptr )
		return;
	for( int c = 0; c < MAX_GAME_CONTROLLERS; ++c )
		for( int b = 0; b < pGame->m_iButtonsPerController; ++b )
		{
			const int iKey = pGame->m_iDefaultKeyboardKey[c][b];
			if( iKey < 0 || iKey >= NUM_KEYS )
				continue;
			const DeviceInput di( DEVICE_KEYBOARD, iKey );
			// A key already mapped in another slot keeps its meaning. If two game buttons share a
			// default key, the first in controller and button order gets it.
			if( IsMapped( di ) )
				continue;
			SetInputMap( di, GameInput( GameController( c ), b ), DEFAULTS_SLOT );
		}
}

// Gives a matching device the next controller number and writes its rows through SetInputMap,
// replacing whatever those slots held. Devices are taken in the order INPUTMAN lists them, so that
// order decides which joystick gets the first controller.
void InputMapper::AutoMapJoysticksForCurrentGame()
{
	if( INPUTMAN == nullptr )
		return;
	const Game *pGame = GetGame();
	std::vector<InputDevice> aDevices;
	std::vector<CStdString> asDescriptions;
	INPUTMAN->GetDevicesAndDescriptions( aDevices, asDescriptions );

	int iNumJoysticksMapped = 0;
	for( size_t i = 0; i < aDevices.size(); ++i )
	{
		const InputDevice device = aDevices[i];
		for( const AutoMappings &mapping: g_AutoMappings )
		{
			if( GameManager::StringToGame( mapping.szGame ) != pGame || pGame == nullptr )
				continue;
			if( !Regex( mapping.szDriverRegex ).Compare( asDescriptions[i] ) )
				continue;
			if( iNumJoysticksMapped >= MAX_GAME_CONTROLLERS )
				break;
			if( LOG ) LOG->Info( "Applying default joystick mapping #%d for device '%s' (%s)",
				iNumJoysticksMapped + 1, mapping.szDriverRegex, mapping.szControllerName );
			for( const AutoJoyMapping &m: mapping.maps )
			{
				if( m.iSlot == -1 )
					break;
				// For the first device matched, rows without the flag go to controller 0 and
				// flagged rows to controller 1; a row whose controller does not exist is skipped.
				const int iController = iNumJoysticksMapped + ( m.bSecondController ? 1 : 0 );
				if( iController >= MAX_GAME_CONTROLLERS )
					continue;
				const DeviceButton db = StringToDeviceButton( device, m.szDeviceButton );
				// A code out of range is a name this device does not have; JOY_INVALID, for one,
				// is 57, past the last joystick button, 55.
				if( db < 0 || db >= GetNumDeviceButtons( device ) )
					continue;
				SetInputMap( DeviceInput( device, db ), GameInput( GameController( iController ), m.gb ), m.iSlot );
			}
			++iNumJoysticksMapped;
		}
	}
}

void InputMapper::ReadMappingsFromDisk()
{
	ASSERT( GAMEMAN != NULL );
	ClearAllMappings();

	IniFile ini;
	// A failed read is logged and not fatal; the default keys are still added at the end.
	if( !ini.ReadFile( KEYMAPS_PATH ) && LOG )
		LOG->Trace( "Couldn't open mapping file \"%s\": %s.", KEYMAPS_PATH.c_str(), ini.GetError().c_str() );

	const Game *pGame = GetGame();
	const XmlNode *pKey = pGame ? ini.GetChild( pGame->m_szName ) : nullptr;
	if( pKey != nullptr )
	{
		for( const auto &attr: pKey->GetAttrs() )
		{
			GameInput gi;
			gi.FromString( pGame, attr.first );
			if( !gi.IsValid() || gi.button == GAME_BUTTON_INVALID )
				continue;
			const CStdString sValue = attr.second;
			std::vector<CStdString> asDeviceInputs;
			split( sValue, ",", asDeviceInputs, false );
			// The place in the list is the slot, as SaveMappingsToDisk writes it; entries beyond
			// the last slot are ignored.
			for( unsigned s = 0; s < asDeviceInputs.size() && s < NUM_GAME_TO_DEVICE_SLOTS; ++s )
			{
				DeviceInput di;
				di.FromString( asDeviceInputs[s] );
				// di starts as DEVICE_NONE with button -1, so an entry that FromString leaves
				// unread fails here.
				if( di.device != DEVICE_NONE && di.device < NUM_INPUT_DEVICES &&
					di.button >= 0 && di.button < GetNumDeviceButtons( di.device ) )
					SetInputMap( di, gi, int( s ) );
			}
		}
	}
	UpdateTempDItoGI();
	// Comes last so that keys from the file win over default keys. DEFAULTS_SLOT is emptied there,
	// so a file entry for that slot does not last.
	AddDefaultMappings();
}

void InputMapper::SaveMappingsToDisk()
{
	const Game *pGame = GetGame();
	if( pGame == nullptr )
		return;
	IniFile ini;
	// The whole file is written back below, so the other games' sections are read in first; the
	// current game's section alone is dropped and rebuilt.
	ini.ReadFile( KEYMAPS_PATH );
	ini.DeleteSection( pGame->m_szName );
	for( int c = 0; c < MAX_GAME_CONTROLLERS; ++c )
		for( int b = 0; b < pGame->m_iButtonsPerController; ++b )
		{
			const GameInput gi( GameController( c ), b );
			std::vector<CStdString> as;
			for( int s = 0; s < NUM_GAME_TO_DEVICE_SLOTS; ++s )
				as.push_back( m_GItoDI[c][b][s].IsValid() ? m_GItoDI[c][b][s].ToString() : CStdString() );
			// Trailing empty slots are cut, inner ones stay to keep positions: A, empty, B, empty
			// becomes "A,,B". A button with no mapping gets an empty value.
			while( !as.empty() && as.back().empty() )
				as.pop_back();
			CStdString sValue;
			for( size_t i = 0; i < as.size(); ++i )
				sValue += ( i ? "," : "" ) + as[i];
			ini.SetValue( pGame->m_szName, gi.ToString( pGame ), sValue );
		}
	ini.WriteFile( KEYMAPS_PATH );
}

bool InputMapper::DeviceToGame( const DeviceInput &di, GameInput &gi ) const
{
	// gi is set in either case, to a default GameInput when the lookup fails.
	if( di.device < 0 || di.device >= NUM_INPUT_DEVICES || di.button < 0 || di.button >= NUM_KEYS )
	{
		gi = GameInput();
		return false;
	}
	gi = m_tempDItoGI[di.device][di.button];
	return gi.controller != GAME_CONTROLLER_INVALID;
}

bool InputMapper::GameToDevice( const GameInput &gi, int iSlot, DeviceInput &di ) const
{
	// An empty slot and an input out of range both give false and a DeviceInput without a device,
	// so callers can loop over the slots unchecked.
	if( !gi.IsValid() || gi.button < 0 || gi.button >= MAX_GAME_BUTTONS || iSlot < 0 || iSlot >= NUM_GAME_TO_DEVICE_SLOTS )
	{
		di = DeviceInput();
		return false;
	}
	di = m_GItoDI[gi.controller][gi.button][iSlot];
	return di.device != DEVICE_NONE;
}

MenuInput InputMapper::GameToMenu( const GameInput &gi ) const
{
	const Game *pGame = GetGame();
	if( pGame == nullptr )
		return MenuInput();
	return pGame->GameInputToMenuInput( gi, INPUTHOOKS().CurrentStyle() );
}

void InputMapper::MenuToGame( const MenuInput &mi, GameInput GameIout[4] ) const
{
	// One menu input can stand for up to four game inputs. Blanking the array first lets callers
	// tell the unused entries with IsValid, also when there is no game.
	for( int i = 0; i < 4; ++i )
		GameIout[i] = GameInput();
	const Game *pGame = GetGame();
	if( pGame != nullptr )
		pGame->MenuInputToGameInput( mi, GameIout, INPUTHOOKS().CurrentStyle() );
}

StyleInput InputMapper::GameToStyle( const GameInput &gi ) const
{
	const Style *pStyle = INPUTHOOKS().CurrentStyle();
	if( pStyle == nullptr )
		return StyleInput();
	return pStyle->GameInputToStyleInput( gi );
}

GameInput InputMapper::StyleToGame( const StyleInput &si ) const
{
	const Style *pStyle = INPUTHOOKS().CurrentStyle();
	// Unlike GameToStyle, this needs a current style. The StyleInput overloads below all come
	// through here, so they need one as well.
	ASSERT( pStyle != NULL );
	return pStyle->StyleInputToGameInput( si );
}

bool InputMapper::IsBeingPressed( const GameInput &gi ) const
{
	if( !gi.IsValid() || INPUTFILTER == nullptr )
		return false;
	// One held slot is enough, so a key and a pad button mapped to the same game button work side
	// by side.
	for( int s = 0; s < NUM_GAME_TO_DEVICE_SLOTS; ++s )
	{
		DeviceInput di;
		if( GameToDevice( gi, s, di ) && INPUTFILTER->IsBeingPressed( di ) )
			return true;
	}
	return false;
}

bool InputMapper::IsBeingPressed( const MenuInput &mi ) const
{
	GameInput gi[4];
	MenuToGame( mi, gi );
	for( const GameInput &g: gi )
		if( g.IsValid() && IsBeingPressed( g ) )
			return true;
	return false;
}

bool InputMapper::IsBeingPressed( const StyleInput &si ) const { return IsBeingPressed( StyleToGame( si ) ); }

float InputMapper::GetSecsHeld( const GameInput &gi ) const
{
	// The longest hold among the slots counts, not the sum: 0.4 s on one button and 0.1 s on
	// another give 0.4. The time restarts with ResetKeyRepeat.
	float fMax = 0;
	if( !gi.IsValid() || INPUTFILTER == nullptr )
		return 0;
	for( int s = 0; s < NUM_GAME_TO_DEVICE_SLOTS; ++s )
	{
		DeviceInput di;
		if( GameToDevice( gi, s, di ) )
			fMax = std::max( fMax, INPUTFILTER->GetSecsHeld( di ) );
	}
	return fMax;
}

float InputMapper::GetSecsHeld( const MenuInput &mi ) const
{
	GameInput gi[4];
	MenuToGame( mi, gi );
	float fMax = 0;
	for( const GameInput &g: gi )
		if( g.IsValid() )
			fMax = std::max( fMax, GetSecsHeld( g ) );
	return fMax;
}

float InputMapper::GetSecsHeld( const StyleInput &si ) const { return GetSecsHeld( StyleToGame( si ) ); }

float InputMapper::GetSecsHeldAt( const StyleInput &si, const RageTimer &when ) const
{
	const GameInput gi = StyleToGame( si );
	// Starts at -1 and not 0, so a result below 0 means up in each slot at that moment, while 0
	// can be a press at that very instant. Held for 0.3 s in one slot and up in another gives 0.3.
	float fMax = -1;
	if( !gi.IsValid() || INPUTFILTER == nullptr )
		return fMax;
	for( int s = 0; s < NUM_GAME_TO_DEVICE_SLOTS; ++s )
	{
		DeviceInput di;
		if( GameToDevice( gi, s, di ) )
			fMax = std::max( fMax, INPUTFILTER->GetSecsHeldAt( di, when ) );
	}
	return fMax;
}

void InputMapper::ResetKeyRepeat( const GameInput &gi )
{
	if( INPUTFILTER == nullptr )
		return;
	// Each mapped device button starts over, not just the one held; GameToDevice turns away an
	// invalid gi, so no check is needed first.
	for( int s = 0; s < NUM_GAME_TO_DEVICE_SLOTS; ++s )
	{
		DeviceInput di;
		if( GameToDevice( gi, s, di ) )
			INPUTFILTER->ResetKeyRepeat( di );
	}
}

void InputMapper::ResetKeyRepeat( const MenuInput &mi )
{
	GameInput gi[4];
	MenuToGame( mi, gi );
	for( const GameInput &g: gi )
		if( g.IsValid() )
			ResetKeyRepeat( g );
}

void InputMapper::ResetKeyRepeat( const StyleInput &si ) { ResetKeyRepeat( StyleToGame( si ) ); }

bool InputMapper::IsMapped( const DeviceInput &di ) const
{
	GameInput gi;
	// Reads the reverse table, so the answer is right only after UpdateTempDItoGI has run for the
	// latest change; AddDefaultMappings relies on this.
	return DeviceToGame( di, gi );
}

bool InputMapper::IsMapped( const GameInput &gi ) const
{
	// Reads the master table, unlike the DeviceInput form, and stops at the first filled slot.
	for( int s = 0; s < NUM_GAME_TO_DEVICE_SLOTS; ++s )
	{
		DeviceInput di;
		if( GameToDevice( gi, s, di ) )
			return true;
	}
	return false;
}

bool InputMapper::IsMapped( const StyleInput &si ) const { return IsMapped( StyleToGame( si ) ); }
