/*
 * Plays a script of timed key events against a real Player on a simulated clock and keeps a text
 * trace of what the player does. Constructing the replayer installs the clock, Load builds the
 * player for a chart, and Run then steps through frames, feeding music time, updating the player
 * and passing input through the filter and mapper. Judgments, settled holds, messages, life and
 * score calls each become a line. Trace and clock are static and shared by all replayers, so one
 * should be in use at a time. Load must come before Run.
 */
#include "core/global.h"
#include "gameplay/PlayerReplayer.h"
#include "charts/GameManager.h"
#include "charts/NoteData.h"
#include "charts/Style.h"
#include "charts/TimingData.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include "core/RageTimer.h"
#include "core/RageUtil.h"
#include "display/RageSurface.h"
#include "display/RageSurface_Save_PNG.h"
#include "files/RageFile.h"
#include "files/RageFileManager.h"
#include "gameplay/Player.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerStageStats.h"
#include "gamestate/PlayerState.h"
#include "input/InputFilter.h"
#include "input/InputMapper.h"
#include "songs/Song.h"
#include "themes/ThemeManager.h"
#include <algorithm>
#include <cmath>

namespace
{
// While a run goes on: its player, and the music second of each line the
// run added, from the first one on.
const Player *g_pRunPlayer = nullptr;
// Index in the trace of the run's first line; earlier lines are not timed or sorted.
size_t g_iFirstRunLine = 0;
// Entry i belongs to trace line g_iFirstRunLine + i.
std::vector<double> g_vfRunLineSeconds;

// During a run both lists grow together. A line pushed straight onto the trace would shift every
// later line against its second.
void AddAt( const std::string &s, double fSeconds )
{
	PlayerReplayer::Trace().push_back( s );
	if( g_pRunPlayer )
		g_vfRunLineSeconds.push_back( fSeconds );
}

double RunLineSeconds( size_t iLine ) { return g_vfRunLineSeconds[iLine - g_iFirstRunLine]; }

// Lines added from now on are the run's, each at the second the player is
// judging when it comes; at the end of the run they are put in the order
// of those seconds.
class RunLines
{
public:
	explicit RunLines( const Player &player )
	{
		g_pRunPlayer = &player;
		g_iFirstRunLine = PlayerReplayer::Trace().size();
		g_vfRunLineSeconds.clear();
	}
	// Sorting waits until the end because lines can be added late: a hold's result or an autoplay
	// step is noticed after the moment it belongs to.
	~RunLines()
	{
		// Cleared first, so that lines added from here on are no longer timed.
		g_pRunPlayer = nullptr;
		// Stable: the lines of one moment keep the order they came in.
		std::vector<std::string> &v = PlayerReplayer::Trace();
		// Indices are sorted instead of the lines, as the seconds stay in a list of their own.
		// Seconds 2.0, 1.5, 2.0 give the order 1, 0, 2.
		std::vector<size_t> viOrder( g_vfRunLineSeconds.size() );
		for( size_t i = 0; i < viOrder.size(); ++i )
			viOrder[i] = i;
		std::stable_sort( viOrder.begin(), viOrder.end(),
			[]( size_t a, size_t b ) { return g_vfRunLineSeconds[a] < g_vfRunLineSeconds[b]; } );
		// Collected aside first, since moving lines within the trace would overwrite some not yet
		// taken.
		std::vector<std::string> vs;
		vs.reserve( viOrder.size() );
		for( size_t i: viOrder )
			vs.push_back( std::move( v[g_iFirstRunLine + i] ) );
		std::move( vs.begin(), vs.end(), v.begin() + g_iFirstRunLine );
		g_vfRunLineSeconds.clear();
	}
	// A copy would sort and clear the shared lists a second time when it ended.
	RunLines( const RunLines & ) = delete;
	RunLines &operator=( const RunLines & ) = delete;
};
}

// One list for the whole program, made at the first call. The first letter tells a line's source:
// J judgment, H settled hold, M message, S screen message, L life meter, D score display, R row
// score.
std::vector<std::string> &PlayerReplayer::Trace()
{
	static std::vector<std::string> v;
	return v;
}
// Outside a run the second is a plain 0, and AddAt does not keep it.
void PlayerReplayer::Add( const std::string &s ) { AddAt( s, g_pRunPlayer ? g_pRunPlayer->GetJudgingSeconds() : 0 ); }

