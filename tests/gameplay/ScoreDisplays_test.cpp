/*
 * Writes values into the player's state and stage statistics and checks the text, colour, crop or
 * scale each score display makes of them. A display is first tied to player one with Init. Scores,
 * judgments and song loads are then pushed in by calls, while percentage, times, items and the
 * super meter are picked up from the shared state in Update, so a change there needs an Update
 * before it is read.
 */
#include "core/global.h"
#include "../widgets/ReadoutTestSupport.h"
#include "gameplay/ScoreDisplayBattle.h"
#include "gameplay/ScoreDisplayLifeTime.h"
#include "gameplay/ScoreDisplayNormal.h"
#include "gameplay/ScoreDisplayOni.h"
#include "gameplay/ScoreDisplayPercentage.h"
#include "gameplay/ScoreDisplayRave.h"
#include "gamestate/PlayerStageStats.h"
#include "songs/Course.h"

namespace
{
struct ScoreDisplaysTest: ReadoutFixture
{
	PlayerState &P1() { return *GAMESTATE->m_pPlayerState[0]; }
	PlayerStageStats &Pss() { return STATSMAN->m_CurStageStats.m_player[0]; }
};
}

TEST_F( ScoreDisplaysTest, NormalRollsToTheModesTarget )
{
	Pss().iMaxScore = 1000;
	Pss().iCurMaxScore = 300;
	// With 250 scored of 300 possible so far and 1000 in all, adding shows 250, subtracting 1000 -
	// (300 - 250) = 950, and averaging 250 / 300 * 1000 = 833.33.
	const struct { int iMode; float fTarget; } cases[] = {
		{ PlayerOptions::SCORING_ADD, 250 }, { PlayerOptions::SCORING_SUBTRACT, 950 }, { PlayerOptions::SCORING_AVERAGE, 833.33f } };
	for( const auto &c: cases )
	{
		P1().m_CurrentPlayerOptions.m_ScoreDisplay = c.iMode;
		ScoreDisplayNormal d;
		EXPECT_EQ( d.GetNumber().GetText(), "        0" );
		d.Init( &P1() );
		d.SetScore( 250 );
		d.Update( 1 );
		EXPECT_NEAR( d.GetNumber().GetCurrent(), c.fTarget, 0.01 ) << c.iMode;
		if( c.iMode == PlayerOptions::SCORING_AVERAGE )
			EXPECT_EQ( d.GetNumber().GetText(), "      833" );
	}
	// With nothing possible yet the average has no divisor; it must settle on 0, in red.
	Pss().iCurMaxScore = 0;
	ScoreDisplayNormal avg;
	avg.Init( &P1() );
	avg.SetScore( 0 );
	avg.Update( 1 );
	EXPECT_EQ( avg.GetNumber().GetCurrent(), 0 );
	EXPECT_EQ( Dest( avg.GetNumber() ).diffuse[0], RageColor( 1, 0, 0, 1 ) );

	P1().m_CurrentPlayerOptions.m_ScoreDisplay = PlayerOptions::SCORING_ADD;
	ScoreDisplayNormal roll;
	roll.Init( &P1() );
	roll.SetScore( 950 );
	// Half of 950 after 0.1 s: the number rolls to its target over 0.2 s.
	roll.Update( 0.1f );
	EXPECT_EQ( roll.GetNumber().GetText(), "      475" );
}

TEST_F( ScoreDisplaysTest, PercentageAndOni )
{
	Pss().iPossibleDancePoints = 100;
	Pss().iCurPossibleDancePoints = 40;
	Pss().iActualDancePoints = 30;
	ScoreDisplayPercentage pct;
	pct.Init( &P1() );
	// Measured against the whole song's 100 points, not the 40 possible so far, which would give
	// 75%.
	EXPECT_EQ( pct.GetPercent().GetPercent().GetText(), "30.00%" );
	Pss().iActualDancePoints = 40;
	pct.Update( 0.1f );
	EXPECT_EQ( pct.GetPercent().GetPercent().GetText(), "40.00%" );

	ScoreDisplayOni oni;
	oni.Init( &P1() );
	Pss().fAliveSeconds = 75.5f;
	oni.Update( 0.1f );
	EXPECT_EQ( oni.GetNumber().GetText(), "00:00.00" ); // not enabled
	GAMESTATE->m_bSideIsJoined[0] = true;
	oni.Update( 0.1f );
	EXPECT_EQ( oni.GetNumber().GetText(), "01:15.50" );
}

