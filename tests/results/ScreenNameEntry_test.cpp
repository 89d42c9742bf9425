#include "core/global.h"
#include "NameEntryTestSupport.h"
#include "charts/Style.h"
#include "config/PrefsManager.h"
#include "gamestate/PlayerState.h"
#include "results/ScreenNameEntry.h"
#include "songs/Course.h"
#include "songs/Trail.h"

using namespace NameEntryTest;

namespace
{
std::vector<std::string> Metrics( const std::vector<std::string> &asExtra = {} )
{
	std::vector<std::string> v = { "SO::Fallback=ScreenNameEntry", "SO::NextScreen=SNext", "SNext::Class=ScreenRecording",
		"SO::MaxRankingNameLength=4" };
	v.insert( v.end(), asExtra.begin(), asExtra.end() );
	return v;
}

ScreenNameEntry *Old( MenuHarness &h ) { return h.TopAs<ScreenNameEntry>(); }

// A step on a column of the player, with the menu button the game maps it to.
void Step( PlayerNumber pn, int iCol )
{
	const StyleInput si( pn, iCol );
	const GameInput gi = GAMESTATE->GetCurrentStyle()->StyleInputToGameInput( si );
	SCREENMAN->Input( DeviceInput(), IET_FIRST_PRESS, gi, INPUTMAPPER->GameToMenu( gi ), si );
}

std::vector<std::string> Letters( ScreenNameEntry *p, PlayerNumber pn, int iCols )
{
	std::vector<std::string> v;
	for( int c = 0; c < iCols; ++c )
		v.push_back( p->GetSelectedLetter( pn, c ).GetText() );
	return v;
}
}

// The letter at the receptors rounds the beat (halves up), wraps at 30, and
// the offset says how far the alphabet has yet to go.
TEST( NameEntry, NearestLetter )
{
	struct { float fBeat; int iIndex; float fOffset; } aCases[] = {
		{ 0, 0, 0 }, { 2.5f, 3, -0.5f }, { 5.2f, 5, -0.2f }, { 5.75f, 6, 0.25f }, { 29.6f, 0, 0.4f }, { 31, 1, 0 } };
	for( const auto &c: aCases )
	{
		EXPECT_EQ( ScreenNameEntry::NearestLetterIndex( c.fBeat ), c.iIndex ) << c.fBeat;
		EXPECT_NEAR( ScreenNameEntry::NearestLetterOffset( c.fBeat ), c.fOffset, 1e-5 ) << c.fBeat;
	}
}

// Nothing to enter (ranking names off, no feats, a course that does not
// rank): the next screen follows at the first update, the options back.
TEST( NameEntry, LeavesAtOnceWithOptionsRestored )
{
	enum { OFF, NO_FEATS, UNLISTED_COURSE };
	for( int iCase: { OFF, NO_FEATS, UNLISTED_COURSE } )
	{
		SCOPED_TRACE( iCase );
		MenuHarness h( Metrics(), { iCase == OFF ? "GetRankingName=0" : iCase == NO_FEATS ? "GetRankingName=1" : "GetRankingName=2" } );
		Join( PLAYER_1 );
		if( iCase == UNLISTED_COURSE )
		{
			std::vector<Course *> vCourses;
			SONGMAN->GetAllCourses( vCourses, true );
			Trail *pTrail = nullptr;
			for( Course *p: vCourses )
				if( ( pTrail = p->GetTrail( GAMESTATE->GetCurrentStyle()->m_StepsType ) ) != nullptr )
				{
					GAMESTATE->m_pCurCourse.Set( p );
					break;
				}
			if( pTrail == nullptr )
				continue;
			GAMESTATE->m_PlayMode = PLAY_MODE_ONI;
			GAMESTATE->m_pCurTrail[PLAYER_1].Set( pTrail );
			HighScore hs;
			hs.m_iScore = 1000;
			hs.m_fPercentDP = 1;
			int iPersonal, iMachine;
			PROFILEMAN->AddCourseScore( GAMESTATE->m_pCurCourse.Get(), pTrail, PLAYER_1, hs, iPersonal, iMachine );
			std::vector<RankingFeat> v;
			GAMESTATE->GetRankingFeats( PLAYER_1, v );
			ASSERT_FALSE( v.empty() );
		}
		else
			AddStage( PLAYER_1, 1000, iCase == OFF );
		GAMESTATE->m_pPlayerState[PLAYER_1]->m_PlayerOptions.m_fScrollSpeed = 3;
		GAMESTATE->m_SongOptions.m_fMusicRate = 1.5f;
		h.Show( "SO", 1 );
		h.Frames( 1 );
		EXPECT_EQ( h.Top(), "SNext" );
		EXPECT_FLOAT_EQ( GAMESTATE->m_pPlayerState[PLAYER_1]->m_PlayerOptions.m_fScrollSpeed, 3 );
		EXPECT_FLOAT_EQ( GAMESTATE->m_SongOptions.m_fMusicRate, 1.5f );
	}
}

