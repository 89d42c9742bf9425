#ifndef SCREEN_GAMEPLAY_H
#define SCREEN_GAMEPLAY_H

// The screen a stage is played on: one song, or the songs of a course one
// after another, for one or two players. It loads every playfield, the
// meters, score displays and backgrounds, runs the music and follows the
// stage through failing, giving up and the course to the next screen.

#include "core/global.h"
#include "engine/ScreenWithMenuElements.h"
#include "actors/BitmapText.h"
#include "actors/Sprite.h"
#include "actors/Transition.h"
#include "charts/Attack.h"
#include "charts/NoteData.h"
#include "core/RageTimer.h"
#include "gameplay/AutoKeysounds.h"
#include "gameplay/Background.h"
#include "gameplay/Foreground.h"
#include "gameplay/ForegroundB.h"
#include "gameplay/LyricDisplay.h"
#include "gameplay/Player.h"
#include "gameplay/ActiveAttackList.h"
#include "sound/RageSound.h"
#include "widgets/BPMDisplay.h"
#include "widgets/DifficultyIcon.h"
#include "widgets/DifficultyMeter.h"
#include <functional>
#include <memory>
#include <vector>

class CombinedLifeMeter;
class Inventory;
class LifeMeter;
class ScoreDisplay;
class ScoreKeeper;
class Song;
class Steps;
struct PlayerStageStats;

class ScreenGameplay: public ScreenWithMenuElements
{
public:
	enum { NUM_SLOTS = 8 };
	enum PlayState { PLAYSTATE_PREPARING, PLAYSTATE_PLAYING, PLAYSTATE_LEAVING };

	explicit ScreenGameplay( const CStdString &sName );
	~ScreenGameplay() override;

	void Init() override;
	void Update( float fDeltaTime ) override;
	void PushSelf( lua_State *L ) override;
	void Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI ) override;
	void HandleScreenMessage( ScreenMessage sm ) override;
	void SetSongPosition( float fSeconds ) override;
	void ReloadSteps() override;
	void UnloadSteps( int iSlot ) override;
	bool UsesBackground() const override { return false; }
	ScreenType GetScreenType() const override { return SCREEN_TYPE_GAMEPLAY; }

	virtual void InitSongQueues();

	// Cabinet lights from a lights chart, game-button lights from the
	// playfields, pad lamps and the theme's crossing messages.
	void LoadLights() override;
	void UpdateLights() override;
	void UpdatePadLamps( float fDeltaTime );
	void SendNoteCrossingMessages();

	void PauseGame( bool bPause, int iController = 3 );
	void CancelGiveUp( bool bShowText );
	void BackOutOfGameplay();
	float StartSongMusic( float fMinTimeToNotes, float fMinTimeToMusic );

	// Read-outs for scripts and tests.
	PlayState GetPlayState() const { return m_PlayState; }
	bool IsPaused() const { return m_bPaused; }
	bool IsGiveUpHeld() const { return !m_GiveUpTimer.IsZero(); }
	const BitmapText &GetDebugText() const { return m_textDebug; }
	Player &GetPlayer( int iSlot ) { return m_Player[iSlot]; }
	// Undoes what scripts changed while playing: the window's place, the
	// screen and player shaders, smooth lines (the editor's play too).
	static void ResetDisplayOverrides();
	LifeMeter *GetLifeMeter( PlayerNumber pn ) const { return m_pLifeMeter[pn]; }
	CombinedLifeMeter *GetCombinedLifeMeter() const { return m_pCombinedLifeMeter; }
	ScoreDisplay *GetScoreDisplay( PlayerNumber pn ) const { return m_pPrimaryScoreDisplay[pn]; }
	ScoreDisplay *GetSecondaryScoreDisplay( PlayerNumber pn ) const { return m_pSecondaryScoreDisplay[pn]; }
	ScoreKeeper *GetScoreKeeper( PlayerNumber pn ) const { return m_pPrimaryScoreKeeper[pn]; }
	ScoreKeeper *GetSecondaryScoreKeeper( PlayerNumber pn ) const { return m_pSecondaryScoreKeeper[pn]; }
	const std::vector<Song *> &GetSongsQueue() const { return m_apSongsQueue; }
	const std::vector<Steps *> &GetStepsQueue( PlayerNumber pn ) const { return m_vpStepsQueue[pn]; }
	const std::vector<AttackArray> &GetModifiersQueue( int iSlot ) const { return m_asModifiersQueue[iSlot]; }
	const Transition &GetTransition( const CStdString &sName ) const;
	RageSound *GetMusic() const { return m_pSoundMusic; }
	// The online scoreboard column (0..2), or null when none is shown.
	const BitmapText *GetScoreboard( int iColumn ) const { return m_bShowScoreboard ? &m_Scoreboard[iColumn] : nullptr; }
	// The stage was refused (no song, no steps, a mode it cannot play): the
	// screen draws its base only.
	bool IsRefused() const { return m_bRefused; }

	// Where stage events go besides "--GameplayTrace": the music second, the
	// frame the sound driver says is heard (-1 when none) and the event.
	using TraceFn = std::function<void( float fMusicSeconds, long long iHeardFrame, const CStdString &sEvent )>;
	static void SetTraceFn( TraceFn fn );
	// A player's stage statistics as "NAME VALUE" lines, as the trace ends
	// with them and "gametool play" prints them.
	static std::vector<CStdString> DescribeStats( const PlayerStageStats &pss );
	// The score display of the game state's play mode; bLifeTime: the
	// life-time kind in oni and endless.
	static ScoreDisplay *MakeScoreDisplay( bool bLifeTime );
	// Blinks ("blink cabinet L S", "blink button C B S") and pad-lamp values
	// ("lamp P N V") go into the trace too.
	static void SetTraceLights( bool b );
	// Where pad-lamp values go (player, lamp, 0..4095) and whether the pads'
	// lamp mode lets the stage drive them; the engine main plugs in its pads.
	struct PadLamps
	{
		std::function<void( int iPlayer, int iLamp, int iValue )> SetLamp;
		std::function<int()> GetMode;
		std::function<void( int iMode )> SetMode;
	};
	static PadLamps &PADLAMPS();
	const NoteData &GetCabinetLights() const { return m_CabinetLightsNoteData; }
	float GetPadLampLevel( int iPlayer, int iColumn, int iChannel ) const { return m_fPadLampLevels[iPlayer * 4 + iColumn][iChannel]; }
	// Forgets the rows the lights and messages last reached (a new process
	// run in tests).
	static void ResetCrossingRows();

	// Lua.
	float GetLife( PlayerNumber pn, bool &bHasMeter ) const;
	void SetLife( PlayerNumber pn, float fLife );

