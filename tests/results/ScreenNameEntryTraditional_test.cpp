#include "core/global.h"
#include "NameEntryTestSupport.h"
#include "config/PrefsManager.h"
#include "files/RageFile.h"
#include "results/ScreenNameEntryTraditional.h"
#include "results/ScreenNameEntryTraditionalEmpty.h"
#include <algorithm>

using namespace NameEntryTest;

namespace
{
// "SN" over the default theme's name entry, leading to a recording screen.
std::vector<std::string> Metrics( const std::vector<std::string> &asExtra = {} )
{
	std::vector<std::string> v = { "SN::Fallback=ScreenNameEntryTraditional", "SN::NextScreen=SNext", "SNext::Class=ScreenRecording",
		"SE::Fallback=ScreenNameEntryTraditionalEmpty", "SE::NextScreen=SNext" };
	v.insert( v.end(), asExtra.begin(), asExtra.end() );
	return v;
}

ScreenNameEntryTraditional *Trad( MenuHarness &h ) { return h.TopAs<ScreenNameEntryTraditional>(); }
const NameEntryKeyboard &Keys( MenuHarness &h ) { return Trad( h )->GetKeyboard(); }

// Presses in order, a few frames apart; "L", "R", "S" (Start), "B" (Select).
void Type( MenuHarness &h, PlayerNumber pn, const std::string &sKeys )
{
	for( char c: sKeys )
	{
		h.Press( pn, c == 'L' ? MENU_BUTTON_LEFT : c == 'R' ? MENU_BUTTON_RIGHT : c == 'B' ? MENU_BUTTON_SELECT : MENU_BUTTON_START );
		h.Frames( 2 );
	}
}

// Into the user data folder, which the engine reads before its own.
void WriteBlacklist( const char *szLines )
{
	RageFile f;
	ASSERT_TRUE( f.Open( "/Data/NamesBlacklist.dat", RageFile::WRITE ) );
	f.Write( szLines );
}

std::string Selection( const NameEntryKeyboard &k, PlayerNumber pn ) { return Narrow( k.GetSelection( pn ) ); }
}

// 28 keys (26 letters, backspace, OK); the seven around the selected key
// show, the others wait invisible at 4 gaps out. Left from A wraps to OK.
TEST( NameEntryTraditional, KeyLayoutAndWrap )
{
	MenuHarness h( Metrics( { "SN::KeyboardLetters=ABCDEFGHIJKLMNOPQRSTUVWXYZ", "SN::NumAlphabetDisplayed=7", "SN::AlphabetGapX=30" } ) );
	Join( PLAYER_1 );
	AddStage( PLAYER_1, 1000 );
	h.Show( "SN", 40 );
	ASSERT_NE( Trad( h ), nullptr );
	const NameEntryKeyboard &k = Keys( h );
	ASSERT_EQ( k.GetNumKeys( PLAYER_1 ), 28 );
	EXPECT_EQ( k.GetKeyCode( PLAYER_1, 26 ), NameEntryKeyboard::CODE_BACKSPACE );
	EXPECT_EQ( k.GetKeyCode( PLAYER_1, 27 ), NameEntryKeyboard::CODE_OK );
	// Key i stands at position i (A at 0), wrapping: 25 is -3, 26 -2, 27 -1.
	for( int i = 0; i < 28; ++i )
	{
		const int iPos = i < 14 ? i : i - 28;
		const bool bShown = iPos >= -3 && iPos <= 3;
		const float fX = std::max( -4, std::min( iPos, 4 ) ) * 30.0f;
		EXPECT_FLOAT_EQ( k.GetKey( PLAYER_1, i ).GetX(), fX ) << i;
		EXPECT_FLOAT_EQ( k.GetKey( PLAYER_1, i ).GetDiffuse().a, bShown ? 1.0f : 0.0f ) << i;
	}
	Type( h, PLAYER_1, "L" );
	h.Frames( 20 );
	EXPECT_EQ( k.GetSelectedCode( PLAYER_1 ), NameEntryKeyboard::CODE_OK );
	EXPECT_EQ( k.GetSoundsPlayed().back(), "change" );
	EXPECT_FLOAT_EQ( k.GetKey( PLAYER_1, 27 ).GetX(), 0 );
}

