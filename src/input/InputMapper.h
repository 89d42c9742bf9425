#ifndef INPUT_MAPPER_H
#define INPUT_MAPPER_H

// Device inputs to game inputs of the current game and back, and on to menu
// and style inputs. Each game button of each controller takes up to five
// device inputs; slot 4 holds the game's keyboard default. The bindings are
// kept in "Data/Keymaps.ini", one section per game; known joysticks, pads and
// boards can be mapped from a built-in table.

#include "core/global.h"
#include "charts/GameInput.h"
#include "input/DeviceInput.h"

class Game;

class InputMapper
{
public:
	enum { NUM_GAME_TO_DEVICE_SLOTS = 5, DEFAULTS_SLOT = 4 };

	// Reads the mappings of the current game.
	InputMapper();
	// Saves them.
	~InputMapper();
	InputMapper( const InputMapper & ) = delete;
	InputMapper &operator=( const InputMapper & ) = delete;

	bool DeviceToGame( const DeviceInput &di, GameInput &gi ) const;
	bool GameToDevice( const GameInput &gi, int iSlot, DeviceInput &di ) const;
	MenuInput GameToMenu( const GameInput &gi ) const;
	void MenuToGame( const MenuInput &mi, GameInput GameIout[4] ) const;
	StyleInput GameToStyle( const GameInput &gi ) const;
	GameInput StyleToGame( const StyleInput &si ) const;

	bool IsBeingPressed( const GameInput &gi ) const;
	bool IsBeingPressed( const MenuInput &mi ) const;
	bool IsBeingPressed( const StyleInput &si ) const;
	float GetSecsHeld( const GameInput &gi ) const;
	float GetSecsHeld( const MenuInput &mi ) const;
	float GetSecsHeld( const StyleInput &si ) const;
	// The longest any of the column's buttons had been held at a past
	// moment, by their stamps, or below 0 when all were up then.
	float GetSecsHeldAt( const StyleInput &si, const RageTimer &when ) const;
	void ResetKeyRepeat( const GameInput &gi );
	void ResetKeyRepeat( const MenuInput &mi );
	void ResetKeyRepeat( const StyleInput &si );
	bool IsMapped( const DeviceInput &di ) const;
	bool IsMapped( const GameInput &gi ) const;
	bool IsMapped( const StyleInput &si ) const;

	void SetInputMap( const DeviceInput &di, const GameInput &gi, int iSlot );
	void ClearFromInputMap( const DeviceInput &di );
	void ClearFromInputMap( const GameInput &gi, int iSlot );
	void ClearAllMappings();
	void AddDefaultMappings();
	void AutoMapJoysticksForCurrentGame();
	void ReadMappingsFromDisk();
	void SaveMappingsToDisk();

	// Where the key map lives; tests and tools point it elsewhere.
	static CStdString KEYMAPS_PATH;

private:
	void UpdateTempDItoGI();
	const Game *GetGame() const;

	DeviceInput m_GItoDI[MAX_GAME_CONTROLLERS][MAX_GAME_BUTTONS][NUM_GAME_TO_DEVICE_SLOTS];
	GameInput m_tempDItoGI[NUM_INPUT_DEVICES][NUM_KEYS];
};

extern InputMapper *INPUTMAPPER; // global and accessible from anywhere

#endif
