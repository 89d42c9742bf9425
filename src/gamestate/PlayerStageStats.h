#ifndef PLAYER_STAGE_STATS_H
#define PLAYER_STAGE_STATS_H

// One player's results of a stage (a song, a course, or several stages
// added): judgment counts, dance points, score, combo and life histories,
// radar values. The score keepers count into it; results screens, profiles
// and themes read it.

#include "core/global.h"
#include "charts/GameConstantsAndTypes.h"
#include "charts/Grade.h"
#include "charts/RadarValues.h"
#include <map>
#include <vector>

class Steps;

struct PlayerStageStats
{
	// Tallies kept beside the main counts, by note fineness: set 1 (index 0)
	// and set 2 (index 1, rows finer than a 48th).
	enum { NUM_SCORE_SETS = 2 };

	// A start second still to be filled in (a combo carried over from an
	// earlier song).
	static constexpr float PENDING_START = -9999;

	struct Combo_t
	{
		float fStartSecond = 0;
		float fSizeSeconds = 0;
		int cnt = 0;
		int rollover = 0;
	};

	std::vector<Steps *> vpPlayedSteps;
	std::vector<Steps *> vpPossibleSteps;
	float fAliveSeconds = 0;
	bool bFailed = false;
	bool bFailedEarlier = false;
	bool bGaveUp = false;
	// Set by the life meters when the life runs out.
	bool bLifeExhausted = false;
	int iPossibleDancePoints = 0;
	int iCurPossibleDancePoints = 0;
	int iActualDancePoints = 0;
	int iPossibleGradePoints = 0;
	int iTapNoteScores[NUM_TAP_NOTE_SCORES] = {};
	int iHoldNoteScores[NUM_HOLD_NOTE_SCORES] = {};
	int iTapNoteScoresOfSet[NUM_SCORE_SETS][NUM_TAP_NOTE_SCORES] = {};
	int iHoldNoteScoresOfSet[NUM_SCORE_SETS][NUM_HOLD_NOTE_SCORES] = {};
	int iCurCombo = 0;
	int iCurMissCombo = 0;
	int iScore = 0;
	int iCurMaxScore = 0;
	int iMaxScore = 0;
	int iBonus = 0;
	RadarValues radarPossible;
	RadarValues radarActual;
	int iSongsPassed = 0;
	int iSongsPlayed = 0;
	int iStepTimingSum = 0;
	float fLifeRemainingSeconds = 0;
	bool bMarvelousComboBroken = false;
	bool bPerfectComboBroken = false;
	bool bFullComboBroken = false;
	float fMarvelousComboBrokeSecond = -1;
	float fPerfectComboBrokeSecond = -1;
	float fFullComboBrokeSecond = -1;
	int iComboBreakLevel = 0;
	float fCaloriesBurned = 0;
	std::map<float, float> lifeRecord;
	std::vector<float> vfStepOffsets;
	std::vector<int> viStepRows;
	std::vector<int> viStepSongs;
	std::vector<Combo_t> ComboList;
	float fFirstSecond;
	float fLastSecond = 0;

	PlayerStageStats();

	void AddStats( const PlayerStageStats &other );

	Grade GetGrade() const;
	float GetPercentDancePoints() const;
	float GetCurMaxPercentDancePoints() const;
	bool FullComboOfScore( TapNoteScore tnsAllGreaterOrEqual ) const;
	bool FullCombo() const { return FullComboOfScore( TNS_GREAT ); }
	bool SingleDigitsOfScore( TapNoteScore tns ) const;
	bool OneOfScore( TapNoteScore tns ) const;
	float GetPercentageOfTaps( TapNoteScore tns ) const;

	void SetLifeRecordAt( float fLife, float fStepsSecond, TapNoteScore tns );
	float GetLifeRecordLerpAt( float fStepsSecond ) const;
	void GetLifeRecord( float *fLifeOut, int iNumSamples, float fLastSecond ) const;
	float GetCurrentLife() const;

	void UpdateComboList( float fStepsSecond, bool bRollover );
	Combo_t GetMaxCombo() const;
	int GetComboAtStartOfStage() const;
};

// The first tier whose metric [PlayerStageStats] "GradePercentTierNN" is at
// most fPercent; Failed when none is.
Grade GetGradeFromPercent( float fPercent );

#endif
