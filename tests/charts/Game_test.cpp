/*
 * Checks the tables that describe games, styles and steps types, and the conversions that run
 * between them. A controller button becomes a menu input through a Game, or a player and column
 * through a Style, and the tests follow both paths in both directions. Games and styles are looked
 * up by name and compared by pointer, so repeated look-ups must return the same object. Two pieces
 * of global state affect the mappings: PREFSMAN, which ScopedPrefs sets for a test, and the master
 * player function, which a test must reset itself.
 */
#include "core/global.h"
#include "charts/Game.h"
#include "charts/GameInput.h"
#include "charts/GameManager.h"
#include "charts/NoteData.h"
#include "config/PrefsManager.h"
#include "charts/Style.h"
#include "charts/StyleKey.h"
#include "config/XmlFile.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <memory>

namespace
{
const Game *Dance() { return GameManager::StringToGame( "dance" ); }
// An unknown style gives a null pointer, so tests that dereference the result rely on the name
// being in the tables.
const Style *StyleOf( const char *szGame, const char *szStyle )
{
	return GameManager::GameAndStringToStyle( GameManager::StringToGame( szGame ), szStyle );
}

// A preference set for one test.
struct ScopedPrefs
{
	// The member's initializer runs before this body, so the set already exists when PREFSMAN is
	// pointed at it. The destructor clears PREFSMAN before the member is freed. It sets null and
	// doesn't restore an earlier value, so two of these must not be nested.
	ScopedPrefs() { PREFSMAN = m_pPrefs.get(); }
	~ScopedPrefs() { PREFSMAN = nullptr; }
	std::unique_ptr<PrefsManager> m_pPrefs{ new PrefsManager };
};
}

TEST( Game, DanceButtonsAndLookUps )
{
	const Game *pDance = Dance();
	ASSERT_NE( pDance, nullptr );
	EXPECT_EQ( GameManager::StringToGame( "DANCE" ), pDance );
	EXPECT_EQ( GameManager::GetDefaultGame(), pDance );
	EXPECT_EQ( GameManager::StringToGame( "nonsense" ), nullptr );

	// The order is the button index: the menu buttons take 0 to 8 and the game's own start at 9.
	// Other tests here use the numbers directly, such as 4 for Start, so a button inserted in the
	// middle breaks them too.
	static const char *const szButtons[] = { "MenuLeft", "MenuRight", "MenuUp", "MenuDown", "Start", "Select",
		"Back", "Insert Coin", "Operator", "Left", "Right", "Up", "Down", "UpLeft", "UpRight", "ActionLeft",
		"ActionRight", "ActionUp", "ActionDown", "Action1", "Action2", "Action3", "Action4", "Action5", "Action6",
		"Action7", "Action8" };
	ASSERT_EQ( pDance->m_iButtonsPerController, 27 );
	for( int b = 0; b < 27; ++b )
		EXPECT_EQ( pDance->m_sButtonNames[b], szButtons[b] );
	// An empty name follows the last button and marks the end of the list.
	EXPECT_EQ( pDance->m_sButtonNames[27], "" );
	EXPECT_EQ( pDance->ButtonNameToIndex( "left" ), 9 );
	EXPECT_EQ( pDance->ButtonNameToIndex( "Nonsense" ), GAME_BUTTON_INVALID );

	const Game *pPump = GameManager::StringToGame( "pump" );
	// Pump shares the menu buttons, so its own panels also start at 9, but the same name can have
	// another index: UpLeft is 9 here and 13 in dance.
	static const struct { const char *szName; int iIndex; } aPump[] = {
		{ "Back", 6 }, { "UpLeft", 9 }, { "UpRight", 10 }, { "Center", 11 }, { "DownLeft", 12 }, { "DownRight", 13 } };
	for( const auto &b : aPump )
		EXPECT_EQ( pPump->ButtonNameToIndex( b.szName ), b.iIndex ) << b.szName;

	for( const char *szGame : { "pump", "techno", "ez2", "bm", "pnm" } )
		EXPECT_NE( GameManager::StringToGame( szGame ), nullptr ) << szGame;
}

