#ifndef GAME_STATE_H
#define GAME_STATE_H

// The game in progress (global GAMESTATE): game and style, joined sides and
// the master player, play mode, coins, the stage counter, the current song,
// steps, course and trail, the music position, the song options and eight
// player states. Updated once a frame from the game loop.

#include "core/global.h"
#include <atomic>
#include "charts/Attack.h"
#include "charts/GameConstantsAndTypes.h"
#include "charts/Grade.h"
#include "config/PrefsManager.h"
#include "core/PlayerNumber.h"
#include "core/RageTimer.h"
#include "gamestate/Awards.h"
#include "gamestate/HighScore.h"
#include "gamestate/PlayerState.h"
#include "gamestate/SongOptions.h"
#include "themes/NotifyingValue.h"
#include <deque>
#include <map>
#include <memory>
#include <vector>

class Course;
class Game;
class Song;
class Steps;
class Style;
class TimingData;
class Trail;

enum StageResult { RESULT_WIN, RESULT_LOSE, RESULT_DRAW };

// A new record of this game that waits for the player's name.
struct RankingFeat
{
	enum Type { SONG, COURSE, CATEGORY } m_Type = SONG;
	Song *pSong = nullptr;
	Steps *pSteps = nullptr;
	Course *pCourse = nullptr;
	Grade grade = GRADE_NO_DATA;
	int iScore = 0;
	float fPercentDP = 0;
	CStdString Banner;
	CStdString Feat;
	// The high-score name that the entered name fills.
	CStdString *pStringToFill = nullptr;
};

class GameState
{
public:
	enum { ALL_SLOTS = 9, NUM_EXTERNALS = 64 };

	GameState();
	~GameState();
	GameState( const GameState & ) = delete;
	GameState &operator=( const GameState & ) = delete;

	void Reset();
	void Update( float fDeltaSeconds );
	void BeginGame();
	void JoinPlayer( PlayerNumber pn );
	void PlayersFinalized();
	void BeginStage();
	void FinishStage();
	void CommitStageStats();
	void ResetNumStagesOfThisSong() { m_iNumStagesOfThisSong = 0; }
	void EndGame();
	void ResetMusicStatistics();
	void ResetStageStatistics();
	void ApplyCmdline();

	// Players and sides.
	void SaveCurrentSettingsIntoProfile( PlayerNumber pn );
	int GetNumSidesJoined() const;
	bool PlayersCanJoin() const;
	bool IsHumanPlayer( PlayerNumber pn ) const;
	bool IsPlayerEnabled( PlayerNumber pn ) const;
	bool IsCpuPlayer( PlayerNumber pn ) const;
	bool AnyPlayersAreCpu() const;
	int GetNumPlayersEnabled() const;
	int GetNumHumanPlayers() const;
	PlayerNumber GetFirstHumanPlayer() const;
	PlayerNumber GetFirstDisabledPlayer() const;
	bool PlayerUsingBothSides() const;
	const Game *GetCurrentGame() const;
	const Style *GetCurrentStyle() const { return m_pCurStyle.Get(); }
	CStdString GetPlayerDisplayName( PlayerNumber pn ) const;

	// Coins and modes.
	bool IsEventMode() const;
	PrefsManager::CoinMode GetCoinMode() const;
	PrefsManager::Premium GetPremium() const;
	int GetCoinsNeededToJoin() const;
	bool IsCourseMode() const;
	bool IsMarvelousTimingOn() const;
	bool DifficultiesLocked() const;

	// Stages.
	int GetNumStagesForCurrentSong() const;
	bool IsFinalStage() const;
	bool IsExtraStage() const;
	bool IsExtraStage2() const;
	Stage GetCurrentStage() const;
	int GetNumStagesLeft() const;
	int GetCourseSongIndex() const;
	bool HasEarnedExtraStage() const;
	StageResult GetStageResult( PlayerNumber pn ) const;
	PlayerNumber GetBestPlayer() const;
	int GetPlayerFailType( PlayerNumber pn ) const;
	bool IsDisqualified( PlayerNumber pn ) const;