// Returns a reference so that Load and Run can set the time. The value START_US stands for song
// second 0.
int64_t &PlayerReplayer::ClockUS()
{
	static int64_t i = START_US;
	return i;
}

// Splits into whole seconds and the rest: 2500000 becomes 2 s and 500000 us. TakePendingPress
// joins them again.
RageTimer PlayerReplayer::Stamp( int64_t iUS ) { return RageTimer( int( iUS / 1000000 ), int( iUS % 1000000 ) ); }

namespace
{
RageTimer StampOf( int64_t iUS ) { return PlayerReplayer::Stamp( iUS ); }

void WriteFile( const CStdString &sPath, const CStdString &sBytes )
{
	RageFile f;
	// A failed open skips the write, and either failure ends the program, since a run with half a
	// theme would mean nothing.
	if( !f.Open( sPath, RageFile::WRITE ) || f.Write( sBytes ) < 0 )
		RageFatalError( "cannot write \"%s\": %s", sPath.c_str(), f.GetError().c_str() );
}

void WriteImage( const CStdString &sPath, int iWidth, int iHeight )
{
	std::unique_ptr<RageSurface> pImg( CreateSurface( iWidth, iHeight, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000 ) );
	// Rows are found by the pitch in bytes, which may be more than four times the width; x then
	// counts whole 32-bit pixels. The color is an opaque mid gray.
	for( int y = 0; y < iHeight; ++y )
		for( int x = 0; x < iWidth; ++x )
			( (uint32_t *) ( pImg->pixels + y * pImg->pitch ) )[x] = 0xFF808080;
	RageFile f;
	CStdString sError;
	if( !f.Open( sPath, RageFile::WRITE ) || !SavePNG( pImg.get(), f, sError ) )
		RageFatalError( "cannot write \"%s\": %s %s", sPath.c_str(), f.GetError().c_str(), sError.c_str() );
}
}

// Song time is clock time multiplied by the music rate: 2 s after the start at rate 1.5 the song
// is at 3 s. The clock has to be set before this is called.
void PlayerReplayer::FeedMusic( const TimingData &timing )
{
	const float fRate = GAMESTATE->m_SongOptions.m_fMusicRate;
	const double fSeconds = ( ClockUS() - START_US ) / 1e6 * fRate;
	const RageTimer now = StampOf( ClockUS() );
	GAMESTATE->UpdateSongPosition( (float) fSeconds, timing, now, fSeconds, now );
}

// Builds 69 names: StepP1, eight for each of the eight judgments, and one miss for each of four
// columns. The names are written for player 1 and four columns.
std::vector<CStdString> PlayerReplayer::PlayerMessageNames()
{
	std::vector<CStdString> v = { "StepP1" };
	for( int w = 1; w <= 8; ++w )
	{
		for( const char *s: { "Fk_P1_W%d_Early", "Fk_P1_W%d_Late", "Fk_P1_W%d", "Fk_P1_Complete_W%d" } )
			v.push_back( ssprintf( s, w ) );
		for( int c = 0; c < 4; ++c )
			v.push_back( ssprintf( "Fk_P1_%d_W%d", c, w ) );
	}
	for( int c = 0; c < 4; ++c )
		v.push_back( ssprintf( "P1_%d_Miss", c ) );
	return v;
}

// Seven names for each result, 14 in all. TraceSettledHolds looks for the per-column ones in the
// trace, so they have to stay in this list.
std::vector<CStdString> PlayerReplayer::HoldMessageNames()
{
	std::vector<CStdString> v;
	for( const char *r: { "OK", "NG" } )
	{
		for( const char *k: { "Hold", "Roll" } )
			v.push_back( ssprintf( "Fk_P1_%s_%s", r, k ) );
		for( int c = 0; c < 4; ++c )
			v.push_back( ssprintf( "Fk_P1_%d_%s", c, r ) );
		v.push_back( ssprintf( "Fk_P1_%s", r ) );
	}
	return v;
}