TEST( Game, GameInputTextForm )
{
	// Controller 3 and button 29 are what an unrecognised name yields. The result can still be
	// true then, as for "Controller3_Left", so true alone doesn't show that both halves were
	// known.
	static const struct { const char *szText; int iController, iButton; bool bResult; } aCases[] = {
		{ "Controller2_Insert Coin", 1, 7, true },
		{ "controller1_Left", 0, 9, true },     // controller names ignore case
		{ "Controller1_left", 0, 29, true },    // button names do not
		{ "Controller3_Left", 3, 9, true },
		{ "bogus", 3, 29, false },
	};
	for( const auto &c : aCases )
	{
		GameInput gi;
		EXPECT_EQ( gi.FromString( Dance(), c.szText ), c.bResult ) << c.szText;
		EXPECT_EQ( gi.controller, c.iController ) << c.szText;
		EXPECT_EQ( gi.button, c.iButton ) << c.szText;
	}
	EXPECT_EQ( GameInput( GAME_CONTROLLER_1, 9 ).ToString( Dance() ), "Controller1_Left" );
	// The controller is compared before the button, so button 20 on the first sorts ahead of
	// button 0 on the second.
	EXPECT_LT( GameInput( GAME_CONTROLLER_1, 20 ), GameInput( GAME_CONTROLLER_2, 0 ) );
}

TEST( Game, DefaultKeys )
{
	const Game *pDance = Dance(), *pPump = GameManager::StringToGame( "pump" );
	const GameButton start = pDance->ButtonNameToIndex( "Start" ), upLeft = pDance->ButtonNameToIndex( "UpLeft" );
	// The first index is the controller and the second the button, so the same button can have a
	// key on one controller and none on the other.
	EXPECT_EQ( pDance->m_iDefaultKeyboardKey[0][start], 130 );  // "enter"
	EXPECT_EQ( pDance->m_iDefaultKeyboardKey[1][upLeft], 180 ); // "KP 7"
	EXPECT_EQ( pDance->m_iDefaultKeyboardKey[0][upLeft], Game::NO_DEFAULT_KEY );
	EXPECT_EQ( pDance->m_iDefaultKeyboardKey[1][pDance->ButtonNameToIndex( "Insert Coin" )], Game::NO_DEFAULT_KEY );
	EXPECT_EQ( pPump->m_iDefaultKeyboardKey[0][pPump->ButtonNameToIndex( "Center" )], 's' );
	EXPECT_EQ( pPump->m_iDefaultKeyboardKey[1][pPump->ButtonNameToIndex( "DownRight" )], 176 ); // "KP 3"
}

