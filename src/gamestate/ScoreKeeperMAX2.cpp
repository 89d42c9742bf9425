/*
 * Scores one player's stage: judgments become dance points, a share of the song's value, combo and
 * counters in the PlayerStageStats. Load must come first, as it works out the possible points and
 * picks the scoring rules. OnNextSong then fixes the song's value and step count and restarts the
 * step counter, after which the handlers pass row and hold results to AddStepScore. The sum of
 * song values and the rounding carry live on from one song to the next.
 */
#include "core/global.h"
#include "gamestate/ScoreKeeperMAX2.h"
#include "charts/NoteData.h"
#include "charts/NoteDataUtil.h"
#include "charts/NoteTypes.h"
#include "charts/RadarValues.h"
#include "charts/Steps.h"
#include "charts/Style.h"
#include "config/PrefsManager.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include "core/RageMath.h"
#include "core/RageUtil.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerStageStats.h"
#include "gamestate/PlayerState.h"
#include "gamestate/ScoreKeeperServices.h"
#include "songs/Song.h"
#include "songs/SongLibrary.h"
#include "themes/ThemeManager.h"

// Load hands PlayerOptions' flag arrays straight to NoteDataUtil::TransformNoteData, so both sides
// must agree on their lengths.
static_assert( (int) PlayerOptions::NUM_TURNS == NoteDataUtil::NUM_OPTION_TURNS, "turn flags" );
static_assert( (int) PlayerOptions::NUM_TRANSFORMS == (int) NoteDataUtil::NUM_TRANSFORM_TYPES, "transform flags" );

namespace
{
// The top screen plays the toasty on this message.
const int SM_PlayToasty = 16;
const int TOASTY_RUN = 250;

bool GameplayMetric( const char *szName, CStdString &sOut )
{
	if( !THEME || !THEME->HasMetric( "Gameplay", szName ) )
		return false;
	sOut = THEME->GetMetric( "Gameplay", szName );
	return true;
}

TapNoteScore ScoreMetric( const char *szName, TapNoteScore tnsDefault )
{
	CStdString s;
	if( !GameplayMetric( szName, s ) )
		return tnsDefault;
	const int i = atoi( s.c_str() );
	return ( i >= 0 && i < NUM_TAP_NOTE_SCORES ) ? (TapNoteScore) i : tnsDefault;
}

// With no GAMESTATE the scorer still runs: marvelous timing counts as on, and play as neither
// course nor demonstration.
bool IsMarvelousTimingOn() { return !GAMESTATE || GAMESTATE->IsMarvelousTimingOn(); }
bool IsCourseMode() { return GAMESTATE && GAMESTATE->IsCourseMode(); }
bool IsDemonstration() { return GAMESTATE && GAMESTATE->m_bDemonstrationOrJukebox; }

int Merciful( int iPoints, bool bBeginner )
{
	if( bBeginner && PREFSMAN->m_bMercifulBeginner && iPoints < 0 )
		return 0;
	return iPoints;
}

// Multiplies before dividing so that only the final fraction is lost, and in 64 bits because the
// product outgrows an int: 10 * 10000000 * 100 is already 10000000000.
int64_t StepValue( int64_t p, int64_t B, int64_t S, int64_t n )
{
	return p * B * n / S;
}
}

ScoreKeeperMAX2::ScoreKeeperMAX2( PlayerState *pPlayerState, PlayerStageStats *pPlayerStageStats ):
	ScoreKeeper( pPlayerState, pPlayerStageStats )
{
}

// The setting file can hold any number: an unknown type scores as MAX2 with a
// warning rather than failing an assertion.
int ScoreKeeperMAX2::GetScoringType()
{
	const int iType = (int) PREFSMAN->m_ScoringType.Get();
	if( iType == PrefsManager::SCORING_MAX2 || iType == PrefsManager::SCORING_5TH )
		return iType;
	// Load and OnNextSong both ask for the type, so the last unknown number is remembered to warn
	// once; a different unknown number warns anew.
	static int s_iWarned = -1;
	if( s_iWarned != iType )
	{
		LOG->Warn( "ScoringType %i is unknown; scoring as MAX2", iType );
		s_iWarned = iType;
	}
	return PrefsManager::SCORING_MAX2;
}