// The directory is joined directly to the file names and must end in a slash.
void PlayerReplayer::WriteTheme( const CStdString &sDir )
{
	// ComboKeeper reads ComboIsPerRow from here; 0 makes each tap of a row count.
	std::string s = "[Common]\nScreenWidth=640\nScreenHeight=480\nColorP1=1,1,1,1\nColorP2=1,1,1,1\n[Gameplay]\nComboIsPerRow=0\n[Player]\n";
	// Step reads MaxProTimingError back from the theme to take missed notes out of a press's
	// error.
	for( const char *k: { "ReceptorArrowsYStandard=-125", "ReceptorArrowsYReverse=145", "JudgmentY=-30",
		"JudgmentYReverse=30", "JudgmentCenteredAddY=0", "JudgmentCenteredAddYReverse=0", "ComboY=30",
		"ComboYReverse=-30", "ComboCenteredAddY=0", "ComboCenteredAddYReverse=0", "AttackDisplayY=0",
		"AttackDisplayYReverse=0", "HoldJudgmentYStandard=-90", "HoldJudgmentYReverse=90",
		"BrightGhostComboThreshold=100", "TapJudgmentsUnderField=0", "HoldJudgmentsUnderField=0",
		"StartDrawingAtPixels=-200", "StopDrawingAtPixels=400", "MaxProTimingError=1000",
		"ComboOnCommand=", "JudgmentOnCommand=" } )
		s += std::string( k ) + "\n";
	for( const char *w: { "Judgment", "Combo", "AttackDisplay" } )
		s += ssprintf( "%sXOffsetBothSides=0\n%sXOffsetOneSideP1=0\n%sXOffsetOneSideP2=0\n", w, w, w );
	s += "[Judgment]\n";
	for( const char *j: { "Marvelous", "Perfect", "Great", "Good", "Boo", "Miss" } )
		s += ssprintf( "%sCommand=\n%sOddCommand=\n%sEvenCommand=\n", j, j, j );
	s += "[HoldJudgment]\nOKCommand=\nNGCommand=\nOKOddCommand=\nNGOddCommand=\nOKEvenCommand=\nNGEvenCommand=\n";
	s += "[Combo]\nShowComboAt=4\nLabelX=0\nLabelY=0\nLabelOnCommand=\nNumberX=0\nNumberY=0\nNumberOnCommand=\n"
		"NumberMinZoom=1\nNumberMaxZoom=2\nNumberMaxZoomAt=1000\nPulseCommand=\nFullComboGreatsCommand=\n"
		"FullComboPerfectsCommand=\nFullComboMarvelousesCommand=\nFullComboBrokenCommand=\nMissComboCommand=\nShowMissCombo=1\n";
	s += "[AttackDisplay]\n1.5xP1OnCommand=\n";
	WriteFile( sDir + "metrics.ini", s );
	// The sizes divide evenly by the grid in the name: 64 by 96 as 2x6 gives frames of 32 by 16.
	WriteImage( sDir + "Graphics/Judgment label 2x6.png", 64, 96 );
	WriteImage( sDir + "Graphics/Judgment BeginnerLabel 2x6.png", 64, 96 );
	WriteImage( sDir + "Graphics/HoldJudgment label 1x2.png", 32, 32 );
	for( const char *g: { "100milestone", "1000milestone", "label", "misses" } )
		WriteImage( sDir + ssprintf( "Graphics/Combo %s.png", g ), 8, 8 );
	// Silent sounds: a file that does not decode plays nothing.
	for( const char *snd: { "mine", "course attack launch", "course attack ending", "battle attack launch", "battle attack ending" } )
		WriteFile( sDir + ssprintf( "Sounds/Player %s.wav", snd ), "" );
	WriteImage( sDir + "Graphics/AttackDisplay attack 1_5x.png", 8, 8 );
	// The ten digits of the line match the 10x1 image below, whose 160 pixels give 16 for each
	// digit.
	WriteFile( sDir + "Fonts/Combo numbers.ini", "[common]\nDefaultWidth=10\n[main]\nLine 0=0123456789\nMAP U+F8FF=0\n" );
	WriteImage( sDir + "Fonts/Combo numbers 10x1.png", 160, 16 );
	// Comes last, so that a listing cached before the writes does not hide the new files.
	FILEMAN->FlushDirCache();
}

void PlayerReplayer::RecordingLifeMeter::ChangeLife( HoldNoteScore hns, TapNoteScore tns ) { Add( ssprintf( "L ChangeLife %d %d", hns, tns ) ); }
void PlayerReplayer::RecordingLifeMeter::ChangeLife( TapNoteScore tns ) { Add( ssprintf( "L ChangeLife %d", tns ) ); }
void PlayerReplayer::RecordingLifeMeter::OnDancePointsChange() { Add( "L OnDancePointsChange" ); }
void PlayerReplayer::RecordingScoreDisplay::SetScore( int iScore ) { Add( ssprintf( "D SetScore %d", iScore ) ); }
void PlayerReplayer::RecordingScoreDisplay::OnJudgment( HoldNoteScore hns, TapNoteScore tns ) { Add( ssprintf( "D OnJudgment %d %d", hns, tns ) ); }
void PlayerReplayer::RecordingScoreDisplay::OnJudgment( TapNoteScore tns ) { Add( ssprintf( "D OnJudgment %d", tns ) ); }