// A name of the full length refuses a letter and jumps to backspace; the
// last allowed letter jumps to OK; backspace on nothing is refused.
TEST( NameEntryTraditional, FullAndEmptyName )
{
	MenuHarness h( Metrics( { "SN::MaxRankingNameLength=4" } ) );
	Join( PLAYER_1 );
	AddStage( PLAYER_1, 1000 );
	h.Show( "SN", 40 );
	const NameEntryKeyboard &k = Keys( h );
	Type( h, PLAYER_1, "B" );
	EXPECT_EQ( k.GetSoundsPlayed().back(), "invalid" );
	Type( h, PLAYER_1, "SRSRS" );
	EXPECT_EQ( k.GetSelectedCode( PLAYER_1 ), 'C' );
	Type( h, PLAYER_1, "RS" );
	EXPECT_EQ( Selection( k, PLAYER_1 ), "ABCD" );
	EXPECT_EQ( k.GetSelectedCode( PLAYER_1 ), NameEntryKeyboard::CODE_OK );
	// Back to E (five to the right of OK wraps to D, then E) and type it.
	Type( h, PLAYER_1, "RRRRRS" );
	EXPECT_EQ( k.GetSoundsPlayed().back(), "invalid" );
	EXPECT_EQ( k.GetSelectedCode( PLAYER_1 ), NameEntryKeyboard::CODE_BACKSPACE );
	EXPECT_EQ( Selection( k, PLAYER_1 ), "ABCD" );
	EXPECT_TRUE( k.IsEntering( PLAYER_1 ) );
}

// A remembered name starts selected with OK: one Start stores it.
TEST( NameEntryTraditional, RememberedName )
{
	MenuHarness h( Metrics() );
	LoadLocalProfile( "ZED" );
	Join( PLAYER_1 );
	AddStage( PLAYER_1, 1000 );
	h.Show( "SN", 40 );
	const NameEntryKeyboard &k = Keys( h );
	EXPECT_EQ( Selection( k, PLAYER_1 ), "ZED" );
	EXPECT_EQ( k.GetSelectedCode( PLAYER_1 ), NameEntryKeyboard::CODE_OK );
	Type( h, PLAYER_1, "S" );
	EXPECT_FALSE( k.IsEntering( PLAYER_1 ) );
	EXPECT_EQ( MachineList().vHighScores.at( 0 ).m_sName, "ZED" );
	h.Frames( 60 );
	EXPECT_EQ( h.Top(), "SNext" );
}

// A, B, OK names the record in the machine's and the profile's list and
// the profile remembers it; P2, joined without a record, is out of the
// ranking.
TEST( NameEntryTraditional, NameFillsBothLists )
{
	MenuHarness h( Metrics() );
	LoadLocalProfile();
	Join( PLAYER_1, "versus" );
	Join( PLAYER_2, "versus" );
	AddStage( PLAYER_1, 1000 );
	ASSERT_EQ( MachineList().vHighScores.at( 0 ).m_sName, "#P1#" );
	ASSERT_EQ( PlayerList( PLAYER_1 ).vHighScores.at( 0 ).m_sName, "#P1#" );
	h.Show( "SN", 40 );
	ASSERT_NE( Trad( h ), nullptr );
	EXPECT_NE( Trad( h )->GetChild( "OutOfRankingP2" ), nullptr );
	EXPECT_FALSE( Keys( h ).IsEntering( PLAYER_2 ) );
	Type( h, PLAYER_1, "SRSLLS" );
	EXPECT_EQ( MachineList().vHighScores.at( 0 ).m_sName, "AB" );
	EXPECT_EQ( PlayerList( PLAYER_1 ).vHighScores.at( 0 ).m_sName, "AB" );
	EXPECT_EQ( PROFILEMAN->GetProfile( PLAYER_1 )->m_sLastUsedHighScoreName, "AB" );
	h.Frames( 60 );
	EXPECT_EQ( h.Top(), "SNext" );
}

// Blanks around the name are trimmed for the records, kept in the profile;
// a name holding a blacklisted word leaves the records empty; both screens
// upper-case what they store.
TEST( NameEntryTraditional, TrimBlacklistAndCase )
{
	struct { const char *szLetters, *szKeys, *szRecord, *szRemembered; } aCases[] = {
		{ " AB", "SRSRSLLSLS", "AB", " AB " }, // blank, A, B, blank, OK
		{ "XABY", "SRSRSRSRRS", "", "XABY" },
		{ "ab", "SRSLLS", "AB", "ab" },
	};
	for( const auto &c: aCases )
	{
		SCOPED_TRACE( c.szLetters );
		MenuHarness h( Metrics( { std::string( "SN::KeyboardLetters=" ) + c.szLetters, "GameState::UseNameBlacklist=1" } ) );
		if( !c.szRecord[0] )
			WriteBlacklist( "AB\n" );
		LoadLocalProfile();
		Join( PLAYER_1 );
		AddStage( PLAYER_1, 1000 );
		h.Show( "SN", 40 );
		Type( h, PLAYER_1, c.szKeys );
		EXPECT_FALSE( Keys( h ).IsEntering( PLAYER_1 ) );
		EXPECT_EQ( MachineList().vHighScores.at( 0 ).m_sName, c.szRecord );
		EXPECT_EQ( PROFILEMAN->GetProfile( PLAYER_1 )->m_sLastUsedHighScoreName, c.szRemembered );
	}
}

