#ifndef PLAYER_H
#define PLAYER_H

// One playfield's gameplay logic: a private copy of the chart being played,
// the judging of every press against the closest unjudged note by its time
// offset, and the reports of each result to the score keepers, meters,
// displays, combo and judgment actors, note field and theme.
//
// A press is timed by its device's stamp on the line through the last music
// reading, so no judgment depends on when a frame ran.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "charts/NoteData.h"
#include "core/PlayerNumber.h"
#include "engine/ScreenMessage.h"
#include "gameplay/AttackDisplay.h"
#include "gameplay/Combo.h"
#include "gameplay/HoldJudgment.h"
#include "gameplay/Judgment.h"
#include "sound/RageSound.h"
#include "themes/ThemeMetric.h"
#include <vector>

class CombinedLifeMeter;
class Inventory;
class LifeMeter;
class NoteField;
class PlayerState;
class RageTimer;
class ScoreDisplay;
class ScoreKeeper;
struct PlayerStageStats;

class Player: public ActorFrame
{
public:
	enum { MAX_COLUMNS = 16, NUM_AUTOSYNC_SAMPLES = 32 };
	enum TimingWindow { TW_Marvelous, TW_Perfect, TW_Great, TW_Good, TW_Boo, TW_Mine, TW_Attack, NUM_TIMING_WINDOWS };
	// Screen messages of the combo, posted to the top screen.
	enum { SM_ComboMilestoneFirst = 17, SM_ComboStopped = 27, SM_ComboContinuing1000 = 28, SM_MissComboAborted = 29 };

	Player();
	~Player() override;
	void HandleMessage( const CStdString &sMessage ) override;
	void Update( float fDeltaTime ) override;
	void DrawPrimitives() override;
	void PushSelf( lua_State *L ) override;

	void Init( const CStdString &sType, PlayerState *pPlayerState, PlayerStageStats *pPlayerStageStats,
		LifeMeter *pLM, CombinedLifeMeter *pCombinedLM, ScoreDisplay *pScoreDisplay,
		ScoreDisplay *pSecondaryScoreDisplay, Inventory *pInventory, ScoreKeeper *pPrimaryScoreKeeper,
		ScoreKeeper *pSecondaryScoreKeeper );
	void Load( const NoteData &noteData, bool bReset = true );

	// A first press of a column, with the stamp its device gave it.
	void StepFromInput( int iCol, const RageTimer &tm, bool bHeld = false );
	void Step( int iCol, const RageTimer &tm, bool bHeld = false );

	int GetClosestNote( int iCol, int iRow, int iMaxRowsAhead, int iMaxRowsBehind ) const;
	int FindTapNoteInRange( int iCol, int iStartRow, int iEndRow, bool bForward ) const;
	static float GetWindowSeconds( TimingWindow tw, float fJudgeScale, bool bBeginner );
	float GetMaxStepDistanceSeconds() const;
	bool IsPlayingBeginner() const;
	// Hold windows: 0 OK (stretched by the judge scale), 1 roll.
	static float GetHoldWindowSeconds( int iWindow, float fJudgeScale );

	// The frame's passes.
	void CrossedRow( int iRow );
	void CrossedMineRow( int iRow );
	void ApplyAttacks();
	void HandleAutosync( float fNoteOffset );
	void DrawTapJudgments();
	void DrawHoldJudgments();
	void ShowFailed();

	// Scoring reports.
	void OnRowCompletelyJudged( int iRow );
	void FlashNote( int iRow, TapNoteScore score, int iTrack );
	void HandleTapRowScore( int iRow );
	void HandleHoldScore( HoldNoteScore hns, TapNoteScore tns, int iRow );
	void SetCombo( int iCombo, int iMisses );