PlayerReplayer::MessageTrace::MessageTrace( const std::vector<CStdString> &as ): m_as( as )
{
	for( const CStdString &s: m_as )
		MESSAGEMAN->Subscribe( this, s );
}
// The manager was given this object's pointer, so every subscription has to go before the object
// does.
PlayerReplayer::MessageTrace::~MessageTrace()
{
	for( const CStdString &s: m_as )
		MESSAGEMAN->Unsubscribe( this, s );
}
void PlayerReplayer::MessageTrace::HandleMessage( const CStdString &s ) { Add( "M " + s ); }

PlayerReplayer::ComboKeeper::ComboKeeper( PlayerState *pPlayerState, PlayerStageStats *pPlayerStageStats ):
	ScoreKeeper( pPlayerState, pPlayerStageStats )
{
	// A theme without the metric leaves the member at its initial value.
	if( THEME->HasMetric( "Gameplay", "ComboIsPerRow" ) )
		m_bComboIsPerRow = THEME->GetMetricB( "Gameplay", "ComboIsPerRow" );
}

// Stands in for a full score keeper: it keeps just the combo in the stage stats and traces each
// scored row.
void PlayerReplayer::ComboKeeper::HandleTapRowScore( TapNoteScore scoreOfLastTap, int iNumTapsInRow, int iRow )
{
	PlayerStageStats &pss = *m_pPlayerStageStats;
	// A row of two taps adds 2, or 1 when the combo counts rows.
	const int iIncrement = m_bComboIsPerRow ? 1 : iNumTapsInRow;
	// The combo grows from a great upward, and only while no miss combo is running. Anything below
	// good resets it, and a good leaves it where it is.
	if( scoreOfLastTap >= TNS_GREAT && pss.iCurMissCombo == 0 )
		pss.iCurCombo += iIncrement;
	else if( scoreOfLastTap < TNS_GOOD )
		pss.iCurCombo = 0;
	// Written after the update, so the line shows the combo the row led to.
	Add( ssprintf( "R %d %d %d %d %d", iRow, scoreOfLastTap, iNumTapsInRow, pss.iCurCombo, pss.iCurMissCombo ) );
}

// Makes only the managers that do not exist yet and remembers in its members which ones are its
// own; the others are used as they are.
PlayerReplayer::InputEnvironment::InputEnvironment()
{
	if( GAMEMAN == nullptr )
	{
		m_pGameMan.reset( new GameManager );
		GAMEMAN = m_pGameMan.get();
	}
	// Saved before being replaced, so that the destructor can put back what was there.
	m_OldHooks = INPUTHOOKS();
	INPUTHOOKS().GetCurrentGame = [] { return GAMESTATE->GetCurrentGame(); };
	INPUTHOOKS().GetCurrentStyle = [] { return GAMESTATE->GetCurrentStyle(); };
	if( INPUTFILTER == nullptr )
	{
		m_pFilter.reset( new InputFilter );
		INPUTFILTER = m_pFilter.get();
	}
	if( INPUTMAPPER == nullptr )
	{
		m_pMapper.reset( new InputMapper );
		INPUTMAPPER = m_pMapper.get();
	}
}

PlayerReplayer::InputEnvironment::~InputEnvironment()
{
	// A global is cleared only if it still points to this object's own manager. One that was there
	// before stays, and none is left pointing to a deleted object.
	if( INPUTMAPPER == m_pMapper.get() )
		INPUTMAPPER = nullptr;
	if( INPUTFILTER == m_pFilter.get() )
		INPUTFILTER = nullptr;
	INPUTHOOKS() = m_OldHooks;
	if( GAMEMAN == m_pGameMan.get() )
		GAMEMAN = nullptr;
}

void PlayerReplayer::InputEnvironment::ResetFilter()
{
	if( m_pFilter && INPUTFILTER == m_pFilter.get() )
	{
		// Assigning the new filter deletes the old one, so the global must be pointed to the new
		// one right away.
		m_pFilter.reset( new InputFilter );
		INPUTFILTER = m_pFilter.get();
	}
}

