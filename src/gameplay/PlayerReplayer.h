#ifndef PLAYER_REPLAYER_H
#define PLAYER_REPLAYER_H

// Plays a scripted performance into one player on a clock of its own and
// writes everything the player reports into one trace, so a run can be
// compared line by line with what the rules say it must give.
//
// The music is an exact line on the clock (song second 0 at START_US),
// fed to the game state every frame. Each script event, stamped with its
// own time in whole microseconds, reaches the input filter at the first
// frame at or after its stamp, goes through the input mapper and the
// style, and a first press reaches Player::StepFromInput with its stamp.
// Frame k runs at round(k * 10^6 / Hz) microseconds: music position, player
// update, input.
//
// Each line of a run is put at the music second of what it reports (a
// press, the moment a missed row's window is found closed, a hold's end or
// the moment its life ran out: the player's judging second; an "H" line at
// its hold's result), and the run's lines are ordered by it, lines of one
// moment as they came. A long frame finds in one update what short frames
// find apart, and the miss pass works a frame behind: in that order the
// whole trace is the same at every update rate. The lines print no time.
//
// Trace lines: "J row col score offset stored error_ms" (a judged cell:
// the scripted offset and the stored one, seconds, late positive),
// "R row score taps combo misscombo" (a row as the score keeper gets it),
// "H row col result" (a hold or roll head settled in the frame's update),
// "M" judgment messages, "S" screen messages, "L" and "D" life meter and
// score display calls.
//
// A player that is not human (autoplay, CPU) gets no presses: it steps each
// row as the song passes it, so its "J" lines come after the frame's update
// for the cells judged in it, with the scripted offset and the error 0 (the
// press is dated at the row). Its "StepP1" messages are left out: roll
// re-taps follow the frames, so their count depends on the update rate.

#include "core/global.h"
#include "gameplay/CombinedLifeMeter.h"
#include "gameplay/LifeMeter.h"
#include "gameplay/ReplayScript.h"
#include "gameplay/ScoreDisplay.h"
#include "gamestate/ScoreKeeper.h"
#include "input/DeviceInput.h"
#include "core/RageTimer.h"
#include "input/InputHooks.h"
#include "themes/MessageManager.h"
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class GameManager;
class InputFilter;
class InputMapper;
class NoteData;
class Player;
class TimingData;
struct PlayerStageStats;

class PlayerReplayer
{
public:
	static constexpr int64_t START_US = 1000000;

	static std::vector<std::string> &Trace();
	static void Add( const std::string &s );

	// The clock every replay runs on, behind RageTimer while a replayer
	// lives.
	static int64_t &ClockUS();
	static int64_t Now() { return ClockUS(); }
	// The timer stamp of a clock reading.
	static RageTimer Stamp( int64_t iUS );
	// The music reading at the clock, from the rate of the song options.
	static void FeedMusic( const TimingData &timing );

	// The names of every message the first player may broadcast for taps,
	// mines and misses.
	static std::vector<CStdString> PlayerMessageNames();
	// Those of its hold and roll results: the replayer listens for them
	// itself, so a test's own hold listener is not doubled.
	static std::vector<CStdString> HoldMessageNames();
	// A theme with every metric and element the player reads, at sDir
	// ("/Themes/replay/").
	static void WriteTheme( const CStdString &sDir );

	class RecordingLifeMeter: public LifeMeter
	{
	public:
		void ChangeLife( HoldNoteScore hns, TapNoteScore tns ) override;
		void ChangeLife( TapNoteScore tns ) override;
		void OnDancePointsChange() override;
		bool IsInDanger() const override { return false; }
		bool IsHot() const override { return false; }
		bool IsFailing() const override { return false; }
		float GetLife() const override { return 0.5f; }
		void SetLife( float ) override {}
		void UpdateNonstopLifebar( int, int, int ) override {}
		void ForceFail() override {}
	};

	class RecordingScoreDisplay: public ScoreDisplay
	{
	public:
		void SetScore( int iScore ) override;
		void OnJudgment( HoldNoteScore hns, TapNoteScore tns ) override;
		void OnJudgment( TapNoteScore tns ) override;
	};

	class MessageTrace: public IMessageSubscriber
	{
	public:
		explicit MessageTrace( const std::vector<CStdString> &as );
		~MessageTrace() override;
		void HandleMessage( const CStdString &s ) override;
	private:
		std::vector<CStdString> m_as;
	};

