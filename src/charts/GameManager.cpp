/*
 * Answers questions about games, styles and steps types by walking the tables that
 * GameManagerTables builds. The look-ups compare Game and Style objects by address, so callers
 * must pass pointers obtained from these tables. Functions that fill a vector append to it and
 * leave its earlier contents alone. The one piece of state in the object is the optional
 * enabled-game test.
 */
#include "core/global.h"
#include "charts/GameManager.h"
#include "charts/GameManagerTables.h"
#include "charts/Game.h"
#include "charts/Style.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include <algorithm>

GameManager *GAMEMAN = nullptr;

// Asking for the styles is enough to build the games as well, because each style looks up its game
// while it is built.
GameManager::GameManager()
{
	// Build the tables now rather than during play.
	GameManagerTables::GetStyles();
}

GameManager::~GameManager() = default;

// Ignores case, unlike the exact comparison the style table uses to find its game.
const Game *GameManager::StringToGame( const CStdString &sName )
{
	for( const Game *pGame : GameManagerTables::GetGames() )
		if( sName.EqualsNoCase( pGame->m_szName ) )
			return pGame;
	return nullptr;
}

const Game *GameManager::GetDefaultGame()
{
	// The first row is "dance", so reordering the game table would change the default.
	return GameManagerTables::GetGames().front();
}

bool GameManager::IsGameEnabled( const Game *pGame ) const
{
	// An empty function object counts as enabled and must not be called, hence the test before the
	// call.
	return !m_IsGameEnabled || m_IsGameEnabled( pGame );
}

void GameManager::GetEnabledGames( std::vector<const Game *> &aGamesOut ) const
{
	for( const Game *pGame : GameManagerTables::GetGames() )
		if( IsGameEnabled( pGame ) )
			aGamesOut.push_back( pGame );
}

void GameManager::GetAllGames( std::vector<const Game *> &aGamesOut )
{
	const std::vector<const Game *> &apGames = GameManagerTables::GetGames();
	aGamesOut.insert( aGamesOut.end(), apGames.begin(), apGames.end() );
}

void GameManager::GetStylesForGame( const Game *pGame, std::vector<const Style *> &aStylesOut, bool bEditor )
{
	for( const Style *pStyle : GameManagerTables::GetStyles() )
		if( pStyle->m_pGame == pGame && (bEditor ? pStyle->m_bUsedForEdit : pStyle->m_bUsedForGameplay) )
			aStylesOut.push_back( pStyle );
}

void GameManager::GetDemonstrationStylesForGame( const Game *pGame, std::vector<const Style *> &aStylesOut )
{
	// Remembering the old size lets the check below see whether this call added anything, even
	// when the caller's vector was not empty.
	const size_t iBefore = aStylesOut.size();
	for( const Style *pStyle : GameManagerTables::GetStyles() )
		if( pStyle->m_pGame == pGame && pStyle->m_bUsedForDemonstration )
			aStylesOut.push_back( pStyle );
	if( aStylesOut.size() == iBefore )
		RageFatalError( "The game \"%s\" has no demonstration style.", pGame->m_szName );
}

// The edit flag matters as much as the type: for dance-couple the "couple" row is passed over and
// "couple-edit" is returned. A steps type added without an editor style ends in the fatal error.
const Style *GameManager::GetEditorStyleForStepsType( StepsType st )
{
	for( const Style *pStyle : GameManagerTables::GetStyles() )
		if( pStyle->m_StepsType == st && pStyle->m_bUsedForEdit )
			return pStyle;
	RageFatalError( "No valid style has been found for edit mode!" );
}

const Style *GameManager::GameAndStringToStyle( const Game *pGame, const CStdString &sStyle )
{
	for( const Style *pStyle : GameManagerTables::GetStyles() )
		if( pStyle->m_pGame == pGame && sStyle.EqualsNoCase( pStyle->m_szName ) )
			return pStyle;
	return nullptr;
}

void GameManager::GetStepsTypesForGame( const Game *pGame, std::vector<StepsType> &aStepsTypesOut )
{
	// Duplicates are looked for in a local list, so entries already in the caller's vector neither
	// hide a type nor get removed. For "dance", "single" and "versus" share dance-single, which is
	// added once.
	std::vector<StepsType> aFound;
	for( const Style *pStyle : GameManagerTables::GetStyles() )
		if( pStyle->m_pGame == pGame && std::find( aFound.begin(), aFound.end(), pStyle->m_StepsType ) == aFound.end() )
			aFound.push_back( pStyle->m_StepsType );
	aStepsTypesOut.insert( aStepsTypesOut.end(), aFound.begin(), aFound.end() );
}

CStdString GameManager::GetMenuButtonSecondaryFunction( const Game *pGame, GameButton gb )
{
	// Indexed by menu button. These texts differ from the enum's own names for some entries, such
	// as "MenuStart" against "Start".
	static const char *const szFunctions[NUM_MENU_BUTTONS] = {
		"MenuLeft", "MenuRight", "MenuUp", "MenuDown", "MenuStart", "MenuSelect", "MenuBack", "Coin", "Operator" };
	// The first matching slot wins. The test on gb keeps an invalid button from matching a slot
	// that holds the same invalid value.
	for( int mb = 0; mb < NUM_MENU_BUTTONS; ++mb )
		if( gb != GAME_BUTTON_INVALID && pGame->m_SecondaryMenuButton[mb] == gb )
			return szFunctions[mb];
	return CStdString();
}

CStdString GameManager::StyleToThemedString( const Style *pStyle )
{
	return GetThemedString( "Style", pStyle->m_szName );
}

// The type must be a valid one, as GetStepsTypeInfo asserts its range.
int GameManager::StepsTypeToNumTracks( StepsType st )
{
	return GameManagerTables::GetStepsTypeInfo( st ).iNumTracks;
}

CStdString GameManager::StepsTypeToString( StepsType st )
{
	// The invalid value has no row in the table and would trip the range assertion, so it is
	// answered first.
	if( st == STEPS_TYPE_INVALID )
		return CStdString();
	return GameManagerTables::GetStepsTypeInfo( st ).szName;
}

StepsType GameManager::StringToStepsTypeOrInvalid( const CStdString &sName )
{
	for( int st = 0; st < NUM_STEPS_TYPES; ++st )
		if( sName.EqualsNoCase( GameManagerTables::GetStepsTypeInfo( (StepsType) st ).szName ) )
			return (StepsType) st;
	return STEPS_TYPE_INVALID;
}

// Falls back to a playable type, so the caller cannot tell an unknown name from a real
// "dance-single"; use StringToStepsTypeOrInvalid where that matters.
StepsType GameManager::StringToStepsType( const CStdString &sName )
{
	const StepsType st = StringToStepsTypeOrInvalid( sName );
	if( st != STEPS_TYPE_INVALID )
		return st;
	// The fallback still works, silently, while there is no log object.
	if( LOG )
		LOG->Warn( "Invalid StepsType string '%s' encountered.  Assuming this is 'dance-single'.", sName.c_str() );
	return STEPS_TYPE_DANCE_SINGLE;
}

CStdString GameManager::StepsTypeToThemedString( StepsType st )
{
	return GetThemedString( "StepsType", StepsTypeToString( st ) );
}