void ScoreKeeperMAX2::Load( const std::vector<Song *> &apSongs, const std::vector<Steps *> &apSteps,
	const std::vector<AttackArray> &asModifiers )
{
	m_apStageSongs = apSongs;
	m_apStageSteps = apSteps;
	ASSERT( apSongs.size() == apSteps.size() );
	ASSERT( apSongs.size() == asModifiers.size() );

	CStdString s;
	m_bComboIsPerRow = GameplayMetric( "ComboIsPerRow", s ) ? THEME->GetMetricB( "Gameplay", "ComboIsPerRow" ) : true;
	m_MinScoreToContinueCombo = ScoreMetric( "MinScoreToContinueCombo", TNS_GREAT );
	m_MinScoreToMaintainCombo = ScoreMetric( "MinScoreToMaintainCombo", TNS_GOOD );

	int iTotalPossibleDancePoints = 0, iTotalPossibleGradePoints = 0;
	const Style *pStyle = GAMESTATE ? GAMESTATE->GetCurrentStyle() : nullptr;
	for( size_t i = 0; i < apSteps.size(); ++i )
	{
		const Song *pSong = apSongs[i];
		ASSERT( pSong );
		const Steps *pSteps = apSteps[i];
		ASSERT( pSteps );

		NoteData ndChart;
		pSteps->GetNoteData( ndChart );
		pSteps->Compress();

		NoteData nd;
		if( pStyle && m_pPlayerState->m_PlayerNumber != PLAYER_INVALID )
			pStyle->MapNoteDataToColumns( m_pPlayerState->m_PlayerNumber, ndChart, nd );
		else
			nd = ndChart;

		// Course modifiers go in before the first radar count and the player's own options after
		// it. The possible points take the larger result of the two counts, so an option that
		// removes notes does not lower the total to be reached.
		for( const Attack &a: asModifiers[i] )
		{
			PlayerOptions po;
			po.FromString( a.sModifiers );
			NoteDataUtil::TransformNoteData( nd, po.m_bTurns, po.m_bTransforms, pSteps->m_StepsType );
		}
		RadarValues rvPre;
		NoteDataUtil::CalculateRadarValues( nd, pSong->GetMusicLengthSeconds(), rvPre );

		const PlayerOptions &po = m_pPlayerState->m_PlayerOptions;
		NoteDataUtil::TransformNoteData( nd, po.m_bTurns, po.m_bTransforms, pSteps->m_StepsType );
		RadarValues rvPost;
		NoteDataUtil::CalculateRadarValues( nd, pSong->GetMusicLengthSeconds(), rvPost );

		iTotalPossibleDancePoints += GetPossibleDancePoints( rvPre, rvPost );
		iTotalPossibleGradePoints += GetPossibleGradePoints( rvPre, rvPost );
	}
	m_pPlayerStageStats->iPossibleDancePoints = iTotalPossibleDancePoints;
	m_pPlayerStageStats->iPossibleGradePoints = iTotalPossibleGradePoints;

	// Load runs once per stage, so what the last stage left is cleared, combo bonuses included:
	// only 5TH outside a course sets them again below.
	m_iRoundingCarry = 0;
	m_iToastyRun = 0;
	m_iSongValuesSoFar = 0;
	m_iPointBonus = 0;
	m_iStepsInSong = 0;
	m_bLastSongOfCourse = false;
	for( int &i: m_iComboBonusPerJudgment )
		i = 0;

	if( GetScoringType() == PrefsManager::SCORING_5TH )
	{
		m_iScoreGranularity = 5;
		if( !IsCourseMode() )
		{
			m_iComboBonusPerJudgment[TNS_MARVELOUS] = 55;
			m_iComboBonusPerJudgment[TNS_PERFECT] = 55;
			m_iComboBonusPerJudgment[TNS_GREAT] = 33;
		}
	}
	else
		m_iScoreGranularity = 1;
}