void PlayerReplayer::SendEvent( const ReplayEvent &ev, const RageTimer &ts )
{
	// A negative column marks a plain keyboard key, sent as it is without a look at the mapping.
	if( ev.iCol < 0 )
	{
		INPUTFILTER->ButtonPressed( DeviceInput( DEVICE_KEYBOARD, ev.key, ev.bPress ? 1.0f : 0.0f, ts ), ev.bPress );
		return;
	}
	// Goes from column to game button to device key, the reverse of what Run does with the
	// filter's reports, so the press comes back as the same column.
	const GameInput gi = INPUTMAPPER->StyleToGame( StyleInput( PLAYER_1, ev.iCol ) );
	DeviceInput di;
	bool bMapped = false;
	// The first slot with a key wins, and the loop stops there.
	for( int iSlot = 0; iSlot < InputMapper::NUM_GAME_TO_DEVICE_SLOTS && !bMapped; ++iSlot )
		bMapped = INPUTMAPPER->GameToDevice( gi, iSlot, di );
	if( !bMapped )
	{
		// A column without a key loses its event; the run goes on with the next one.
		LOG->Warn( "Replay line %d: column %d has no key", ev.iLine, ev.iCol );
		return;
	}
	di.level = ev.bPress ? 1.0f : 0.0f;
	di.bDown = ev.bPress;
	di.ts = ts;
	INPUTFILTER->ButtonPressed( di, ev.bPress );
}

PlayerReplayer::PlayerReplayer()
{
	// Installed before anything else here, so that timers made from now on read the simulated
	// clock.
	RageTimer::SetNowFn( &Now );
	ClockUS() = START_US;
	// The trace is shared, so a new replayer discards the lines of the one before.
	Trace().clear();
	Player::SetPostScreenMessageFn( []( ScreenMessage sm ) { Add( ssprintf( "S %d", sm ) ); } );
	if( GAMESTATE->GetCurrentStyle() == nullptr )
		GAMESTATE->m_pCurStyle.Set( GameManager::GameAndStringToStyle( GAMESTATE->GetCurrentGame(), "single" ) );
	ASSERT( GAMESTATE->GetCurrentStyle() != nullptr );
}

// The listeners and the player go first, while the clock and the screen message function they may
// use are still installed.
PlayerReplayer::~PlayerReplayer()
{
	m_pMessages.reset();
	m_pHoldMessages.reset();
	m_pPlayer.reset();
	// True only after a Load saved the old values; without one there is nothing to put back.
	if( m_bJoinedSide && GAMESTATE )
	{
		GAMESTATE->m_bSideIsJoined[PLAYER_1] = m_bWasJoined;
		GAMESTATE->m_MasterPlayerNumber = m_OldMaster;
	}
	Player::SetPostScreenMessageFn( nullptr );
	RageTimer::SetNowFn( nullptr );
}

void PlayerReplayer::Load( const NoteData &nd, PlayerStageStats *pPlayerStageStats )
{
	m_pMessages.reset();
	m_pHoldMessages.reset();
	m_pPlayer.reset();
	PlayerState &ps = *GAMESTATE->m_pPlayerState[0];
	ps.m_bAwake = true;
	// The first player plays: rows and mines are crossed only for a
	// player who is in the game.
	if( !m_bJoinedSide )
	{
		// Saved at the first Load only. A later one would take the values set below for the
		// original ones.
		m_bWasJoined = GAMESTATE->m_bSideIsJoined[PLAYER_1];
		m_OldMaster = GAMESTATE->m_MasterPlayerNumber;
		m_bJoinedSide = true;
	}
	GAMESTATE->m_bSideIsJoined[PLAYER_1] = true;
	if( GAMESTATE->m_MasterPlayerNumber == PLAYER_INVALID )
		GAMESTATE->m_MasterPlayerNumber = PLAYER_1;
	m_pPlayerStageStats = pPlayerStageStats;
	// The keeper writes to the stage stats, so without stats there is none.
	m_pKeeper.reset( pPlayerStageStats ? new ComboKeeper( &ps, pPlayerStageStats ) : nullptr );
	// The stage starts at song second 0: the player's cursors start there.
	ClockUS() = START_US;
	// The song position is fed before the player is made, so that it does not start at the
	// position an earlier run ended on.
	FeedMusic( GAMESTATE->m_pCurSong.Get()->m_Timing );
	m_pPlayer.reset( new Player );
	m_pPlayer->Init( "Player", &ps, pPlayerStageStats, &m_LifeMeter, nullptr, &m_ScoreDisplay, &m_SecondaryScoreDisplay,
		nullptr, m_pKeeper.get(), nullptr );
	m_pPlayer->Load( nd );
	std::vector<CStdString> vsNames = PlayerMessageNames();
	// Without a human player the StepP1 messages are left out of the trace.
	if( !IsHuman() )
		vsNames.erase( std::remove( vsNames.begin(), vsNames.end(), CStdString( "StepP1" ) ), vsNames.end() );
	// Subscribed after the chart is loaded, so messages sent while loading are not traced.
	m_pMessages.reset( new MessageTrace( vsNames ) );
	m_pHoldMessages.reset( new MessageTrace( HoldMessageNames() ) );
	// Holds and cells are remembered by track and row, which the next chart may well use again.
	m_TracedHolds.clear();
	m_TracedCells.clear();
	m_viCellCursor.clear();
	// Every run starts the clock again: a filter of the replayer's own
	// starts again with it.
	m_Input.ResetFilter();
	m_aPendingPresses.assign( Player::MAX_COLUMNS, {} );
	m_fLastPress.assign( Player::MAX_COLUMNS, 0 );
	m_fLargestError = 0;
}

