/*
 * Feeds answers to the editor's text entries and mini menus and checks what they change in the
 * song, the preferences and the player options. Start opens a new editor on an empty Easy chart of
 * two measures, a key or MainMenu opens a dialogue, and Type or SetRow answers it. The results are
 * read from the live song, so references taken from it show the change at once.
 */
#include "core/global.h"
#include "EditorHarness.h"
#include "charts/TimingData.h"
#include "config/PrefsManager.h"
#include "editor/EditMenus.h"
#include "songs/BackgroundChange.h"
#include "songs/Song.h"
#include <gtest/gtest.h>
#include <fstream>
#include <sstream>

// What the editor does with the answers of its text entries and menus.
namespace
{
struct EditorAnswers: public ::testing::Test
{
	std::unique_ptr<EditorHarness> h;
	void Start( const std::vector<std::string> &asPrefs = {} )
	{
		// The old engine is destroyed first. A single reset with the new harness would construct
		// the second engine while the first still exists.
		h.reset();
		h.reset( new EditorHarness( 2, {}, asPrefs ) );
		ASSERT_TRUE( h->LoadJX( EditorHarness::SmallSong( { "Easy:demo:0000 0000 0000 0000 , 0000 0000 0000 0000" } ) ) );
		h->Open( DIFFICULTY_EASY );
		ASSERT_NE( h->Edit(), nullptr );
	}
	void MainMenu( int iCode )
	{
		h->Tap( KB_ESC );
		h->Frames( 20 );
		h->Choose( iCode );
	}
	// In the open mini menu: down to the row, the choice moved, then Start.
	void SetRow( int iRowCode, const std::vector<MenuButton> &aMoves )
	{
		// At most 40 presses, so a row code that the menu lacks fails the assertion instead of
		// looping. Start is then pressed on the row itself, which makes it the answer.
		for( int i = 0; i < 40 && ScreenMiniMenu::s_iLastRowCode != iRowCode; ++i )
		{
			h->Harness().Press( PLAYER_1, MENU_BUTTON_DOWN );
			h->Frames( 2 );
		}
		ASSERT_EQ( ScreenMiniMenu::s_iLastRowCode, iRowCode );
		for( MenuButton mb: aMoves )
		{
			h->Harness().Press( PLAYER_1, mb );
			h->Frames( 2 );
		}
		h->Menu( MENU_BUTTON_START );
	}
	const TimingData &Timing() { return h->GetSong().m_Timing; }
};

TEST_F( EditorAnswers, TempoStopAndJumpAnswers )
{
	Start();
	h->SetBeat( 2 );
	h->Tap( 'g' );
	h->Type( "-120" );
	EXPECT_FLOAT_EQ( Timing().GetBPMAtBeat( 2 ), -120 ) << "a negative tempo is stored";
	EXPECT_FLOAT_EQ( Timing().GetBPMAtBeat( 1 ), 120 );
	EXPECT_TRUE( h->Edit()->IsAutoSavePending() );

	h->Tap( 'h' );
	h->Type( "0.5" );
	ASSERT_EQ( Timing().m_StopSegments.size(), 1u );
	// None of these changes the stop or removes it, not even "0": the half second entered before
	// stays.
	for( const char *szNothing: { "0", "nan", "x" } )
	{
		h->Tap( 'h' );
		h->Type( szNothing );
		ASSERT_EQ( Timing().m_StopSegments.size(), 1u ) << szNothing;
		EXPECT_FLOAT_EQ( Timing().m_StopSegments[0].m_fStopSeconds, 0.5f ) << szNothing;
	}

	// Beats snap to rows of 1/48: 3.02 * 48 = 144.96 becomes row 145, beat 3.0208. A negative beat
	// gets a message, while "nan", "inf" and 1e30 leave the cursor at beat 2 without one.
	const struct { const char *szAnswer; float fBeat; const char *szMessage; } jumps[] = {
		{ "-1", 2, "Beat must be greater than or equal to 0" },
		{ "nan", 2, "" }, { "1e30", 2, "" }, { "inf", 2, "" },
		{ "8.5", 8.5f, "" }, { "3.02", 145 / 48.0f, "" } };
	for( const auto &j: jumps )
	{
		// Beat and message are reset for each answer, so a refused jump cannot show the result of
		// the one before.
		h->SetBeat( 2 );
		SCREENMAN->SystemMessage( "" );
		h->Chord( { KB_LCTRL }, KB_PGDN );
		h->Type( j.szAnswer );
		EXPECT_FLOAT_EQ( h->Beat(), j.fBeat ) << j.szAnswer;
		EXPECT_EQ( h->Message(), j.szMessage ) << j.szAnswer;
	}
}

TEST_F( EditorAnswers, ALabelOnABeatWithTwoLeavesOne )
{
	Start();
	std::vector<SongLabel> &v = h->GetSong().m_Labels;
	for( const char *sz: { "a", "b" } )
	{
		SongLabel l;
		l.m_fBeat = 4;
		l.m_sName = sz;
		v.push_back( l );
	}
	h->SetBeat( 4 );
	h->Tap( 'l' );
	h->Type( "verse" );
	ASSERT_EQ( v.size(), 1u );
	EXPECT_EQ( v[0].m_sName, "verse" );
	EXPECT_FLOAT_EQ( v[0].m_fBeat, 4 );
}

TEST_F( EditorAnswers, BackgroundChangeRemovedOrStoredAsDynamicRandom )
{
	Start();
	std::vector<BackgroundChange> &v = h->GetSong().GetBackgroundChanges( BACKGROUND_LAYER_1 );
	v.push_back( BackgroundChange( 0, "still.png" ) );
	MainMenu( MAIN_EDIT_BG_CHANGE );
	// Two steps left from the type of the existing file reach the random choice, which is stored
	// as "-random-" in place of the name.
	SetRow( BG_FILE1_TYPE, { MENU_BUTTON_LEFT, MENU_BUTTON_LEFT } );
	ASSERT_EQ( v.size(), 1u );
	EXPECT_EQ( v[0].m_def.m_sFile1, "-random-" );
	EXPECT_FLOAT_EQ( v[0].m_fRate, 1 );

	MainMenu( MAIN_EDIT_BG_CHANGE );
	SetRow( BG_REMOVE, {} );
	EXPECT_TRUE( v.empty() );
}

TEST_F( EditorAnswers, TheCouplesPreferenceRestartsTheEditorAtTheSameBeatOnlyWhenChanged )
{
	Start();
	h->SetBeat( 2 );
	h->Tap( '1' );
	const std::string sBefore = std::string( h->Notes() );
	const std::string sFile = h->SongFile( "song.jx" );
	auto Read = [&] {
		std::ifstream in( sFile, std::ios::binary );
		std::ostringstream out;
		out << in.rdbuf();
		return out.str();
	};
	// The file before any save. Comparing its whole text later shows whether the editor wrote it.
	const std::string sUnsaved = Read();

	ScreenEdit *pFirst = h->Edit();
	MainMenu( MAIN_PREFERENCES );
	// Right and then Left end on the old value, so the editor must stay the same object and the
	// file untouched.
	SetRow( 10, { MENU_BUTTON_RIGHT, MENU_BUTTON_LEFT } );
	h->Frames( 30 );
	EXPECT_EQ( h->Harness().TopAs<ScreenEdit>(), pFirst ) << "changed back: no restart";
	EXPECT_EQ( Read(), sUnsaved );

	MainMenu( MAIN_PREFERENCES );
	SetRow( 10, { MENU_BUTTON_RIGHT } );
	h->Frames( 60 );
	EXPECT_TRUE( PREFSMAN->m_bEditorCouplesMode.Get() );
	ScreenEdit *pNew = h->Harness().TopAs<ScreenEdit>();
	ASSERT_NE( pNew, nullptr );
	// Comparing addresses would not prove a restart, since a new screen may be allocated where the
	// old one was. A list without opened menus does, as the old editor had opened several.
	EXPECT_TRUE( pNew->GetMenusOpened().empty() ) << "a fresh editor";
	EXPECT_NE( Read(), sUnsaved ) << "saved before restarting";
	EXPECT_FLOAT_EQ( h->Beat(), 2 );
	EXPECT_EQ( EditorHarness::Notes( pNew->GetNoteData() ), sBefore );
	PREFSMAN->m_bEditorCouplesMode.Set( false );
}

TEST_F( EditorAnswers, PlayerOptionsOpenOverTheEditorAndHandPlayerOnesOptionsToTheOthers )
{
	Start();
	// The two speeds differ at first, so player 2 can only get 2 from player 1 when the options
	// screen closes.
	GAMESTATE->m_pPlayerState[PLAYER_1]->m_PlayerOptions.m_fScrollSpeed = 2;
	GAMESTATE->m_pPlayerState[PLAYER_2]->m_PlayerOptions.m_fScrollSpeed = 1;
	MainMenu( MAIN_PLAYER_OPTIONS );
	h->Frames( 60 );
	ASSERT_EQ( h->Top(), "ScreenPlayerOptionsEdit" );
	h->Menu( MENU_BUTTON_BACK, 120 );
	ASSERT_EQ( h->Top(), "ScreenEdit" );
	EXPECT_FLOAT_EQ( GAMESTATE->m_pPlayerState[PLAYER_2]->m_PlayerOptions.m_fScrollSpeed, 2 );
	EXPECT_FLOAT_EQ( GAMESTATE->m_pPlayerState[PLAYER_2]->m_CurrentPlayerOptions.m_fScrollSpeed, 2 );

	MainMenu( MAIN_SONG_OPTIONS );
	h->Frames( 60 );
	EXPECT_EQ( h->Top(), "ScreenSongOptionsEdit" );
}
}