void ScoreKeeperMAX2::OnNextSong( int iSongInCourseIndex, const Steps *pSteps, const NoteData *pNoteData )
{
	m_iMaxPossiblePoints = 0;
	if( IsCourseMode() )
	{
		const int numSongsInCourse = (int) m_apStageSteps.size();
		ASSERT( numSongsInCourse != 0 );
		// The index wraps for an endless course: index 5 in a course of 4 songs is index 1 of the
		// second lap.
		const int iIndex = iSongInCourseIndex % numSongsInCourse;
		m_bLastSongOfCourse = iIndex + 1 == numSongsInCourse;
		if( numSongsInCourse < 10 )
		{
			// Later songs weigh more: four songs make 10 parts, worth 10000000, 20000000, 30000000
			// and 40000000. With at most nine songs the product reaches 900000000, within an int.
			// From ten songs on the shares are equal.
			const int courseMult = ( numSongsInCourse * ( numSongsInCourse + 1 ) ) / 2;
			ASSERT( courseMult >= 0 );
			m_iMaxPossiblePoints = ( 100000000 * ( iIndex + 1 ) ) / courseMult;
		}
		else
			m_iMaxPossiblePoints = 100000000 / numSongsInCourse;
	}
	else
	{
		// The meter counts as 1 to 10 whatever the chart says. A one-stage song of meter 7 is
		// worth 70000000 under MAX2 and (7 + 1) * 5000000 = 40000000 under 5TH.
		const int iMeter = clamp( pSteps->GetMeter(), 1, 10 );
		const Song *pSong = nullptr;
		if( iSongInCourseIndex >= 0 && iSongInCourseIndex < (int) m_apStageSongs.size() )
			pSong = m_apStageSongs[iSongInCourseIndex];
		if( !pSong && GAMESTATE )
			pSong = GAMESTATE->m_pCurSong.Get();
		const int iStages = pSong ? SongLibrary::GetNumStagesForSong( pSong ) : 1;
		if( GetScoringType() == PrefsManager::SCORING_5TH )
			m_iMaxPossiblePoints = ( iStages * iMeter + 1 ) * 5000000;
		else
			m_iMaxPossiblePoints = iStages * iMeter * 10000000;
	}
	ASSERT( m_iMaxPossiblePoints >= 0 );
	m_iSongValuesSoFar += m_iMaxPossiblePoints;

	// Every hold and roll result scores a step besides its head's row, so
	// both count here; leaving rolls out would pay a chart with rolls more
	// than its value.
	m_iStepsInSong = pNoteData->GetNumRowsWithTapOrHoldHead( 0, MAX_NOTE_ROW ) +
		pNoteData->GetNumHoldNotes( 0, MAX_NOTE_ROW ) + pNoteData->GetNumRolls( 0, MAX_NOTE_ROW );

	// Starts at the full value; AddStepScore takes away each step's best share, so after the last
	// step just the truncated remainder is left.
	m_iPointBonus = m_iMaxPossiblePoints;
	m_pPlayerStageStats->iMaxScore = m_iSongValuesSoFar;
	m_bBeginnerChart = pSteps->GetDifficulty() == DIFFICULTY_BEGINNER && !IsCourseMode();
	ASSERT( m_iPointBonus >= 0 );
	m_iStepsScored = 0;
}