// Remembers a column's press before sending it, so that Step can later measure the judgment
// against the scripted second and not against the stamp rounded to microseconds.
void PlayerReplayer::Deliver( const ReplayEvent &ev, int64_t iStampUS )
{
	// Releases and plain keys are not kept, as no judgment is matched to them.
	if( ev.bPress && ev.iCol >= 0 )
	{
		m_aPendingPresses[ev.iCol].push_back( { iStampUS, ev.fSongSeconds } );
		m_fLastPress[ev.iCol] = ev.fSongSeconds;
	}
	SendEvent( ev, StampOf( iStampUS ) );
}

// Finds the scripted second of a press by its stamp. The queue is in order of time, which needs
// events sorted by time.
double PlayerReplayer::TakePendingPress( int iCol, const RageTimer &ts )
{
	// Presses the filter did not report (a column pressed again while
	// down) are passed over.
	std::deque<std::pair<int64_t, double>> &q = m_aPendingPresses[iCol];
	const int64_t iStampUS = int64_t( ts.m_iSecs ) * 1000000 + ts.m_iUS;
	// With stamps 100 and 200 waiting and 200 reported, 100 is dropped and 200 is answered and
	// removed.
	while( !q.empty() && q.front().first < iStampUS )
		q.pop_front();
	if( q.empty() || q.front().first != iStampUS )
		return m_fLastPress[iCol]; // a key event, not a column's
	const double fSeconds = q.front().second;
	q.pop_front();
	return fSeconds;
}

void PlayerReplayer::Step( int iCol, const DeviceInput &di, double fScriptedSeconds )
{
	// The column's cells still open, to find the one this press judges.
	const NoteData &nd = m_pPlayer->GetNoteData();
	// Must be collected before the press, since afterwards a judged cell looks the same as one
	// judged earlier.
	std::vector<int> viOpen;
	for( NoteData::const_iterator it = nd.begin( iCol ); it != nd.end( iCol ); ++it )
		if( it->second.type != TapNote::empty && it->second.result.tns == TNS_NONE )
			viOpen.push_back( it->first );
	// The sum is kept so that the difference after the press gives its error.
	const int iTimingBefore = m_pPlayerStageStats ? m_pPlayerStageStats->iStepTimingSum : 0;
	const size_t iOffsetsBefore = m_pPlayerStageStats ? m_pPlayerStageStats->vfStepOffsets.size() : 0;

	m_pPlayer->StepFromInput( iCol, di.ts );

	// The notes the press missed first (each listed at 1000 ms) added the
	// largest error each: that is not this press's error.
	int iMissedError = 0;
	// If the sum grew by 1012 and one miss was listed at a metric of 1000, the press itself
	// accounts for 12.
	if( m_pPlayerStageStats )
	{
		const std::vector<float> &vf = m_pPlayerStageStats->vfStepOffsets;
		const int iMax = THEME->GetMetricI( "Player", "MaxProTimingError" );
		for( size_t i = iOffsetsBefore; i < vf.size(); ++i )
			iMissedError += vf[i] == 1000.0f ? iMax : 0;
	}

	for( int iRow: viOpen )
	{
		// A press first misses the notes whose window closed before it:
		// those are the miss pass's, not this press's.
		const TapNote &tn = nd.GetTapNote( iCol, iRow );
		if( tn.result.tns == TNS_NONE || tn.result.tns == TNS_MISS || tn.result.tns == TNS_AVOID_MINE )
			continue;
		const float fRate = GAMESTATE->m_SongOptions.m_fMusicRate;
		const double fNoteSeconds = GAMESTATE->m_pCurSong.Get()->GetElapsedTimeFromBeat( NoteRowToBeat( iRow ) );
		// Divided by the rate to give real seconds: a press at song second 3.03 for a note at 3.00
		// is 0.02 late at rate 1.5.
		const double fScripted = ( fScriptedSeconds - fNoteSeconds ) / fRate;
		const int iError = m_pPlayerStageStats ? m_pPlayerStageStats->iStepTimingSum - iTimingBefore - iMissedError : 0;
		// Adding 0 turns a negative zero into zero.
		Add( ssprintf( "J %d %d %d %+.6f %+.6f %d", iRow, iCol, tn.result.tns, fScripted + 0.0, tn.result.fTapNoteOffset + 0.0, iError ) );
		// Keeps the widest gap between judged and scripted offset since Load.
		m_fLargestError = std::max( m_fLargestError, std::fabs( tn.result.fTapNoteOffset - fScripted ) );
		// One press yields at most one J line, for the earliest open cell it judged.
		break;
	}
}

