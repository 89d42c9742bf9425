#ifndef STYLE_H
#define STYLE_H

// One play style of a game: which steps type it plays, how many columns each
// player has, where they stand, and which controller buttons play them.

#include "core/global.h"
#include "charts/GameConstantsAndTypes.h"
#include "charts/GameInput.h"
#include "core/PlayerNumber.h"

class Game;
class NoteData;

class Style
{
public:
	enum { MAX_COLS_PER_PLAYER = 16, NO_MAPPING = -1 };

	const Game *m_pGame = nullptr;
	const char *m_szName = "";
	bool m_bUsedForGameplay = false;
	bool m_bUsedForEdit = false;
	bool m_bUsedForDemonstration = false;
	StepsType m_StepsType = STEPS_TYPE_INVALID;
	StyleType m_StyleType = STYLE_TYPE_INVALID;
	int m_iColsPerPlayer = 0;

	struct ColumnInfo
	{
		int track = 0;          // the chart track the column plays
		float fXOffset = 0;     // from the centre of the player's field
		const char *pzName = nullptr; // the note skin's name for it, when the button's will not do
	};
	ColumnInfo m_ColumnInfo[NUM_PLAYERS][MAX_COLS_PER_PLAYER];
	// The column each controller button plays, or NO_MAPPING.
	int m_iInputColumn[MAX_GAME_CONTROLLERS][MAX_GAME_BUTTONS];
	// Notes are drawn at 0.6 when both sides are in use.
	bool m_bNeedsZoomOutWith2Players = false;

	Style();

	// The controller's own player, except when one player uses both sides:
	// then the master player.
	PlayerNumber ControllerToPlayerNumber( GameController gc ) const;
	// A column outside the player's columns is a programming error; a column
	// no button plays gives the invalid game input.
	GameInput StyleInputToGameInput( StyleInput si ) const;
	// Invalid when the button plays no column.
	StyleInput GameInputToStyleInput( GameInput gi ) const;
	void GetMinAndMaxColX( PlayerNumber pn, float &fMixXOut, float &fMaxXOut ) const;
	// Lays a chart of the style's steps type out on the player's columns.
	void MapNoteDataToColumns( PlayerNumber pn, const NoteData &in, NoteData &out ) const;

	// Where the master player comes from; the game state installs it. Until
	// then it is player 1.
	typedef PlayerNumber (*MasterPlayerFn)();
	static void SetMasterPlayerFn( MasterPlayerFn fn );
};

#endif
