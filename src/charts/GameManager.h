#ifndef GAME_MANAGER_H
#define GAME_MANAGER_H

// The fixed tables of games, styles and steps types, and the look-ups over
// them (global GAMEMAN). The tables are fixed, so the look-ups are static;
// only the enabled-game test depends on what is installed.

#include "core/global.h"
#include "charts/GameConstantsAndTypes.h"
#include "charts/GameInput.h"
#include <functional>
#include <vector>

class Game;
class Style;

class GameManager
{
public:
	GameManager();
	~GameManager();
	GameManager( const GameManager & ) = delete;
	GameManager &operator=( const GameManager & ) = delete;

	// Case-insensitive; null when unknown.
	static const Game *StringToGame( const CStdString &sName );
	// The first game of the table.
	static const Game *GetDefaultGame();
	// A game is enabled when a note skin exists for it; the note-skin manager
	// installs that test. Until then every game is.
	typedef std::function<bool( const Game * )> GameEnabledFn;
	void SetGameEnabledFn( const GameEnabledFn &fn ) { m_IsGameEnabled = fn; }
	bool IsGameEnabled( const Game *pGame ) const;
	void GetEnabledGames( std::vector<const Game *> &aGamesOut ) const;
	static void GetAllGames( std::vector<const Game *> &aGamesOut );

	// The game's styles in table order: those for play, or with bEditor those
	// for the editor.
	static void GetStylesForGame( const Game *pGame, std::vector<const Style *> &aStylesOut, bool bEditor = false );
	// Fatal when the game has none.
	static void GetDemonstrationStylesForGame( const Game *pGame, std::vector<const Style *> &aStylesOut );
	// The first editor style of the steps type; fatal when there is none.
	static const Style *GetEditorStyleForStepsType( StepsType st );
	// Case-insensitive; null when the game has no such style.
	static const Style *GameAndStringToStyle( const Game *pGame, const CStdString &sStyle );
	// The steps types the game's styles play, in table order, each once.
	static void GetStepsTypesForGame( const Game *pGame, std::vector<StepsType> &aStepsTypesOut );
	// The name of the menu function a game button also serves ("MenuStart",
	// "Coin", ...), or "".
	static CStdString GetMenuButtonSecondaryFunction( const Game *pGame, GameButton gb );
	static CStdString StyleToThemedString( const Style *pStyle );

	static int StepsTypeToNumTracks( StepsType st );
	// "dance-single" ...; "" for the invalid value.
	static CStdString StepsTypeToString( StepsType st );
	// An unknown name is logged and read as dance-single.
	static StepsType StringToStepsType( const CStdString &sName );
	// Case-insensitive; STEPS_TYPE_INVALID for an unknown name.
	static StepsType StringToStepsTypeOrInvalid( const CStdString &sName );
	static CStdString StepsTypeToThemedString( StepsType st );

private:
	GameEnabledFn m_IsGameEnabled;
};

extern GameManager *GAMEMAN; // global and accessible from anywhere

#endif
