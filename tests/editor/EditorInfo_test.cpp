/*
 * Checks the text the step editor shows beside the chart: the information panel, the read-out
 * shown while playing and the modifier lists. A test starts the editor on a small 120 BPM song
 * through the fixture, with the edit mode and preferences it needs, then moves to beat 1 and reads
 * the panel's text. That text is compared with a stored file, or searched for the lines the test
 * is about. The last test goes on from editing to playing and back, so its steps depend on their
 * order.
 */
#include "core/global.h"
#include "EditorHarness.h"
#include "config/PrefsManager.h"
#include "engine/ScreenMessage.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerState.h"
#include <gtest/gtest.h>
#include <regex>
#include <fstream>
#include <sstream>

namespace
{
// 120 BPM, offset 0: a tap at beat 0, a jump at 1, a hold 2-4, a mine at 5.
std::string PanelSong()
{
	// Difficulty and description come first, then one row per 4th. The 2 in the third row opens
	// the hold at beat 2, and the 3 that starts the second measure ends it at beat 4.
	return EditorHarness::SmallSong( { "Hard:my chart:1000 0110 2000 0000 , 3000 M000 0000 0000" },
		"#SUBTITLE:Tiny;\n#SAMPLESTART:10;\n#SAMPLELENGTH:12;\n" );
}

std::string Golden( const std::string &sName )
{
	// Read as binary so the bytes are compared unchanged; a file that does not open yields an
	// empty string, which fails the comparison with a filled panel.
	std::ifstream in( std::string( TREVALION_SOURCE_DIR ) + "/tests/data/editor/" + sName, std::ios::binary );
	std::ostringstream s;
	s << in.rdbuf();
	return s.str();
}

struct EditorInfoTest: public ::testing::Test
{
	// Built in Start, not with the fixture, because mode and preferences are constructor arguments
	// that differ between tests.
	std::unique_ptr<EditorHarness> h;
	void Start( int iEditMode, const std::vector<std::string> &asPrefs = {} )
	{
		h.reset( new EditorHarness( iEditMode, {}, asPrefs ) );
		ASSERT_TRUE( h->LoadJX( PanelSong() ) );
		h->Open( DIFFICULTY_HARD );
		ASSERT_NE( h->Edit(), nullptr );
	}
	// The cursor moved down one 4th, then the next refresh.
	std::string PanelAtBeatOne()
	{
		// Counts on the cursor being at beat 0, where Open leaves it, so call this once after
		// Start.
		h->Tap( KB_DOWN );
		h->Frames( 8 );
		EXPECT_FLOAT_EQ( h->Beat(), 1 );
		return h->Edit()->GetTextInfo().GetText();
	}
};

TEST_F( EditorInfoTest, FullModePanelHoldsEveryLine )
{
	Start( 2 );
	const std::string s = PanelAtBeatOne();
	EXPECT_EQ( s.rfind( "Current beat:\n  1.000\nCurrent sec:\n  0.500\nCurrent sec (no offsets):\n  0.500\nSnap to:\n  4th notes\n"
		"Selection beat:\n  ---- to ----\n", 0 ), 0u ) << s;
	EXPECT_EQ( s, Golden( "panel-mode2.txt" ) );
}

TEST_F( EditorInfoTest, PracticeModeShowsOnlyPositionSelectionAndCounts )
{
	Start( 0 );
	EXPECT_EQ( PanelAtBeatOne(), Golden( "panel-mode0.txt" ) );
}

TEST_F( EditorInfoTest, TitlesHiddenKeepTheirLinesAndOffsetsAreAddedBack )
{
	// Beat 1 is 0.500 s at 120 BPM: less 0.25 gives 0.250, and 0.250 + 0.25 + 0.009 gives 0.509.
	Start( 2, { "EditorShowSongTitle=0", "GlobalOffsetSeconds=0.25", "SyncToPelkoHardware=1" } );
	const std::string s = PanelAtBeatOne();
	EXPECT_NE( s.find( "Description:\n  my chart\n\n\n\n\nTap steps:" ), std::string::npos ) << s;
	EXPECT_EQ( s.find( "Main title" ), std::string::npos );
	// The song time has the global offset taken off; the raw time adds it
	// (and the pad hardware's 9 ms) back.
	EXPECT_NE( s.find( "Current sec:\n  0.250\nCurrent sec (no offsets):\n  0.509\n" ), std::string::npos ) << s;
}

TEST_F( EditorInfoTest, SelectionWithOnlyTheBeginMarker )
{
	Start( 2 );
	// The -1 stands for an end marker that is not set, shown as dashes.
	h->Edit()->SetMarkers( BeatToNoteRow( 4 ), -1 );
	EXPECT_NE( PanelAtBeatOne().find( "Selection beat:\n  4.000 to ----\n" ), std::string::npos );
}

TEST_F( EditorInfoTest, CouplesModeSplitsCountsByRowFineness )
{
	Start( 2, { "EditorCouplesMode=1" } );
	NoteData &nd = h->Edit()->GetNoteDataForEdit();
	nd.ClearAll();
	// With 48 rows to a beat, 96 and 192 fall on beats 2 and 4 and count on the left; 97 is one
	// row off the beat and counts on the right.
	nd.SetTapNote( 0, 96, TAP_ORIGINAL_TAP );
	nd.SetTapNote( 1, 97, TAP_ORIGINAL_TAP );
	nd.SetTapNote( 2, 192, TAP_ORIGINAL_MINE );
	const std::string s = PanelAtBeatOne();
	for( const char *sz: { "Tap steps:\n  1 / 1\n", "Jumps:\n  0 / 0\n", "Hands:\n  0 / 0\n", "Holds:\n  0 / 0\n", "Mines:\n  1 / 0\n" } )
		EXPECT_NE( s.find( sz ), std::string::npos ) << sz << " in " << s;
	EXPECT_NE( s.find( "Preview Length:\n  12.00 secs\nCouples player (\"/\" key):  \nP1" ), std::string::npos ) << s;
}

TEST_F( EditorInfoTest, PlayingLeavesThePanelAndFillsTheReadoutAndModifierLists )
{
	Start( 2, { "EditorShowCurBeatTimeAttackList=1" } );
	const std::string sPanel = PanelAtBeatOne();
	GAMESTATE->m_pPlayerState[PLAYER_1]->m_PlayerOptions.FromString( "2x, Reverse" );
	h->Edit()->SetEditState( STATE_PLAYING );
	// The loop below sends the refresh three times itself, so only a count above this plus 3 shows
	// that the editor's own refresh also ran.
	const int iRefreshes = h->Edit()->GetTimesTextInfoUpdated();
	const ScreenMessage smUpdate = ScreenMessageHelpers::ToScreenMessage( "SM_UpdateTextInfo" );
	std::vector<std::string> asReadouts;
	for( int i = 0; i < 3; ++i )
	{
		h->Edit()->HandleScreenMessage( smUpdate );
		h->Frames( 10 );
		asReadouts.push_back( h->Edit()->GetTextCurrents().GetText() );
	}
	// The refresh keeps arriving; the panel still shows beat 1.
	EXPECT_GT( h->Edit()->GetTimesTextInfoUpdated(), iRefreshes + 3 );
	EXPECT_EQ( h->Edit()->GetTextInfo().GetText(), sPanel );
	EXPECT_FALSE( h->Edit()->GetTextInfo().GetVisible() );

	// The read-out follows the playing music: beat and time each frame.
	const std::regex readout( "Beat:\n  -?[0-9]+\\.[0-9]{3}\nTime:\n  -?[0-9]+\\.[0-9]{3}\n" );
	for( const std::string &sReadout: asReadouts )
		EXPECT_TRUE( std::regex_match( sReadout, readout ) ) << sReadout;
	EXPECT_NE( asReadouts.front(), asReadouts.back() );
	EXPECT_TRUE( h->Edit()->GetTextCurrents().GetVisible() );
	const std::string sMods = h->Edit()->GetTextAttacks( 0 ).GetText();
	// Each modifier stands on its own line, so the comma separators of the option string must be
	// gone.
	EXPECT_EQ( sMods.find( ", " ), std::string::npos ) << sMods;
	EXPECT_NE( sMods.find( "2x\n" ), std::string::npos ) << sMods;
	EXPECT_NE( sMods.find( "Reverse" ), std::string::npos ) << sMods;
	EXPECT_TRUE( h->Edit()->GetTextAttacks( 1 ).GetVisible() );
	EXPECT_FALSE( h->Edit()->GetTextAttacks( 2 ).GetVisible() );

	// Back to editing: the panel refreshes again and the read-outs go.
	h->Edit()->SetEditState( STATE_EDITING );
	// Leaves time for a refresh; the expected beat is read from the game state because playing has
	// moved it.
	h->Frames( 10 );
	EXPECT_EQ( h->Edit()->GetTextInfo().GetText().find( ssprintf( "Current beat:\n  %.3f\n", GAMESTATE->m_fSongBeat ) ), 0u );
	EXPECT_FALSE( h->Edit()->GetTextCurrents().GetVisible() );
}
} // namespace
