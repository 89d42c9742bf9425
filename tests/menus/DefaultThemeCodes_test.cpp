// The default theme's button codes: each one it defines reads as buttons of
// the dance game, none is hidden inside another tested on the same screen,
// and entered on the music choice each does what it names.
#include "core/global.h"
#include "SelectMusicTestSupport.h"
#include "charts/Steps.h"
#include "gamestate/PlayerState.h"
#include "input/CodeDetector.h"
#include "input/InputQueue.h"
#include "themes/ThemeManager.h"

namespace
{
// Presses in the queue a fifth of a second apart, as a player steps them
// (the clock is the harness's).
void Step( const std::vector<GameButton> &aButtons )
{
	for( GameButton gb: aButtons )
	{
		MenuHarness::Clock() += 200000;
		INPUTQUEUE->RememberInput( GameInput( GAME_CONTROLLER_1, gb ) );
	}
}

// The codes a screen tests, in the order it tests them.
struct ScreenCodes
{
	const char *m_szScreen;
	std::vector<int> m_aiCodes;
};

std::vector<int> Range( int iFirst, int iLast )
{
	std::vector<int> v;
	for( int i = iFirst; i <= iLast; ++i )
		v.push_back( i );
	return v;
}

std::vector<int> Join( std::vector<int> a, const std::vector<int> &b )
{
	a.insert( a.end(), b.begin(), b.end() );
	return a;
}
}

TEST( DefaultThemeCodes, EachReadsAndNoneHidesAnother )
{
	MenuHarness h( {} );
	ASSERT_EQ( GAMESTATE->GetCurrentGame()->m_szName, CStdString( "dance" ) );
	for( int i = 0; i < CodeDetector::NUM_CODES; ++i )
	{
		const CStdString sName = CodeDetector::CodeName( i );
		ASSERT_TRUE( THEME->HasMetric( "CodeDetector", sName ) ) << sName;
		const CStdString sDef = THEME->GetMetric( "CodeDetector", sName );
		EXPECT_EQ( CodeDetector::GetItem( i ).IsEnabled(), !sDef.empty() ) << sName << "=" << sDef;
	}

	using CD = CodeDetector;
	const ScreenCodes aScreens[] = {
		{ "ScreenSelectMusic", Join( { CD::CODE_OPTIONS_LIST_OPEN1, CD::CODE_OPTIONS_LIST_OPEN2, CD::CODE_EASIER1, CD::CODE_EASIER2,
			CD::CODE_HARDER1, CD::CODE_HARDER2, CD::CODE_MODE_MENU1, CD::CODE_MODE_MENU2 }, Range( CD::CODE_NEXT_SORT1, CD::CODE_CANCEL_ALL ) ) },
		{ "ScreenEz2SelectMusic", Join( Join( Range( CD::CODE_EASIER1, CD::CODE_HARDER2 ), Range( CD::CODE_MIRROR, CD::CODE_CANCEL_ALL ) ),
			{ CD::CODE_NEXT_BANNER_GROUP, CD::CODE_NEXT_BANNER_GROUP2 } ) },
		{ "ScreenTitleMenu", Range( CD::CODE_NEXT_THEME, CD::CODE_NEXT_GAME2 ) },
		{ "ScreenEvaluation", { CD::CODE_SAVE_SCREENSHOT1, CD::CODE_SAVE_SCREENSHOT2 } },
		{ "ScreenPlayerOptions", { CD::CODE_CANCEL_ALL_PLAYER_OPTIONS } },
		{ "ScreenUserPacks", { CD::CODE_LINKED_MENU_SWITCH1, CD::CODE_LINKED_MENU_SWITCH2 } },
	};
	// Each sequence code stepped press by press on a fresh queue: no code of
	// the screen comes in before its last press, and at the last the first
	// the screen finds is the code itself.
	for( const ScreenCodes &s: aScreens )
		for( int iCode: s.m_aiCodes )
		{
			const CodeItem &item = CD::GetItem( iCode );
			if( !item.IsEnabled() || item.m_Type != CodeItem::sequence )
				continue;
			for( size_t iLen = 1; iLen <= item.m_aButtonsToPress.size(); ++iLen )
			{
				// Older presses drop out of the queue (and out of every window).
				MenuHarness::Clock() += 10000000;
				Step( std::vector<GameButton>( item.m_aButtonsToPress.begin(), item.m_aButtonsToPress.begin() + iLen ) );
				int iFound = -1;
				for( int iOther: s.m_aiCodes )
					if( CD::EnteredCode( GAME_CONTROLLER_1, iOther ) )
					{
						iFound = iOther;
						break;
					}
				const bool bLast = iLen == item.m_aButtonsToPress.size();
				EXPECT_EQ( iFound, bLast ? iCode : -1 ) << s.m_szScreen << ": " << CD::CodeName( iCode ) << " after " << iLen << " presses found "
					<< ( iFound >= 0 ? CD::CodeName( iFound ) : CStdString( "nothing" ) );
			}
		}

	// The taps: both buttons together, either order.
	for( int iCode: { CD::CODE_OPTIONS_LIST_OPEN2, CD::CODE_LINKED_MENU_SWITCH1, CD::CODE_LINKED_MENU_SWITCH2 } )
	{
		const CodeItem &item = CD::GetItem( iCode );
		ASSERT_EQ( item.m_Type, CodeItem::tap ) << CD::CodeName( iCode );
		MenuHarness::Clock() += 10000000;
		for( auto it = item.m_aButtonsToPress.rbegin(); it != item.m_aButtonsToPress.rend(); ++it )
			INPUTQUEUE->RememberInput( GameInput( GAME_CONTROLLER_1, *it ) );
		EXPECT_TRUE( CD::EnteredCode( GAME_CONTROLLER_1, iCode ) ) << CD::CodeName( iCode );
	}
}