	const NoteData &GetNoteData() const { return m_NoteData; }
	// Script edits of the chart during play: the notes change in place
	// (the note field keeps drawing the same object), nothing is reapplied.
	void ReplaceNoteData( const NoteData &nd ) { m_NoteData = nd; }
	void ClearNoteData() { m_NoteData.ClearAll(); }
	void RemoveAllTracks() { m_NoteData.Init(); }
	NoteField *GetNoteField() const { return m_pNoteField; }
	const Judgment &GetJudgment() const { return m_Judgment; }
	const Combo &GetCombo() const { return m_Combo; }
	const HoldJudgment &GetHoldJudgment( int iCol ) const { return *m_vpHoldJudgment[iCol]; }
	int GetNumHoldJudgments() const { return (int) m_vpHoldJudgment.size(); }
	PlayerState *GetPlayerState() const { return m_pPlayerState; }
	// Whom the player's attacks go to when the game state does not hold the
	// opponent (the sixteen-pad screen's slots); null: slot XOR 1 of the game
	// state.
	void SetOpponentState( PlayerState *p ) { m_pOpponentState = p; }
	PlayerStageStats *GetPlayerStageStats() const { return m_pPlayerStageStats; }
	int GetAutosyncSampleCount() const { return m_iOffsetSample; }
	void LoadMineSound( const CStdString &sPath );
	bool IsBrightFlash() const { return IsBright(); }
	void ShowJudgment( TapNoteScore tns, bool bEarly ) { m_Judgment.SetJudgment( tns, bEarly ); }
	TapNoteScore GetLastTapNoteScore() const { return m_LastTapNoteScore; }
	// The music second of what the player is judging now: a press (a row a
	// non-human steps: the row's), the moment a missed row's window is
	// found closed, a hold's end or the moment its life ran out. What it
	// reports happens then, whichever frame finds it.
	double GetJudgingSeconds() const { return m_fJudgingSeconds; }
	int GetNumTracks() const { return m_iNumTracks; }
	bool m_bPaused = false;

	// Where screen messages go: the top screen unless a test listens.
	typedef void (*PostScreenMessageFn)( ScreenMessage sm );
	static void SetPostScreenMessageFn( PostScreenMessageFn fn );
	// Where system messages go: the screen manager unless a test listens.
	typedef void (*SystemMessageFn)( const CStdString &sMessage );
	// Tests only: by default the message goes to the screen manager.
	static void SetSystemMessageFn( SystemMessageFn fn );
	void SystemMessage( const CStdString &sMessage ) const;
	// How long a player's button of a track has been held, in seconds, or
	// below 0 when it is up: the input mapper's unless a test plays them.
	typedef float (*SecsHeldFn)( PlayerNumber pn, int iTrack );
	// Tests only: by default the input mapper answers.
	static void SetSecsHeldFn( SecsHeldFn fn );
	// The same at a past moment, by the stamps of the button's changes.
	typedef float (*SecsHeldAtFn)( PlayerNumber pn, int iTrack, const RageTimer &when );
	// Tests only: by default the input mapper answers.
	static void SetSecsHeldAtFn( SecsHeldAtFn fn );

private:
	// The judging of a press: iRow names the note a non-human steps (the
	// row it crossed), NO_NOTE judges none, SEARCH the closest.
	enum { SEARCH = -1, NO_NOTE = -2 };
	void StepRow( int iCol, const RageTimer &tm, bool bHeld, int iRow );
	// Settles every note whose window closed before the song second.
	void MissNotesBefore( double fSongSeconds );
	// Misses the notes before fEarliestSeconds, whose windows of
	// fWindowSeconds (song seconds) have closed.
	void MissNotesOlderThan( double fEarliestSeconds, double fWindowSeconds );
	// The music second at which that pass finds the row's window closed.
	double MissSecondsOfRow( int iRow, double fWindowSeconds ) const;
	// The music second at which a judged cell was stepped.
	double JudgedSecondsOf( int iRow, const TapNote &tn ) const;
	void StepFromInputRow( int iCol, const RageTimer &tm, bool bHeld, int iRow );
	void UpdateHoldNotes( int iSongRow, float fDeltaTime );
	void UpdateHoldNote( int iTrack, int iHeadRow, TapNote &tn, int iSongRow, float fDeltaTime, bool bHolding );
	void StepRollsAgain( int iSongRow );
	void UpdateReceptors();
	void PlaceActors();
	// Mine rows are crossed up to fInputKnownSeconds, the music second to
	// which every press and release has reached the filter.
	void CrossRows( bool bInputKnown, double fInputKnownSeconds );
	// The stamp at which the music reaches a song second.
	RageTimer MomentOfSongSeconds( double fSongSeconds ) const;
	// The input player rule: seconds the track's button has been held, or
	// below 0 when up.
	float TrackSecsHeld( int iTrack ) const;
	float TrackSecsHeldAt( int iTrack, const RageTimer &when ) const;
	template<class F> float TrackSecsHeldBy( const F &fSecsHeld ) const;
	void ForceAutoplayForOtherInput();
	void ApplyTransformsAtLoad();
	void GrowHoldJudgments( int iNumTracks );
	// Row tests: every cell but empty ones, mines and attacks (an attack
	// keeps no score once launched) counts.
	bool IsRowCompletelyJudged( int iRow ) const;
	int RowResultTrack( int iRow ) const;
	void PostScreenMessage( ScreenMessage sm ) const;
	void PostComboMilestones( int iOldCombo, int iNewCombo ) const;
	void RecordMaxCombo();
	void LaunchAttackFrom( const TapNote &tn, int iRow );
	void PlayKeysound( const TapNote &tn, bool bMineSoundWithout );
	void SetMaxScrollSpeed();
	void ReactToStepInRolls( int iCol, int iSongRow );
	float JudgeScale() const;
	bool IsCustomNoteFlash() const;
	bool IsBright() const;
	int MultiSlot() const;