TEST( Game, MenuMapping )
{
	// The mapping depends on a preference changed further down, and this keeps that change inside
	// the test.
	ScopedPrefs prefs;
	const Game *pDance = Dance();
	const GameButton left = pDance->ButtonNameToIndex( "Left" );

	// Button 0 is the dedicated MenuLeft. The panel Left acts as a second way to give the same
	// menu input, while Action1 has no menu meaning and yields an empty MenuInput.
	EXPECT_EQ( pDance->GameInputToMenuInput( GameInput( GAME_CONTROLLER_1, 0 ) ), MenuInput( PLAYER_1, MENU_BUTTON_LEFT ) );
	EXPECT_EQ( pDance->GameInputToMenuInput( GameInput( GAME_CONTROLLER_2, left ) ), MenuInput( PLAYER_2, MENU_BUTTON_LEFT ) );
	EXPECT_EQ( pDance->GameInputToMenuInput( GameInput( GAME_CONTROLLER_1, pDance->ButtonNameToIndex( "Action1" ) ) ), MenuInput() );
	EXPECT_EQ( GameManager::GetMenuButtonSecondaryFunction( pDance, left ), "MenuLeft" );
	EXPECT_EQ( GameManager::GetMenuButtonSecondaryFunction( pDance, 4 ), "" );

	GameInput aGI[4];
	pDance->MenuInputToGameInput( MenuInput( PLAYER_2, MENU_BUTTON_LEFT ), aGI );
	// The dedicated button comes first, then the panel that doubles for it, and the unused slots
	// are left invalid.
	EXPECT_EQ( aGI[0], GameInput( GAME_CONTROLLER_2, 0 ) );
	EXPECT_EQ( aGI[1], GameInput( GAME_CONTROLLER_2, left ) );
	EXPECT_FALSE( aGI[2].IsValid() );

	// One player on both pads hears both controllers.
	pDance->MenuInputToGameInput( MenuInput( PLAYER_1, MENU_BUTTON_START ), aGI, StyleOf( "dance", "double" ) );
	// Start has no panel doubling for it, so the second slot goes to the other controller's Start.
	EXPECT_EQ( aGI[0], GameInput( GAME_CONTROLLER_1, 4 ) );
	EXPECT_EQ( aGI[1], GameInput( GAME_CONTROLLER_2, 4 ) );

	prefs.m_pPrefs->m_bOnlyDedicatedMenuButtons.Set( true );
	EXPECT_EQ( pDance->GameInputToMenuInput( GameInput( GAME_CONTROLLER_2, left ) ), MenuInput() );
	pDance->MenuInputToGameInput( MenuInput( PLAYER_2, MENU_BUTTON_LEFT ), aGI );
	// This slot held a valid input from the call before, so the check also shows that unused slots
	// are cleared on each call.
	EXPECT_FALSE( aGI[1].IsValid() );
}

TEST( GameDeathTest, InvalidMenuInputIsFatal )
{
	GameInput aGI[4];
	// A default MenuInput names no player or button, and the mapping stops the program instead of
	// returning empty slots.
	EXPECT_DEATH( Dance()->MenuInputToGameInput( MenuInput(), aGI ), "" );
}

TEST( Game, JudgmentMapping )
{
	const Game *pEz2 = GameManager::StringToGame( "ez2" );
	// This game has fewer judgments: Marvelous and Great both become Perfect, and Boo becomes
	// Miss. Mine scores pass through unchanged.
	EXPECT_EQ( pEz2->MapTapNoteScore( TNS_MARVELOUS ), TNS_PERFECT );
	EXPECT_EQ( pEz2->MapTapNoteScore( TNS_GREAT ), TNS_PERFECT );
	EXPECT_EQ( pEz2->MapTapNoteScore( TNS_GOOD ), TNS_GOOD );
	EXPECT_EQ( pEz2->MapTapNoteScore( TNS_BOO ), TNS_MISS );
	EXPECT_EQ( pEz2->MapTapNoteScore( TNS_HIT_MINE ), TNS_HIT_MINE );
	EXPECT_EQ( Dance()->MapTapNoteScore( TNS_MARVELOUS ), TNS_MARVELOUS );
	EXPECT_TRUE( GameManager::StringToGame( "bm" )->m_bCountNotesSeparately );
	EXPECT_TRUE( GameManager::StringToGame( "pnm" )->m_bCountNotesSeparately );
	EXPECT_FALSE( Dance()->m_bCountNotesSeparately );
}

TEST( StepsTypes, NamesAndTracks )
{
	// The numbers are written out instead of using the enumerators, so reordering the enumeration
	// fails here.
	static const struct { int st; const char *szName; int iTracks; } aAttested[] = {
		{ 0, "dance-single", 4 }, { 1, "dance-double", 8 }, { 2, "dance-couple", 8 }, { 3, "dance-solo", 6 },
		{ 5, "pump-single", 5 }, { 27, "lights-cabinet", 8 } };
	for( const auto &a : aAttested )
	{
		EXPECT_EQ( GameManager::StepsTypeToString( (StepsType) a.st ), a.szName );
		EXPECT_EQ( GameManager::StepsTypeToNumTracks( (StepsType) a.st ), a.iTracks );
	}
	// Getting the same index back from the upper-case name shows that case is ignored and that no
	// two types share a name.
	for( int st = 0; st < NUM_STEPS_TYPES; ++st )
		EXPECT_EQ( GameManager::StringToStepsType( GameManager::StepsTypeToString( (StepsType) st ).ToUpper() ), st );
	EXPECT_EQ( GameManager::StepsTypeToString( STEPS_TYPE_INVALID ), "" );
	// Two look-ups differ only on unknown text: one reports it as invalid, the other falls back to
	// dance-single, so use the first to detect a bad name.
	EXPECT_EQ( GameManager::StringToStepsTypeOrInvalid( "foo" ), STEPS_TYPE_INVALID );
	EXPECT_EQ( GameManager::StringToStepsType( "foo" ), STEPS_TYPE_DANCE_SINGLE );
}