	// Health.
	bool OneIsHot() const;
	bool AllAreInDangerOrWorse() const;
	bool AllAreDead() const;
	bool IsPlayerInDanger( PlayerNumber pn ) const;
	bool IsPlayerDead( PlayerNumber pn ) const;
	bool AllHumansHaveMissCombo30() const;
	// Goals: the profile's calories or gameplay time of this game.
	float GetGoalPercentComplete( PlayerNumber pn ) const;
	bool IsGoalComplete( PlayerNumber pn ) const { return GetGoalPercentComplete( pn ) >= 1; }

	// Sync changes of the editor and gameplay, against the baseline.
	void ResetSyncBaseline();
	bool IsSyncDataChanged() const;
	void SaveSyncChanges();
	void RevertSyncChanges();

	// The records of this game that carry the player's fill-in marker; none
	// (with a warning) when the play mode or the course is not set.
	void GetRankingFeats( PlayerNumber pn, std::vector<RankingFeat> &vFeatsOut ) const;
	bool AnyPlayerHasRankingFeats() const;
	// Names entered for new records; the blacklist blanks matching names.
	void StoreRankingName( PlayerNumber pn, CStdString sName );

	void VisitAttractScreen( const CStdString &sScreenName );
	bool IsTimeToPlayAttractSounds() const;

	// A zero time stamp stands for now.
	void UpdateSongPosition( float fPositionSeconds, const TimingData &timing, const RageTimer &timestamp );
	void UpdateSongPosition( float fPositionSeconds, const TimingData &timing );
	// The same, with the music's own reading (position and the stamp it was
	// taken at) before any frame-timing adjustment: judging goes through it,
	// since an adjustment that moves both together is exact only at rate 1.
	void UpdateSongPosition( float fPositionSeconds, const TimingData &timing, const RageTimer &timestamp,
		double fMusicReadingSeconds, const RageTimer &readingStamp );
	// Song seconds at a moment, in double precision, on the line through the
	// last music reading at the music rate: the frame that asks cancels out.
	double GetSongSecondsAt( const RageTimer &when ) const;

	// Options, attacks and note skins.
	void ApplyModifiers( int iSlot, const CStdString &sModifiers );
	void ResetToDefaultModifiers();
	void StoreSelectedOptions();
	void RestoreSelectedOptions();
	bool PlayerIsUsingModifier( int iSlot, const CStdString &sModifier ) const;
	void LaunchAttack( int iSlot, const Attack &a );
	// The same on a player state the game state does not hold (the slots of
	// the sixteen-pad screen).
	void LaunchAttack( PlayerState *ps, const Attack &a );
	void RebuildPlayerOptionsFromActiveAttacks( int iSlot );
	void RebuildPlayerOptionsFromActiveAttacks( PlayerState *ps );
	void RemoveActiveAttacksForPlayer( int iSlot, int level = NUM_ATTACK_LEVELS );
	void RemoveAllActiveAttacks();
	void EndActiveAttacksForPlayer( int iSlot );
	int GetSumOfActiveAttackLevels( int iSlot ) const;
	static int GetSumOfActiveAttackLevels( const PlayerState *ps );
	void RemoveAllInventory();
	void ResetNoteSkins();
	void ResetNoteSkinsForPlayer( int iSlot );
	void SetNoteSkinForBeatRange( PlayerState *pPlayerState, const CStdString &sNoteSkin, float fStartBeat, float fEndBeat );
	void GetAllUsedNoteSkins( std::vector<CStdString> &out ) const;
	void ApplyGameCommand( const CStdString &sCommand, int iSlot = ALL_SLOTS );
	bool ChangePreferredDifficulty( PlayerNumber pn, Difficulty dc );
	bool ChangePreferredDifficulty( PlayerNumber pn, int iDir );
	bool ChangePreferredCourseDifficulty( PlayerNumber pn, CourseDifficulty cd );
	bool IsCourseDifficultyShown( CourseDifficulty cd ) const;
	Difficulty GetEasiestStepsDifficulty() const;
	void GetUndisplayedBeats( const PlayerState *pPlayerState, float fTotalSeconds, float &fStartBeat, float &fEndBeat ) const;