// Three feats every FeatInterval (2 s): 1, 2, 3, 1 from 0, 2, 4, 6 s (looked
// at a second in), the shown one unhidden and the others hidden; a single
// feat never changes.
TEST( NameEntryTraditional, FeatsTakeTurns )
{
	for( int iStages: { 3, 1 } )
	{
		SCOPED_TRACE( iStages );
		MenuHarness h( Metrics( { "SN::FeatInterval=2" } ) );
		Join( PLAYER_1 );
		for( int i = 0; i < iStages; ++i )
			AddStage( PLAYER_1, 1000 + i );
		h.Show( "SN", 60 );
		ASSERT_EQ( Trad( h )->GetNumFeats( PLAYER_1 ), iStages );
		std::vector<int> viShown;
		for( int iSecond = 1; iSecond <= 7; iSecond += 2 )
		{
			viShown.push_back( Trad( h )->GetShownFeat( PLAYER_1 ) );
			for( int f = 0; f < iStages; ++f )
				EXPECT_FLOAT_EQ( Trad( h )->GetWheel( PLAYER_1, f ).GetDiffuse().a, f == viShown.back() ? 1.0f : 0.0f ) << iSecond << " s, feat " << f;
			h.Frames( 120 );
		}
		EXPECT_EQ( viShown, iStages == 3 ? ( std::vector<int>{ 0, 1, 2, 0 } ) : ( std::vector<int>{ 0, 0, 0, 0 } ) );
	}
}

// The drum rolls in from item count + 5 and stops on the new record with
// focus; a record past the machine's kept entries gets none and the drum
// stops on item 3.
TEST( NameEntryTraditional, DrumStopsOnTheRecord )
{
	for( int iAhead: { 5, 12 } )
	{
		SCOPED_TRACE( iAhead );
		MenuHarness h( Metrics(), { "MaxHighScoresPerListForMachine=10" } );
		Join( PLAYER_1 );
		AddStage( PLAYER_1, 1000 );
		// Better records ahead of it, put straight into the list.
		HighScoreList &hsl = MachineList();
		for( int i = 0; i < iAhead; ++i )
		{
			HighScore hs;
			hs.m_sName = ssprintf( "R%d", i );
			hs.m_iScore = 5000 - i;
			hsl.vHighScores.insert( hsl.vHighScores.begin() + i, hs );
		}
		h.Show( "SN", 1 );
		const HighScoreWheel &w = Trad( h )->GetWheel( PLAYER_1, 0 );
		ASSERT_EQ( w.GetNumItems(), 10 );
		EXPECT_FLOAT_EQ( w.GetCurrentItem(), 15 );
		h.Frames( 300 );
		EXPECT_EQ( w.GetIndexToFocus(), iAhead == 5 ? 5 : -1 );
		EXPECT_FLOAT_EQ( w.GetDestinationItem(), iAhead == 5 ? 5 : 3 );
		EXPECT_FLOAT_EQ( w.GetCurrentItem(), w.GetDestinationItem() );
		for( int i = 0; i < w.GetNumItems(); ++i )
			EXPECT_EQ( w.GetItem( i ).GetName().GetEffect() != no_effect, iAhead == 5 && i == 5 ) << i;
		EXPECT_EQ( w.GetItem( 1 ).GetRank().GetText(), "2" );
		EXPECT_EQ( w.GetItem( 1 ).GetName().GetText(), "R1" );
	}
}