// Pays one step, with a weight that grows with n, so a late mistake costs more than an early one.
// For a song worth 10000000 with 3 steps, B is 1000000 and S is 6: Marvelous steps pay 1666666,
// 3333333 and 5000000, and the missing 1 comes from m_iPointBonus.
void ScoreKeeperMAX2::AddStepScore( TapNoteScore tns )
{
	PlayerStageStats &pss = *m_pPlayerStageStats;
	int p = 0;
	switch( tns )
	{
	case TNS_GREAT: p = 5; break;
	case TNS_PERFECT: p = IsMarvelousTimingOn() ? 9 : 10; break;
	case TNS_MARVELOUS: p = 10; break;
	default: p = 0; break;
	}

	const int n = ++m_iStepsScored;
	const int N = m_iStepsInSong;
	// A step beyond the chart's count (a chart changed under the scorer)
	// pays as the last one rather than dividing by nothing.
	const int64_t S = std::max<int64_t>( (int64_t) N * ( N + 1 ) / 2, 1 );
	const int64_t B = m_iMaxPossiblePoints / 10;

	if( pss.bFailedEarlier )
	{
		// After an earlier failure a step adds only its raw points, rounded to the nearest 5: a
		// Perfect worth 9 on a score of 100 gives 109, then 111 / 5 * 5 = 110.
		pss.iScore += p;
		if( p > 0 )
			pss.iScore = ( ( pss.iScore + 2 ) / 5 ) * 5;
	}
	else
	{
		pss.iScore += (int) StepValue( p, B, S, n );
		// The combo bonus goes to iBonus, not iScore. A Perfect under 5TH that brings the combo to
		// 10 adds 55 * 10 = 550.
		pss.iBonus += m_iComboBonusPerJudgment[tns] * pss.iCurCombo;
	}

	const int v = (int) StepValue( 10, B, S, n );
	m_iPointBonus -= v;
	pss.iCurMaxScore += v;

	if( n == N && ( tns == TNS_PERFECT || tns == TNS_MARVELOUS ) )
	{
		if( !pss.bFailedEarlier )
			pss.iScore += m_iPointBonus;
		if( m_bLastSongOfCourse )
		{
			// The songs' shares were truncated too: three songs get 16666666, 33333333 and
			// 50000000, and the missing 1 is added here to reach 100000000.
			pss.iScore += 100000000 - m_iSongValuesSoFar;
			pss.iCurMaxScore += 100000000 - m_iSongValuesSoFar;
			// An endless course starts its next lap afresh.
			m_iSongValuesSoFar = 0;
		}
		pss.iCurMaxScore += m_iPointBonus;
	}

	if( pss.iScore < 0 )
		pss.iScore = 0;
	// Holds back what does not fill the granularity and adds it to the next step. At granularity 5
	// a score of 33 becomes 30 with 3 carried; 33 more make 66, kept as 65 with 1 carried.
	pss.iScore += m_iRoundingCarry;
	m_iRoundingCarry = pss.iScore % m_iScoreGranularity;
	pss.iScore -= m_iRoundingCarry;
	if( pss.iScore < 0 )
		pss.iScore = 0;
}

void ScoreKeeperMAX2::HandleTapScore( TapNoteScore tns )
{
	if( tns != TNS_HIT_MINE )
		return;
	PlayerStageStats &pss = *m_pPlayerStageStats;
	// After a failure mines still count in the tally but no longer change the dance points.
	if( !pss.bFailed )
		pss.iActualDancePoints += TapNoteScoreToDancePoints( TNS_HIT_MINE, m_bBeginnerChart );
	pss.iTapNoteScores[TNS_HIT_MINE] += 1;
}