	CStdString m_sDelayedGameCommand;
	const Game *m_pCurGame = nullptr;
	NotifyingValue<const Style *> m_pCurStyle{ Message_CurrentStyleChanged, nullptr };
	bool m_bSideIsJoined[NUM_PLAYERS];
	bool m_bGameplayPlayerFlag[NUM_PLAYERS];
	PlayMode m_PlayMode = PLAY_MODE_INVALID;
	int m_iCoins = 0;
	PlayerNumber m_MasterPlayerNumber = PLAYER_INVALID;
	NotifyingValue<CourseDifficulty> m_PreferredCourseDifficulty[NUM_PLAYERS] = {
		NotifyingValue<CourseDifficulty>( Message_EditPreferredCourseDifficutyP1Changed, COURSE_DIFFICULTY_REGULAR ),
		NotifyingValue<CourseDifficulty>( Message_EditPreferredCourseDifficutyP2Changed, COURSE_DIFFICULTY_REGULAR ) };
	RageTimer m_timeGameStarted;
	std::map<CStdString, CStdString> m_mapEnv;
	int m_iGameSeed = 0, m_iStageSeed = 0;
	CStdString m_sPreferredSongGroup;
	bool m_bChangedFailType = false;
	NotifyingValue<Difficulty> m_PreferredDifficulty[NUM_PLAYERS] = {
		NotifyingValue<Difficulty>( Message_EditPreferredDifficutyP1Changed, DIFFICULTY_INVALID ),
		NotifyingValue<Difficulty>( Message_EditPreferredDifficutyP2Changed, DIFFICULTY_INVALID ) };
	SortOrder m_SortOrder = SORT_INVALID;
	SortOrder m_PreferredSortOrder = SORT_INVALID;
	bool m_bEditing = false;
	// The step editor draws beat bars, tempo and stop marks on the note field.
	bool m_bEditorShowMarks = false;
	bool m_bDemonstrationOrJukebox = false;
	int m_iNumStagesOfThisSong = 0;
	int m_iCurrentStageIndex = 0;
	NotifyingValue<Song *> m_pCurSong{ Message_CurrentSongChanged, nullptr };
	Song *m_pPreferredSong = nullptr;
	NotifyingValue<Steps *> m_pCurSteps[NUM_PLAYERS] = { NotifyingValue<Steps *>( Message_CurrentStepsP1Changed, nullptr ),
		NotifyingValue<Steps *>( Message_CurrentStepsP2Changed, nullptr ) };
	NotifyingValue<Course *> m_pCurCourse{ Message_CurrentCourseChanged, nullptr };
	Course *m_pPreferredCourse = nullptr;
	NotifyingValue<Trail *> m_pCurTrail[NUM_PLAYERS] = { NotifyingValue<Trail *>( Message_CurrentTrailP1Changed, nullptr ),
		NotifyingValue<Trail *>( Message_CurrentTrailP2Changed, nullptr ) };
	float m_fMusicSeconds = 0;
	float m_fSongBeat = 0;
	// The song beat as the music position or the last frame left it, for
	// the input threads (the pads stamp their readings with it).
	std::atomic<float> m_fSongBeatForThreads{ 0 };
	float m_fMusicSecondsVisible = 0;
	float m_fSongBeatVisible = 0;
	float m_fCurBPS = 10;
	float m_fLightSongBeat = 0;
	bool m_bFreeze = false;
	RageTimer m_LastBeatUpdate;
	// The last music reading as judging sees it.
	double m_fReadingSeconds = 0;
	RageTimer m_ReadingStamp{ 0, 0 };
	float m_fReadingRate = 1;
	// Play is running: set by the screens that play a song when play
	// begins, cleared with the music position.
	bool m_bPastHereWeGo = false;
	// Set while the gameplay screen is paused.
	bool m_bPaused = false;
	bool m_bWindowMoved = false;
	int m_iNoteSkinChangeCount = 0;
	float m_fBattleOpponentHealth = 1;
	float m_fTugLifePercentP1 = 0.5f;
	bool m_bGoalComplete[NUM_PLAYERS];
	// Raised by gameplay's Ctrl+0 (the stage goes on without its attacks):
	// the player's results are not recorded. The choice, stage and
	// evaluation screens clear it.
	bool m_bDisqualifiedFlag[NUM_PLAYERS] = {};
	bool IsDisqualifiedOrFlagged( PlayerNumber pn ) const { return m_bDisqualifiedFlag[pn] || IsDisqualified( pn ); }
	bool m_bStatsCommitted = false;
	// The awards the results screens gave each player this game, oldest first.
	std::deque<PerDifficultyAward> m_vLastPerDifficultyAwards[NUM_PLAYERS];
	std::deque<PeakComboAward> m_vLastPeakComboAwards[NUM_PLAYERS];
	SongOptions m_SongOptions;
	SongOptions m_StoredSongOptions;
	bool m_bAllowExtraStage2 = true;
	std::vector<CStdString *> m_vpsNamesThatWereFilled;
	// The records name entry filled in this game, by value: the lists they
	// sit in are de-duplicated and clamped afterwards, which moves them.
	std::vector<HighScore> m_vFilledHighScores;
	bool IsFilledHighScore( const HighScore &hs ) const;
	CStdString m_sLastEnteredName[NUM_PLAYERS];
	int m_iNumTimesThroughAttract = -1;
	float m_fEditBeatBeforePlay = 0;
	bool m_bHideAutoPlayText = false;
	PlayerState *m_pPlayerState[NUM_MULTI_PLAYERS];
	bool m_bTemporaryEventMode = false;
	NotifyingValue<StepsType> m_stEdit{ Message_EditStepsTypeChanged, STEPS_TYPE_INVALID };
	NotifyingValue<Steps *> m_pEditSourceSteps{ Message_EditSourceStepsChanged, nullptr };
	NotifyingValue<StepsType> m_stEditSource{ Message_EditSourceStepsTypeChanged, STEPS_TYPE_INVALID };
	std::unique_ptr<TimingData> m_pTimingDataOriginal;
	float m_fGlobalOffsetSecondsBaseline = 0;
	int m_iSRT = 0;
	int m_iForceSmoothLines = -1;
	bool m_bRecompileShadersOnResize = true;

