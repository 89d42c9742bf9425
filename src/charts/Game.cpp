/*
 * Maps buttons to names, menu functions and back, using the tables a Game holds. The two menu
 * conversions read the same dedicated and secondary tables and obey the same preference, so they
 * must change together. A Style, where given, decides which player a controller belongs to and
 * what a column is called.
 */
#include "core/global.h"
#include "charts/Game.h"
#include "charts/Style.h"
#include "config/PrefsManager.h"

Game::Game()
{
	for( auto &aKeys : m_iDefaultKeyboardKey )
		for( int &iKey : aKeys )
			iKey = NO_DEFAULT_KEY;
	// Button 0 is a real button, so unused entries need an explicit invalid value.
	for( int mb = 0; mb < NUM_MENU_BUTTONS; ++mb )
		m_DedicatedMenuButton[mb] = m_SecondaryMenuButton[mb] = GAME_BUTTON_INVALID;
}

GameButton Game::ButtonNameToIndex( const CStdString &sButtonName ) const
{
	for( int b = 0; b < m_iButtonsPerController; ++b )
		if( m_sButtonNames[b].EqualsNoCase( sButtonName ) )
			return b;
	return GAME_BUTTON_INVALID;
}

CStdString Game::GetButtonName( GameButton b ) const
{
	if( b < 0 || b >= m_iButtonsPerController )
		return CStdString();
	return m_sButtonNames[b];
}

static bool OnlyDedicatedMenuButtons()
{
	// Without a preferences manager the secondary buttons count too.
	return PREFSMAN != nullptr && PREFSMAN->m_bOnlyDedicatedMenuButtons.Get();
}

MenuInput Game::GameInputToMenuInput( GameInput gi, const Style *pStyle ) const
{
	if( !gi.IsValid() )
		return MenuInput();
	// With no style, controller and player numbers are taken as equal.
	const PlayerNumber pn = pStyle != nullptr ? pStyle->ControllerToPlayerNumber( gi.controller ) : (PlayerNumber) gi.controller;

	// All dedicated entries are searched before any secondary one, so a button listed in both
	// tables gets its dedicated function. Within a table the lowest menu button wins.
	for( int mb = 0; mb < NUM_MENU_BUTTONS; ++mb )
		if( m_DedicatedMenuButton[mb] == gi.button )
			return MenuInput( pn, (MenuButton) mb );
	if( !OnlyDedicatedMenuButtons() )
		for( int mb = 0; mb < NUM_MENU_BUTTONS; ++mb )
			if( m_SecondaryMenuButton[mb] == gi.button )
				return MenuInput( pn, (MenuButton) mb );
	return MenuInput();
}

void Game::MenuInputToGameInput( MenuInput mi, GameInput GameIout[4], const Style *pStyle ) const
{
	ASSERT( mi.IsValid() && mi.button >= 0 && mi.button < NUM_MENU_BUTTONS );
	for( int i = 0; i < 4; ++i )
		GameIout[i].MakeInvalid();

	std::vector<GameController> aControllers;
	if( pStyle != nullptr && pStyle->m_StyleType == STYLE_TYPE_ONE_PLAYER_TWO_SIDES )
		aControllers = { GAME_CONTROLLER_1, GAME_CONTROLLER_2 };
	else
		aControllers = { (GameController) mi.player };

	// Two controllers with two buttons each fill at most the four entries. Valid ones are packed
	// at the front, dedicated before secondary for each controller.
	int iOut = 0;
	for( GameController gc : aControllers )
	{
		if( m_DedicatedMenuButton[mi.button] != GAME_BUTTON_INVALID )
			GameIout[iOut++] = GameInput( gc, m_DedicatedMenuButton[mi.button] );
		if( !OnlyDedicatedMenuButtons() && m_SecondaryMenuButton[mi.button] != GAME_BUTTON_INVALID )
			GameIout[iOut++] = GameInput( gc, m_SecondaryMenuButton[mi.button] );
	}
}

CStdString Game::ColumnToButtonName( int iCol, const Style *pStyle ) const
{
	ASSERT( pStyle != nullptr );
	// Player 1's column info is used whoever plays, so iCol must be a column of that side.
	const char *pzName = pStyle->m_ColumnInfo[PLAYER_1][iCol].pzName;
	if( pzName != nullptr )
		return pzName;
	return GetButtonName( pStyle->StyleInputToGameInput( StyleInput( PLAYER_1, iCol ) ).button );
}

TapNoteScore Game::MapTapNoteScore( TapNoteScore tns ) const
{
	// Only these five scores can be remapped; any other comes back unchanged.
	switch( tns )
	{
	case TNS_MARVELOUS: return m_mapMarvelousTo;
	case TNS_PERFECT: return m_mapPerfectTo;
	case TNS_GREAT: return m_mapGreatTo;
	case TNS_GOOD: return m_mapGoodTo;
	case TNS_BOO: return m_mapBooTo;
	default: return tns;
	}
}