void ScoreKeeperMAX2::HandleTapRowScore( TapNoteScore scoreOfLastTap, int iNumTapsInRow, int iRow )
{
	ASSERT( iNumTapsInRow >= 1 );
	PlayerStageStats &pss = *m_pPlayerStageStats;

	if( !pss.bFailed )
		pss.iActualDancePoints += TapNoteScoreToDancePoints( scoreOfLastTap, m_bBeginnerChart );
	pss.iCurPossibleDancePoints += TapNoteScoreToDancePoints( TNS_MARVELOUS, m_bBeginnerChart );

	pss.iTapNoteScores[scoreOfLastTap] += 1;
	if( IsNoteFinerThan48th( iRow ) )
		pss.iTapNoteScoresOfSet[1][scoreOfLastTap] += 1;

	const int iComboIncrement = m_bComboIsPerRow ? 1 : iNumTapsInRow;
	// At or above the continue score the combo grows, below the maintain score it drops to 0, and
	// in between it holds: by default Great adds, Good holds and Boo clears. While a miss combo is
	// running nothing is added. This must precede AddStepScore, which multiplies the bonus by the
	// combo.
	if( scoreOfLastTap >= m_MinScoreToContinueCombo && pss.iCurMissCombo == 0 )
		pss.iCurCombo += iComboIncrement;
	else if( scoreOfLastTap < m_MinScoreToMaintainCombo )
		pss.iCurCombo = 0;

	AddStepScore( scoreOfLastTap );

	// Autoplay outside a demonstration earns no toasty; the early return also keeps the row out of
	// ReportScore.
	if( PREFSMAN->m_iAutoPlay != PC_HUMAN && !IsDemonstration() )
	{
		m_iToastyRun = 0;
		return;
	}

	if( scoreOfLastTap == TNS_PERFECT || scoreOfLastTap == TNS_MARVELOUS )
	{
		// Testing for the crossing rather than for equality catches a row that jumps over the
		// mark, such as 249 + 2 = 251, and fires once per run.
		const int iOld = m_iToastyRun;
		m_iToastyRun += iNumTapsInRow;
		if( iOld < TOASTY_RUN && m_iToastyRun >= TOASTY_RUN && !IsDemonstration() )
		{
			ScoreKeeperServices::PostToTopScreen( SM_PlayToasty );
			ScoreKeeperServices::IncrementToastiesCount( m_pPlayerState->m_PlayerNumber );
		}
	}
	else
		m_iToastyRun = 0;

	ScoreKeeperServices::ReportScore( m_pPlayerState->m_PlayerNumber, scoreOfLastTap, pss.iScore, pss.iCurCombo );
}

void ScoreKeeperMAX2::HandleHoldScore( HoldNoteScore hns, TapNoteScore tnsHead, int iRow )
{
	PlayerStageStats &pss = *m_pPlayerStageStats;
	if( !pss.bFailed )
		pss.iActualDancePoints += HoldNoteScoreToDancePoints( hns, m_bBeginnerChart );
	pss.iCurPossibleDancePoints += HoldNoteScoreToDancePoints( HNS_OK, m_bBeginnerChart );

	pss.iHoldNoteScores[hns] += 1;
	pss.iHoldNoteScoresOfSet[IsNoteFinerThan48th( iRow ) ? 1 : 0][hns] += 1;

	// A hold is a step of its own: OK pays as Marvelous, while NG pays nothing but still advances
	// the step count. Other results leave the count alone.
	if( hns == HNS_OK )
		AddStepScore( TNS_MARVELOUS );
	else if( hns == HNS_NG )
		AddStepScore( TNS_GOOD );

	ScoreKeeperServices::ReportScore( m_pPlayerState->m_PlayerNumber, TNS_MARVELOUS + hns, pss.iScore, pss.iCurCombo );
}