TEST( Styles, TablesCoverEveryStepsTypeAndGame )
{
	for( int st = 0; st < NUM_STEPS_TYPES; ++st )
	{
		// The pointer is used without a check, so a steps type with no editor style would crash
		// the test here.
		const Style *pStyle = GameManager::GetEditorStyleForStepsType( (StepsType) st );
		EXPECT_EQ( pStyle->m_StepsType, st );
	}
	std::vector<const Game *> apGames;
	GameManager::GetAllGames( apGames );
	for( const Game *pGame : apGames )
	{
		std::vector<const Style *> apDemo, apPlay;
		GameManager::GetDemonstrationStylesForGame( pGame, apDemo );
		GameManager::GetStylesForGame( pGame, apPlay );
		EXPECT_FALSE( apPlay.empty() ) << pGame->m_szName;
	}

	std::vector<StepsType> aTypes;
	GameManager::GetStepsTypesForGame( Dance(), aTypes );
	EXPECT_EQ( aTypes.front(), STEPS_TYPE_DANCE_SINGLE );
	EXPECT_EQ( std::count( aTypes.begin(), aTypes.end(), STEPS_TYPE_DANCE_SINGLE ), 1 );
	EXPECT_EQ( GameManager::GameAndStringToStyle( Dance(), "VERSUS" ), StyleOf( "dance", "versus" ) );
	EXPECT_EQ( GameManager::GameAndStringToStyle( Dance(), "single5" ), nullptr );
}

TEST( Styles, InputMapsAndColumns )
{
	const Style *pVersus = StyleOf( "dance", "versus" ), *pDouble = StyleOf( "dance", "double" );
	const GameButton right = Dance()->ButtonNameToIndex( "Right" );

	EXPECT_EQ( pVersus->StyleInputToGameInput( StyleInput( PLAYER_2, 3 ) ), GameInput( GAME_CONTROLLER_2, right ) );
	EXPECT_EQ( pVersus->GameInputToStyleInput( GameInput( GAME_CONTROLLER_2, right ) ), StyleInput( PLAYER_2, 3 ) );
	// MenuLeft is not part of any column, so the style has nothing to map it to.
	EXPECT_EQ( pVersus->GameInputToStyleInput( GameInput( GAME_CONTROLLER_1, 0 ) ), StyleInput() );
	EXPECT_EQ( pVersus->ControllerToPlayerNumber( GAME_CONTROLLER_2 ), PLAYER_2 );

	// Doubles: the second pad is columns 4-7, and both pads belong to the master player.
	EXPECT_EQ( pDouble->StyleInputToGameInput( StyleInput( PLAYER_1, 7 ) ), GameInput( GAME_CONTROLLER_2, right ) );
	// One player uses both pads in doubles, so the player comes from this function and not from
	// the controller: pad 1 gives PLAYER_2 here. The setting is static and would reach later tests
	// if it weren't reset below.
	Style::SetMasterPlayerFn( [] { return PLAYER_2; } );
	EXPECT_EQ( pDouble->GameInputToStyleInput( GameInput( GAME_CONTROLLER_1, right ) ), StyleInput( PLAYER_2, 3 ) );
	Style::SetMasterPlayerFn( nullptr );

	float fMin, fMax;
	pDouble->GetMinAndMaxColX( PLAYER_1, fMin, fMax );
	// Eight columns 64 apart span 7 * 64 = 448, centred on 0, which puts the outer ones at -224
	// and 224.
	EXPECT_FLOAT_EQ( fMin, -224 );
	EXPECT_FLOAT_EQ( fMax, 224 );

	EXPECT_EQ( Dance()->ColumnToButtonName( 1, pVersus ), "Down" );
	EXPECT_EQ( Dance()->ColumnToButtonName( 6, StyleOf( "dance", "lights-cabinet" ) ), "BassLeft" );
	EXPECT_EQ( GameManager::StringToGame( "bm" )->ColumnToButtonName( 0, StyleOf( "bm", "single7" ) ), "scratch" );
}