// The default theme's drum: the new record's row shows the name as it is
// typed (the record keeps the placeholder until the entry ends), an empty
// row shows no date, and only the rows near the drum's front and the new
// record's show.
TEST( NameEntryTraditional, DefaultThemeRowsShowTheNameBeingTyped )
{
	MenuHarness h( Metrics(), { "MaxHighScoresPerListForMachine=10" } );
	Join( PLAYER_1 );
	AddStage( PLAYER_1, 1000 );
	h.Show( "SN", 300 );
	const HighScoreWheel &w = Trad( h )->GetWheel( PLAYER_1, 0 );
	ASSERT_EQ( w.GetNumItems(), 10 );
	ASSERT_TRUE( MachineList().vHighScores.at( 0 ).IsFillInMarker() );
	EXPECT_EQ( w.GetItem( 0 ).GetName().GetText(), "_" );
	Type( h, PLAYER_1, "SRS" );
	h.Frames( 10 );
	EXPECT_EQ( Selection( Keys( h ), PLAYER_1 ), "AB" );
	EXPECT_EQ( w.GetItem( 0 ).GetName().GetText(), "AB_" );
	EXPECT_TRUE( MachineList().vHighScores.at( 0 ).IsFillInMarker() );
	EXPECT_EQ( w.GetItem( 4 ).GetName().GetText(), "--------" );
	EXPECT_EQ( w.GetItem( 4 ).GetDate().GetText(), "" );
	// The drum stops with row 4 (index 3) in front: rows 2 to 6 and the
	// new record (row 1, at the rim's edge) show. The drum places its rows
	// as it draws.
	Trad( h )->Draw();
	h.Frames( 1 );
	for( int i = 0; i < w.GetNumItems(); ++i )
		EXPECT_EQ( w.GetItem( i ).GetVisible(), i <= 5 ) << i;
}

// Nobody with a record: no keyboard, Start ends the screen. The menu timer
// finishes a player with the name as it stands.
TEST( NameEntryTraditional, NobodyEnteringAndMenuTimer )
{
	{
		MenuHarness h( Metrics() );
		Join( PLAYER_1 );
		AddStage( PLAYER_1, 1000, false );
		h.Show( "SN", 40 );
		EXPECT_EQ( Trad( h )->GetChild( "KeyboardP1" ), nullptr );
		EXPECT_NE( Trad( h )->GetChild( "OutOfRankingP1" ), nullptr );
		Type( h, PLAYER_1, "S" );
		h.Frames( 60 );
		EXPECT_EQ( h.Top(), "SNext" );
	}
	{
		MenuHarness h( Metrics( { "SN::TimerSeconds=2" } ), { "MenuTimer=1" } );
		LoadLocalProfile();
		Join( PLAYER_1 );
		AddStage( PLAYER_1, 1000 );
		h.Show( "SN", 40 );
		Type( h, PLAYER_1, "S" );
		h.Frames( 150 );
		EXPECT_EQ( PROFILEMAN->GetProfile( PLAYER_1 )->m_sLastUsedHighScoreName, "A" );
		EXPECT_EQ( MachineList().vHighScores.at( 0 ).m_sName, "A" );
		h.Frames( 60 );
		EXPECT_EQ( h.Top(), "SNext" );
	}
}

// A stage played before the player joined holds no chart of the player:
// it gives no feat, and the later stage still does.
TEST( NameEntryTraditional, LateJoinerStageGivesNoFeat )
{
	MenuHarness h( Metrics() );
	Join( PLAYER_1, "versus" );
	Join( PLAYER_2, "versus" );
	AddStage( PLAYER_1, 900 );
	AddStage( PLAYER_2, 1000 );
	h.Show( "SN", 40 );
	ASSERT_NE( Trad( h ), nullptr );
	EXPECT_EQ( Trad( h )->GetNumFeats( PLAYER_2 ), 1 );
	EXPECT_TRUE( Keys( h ).IsEntering( PLAYER_2 ) );
}

// Test mode makes three stages of both players with five records each,
// all under the fill-in names: both spell, each with three feats. With no
// song, or songs without charts, it makes none and says so once.
TEST( NameEntryTraditional, ScreenTestMode )
{
	enum { SONGS, NO_SONG, NO_CHARTS };
	for( int iCase: { SONGS, NO_SONG, NO_CHARTS } )
	{
		SCOPED_TRACE( iCase );
		MenuHarness h( Metrics(), { "ScreenTestMode=1" } );
		if( iCase == NO_SONG )
			SONGMAN->FreeSongs();
		if( iCase == NO_CHARTS )
			for( Song *pSong: SONGMAN->GetAllSongs() )
			{
				// The charts made from others go with the last of those.
				auto Real = [pSong] {
					for( Steps *p: pSong->GetAllSteps() )
						if( !p->IsAutogen() )
							return p;
					return (Steps *) nullptr;
				};
				while( Steps *p = Real() )
					pSong->DeleteSteps( p );
				ASSERT_TRUE( pSong->GetAllSteps().empty() );
			}
		LogCapture log;
		h.Show( "SN", 40 );
		ASSERT_NE( Trad( h ), nullptr );
		EXPECT_EQ( log.Count( "test data" ), iCase == SONGS ? 0 : 1 );
		for( PlayerNumber pn: { PLAYER_1, PLAYER_2 } )
		{
			EXPECT_EQ( Keys( h ).IsEntering( pn ), iCase == SONGS ) << pn;
			EXPECT_EQ( Trad( h )->GetNumFeats( pn ), iCase == SONGS ? 3 : 0 ) << pn;
		}
	}
}