namespace
{
// The weight preferences of dance points and grade points, by judgment.
struct Weights
{
	// Pointers to members, read through PREFSMAN at each call, so a changed preference counts from
	// the next judgment on. The tables below are indexed by the enum values, so their order must
	// match the enums; a null slot is worth 0.
	Preference<int> PrefsManager::*tap[NUM_TAP_NOTE_SCORES];
	Preference<int> PrefsManager::*hold[NUM_HOLD_NOTE_SCORES];
};
const Weights g_DanceWeights = {
	{ nullptr, &PrefsManager::m_iPercentScoreWeightHitMine, nullptr, &PrefsManager::m_iPercentScoreWeightMiss,
	  &PrefsManager::m_iPercentScoreWeightBoo, &PrefsManager::m_iPercentScoreWeightGood, &PrefsManager::m_iPercentScoreWeightGreat,
	  &PrefsManager::m_iPercentScoreWeightPerfect, &PrefsManager::m_iPercentScoreWeightMarvelous },
	{ nullptr, &PrefsManager::m_iPercentScoreWeightNG, &PrefsManager::m_iPercentScoreWeightOK },
};
const Weights g_GradeWeights = {
	{ nullptr, &PrefsManager::m_iGradeWeightHitMine, nullptr, &PrefsManager::m_iGradeWeightMiss,
	  &PrefsManager::m_iGradeWeightBoo, &PrefsManager::m_iGradeWeightGood, &PrefsManager::m_iGradeWeightGreat,
	  &PrefsManager::m_iGradeWeightPerfect, &PrefsManager::m_iGradeWeightMarvelous },
	{ nullptr, &PrefsManager::m_iGradeWeightNG, &PrefsManager::m_iGradeWeightOK },
};

int TapPoints( const Weights &w, TapNoteScore tns, bool bBeginner )
{
	// With marvelous timing off Marvelous takes the Perfect weight, in the possible totals as
	// well.
	if( !IsMarvelousTimingOn() && tns == TNS_MARVELOUS )
		tns = TNS_PERFECT;
	// A mine avoided is no judgment of its own here.
	if( tns >= NUM_TAP_NOTE_SCORES || tns == TNS_AVOID_MINE )
		RageFatalError( "%i", tns );
	return Merciful( w.tap[tns] ? (PREFSMAN->*w.tap[tns]).Get() : 0, bBeginner );
}

int HoldPoints( const Weights &w, HoldNoteScore hns, bool bBeginner )
{
	if( hns >= NUM_HOLD_NOTE_SCORES )
		RageFatalError( "%i", hns );
	return Merciful( w.hold[hns] ? (PREFSMAN->*w.hold[hns]).Get() : 0, bBeginner );
}
}

int ScoreKeeperMAX2::TapNoteScoreToDancePoints( TapNoteScore tns, bool bBeginner ) { return TapPoints( g_DanceWeights, tns, bBeginner ); }
int ScoreKeeperMAX2::HoldNoteScoreToDancePoints( HoldNoteScore hns, bool bBeginner ) { return HoldPoints( g_DanceWeights, hns, bBeginner ); }
int ScoreKeeperMAX2::TapNoteScoreToGradePoints( TapNoteScore tns, bool bBeginner ) { return TapPoints( g_GradeWeights, tns, bBeginner ); }
int ScoreKeeperMAX2::HoldNoteScoreToGradePoints( HoldNoteScore hns, bool bBeginner ) { return HoldPoints( g_GradeWeights, hns, bBeginner ); }

int ScoreKeeperMAX2::GetPossibleDancePoints( const RadarValues &rv )
{
	// With weights of 3 for both Marvelous and OK, 100 taps, 10 holds and 2 rolls give 300 + 30 +
	// 6 = 336.
	const int iOK = PREFSMAN->m_iPercentScoreWeightOK;
	return TapNoteScoreToDancePoints( TNS_MARVELOUS ) * (int) rv[RADAR_TAPS] + iOK * (int) rv[RADAR_HOLDS] + iOK * (int) rv[RADAR_ROLLS];
}

int ScoreKeeperMAX2::GetPossibleDancePoints( const RadarValues &pre, const RadarValues &post )
{
	// If an option cuts 300 possible points to 280, the total stays 300; if it adds notes for 320,
	// 320 counts.
	return std::max( GetPossibleDancePoints( pre ), GetPossibleDancePoints( post ) );
}

int ScoreKeeperMAX2::GetPossibleGradePoints( const RadarValues &rv )
{
	const int iOK = PREFSMAN->m_iGradeWeightOK;
	return TapNoteScoreToGradePoints( TNS_MARVELOUS ) * (int) rv[RADAR_TAPS] + iOK * (int) rv[RADAR_HOLDS] + iOK * (int) rv[RADAR_ROLLS];
}

int ScoreKeeperMAX2::GetPossibleGradePoints( const RadarValues &pre, const RadarValues &post )
{
	return std::max( GetPossibleGradePoints( pre ), GetPossibleGradePoints( post ) );
}
