#ifndef GAME_MANAGER_H
#define GAME_MANAGER_H

// The fixed tables of games, styles and steps types, and the look-ups over
// them (global GAMEMAN).

#include "global.h"
#include "GameConstantsAndTypes.h"
#include "GameInput.h"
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
	const Game *StringToGame( const CStdString &sName ) const;
	// The first game of the table.
	const Game *GetDefaultGame() const;
	// A game is enabled when a note skin exists for it; the note-skin manager
	// installs that test. Until then every game is.
	typedef std::function<bool( const Game * )> GameEnabledFn;
	void SetGameEnabledFn( const GameEnabledFn &fn ) { m_IsGameEnabled = fn; }
	bool IsGameEnabled( const Game *pGame ) const;
	void GetEnabledGames( std::vector<const Game *> &aGamesOut ) const;
	void GetAllGames( std::vector<const Game *> &aGamesOut ) const;

	// The game's styles in table order: those for play, or with bEditor those
	// for the editor.
	void GetStylesForGame( const Game *pGame, std::vector<const Style *> &aStylesOut, bool bEditor = false ) const;
	// Fatal when the game has none.
	void GetDemonstrationStylesForGame( const Game *pGame, std::vector<const Style *> &aStylesOut ) const;
	// The first editor style of the steps type; fatal when there is none.
	const Style *GetEditorStyleForStepsType( StepsType st ) const;
	// Case-insensitive; null when the game has no such style.
	const Style *GameAndStringToStyle( const Game *pGame, const CStdString &sStyle ) const;
	// The steps types the game's styles play, in table order, each once.
	void GetStepsTypesForGame( const Game *pGame, std::vector<StepsType> &aStepsTypesOut ) const;
	// The name of the menu function a game button also serves ("MenuStart",
	// "Coin", ...), or "".
	CStdString GetMenuButtonSecondaryFunction( const Game *pGame, GameButton gb ) const;
	CStdString StyleToThemedString( const Style *pStyle ) const;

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