// The remembered name stands right-aligned over the first columns; with
// no step the records get it trimmed, the profile keeps it padded. A
// UTF-8 name is padded, cut and changed by characters.
TEST( NameEntry, RememberedNameAndSteps )
{
	struct { const char *szRemembered; int iStepCol; std::vector<std::string> asLetters; const char *szRecord, *szProfile; } aCases[] = {
		{ "AB", -1, { " ", " ", "A", "B" }, "AB", "  AB" },
		{ "\xC3\x89" "A", 3, { " ", " ", "\xC3\x89", "B" }, "\xC3\x89" "B", "  \xC3\x89" "B" },
		{ "", 1, { " ", "B", " ", " " }, "B", " B  " },
		{ "TOOLONG", -1, { "T", "O", "O", "L" }, "TOOL", "TOOL" },
	};
	for( const auto &c: aCases )
	{
		SCOPED_TRACE( c.szRemembered );
		// Two letters a second: beat 5 ("B") after 2.5 s.
		MenuHarness h( Metrics( { "ScreenNameEntry::FakeBeatsPerSec=2" } ) );
		LoadLocalProfile( c.szRemembered );
		Join( PLAYER_1 );
		AddStage( PLAYER_1, 1000 );
		h.Show( "SO", 150 );
		ASSERT_NE( Old( h ), nullptr );
		EXPECT_EQ( ScreenNameEntry::NearestLetterIndex( Old( h )->GetFakeBeat() ), 5 );
		if( c.iStepCol >= 0 )
		{
			Step( PLAYER_1, c.iStepCol );
			EXPECT_EQ( Old( h )->GetStepsPlayed(), 1 );
			// Only the stepped column's receptor flashes.
			const ReceptorArrowRow &row = Old( h )->GetReceptorRow( PLAYER_1 );
			for( int iCol = 0; iCol < row.GetNumCols(); ++iCol )
				EXPECT_EQ( row.GetReceptor( iCol ).GetTweenTimeLeft() > 0, iCol == c.iStepCol ) << iCol;
		}
		EXPECT_EQ( Letters( Old( h ), PLAYER_1, 4 ), c.asLetters );
		h.Press( PLAYER_1, MENU_BUTTON_START );
		EXPECT_FALSE( Old( h )->IsEntering( PLAYER_1 ) );
		EXPECT_EQ( MachineList().vHighScores.at( 0 ).m_sName, c.szRecord );
		const CStdString sRemembered = PROFILEMAN->GetProfile( PLAYER_1 )->m_sLastUsedHighScoreName;
		EXPECT_EQ( sRemembered, c.szProfile );
		EXPECT_TRUE( ValidUtf8( sRemembered ) );
		h.Frames( 60 );
		EXPECT_EQ( h.Top(), "SNext" );
	}
}

// A column the game maps to Start takes no name position: the later
// columns take the next ones, and stepping it finishes the player.
TEST( NameEntry, StartColumn )
{
	MenuHarness h( Metrics() );
	GAMESTATE->m_pCurGame = GameManager::StringToGame( "pump" );
	Join( PLAYER_1 );
	AddStage( PLAYER_1, 1000 );
	h.Show( "SO", 40 );
	ASSERT_NE( Old( h ), nullptr );
	EXPECT_EQ( Old( h )->GetColumnToPosition( PLAYER_1 ), ( std::vector<int>{ 0, 1, -1, 2, 3 } ) );
	Step( PLAYER_1, 2 );
	EXPECT_FALSE( Old( h )->IsEntering( PLAYER_1 ) );
	h.Frames( 60 );
	EXPECT_EQ( h.Top(), "SNext" );
}

// A negative speed reads as 0 with one warning; the menu timer finishes
// both players with their names as they stand.
TEST( NameEntry, NegativeSpeedAndMenuTimer )
{
	MenuHarness h( Metrics( { "ScreenNameEntry::FakeBeatsPerSec=-1", "ScreenNameEntry::TimerSeconds=2" } ), { "MenuTimer=1" } );
	Join( PLAYER_1, "versus" );
	Join( PLAYER_2, "versus" );
	AddStage( PLAYER_1, 1000 );
	AddStage( PLAYER_2, 900 );
	LogCapture log;
	h.Show( "SO", 60 );
	ASSERT_NE( Old( h ), nullptr );
	EXPECT_EQ( Old( h )->GetFakeBeat(), 0 );
	EXPECT_EQ( log.Count( "FakeBeatsPerSec" ), 1 );
	Step( PLAYER_2, 0 );
	h.Frames( 90 );
	EXPECT_FALSE( Old( h ) && Old( h )->IsEntering( PLAYER_1 ) );
	EXPECT_FALSE( Old( h ) && Old( h )->IsEntering( PLAYER_2 ) );
	// Blanks only (P2's step took the blank at beat 0): stored empty.
	for( const HighScore &hs: MachineList().vHighScores )
		EXPECT_EQ( hs.m_sName, "" );
	h.Frames( 60 );
	EXPECT_EQ( h.Top(), "SNext" );
}