	// Beside the game state: the external block (entry 0 starts at 573613),
	// the screen identifier and the input mode.
	int m_iExternal[NUM_EXTERNALS];
	int m_iScreenID = 0;
	int m_iInputMode = 0;

	// What the Lua "SetSongPosition", "ReloadSteps", "UnloadSteps" and
	// "FinishSong" do to the top screen: the screens fill this in.
	struct ScriptHooks
	{
		void (*pfnSetSongPosition)( float fSeconds ) = nullptr;
		void (*pfnReloadSteps)() = nullptr;
		void (*pfnUnloadSteps)( int iSlot ) = nullptr;
		void (*pfnFinishSong)() = nullptr;
	};
	static void SetScriptHooks( const ScriptHooks &hooks );
	// Where a note of a slot's field would be (axis 0 x, 1 y with reverse,
	// 2 z) for the Lua "GetX", "GetY", "GetZ": the note field's maths, which
	// sits above the game state, installs it.
	typedef float (*NotePositionFn)( int iAxis, const PlayerState *pPlayerState, int iCol, float fYOffset );
	static void SetNotePositionFn( NotePositionFn pfn );
	// The "GAMESTATE" global of the current Lua state.
	void PublishLua();

private:
	void InstallForbiddenLuaFunctions();
	// A persistent profile's default modifiers and last choices into this game.
	void LoadCurrentSettingsFromProfile( PlayerNumber pn );
	// The songs read from players' cards go; nothing may still point at one.
	void FreeCardSongs();
};

// Player iterators: for( pn = GetNextHumanPlayer( (PlayerNumber) -1 ); pn != PLAYER_INVALID; ... ).
PlayerNumber GetNextHumanPlayer( int pn );
PlayerNumber GetNextEnabledPlayer( int pn );
PlayerNumber GetNextCpuPlayer( int pn );
PlayerNumber GetNextPotentialCpuPlayer( int pn );
#define FOREACH_HumanPlayer( pn ) for( PlayerNumber pn = GetNextHumanPlayer( -1 ); pn != PLAYER_INVALID; pn = GetNextHumanPlayer( pn ) )
#define FOREACH_EnabledPlayer( pn ) for( PlayerNumber pn = GetNextEnabledPlayer( -1 ); pn != PLAYER_INVALID; pn = GetNextEnabledPlayer( pn ) )

extern GameState *GAMESTATE;

#endif