void PlayerReplayer::TraceSettledHolds( size_t iFrameFirstLine )
{
	const NoteData &nd = m_pPlayer->GetNoteData();
	const std::vector<std::string> &v = Trace();
	for( int t = 0; t < nd.GetNumTracks(); ++t )
	{
		// A track's holds settle in row order: each takes the second of the
		// next of the frame's results on its column.
		size_t iResult = iFrameFirstLine;
		for( NoteData::const_iterator it = nd.begin( t ); it != nd.end( t ); ++it )
		{
			const TapNote &tn = it->second;
			// The insert comes last in the test, so a hold is marked as traced only once it has a
			// result and is looked at again until then.
			if( tn.type != TapNote::hold_head || tn.HoldResult.hns == HNS_NONE || !m_TracedHolds.insert( { t, it->first } ).second )
				continue;
			// Has to match the text MessageTrace adds for the per-column hold messages.
			const std::string sResult = ssprintf( "M Fk_P1_%d_%s", t, tn.HoldResult.hns == HNS_OK ? "OK" : "NG" );
			while( iResult < v.size() && v[iResult] != sResult )
				++iResult;
			// With no matching message in this frame, the second the player is now judging is
			// used.
			const double fSeconds = iResult < v.size() ? RunLineSeconds( iResult ) : m_pPlayer->GetJudgingSeconds();
			// Takes the second of its message, so the stable sort puts it after that message
			// however many lines came between.
			AddAt( ssprintf( "H %d %d %d", it->first, t, tn.HoldResult.hns ), fSeconds );
			// Moves past the line just used, so the next hold on the track cannot take it again.
			if( iResult < v.size() )
				++iResult;
		}
	}
}

bool PlayerReplayer::IsHuman() const
{
	return GAMESTATE->m_pPlayerState[0]->m_PlayerController == PC_HUMAN;
}

// For a player that is not human there are no presses for Step to trace, so the judgments are read
// from the chart after each update.
void PlayerReplayer::TraceJudgedCells()
{
	const NoteData &nd = m_pPlayer->GetNoteData();
	const int iSongRow = BeatToNoteRow( GAMESTATE->m_fSongBeat );
	// Empty after Load; new entries start at row 0.
	m_viCellCursor.resize( nd.GetNumTracks(), 0 );
	std::vector<std::pair<int, int>> vNew; // (row, track): rows in play order
	for( int t = 0; t < nd.GetNumTracks(); ++t )
	{
		// Cells are stepped only once the song has passed them; the cursor
		// stays on the first one not yet settled.
		int &iCursor = m_viCellCursor[t];
		bool bSettled = true;
		NoteData::const_iterator begin, end;
		// The end is exclusive, so one is added to take in the song's own row.
		nd.GetTapNoteRange( t, iCursor, iSongRow + 1, begin, end );
		for( NoteData::const_iterator it = begin; it != end; ++it )
		{
			const TapNoteScore tns = it->second.result.tns;
			if( tns == TNS_NONE )
			{
				// The cursor stays behind an open cell, but later cells are still traced. If row
				// 48 is open and 96 judged, 96 is traced now and met again next frame, where the
				// set of traced cells keeps it from a second line.
				bSettled = false;
				continue;
			}
			// Misses and avoided mines are the miss pass's, never a step's.
			if( tns != TNS_MISS && tns != TNS_AVOID_MINE && m_TracedCells.insert( { t, it->first } ).second )
				vNew.push_back( { it->first, t } );
			if( bSettled )
				iCursor = it->first + 1;
		}
	}
	// The row is the first of each pair, so lines come by row and then by track.
	std::sort( vNew.begin(), vNew.end() );
	for( const auto &c: vNew )
	{
		const TapNote &tn = nd.GetTapNote( c.second, c.first );
		// At the row, where the player stepped it.
		AddAt( ssprintf( "J %d %d %d %+.6f %+.6f 0", c.first, c.second, tn.result.tns, 0.0, tn.result.fTapNoteOffset + 0.0 ),
			GAMESTATE->m_pCurSong.Get()->GetElapsedTimeFromBeat( NoteRowToBeat( c.first ) ) );
	}
}