	NoteData m_NoteData;
	PlayerState *m_pPlayerState = nullptr;
	PlayerState *m_pOpponentState = nullptr;
	PlayerStageStats *m_pPlayerStageStats = nullptr;
	Judgment m_Judgment;
	Combo m_Combo;
	RageSound m_soundMine;
	NoteField *m_pNoteField = nullptr;
	int m_iNumTracks = 0;
	float m_fNoteFieldHeight = 0;
	float m_fAutosyncOffsetSample[NUM_AUTOSYNC_SAMPLES];
	int m_iOffsetSample = 0;
	std::vector<HoldJudgment *> m_vpHoldJudgment; // one per track, at least MAX_COLUMNS
	AttackDisplay m_AttackDisplay;
	TapNoteScore m_LastTapNoteScore = TNS_NONE;
	LifeMeter *m_pLifeMeter = nullptr;
	CombinedLifeMeter *m_pCombinedLifeMeter = nullptr;
	ScoreDisplay *m_pScoreDisplay = nullptr;
	ScoreDisplay *m_pSecondaryScoreDisplay = nullptr;
	ScoreKeeper *m_pPrimaryScoreKeeper = nullptr;
	ScoreKeeper *m_pSecondaryScoreKeeper = nullptr;
	Inventory *m_pInventory = nullptr;
	int m_iRowLastCrossed = -1;
	int m_iMineRowLastCrossed = -1;
	RageSound m_soundAttackLaunch, m_soundAttackEnding;
	std::vector<RageSound> m_vKeysounds;
	CStdString m_sMessageToSendOnStep;

	ThemeMetric<float> GRAY_ARROWS_Y_STANDARD, GRAY_ARROWS_Y_REVERSE;
	ThemeMetric2D<float> JUDGMENT_X, COMBO_X, ATTACK_DISPLAY_X;
	ThemeMetric<float> JUDGMENT_Y, JUDGMENT_Y_REVERSE, JUDGMENT_CENTERED_ADDY, JUDGMENT_CENTERED_ADDY_REVERSE;
	ThemeMetric<float> COMBO_Y, COMBO_Y_REVERSE, COMBO_CENTERED_ADDY, COMBO_CENTERED_ADDY_REVERSE;
	ThemeMetric<float> ATTACK_DISPLAY_Y, ATTACK_DISPLAY_Y_REVERSE;
	ThemeMetric<float> HOLD_JUDGMENT_Y_STANDARD, HOLD_JUDGMENT_Y_REVERSE;
	ThemeMetric<int> BRIGHT_GHOST_COMBO_THRESHOLD;
	ThemeMetric<bool> TAP_JUDGMENTS_UNDER_FIELD, HOLD_JUDGMENTS_UNDER_FIELD;
	ThemeMetric<int> START_DRAWING_AT_PIXELS, STOP_DRAWING_AT_PIXELS;
	ThemeMetric<int> MAX_PRO_TIMING_ERROR;
	// Cursors of the first rows not yet settled, so a long frame leaves
	// nothing behind: notes (misses), and hold heads per track.
	int m_iMissCursorRow = 0;
	std::vector<int> m_viHoldCursorRow;
	// The music seconds of the previous frame: misses are decided up to it,
	// since that frame's presses are judged after this frame's update.
	double m_fPrevFrameMusicSeconds = 0;
	bool m_bHavePrevFrame = false;
	double m_fJudgingSeconds = 0;
};

#endif