protected:
	void LoadNextSong();
	void SetUpSong( int iSongIndex );
	void LoadCourseSongNumberGraphic( int iSongIndex );
	void AddRadarStatistics();
	void FinishStageStatistics( bool bBackedOut );
	bool IsLastCourseSong() const;
	void UpdateSongPositionFromMusic( float fDeltaTime );
	void PlayAnnouncerComment( const CStdString &sFolder, float fMinSecondsSinceLast );
	void UpdateAheadBehind();
	void PlayAssistTicks();
	std::vector<Actor *> GetTweenedElements();
	void TweenInElements();
	void TweenOutElements();
	void Trace( const CStdString &sEvent );
	void SetPlayState( PlayState ps );
	void StartTransition( Transition &t, const CStdString &sName, ScreenMessage smDone );
	void StopMusic();
	// A stage that cannot be played (no trail, no steps, a bad mode) is logged
	// and shown as a system message rather than failing an assertion.
	void Refuse( const CStdString &sWhy );
	float GetPlayerX( int iSlot ) const;
	// The chart of a slot's current steps in the style's columns, split into
	// the playable notes and the automatic keysounds.
	void GetSlotNotes( int iSlot, NoteData &ndPlayable, NoteData &ndKeysounds ) const;
	void PlaceSlot( int iSlot );
	void ResetScreenState( bool bRunResetCommand );
	void ResetMetersAndDisplays( PlayerNumber pn );
	void HandleFailing( float fDeltaTime );

	Player m_Player[NUM_SLOTS];
	LifeMeter *m_pLifeMeter[NUM_PLAYERS];
	CombinedLifeMeter *m_pCombinedLifeMeter = nullptr;

	ThemeMetric<CStdString> PLAYER_TYPE;
	ThemeMetric<CStdString> GIVE_UP_TEXT;
	ThemeMetric<CStdString> GIVE_UP_ABORTED_TEXT;
	ThemeMetric<float> MUSIC_FADE_OUT_SECONDS;
	ThemeMetric<bool> START_GIVES_UP;
	ThemeMetric<bool> BACK_GIVES_UP;
	ThemeMetric<bool> GIVING_UP_GOES_TO_PREV_SCREEN;
	ThemeMetric<bool> GIVING_UP_GOES_TO_NEXT_SCREEN;
	ThemeMetric<bool> FAIL_AFTER_30_MISSES;
	ThemeMetric<bool> USE_FORCED_MODIFIERS_IN_BEGINNER;
	ThemeMetric<CStdString> FORCED_MODIFIERS_IN_BEGINNER;

	PlayState m_PlayState = PLAYSTATE_PREPARING;
	bool m_bPaused = false;
	int m_iPauseController = 3;
	std::vector<Song *> m_apSongsQueue;
	std::vector<Steps *> m_vpStepsQueue[NUM_PLAYERS];
	std::vector<AttackArray> m_asModifiersQueue[NUM_SLOTS];
	float m_fTimeSinceLastDancingComment = 0;

	LyricDisplay m_LyricDisplay;
	Background m_SongBackground;
	ForegroundB m_SongBackground2;
	Foreground m_SongForeground;
	Transition m_NextSong, m_SongFinished;
	Sprite m_sprStaticBackground;
	std::unique_ptr<Actor> m_pLifeFrame, m_pStageFrame;
	Sprite m_sprCourseSongNumber;
	BitmapText m_textSongNumber[NUM_PLAYERS];
	BitmapText m_textStepsDescription[NUM_PLAYERS];
	BPMDisplay m_BPMDisplay;
	Sprite m_sprScoreFrame;
	ScoreDisplay *m_pPrimaryScoreDisplay[NUM_PLAYERS];
	ScoreDisplay *m_pSecondaryScoreDisplay[NUM_PLAYERS];
	ScoreKeeper *m_pPrimaryScoreKeeper[NUM_PLAYERS];
	ScoreKeeper *m_pSecondaryScoreKeeper[NUM_PLAYERS];
	BitmapText m_textPlayerOptions[NUM_PLAYERS];
	BitmapText m_textSongOptions;
	ActiveAttackList m_ActiveAttackList[NUM_PLAYERS];
	bool m_bLifeBarsForced = false;
	BitmapText m_textDebug;
	RageTimer m_GiveUpTimer;
	BitmapText m_MaxCombo;
	Transition m_Ready, m_Go, m_Cleared, m_Failed, m_Extra, m_Toasty;
	Transition m_Win[NUM_PLAYERS], m_Draw;
	BitmapText m_textSurviveTime;
	AutoKeysounds m_AutoKeysounds;
	Inventory *m_pInventory[NUM_PLAYERS];
	DifficultyIcon m_DifficultyIcon[NUM_PLAYERS];
	DifficultyMeter m_DifficultyMeter[NUM_PLAYERS];
	Sprite m_sprOniGameOver[NUM_PLAYERS];
	RageSound m_soundBattleTrickLevel[3];
	bool m_bZeroDeltaOnNextUpdate = false;
	RageSound m_soundAssistTick;
	RageSound *m_pSoundMusic = nullptr;
	bool m_bShowScoreboard = false;
	BitmapText m_Scoreboard[3];
	bool m_bCompareScores = false;
	int m_iLastWinner = -1;
	bool m_bCtrlHeld = false;

	// Built beside the described members.
	bool m_bRefused = false;
	bool m_bWasUpdated = false;
	// "SM_NotesEnded" is taken once per song.
	bool m_bSongEnding = false;
	// The song position when the music cannot be heard: the screen's clock.
	bool m_bClockMusic = false;
	bool m_bClockRunning = false;
	float m_fClockSeconds = 0;
	long long m_iHeardFrameAtUpdate = -1;
	int m_iAssistTickRow = -1;
	bool m_bInGameplayLeadIn = false;

	NoteData m_CabinetLightsNoteData;
	bool m_bEasterEggLights = false;
	float m_fPadLampLevels[NUM_PLAYERS * 4][4] = {};
};

#endif
