#ifndef SCORE_KEEPER_MAX2_H
#define SCORE_KEEPER_MAX2_H

// The standard scorer: dance points, score, combo and judgment counts. A
// song is worth its meter (times its stages) in tens of millions, or a share
// of 100000000 in a course; the n-th of N steps pays n/S of ten times a
// tenth of that (S = N(N+1)/2), and what truncation leaves is paid at the
// last step when it is Perfect or better.

#include "core/global.h"
#include "gamestate/ScoreKeeper.h"

struct RadarValues;

class ScoreKeeperMAX2: public ScoreKeeper
{
public:
	ScoreKeeperMAX2( PlayerState *pPlayerState, PlayerStageStats *pPlayerStageStats );

	void Load( const std::vector<Song *> &apSongs, const std::vector<Steps *> &apSteps,
		const std::vector<AttackArray> &asModifiers ) override;
	void OnNextSong( int iSongInCourseIndex, const Steps *pSteps, const NoteData *pNoteData ) override;
	void HandleTapScore( TapNoteScore tns ) override;
	void HandleTapRowScore( TapNoteScore scoreOfLastTap, int iNumTapsInRow, int iRow ) override;
	void HandleHoldScore( HoldNoteScore hns, TapNoteScore tnsHead, int iRow ) override;

	static int TapNoteScoreToDancePoints( TapNoteScore tns, bool bBeginner = false );
	static int HoldNoteScoreToDancePoints( HoldNoteScore hns, bool bBeginner = false );
	static int TapNoteScoreToGradePoints( TapNoteScore tns, bool bBeginner = false );
	static int HoldNoteScoreToGradePoints( HoldNoteScore hns, bool bBeginner = false );
	static int GetPossibleDancePoints( const RadarValues &radars );
	static int GetPossibleDancePoints( const RadarValues &pre, const RadarValues &post );
	static int GetPossibleGradePoints( const RadarValues &radars );
	static int GetPossibleGradePoints( const RadarValues &pre, const RadarValues &post );

	// The scoring type in use: 1 (5TH) or else 0 (MAX2). Any other value of
	// the preference scores as MAX2, with one warning.
	static int GetScoringType();

	// Read by the score tool.
	int GetPointBonus() const { return m_iPointBonus; }
	int GetStepsInSong() const { return m_iStepsInSong; }

private:
	void AddStepScore( TapNoteScore tns );

	int m_iRoundingCarry = 0;
	int m_iMaxPossiblePoints = 0;
	int m_iStepsScored = 0;
	int m_iStepsInSong = 0;
	int m_iSongValuesSoFar = 0;
	int m_iPointBonus = 0;
	int m_iToastyRun = 0;
	bool m_bLastSongOfCourse = false;
	bool m_bBeginnerChart = false;
	bool m_bComboIsPerRow = true;
	TapNoteScore m_MinScoreToContinueCombo = TNS_GREAT;
	TapNoteScore m_MinScoreToMaintainCombo = TNS_GOOD;
	std::vector<Song *> m_apStageSongs;
	std::vector<Steps *> m_apStageSteps;
	int m_iScoreGranularity = 1;
	int m_iComboBonusPerJudgment[NUM_TAP_NOTE_SCORES] = {};
};

#endif