TEST_F( ScoreDisplaysTest, LifeTimeChanges )
{
	ScoreDisplayLifeTime d;
	d.Init( &P1() );
	const BitmapText &delta = d.GetDeltaSeconds();
	const struct { TapNoteScore tns; const char *sz; } cases[] = {
		{ TNS_MISS, "-4.0s" }, { TNS_PERFECT, "" }, { TNS_MARVELOUS, "+0.1s" } };
	float fPlays = 0;
	for( const auto &c: cases )
	{
		d.OnJudgment( c.tns );
		// A change of zero shows no text, but the command still plays: it moves y by one each
		// time, which fPlays counts.
		EXPECT_EQ( delta.GetText(), c.sz ) << (int) c.tns;
		EXPECT_EQ( Dest( delta ).pos.y, ++fPlays ) << "command played";
	}
	// Negative zero must count as no change and not appear as "-0.0s".
	m_Prefs.m_fTimeMeterSecondsChangeOK.Set( -0.0f );
	d.OnJudgment( HNS_OK, TNS_NONE );
	EXPECT_EQ( delta.GetText(), "" );

	Course course;
	course.m_vEntries.resize( 1 );
	course.m_vEntries[0].m_fGainSeconds = 30;
	GAMESTATE->m_pCurCourse.Set( &course );
	d.OnLoadSong();
	EXPECT_EQ( delta.GetText(), "+30.0s" );

	Pss().fLifeRemainingSeconds = 56.25f;
	d.Update( 0.1f );
	EXPECT_EQ( d.GetTimeRemaining().GetText(), "0:56.25" );

	Pss().bLifeExhausted = true;
	d.OnJudgment( TNS_MISS );
	d.OnLoadSong();
	EXPECT_EQ( delta.GetText(), "+30.0s" );
	GAMESTATE->m_pCurCourse.Set( nullptr );
}

TEST_F( ScoreDisplaysTest, BattleItemsBlinkInAndShrinkAway )
{
	ScoreDisplayBattle d;
	d.Init( &P1() );
	P1().m_Inventory[1].sModifiers = "1.5x";
	d.Update( 0 );
	const Sprite &icon = d.GetItem( 1 );
	EXPECT_NE( icon.GetTexturePath().find( "ScoreDisplayBattle icon 1.5x" ), std::string::npos );
	int iBlinks = 0;
	float fLast = 1;
	for( int i = 0; i < 70; ++i ) // 0.7 s: past the 0.6 s of the blink
	{
		d.Update( 0.01f );
		const float a = icon.GetCurrentState().diffuse[0].a;
		// Counts each jump from hidden to fully visible as one blink; steps of 0.01 s are fine
		// enough to see both states.
		iBlinks += fLast == 0 && a == 1;
		fLast = a;
	}
	EXPECT_EQ( iBlinks, 3 );
	P1().m_Inventory[1].sModifiers = "";
	d.Update( 0 );
	d.Update( 0.26f );
	EXPECT_EQ( icon.GetCurrentState().scale.x, 0 );
}

TEST_F( ScoreDisplaysTest, RaveLevels )
{
	ScoreDisplayRave d;
	d.Init( &P1() );
	// The crop is the hidden part of a level's bar: at 1.25 the second bar is a quarter full, so
	// 0.75 is cropped, and the first is hidden entirely.
	const auto Crop = [&]( int i ) { return Dest( d.GetMeter( i ) ).crop[2]; };
	P1().m_fSuperMeter = 0.5f;
	d.Update( 0 );
	EXPECT_FLOAT_EQ( Crop( 0 ), 0.5f );
	EXPECT_EQ( d.GetLevel().GetText(), "1" );
	P1().m_fSuperMeter = 1.25f;
	d.Update( 0 );
	EXPECT_EQ( Crop( 0 ), 1 );
	EXPECT_FLOAT_EQ( Crop( 1 ), 0.75f );
	EXPECT_EQ( d.GetLevel().GetText(), "2" );
	P1().m_fSuperMeter = 2.3f;
	d.Update( 0 );
	// Dropping from 2.3 to 1.9 must hide the third bar again and return to the second, cropped by
	// 1 - 0.9 = 0.1.
	P1().m_fSuperMeter = 1.9f;
	d.Update( 0 );
	EXPECT_EQ( Crop( 2 ), 1 );
	EXPECT_NEAR( Crop( 1 ), 0.1f, 1e-5 );
	EXPECT_EQ( d.GetLevel().GetText(), "2" );
}