// The bundled blacklist is upper case, as the screens store names, and the
// default theme uses it: each of its words blanks a name holding it.
TEST( NameEntryTraditional, BundledBlacklist )
{
	MenuHarness h( Metrics() );
	Join( PLAYER_1 );
	AddStage( PLAYER_1, 1000 );
	RageFile f;
	ASSERT_TRUE( f.Open( "/Data/NamesBlacklist.dat" ) );
	CStdString sLine;
	int iWords = 0;
	while( f.GetLine( sLine ) > 0 )
	{
		sLine.Trim();
		if( sLine.empty() )
			continue;
		++iWords;
		CStdString sUpper = sLine;
		sUpper.MakeUpper();
		EXPECT_EQ( sLine, sUpper );
		GAMESTATE->StoreRankingName( PLAYER_1, "X" + sLine + "Y" );
		EXPECT_EQ( GAMESTATE->m_sLastEnteredName[PLAYER_1], "" ) << sLine;
	}
	EXPECT_GT( iWords, 5 );
	GAMESTATE->StoreRankingName( PLAYER_1, "AB" );
	EXPECT_EQ( GAMESTATE->m_sLastEnteredName[PLAYER_1], "AB" );
}

namespace
{
ScreenNameEntryTraditionalEmpty *Empty( MenuHarness &h ) { return h.TopAs<ScreenNameEntryTraditionalEmpty>(); }
}

// The wheel for a name alone: the name goes to the game state trimmed and
// as typed (no blacklist, no upper case), the profile keeps it untrimmed,
// and no record changes.
TEST( NameEntryTraditionalEmpty, NameForTheThemeAlone )
{
	struct { const char *szLetters, *szKeys, *szName, *szRemembered; } aCases[] = {
		{ "AB", "SRSRRS", "AB", "AB" },
		{ " A", "SSLS", "", "  " },
		{ "abX", "SRSRSRRS", "abX", "abX" },
	};
	for( const auto &c: aCases )
	{
		SCOPED_TRACE( c.szLetters );
		MenuHarness h( Metrics( { std::string( "SE::KeyboardLetters=" ) + c.szLetters, "GameState::UseNameBlacklist=1" } ) );
		WriteBlacklist( "ABX\nabX\n" );
		LoadLocalProfile();
		Join( PLAYER_1 );
		AddStage( PLAYER_1, 1000 );
		h.Show( "SE", 40 );
		ASSERT_NE( Empty( h ), nullptr );
		Type( h, PLAYER_1, c.szKeys );
		EXPECT_FALSE( Empty( h ) && Empty( h )->GetKeyboard().IsEntering( PLAYER_1 ) );
		EXPECT_EQ( GAMESTATE->m_sLastEnteredName[PLAYER_1], c.szName );
		EXPECT_EQ( PROFILEMAN->GetProfile( PLAYER_1 )->m_sLastUsedHighScoreName, c.szRemembered );
		EXPECT_EQ( MachineList().vHighScores.at( 0 ).m_sName, "#P1#" );
	}
}

// With nobody human Start ends it at once; two players end it together.
TEST( NameEntryTraditionalEmpty, WhenItEnds )
{
	{
		MenuHarness h( Metrics() );
		h.Show( "SE", 40, false );
		ASSERT_NE( Empty( h ), nullptr );
		EXPECT_FALSE( Empty( h )->GetKeyboard().AnyEntering() );
		h.Press( PLAYER_1, MENU_BUTTON_START );
		h.Frames( 60 );
		EXPECT_EQ( h.Top(), "SNext" );
	}
	{
		MenuHarness h( Metrics() );
		Join( PLAYER_1, "versus" );
		Join( PLAYER_2, "versus" );
		h.Show( "SE", 40 );
		Type( h, PLAYER_1, "SLS" );
		h.Frames( 60 );
		EXPECT_EQ( h.Top(), "SE" );
		Type( h, PLAYER_2, "SLS" );
		h.Frames( 60 );
		EXPECT_EQ( h.Top(), "SNext" );
		EXPECT_EQ( GAMESTATE->m_sLastEnteredName[PLAYER_2], "A" );
	}
}