// Runs frames until every event is delivered and the given song second is reached, whichever is
// later. Events must be sorted by time.
void PlayerReplayer::Run( const std::vector<ReplayEvent> &events, int iHz, const std::function<void()> &fAfterFrame,
	double fUntilSongSeconds )
{
	ASSERT( m_pPlayer != nullptr && iHz > 0 );
	const float fRate = GAMESTATE->m_SongOptions.m_fMusicRate;
	const TimingData &timing = GAMESTATE->m_pCurSong.Get()->m_Timing;
	size_t iNext = 0;
	int64_t iLastFrameUS = START_US;
	const bool bHuman = IsHuman();
	const int64_t iUntilUS = ReplayScript::StampMicroseconds( fUntilSongSeconds, 0, START_US, fRate );
	// Lives to the end of the function, so the run's lines are sorted when it returns.
	const RunLines lines( *m_pPlayer );
	for( int64_t k = 0; iNext < events.size() || START_US + std::llround( k * 1e6 / iHz ) <= iUntilUS; ++k )
	{
		// Computed from the frame number, so rounding does not add up: at 60 Hz the frames fall at
		// 16667, 33333 and 50000 us after the start.
		const int64_t iFrameUS = START_US + std::llround( k * 1e6 / iHz );
		// The first frame has a delta of 0.
		const float fDelta = ( iFrameUS - iLastFrameUS ) / 1e6f;
		iLastFrameUS = iFrameUS;
		// The clock moves before the music is fed and the player updated, as both go by it.
		ClockUS() = iFrameUS;
		FeedMusic( timing );
		// Noted before the update, so that TraceSettledHolds searches only this frame's messages.
		const size_t iFrameFirstLine = Trace().size();
		m_pPlayer->Update( fDelta );
		if( !bHuman )
			TraceJudgedCells();
		TraceSettledHolds( iFrameFirstLine );

		// What the drivers saw since the last frame, then the frame's input.
		for( ; iNext < events.size(); ++iNext )
		{
			const int64_t iStampUS = ReplayScript::StampMicroseconds( events[iNext].fSongSeconds, 0, START_US, fRate );
			// An event exactly at the frame's time still belongs to this frame; the first later
			// one ends the loop.
			if( iStampUS > iFrameUS )
				break;
			Deliver( events[iNext], iStampUS );
		}
		INPUTFILTER->Update( fDelta );
		std::vector<InputEvent> aEvents;
		INPUTFILTER->GetInputEvents( aEvents );
		for( const InputEvent &ie: aEvents )
		{
			// Releases and repeats go no further; only a new press can step.
			if( ie.m_Type != IET_FIRST_PRESS )
				continue;
			GameInput gi;
			if( !INPUTMAPPER->DeviceToGame( ie.m_DeviceInput, gi ) )
				continue;
			const StyleInput si = INPUTMAPPER->GameToStyle( gi );
			// The screen passes presses to a human player only.
			if( !bHuman || si.player != PLAYER_1 || si.col < 0 || si.col >= m_pPlayer->GetNumTracks() )
				continue;
			Step( si.col, ie.m_DeviceInput, TakePendingPress( si.col, ie.m_DeviceInput.ts ) );
		}
		// The callback is optional and sees the frame with its input already handled.
		if( fAfterFrame )
			fAfterFrame();
	}
}