// On the music choice, by the default codes: difficulty, sort, mode menu and
// player options, each with the screen's sound.
TEST( DefaultThemeCodes, EnteredOnTheMusicChoice )
{
	SelectMusic s;
	ScreenSelectMusic *p = s.Screen();
	ASSERT_NE( p, nullptr );
	ASSERT_TRUE( SelectRow( s, "Neon Stride", "Trevalion Demos" ) );
	s.h.Frames( 30 );
	PlayerOptions &po = GAMESTATE->m_pPlayerState[PLAYER_1]->m_PlayerOptions;
	po.Init();
	const auto Enter = [&]( const std::vector<const char *> &asButtons ) {
		MenuHarness::Clock() += 10000000;
		s.h.Buttons( PLAYER_1, asButtons, MENU_BUTTON_UP );
		s.h.Frames( 10 );
	};
	const auto CurrentDifficulty = [] { return GAMESTATE->m_pCurSteps[PLAYER_1].Get() ? GAMESTATE->m_pCurSteps[PLAYER_1].Get()->GetDifficulty() : DIFFICULTY_INVALID; };

	const Difficulty dStart = CurrentDifficulty();
	Enter( { "Up", "Up" } );
	EXPECT_LT( CurrentDifficulty(), dStart ) << "Easier1";
	Enter( { "Down", "Down" } );
	EXPECT_EQ( CurrentDifficulty(), dStart ) << "Harder1";

	const SortOrder so = GAMESTATE->m_SortOrder;
	Enter( { "Up", "Down", "Up", "Down" } );
	s.h.Frames( 60 );
	EXPECT_NE( GAMESTATE->m_SortOrder, so ) << "NextSort1";

	const struct { std::vector<const char *> m_asButtons; const char *m_szOptions; } aOptionCodes[] = {
		{ { "Up", "Left", "Right", "Left", "Up" }, "Mirror" },
		{ { "Up", "Left", "Up", "Right" }, "1.5x, Mirror" },
		{ { "Right", "Right", "Left", "Left" }, "1.5x, Reverse, Mirror" },
		{ { "Left", "Down", "Left", "Down" }, "" },
	};
	for( const auto &c: aOptionCodes )
	{
		const size_t iSounds = p->GetSoundsPlayed().size();
		Enter( c.m_asButtons );
		EXPECT_EQ( po.GetString(), c.m_szOptions );
		ASSERT_EQ( p->GetSoundsPlayed().size(), iSounds + 1 );
		EXPECT_EQ( p->GetSoundsPlayed().back(), "options" );
	}

	Enter( { "Left", "Right", "Left", "Right" } );
	s.h.Frames( 60 );
	EXPECT_EQ( GAMESTATE->m_SortOrder, SORT_MODE_MENU ) << "ModeMenu1";
}