TEST( Styles, MapNoteDataToColumnsTakesThePlayersTracks )
{
	NoteData couple;
	couple.SetNumTracks( 8 );
	couple.SetTapNote( 1, 0, TAP_ORIGINAL_TAP );
	// Tracks 4 to 7 are the second player's, so track 6 becomes that player's column 6 - 4 = 2.
	couple.SetTapNote( 6, 48, TAP_ORIGINAL_MINE );
	NoteData p1, p2;
	StyleOf( "dance", "couple" )->MapNoteDataToColumns( PLAYER_1, couple, p1 );
	StyleOf( "dance", "couple" )->MapNoteDataToColumns( PLAYER_2, couple, p2 );
	ASSERT_EQ( p1.GetNumTracks(), 4 );
	EXPECT_EQ( p1.GetTapNote( 1, 0 ).type, TapNote::tap );
	// One cell each shows that neither player receives the other's note.
	EXPECT_EQ( p1.GetNumNonEmptyCells(), 1 );
	EXPECT_EQ( p2.GetTapNote( 2, 48 ).type, TapNote::mine );
	EXPECT_EQ( p2.GetNumNonEmptyCells(), 1 );
}

TEST( StyleKey, XmlRoundTripAndValidity )
{
	StyleKey key;
	key.FromStyle( StyleOf( "dance", "versus" ) );
	// The caller owns the node that CreateNode returns, so it is put in a unique_ptr at once.
	std::unique_ptr<XmlNode> pNode( key.CreateNode() );
	EXPECT_EQ( pNode->m_sName, "Style" );
	EXPECT_EQ( *pNode->GetAttr( "Game" ), "dance" );
	EXPECT_EQ( *pNode->GetAttr( "Style" ), "versus" );
	// Going through the XML text, not the node itself, also tests that the names survive writing
	// and parsing.
	XmlNode read;
	ASSERT_TRUE( read.LoadFromString( pNode->GetXML() ) );
	StyleKey back;
	back.LoadFromNode( &read );
	EXPECT_EQ( back, key );
	EXPECT_EQ( back.ToStyle(), StyleOf( "dance", "versus" ) );

	StyleKey unknown;
	unknown.m_sGame = "dance";
	unknown.m_sStyle = "nonsense";
	EXPECT_FALSE( unknown.IsValid() );
	// The games are equal, so the style names decide: "nonsense" sorts before "versus". An invalid
	// key can still be ordered.
	EXPECT_TRUE( unknown < key );
}

TEST( ChartTool, GameTables )
{
	EXPECT_EQ( RunTool( "charttool", "gameinput --parse dance 'Controller2_Insert Coin' Controller3_Left bogus" ),
		"1 7 true\n3 9 true\n3 29 false\n" );
	EXPECT_EQ( RunTool( "charttool", "gameinput --print dance 0 9" ), "Controller1_Left\n" );
	// Stderr is mixed in to catch the warning, so the output is searched, not compared whole. The
	// unknown name prints 0, the number of dance-single.
	const std::string sOut = RunTool( "charttool", "stepstype --parse foo lights-cabinet", nullptr, true );
	EXPECT_NE( sOut.find( "0\n27\n" ), std::string::npos ) << sOut;
	EXPECT_NE( sOut.find( "Invalid StepsType string 'foo' encountered.  Assuming this is 'dance-single'." ), std::string::npos ) << sOut;
	EXPECT_NE( RunTool( "charttool", "stepstype" ).find( "27 lights-cabinet 8\n" ), std::string::npos );
}