	// The score keeper's combo only (the theme's "ComboIsPerRow", continued
	// from Great, kept from Good), tracing each row it gets.
	class ComboKeeper: public ScoreKeeper
	{
	public:
		ComboKeeper( PlayerState *pPlayerState, PlayerStageStats *pPlayerStageStats );
		void OnNextSong( int, const Steps *, const NoteData * ) override {}
		void HandleTapScore( TapNoteScore ) override {}
		void HandleTapRowScore( TapNoteScore scoreOfLastTap, int iNumTapsInRow, int iRow ) override;
		void HandleHoldScore( HoldNoteScore, TapNoteScore, int ) override {}
	private:
		bool m_bComboIsPerRow = true;
	};

	// What every replay needs of the input path: a game manager, input
	// filter and mapper where there are none, and input hooks on the game
	// state, for as long as it lives.
	class InputEnvironment
	{
	public:
		InputEnvironment();
		~InputEnvironment();
		InputEnvironment( const InputEnvironment & ) = delete;
		InputEnvironment &operator=( const InputEnvironment & ) = delete;
		// A filter of its own starts again with the clock.
		void ResetFilter();
	private:
		InputHooks m_OldHooks;
		std::unique_ptr<GameManager> m_pGameMan;
		std::unique_ptr<InputFilter> m_pFilter;
		std::unique_ptr<InputMapper> m_pMapper;
	};

	// Sends a script event to the input filter stamped ts: a key as it is, a
	// column as the first player's key for it (warned when it has none).
	static void SendEvent( const ReplayEvent &ev, const RageTimer &ts );

	// Needs the game state with its song and game, the theme and the
	// message bus; brings an input filter, mapper and hooks where there are
	// none, and the clock.
	PlayerReplayer();
	~PlayerReplayer();
	PlayerReplayer( const PlayerReplayer & ) = delete;
	PlayerReplayer &operator=( const PlayerReplayer & ) = delete;

	// A new player for the first player's state over the chart (statistics
	// may be null).
	void Load( const NoteData &nd, PlayerStageStats *pPlayerStageStats );
	// Plays the events at iHz frames a second, until the last one is in and
	// the music has reached fUntilSongSeconds; fAfterFrame, when given, runs
	// at the end of every frame (to draw it).
	void Run( const std::vector<ReplayEvent> &events, int iHz, const std::function<void()> &fAfterFrame = nullptr,
		double fUntilSongSeconds = 0 );

	Player &GetPlayer() { return *m_pPlayer; }
	// The largest |stored - scripted| offset of the run, seconds.
	double GetLargestError() const { return m_fLargestError; }

private:
	void Deliver( const ReplayEvent &ev, int64_t iStampUS );
	// The scripted second of the column's press stamped ts, taken off the
	// column's pending presses.
	double TakePendingPress( int iCol, const RageTimer &ts );
	void Step( int iCol, const DeviceInput &di, double fScriptedSeconds );
	// "H" lines for the hold heads settled since the last call, in the
	// frame whose lines start at iFrameFirstLine.
	void TraceSettledHolds( size_t iFrameFirstLine );
	// "J" lines for the cells a non-human player judged since the last call.
	void TraceJudgedCells();
	bool IsHuman() const;

	InputEnvironment m_Input;
	RecordingLifeMeter m_LifeMeter;
	RecordingScoreDisplay m_ScoreDisplay, m_SecondaryScoreDisplay;
	std::unique_ptr<ComboKeeper> m_pKeeper;
	std::unique_ptr<Player> m_pPlayer;
	std::unique_ptr<MessageTrace> m_pMessages, m_pHoldMessages;
	// Hold heads already traced, as (track, row).
	std::set<std::pair<int, int>> m_TracedHolds;
	// Cells a non-human player judged, already traced, as (track, row).
	std::set<std::pair<int, int>> m_TracedCells;
	std::vector<int> m_viCellCursor;
	PlayerStageStats *m_pPlayerStageStats = nullptr;
	// Each column's presses delivered and not yet stepped, in order: the
	// stamp (microseconds) and the scripted second. One frame may deliver
	// several presses of a column.
	std::vector<std::deque<std::pair<int64_t, double>>> m_aPendingPresses;
	// The scripted second of each column's last delivered press, for a
	// press no pending one matches.
	std::vector<double> m_fLastPress;
	double m_fLargestError = 0;
	bool m_bJoinedSide = false, m_bWasJoined = false;
	PlayerNumber m_OldMaster = PLAYER_INVALID;
};

#endif
