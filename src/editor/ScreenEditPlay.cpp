// The editor's test runs: the marked area played as in gameplay by up to
// eight players, or recorded from the first player's steps into a copy of
// the chart that is merged back when the run ends.

#include "core/global.h"
#include "editor/ScreenEdit.h"
#include "actors/ActorUtil.h"
#include "charts/Steps.h"
#include "charts/Style.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "engine/ScreenManager.h"
#include "gameplay/ScoreDisplayNormal.h"
#include "gameplay/ScreenGameplay.h"
#include "gameplay/ScoreDisplayPercentage.h"
#include "gamestate/GameState.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "sound/GameSoundManager.h"
#include "themes/ActorCommands.h"
#include "themes/MessageManager.h"
#include "themes/ScreenDimensions.h"
#include "themes/ThemeManager.h"
#include <cmath>

namespace
{
float ScreenW() { return ScreenDimensions::GetScreenWidth(); }
float ScreenH() { return ScreenDimensions::GetScreenHeight(); }
// A press is stored in music seconds, which are negative before the song starts, so the mark for
// "not held" lies far below any time a run can reach.
const float KEY_UP = -10000;
// Beats past the end marker after which a run ends by itself.
const float BEATS_PAST_END = 4;
// A column held longer than this while recording becomes a hold.
const float HOLD_AFTER_SECONDS = 0.3f;

// The nearest beat of the note type's grid.
float Snap( float fBeat, NoteType nt )
{
	// With a grid step of 0.25, beat 3.3 gives 13.2 steps, which rounds to 13 and so to beat 3.25.
	// A beat exactly between two grid lines goes to the one farther from zero.
	const float fStep = NoteTypeToBeat( nt );
	return fStep * roundf( fBeat / fStep );
}

int ColumnsPerPlayer()
{
	// Without a current style, four columns are assumed, which keeps the side by side layout.
	const Style *pStyle = GAMESTATE->GetCurrentStyle();
	return pStyle ? pStyle->m_iColsPerPlayer : 4;
}

// Players 1 and 2 side by side, or both centred on wide styles.
void PlacePlayer( Player &p, int i )
{
	// On a screen 640 wide, players 1 and 2 land at x 160 and 480. Slots from NUM_PLAYERS up are
	// centred whatever the style.
	if( i < NUM_PLAYERS && ColumnsPerPlayer() < 6 )
		p.SetXY( ScreenW() / 4 + i * ScreenW() / 2, ScreenH() / 2 );
	else
		p.SetXY( ScreenW() / 2, ScreenH() / 2 );
}

apActorCommands EditCommands( const CStdString &s )
{
	return apActorCommands( new ActorCommands( s ) );
}

// The skins of the player state's map: a field made for a player state the
// game state does not count as enabled would not load them itself.
void CacheSkins( NoteField &field, const PlayerState &ps )
{
	for( const auto &it: ps.m_BeatToNoteSkin )
		if( !it.second.empty() )
			field.CacheNoteSkin( it.second );
}

// finishtweening comes first so that no running tween can overwrite the values set after it. The
// string also moves the actor to 0,0, so whatever needs another position must be placed after
// running it.
const char RESET_COMMAND[] = "finishtweening;stopeffect;x,0;y,0;z,0;zoom,1;zoomz,1;rotationx,0;rotationy,0;rotationz,0;"
	"skewx,0;basezoomx,1;basezoomy,1;aux,0;";
}

// The last row already searched for ticks. It is one static shared by all instances and outlives
// the screen, so UpdateAssistTick has to pull it back itself when a run begins at an earlier row.
int &ScreenEdit::AssistTickLastRow()
{
	static int i = 0;
	return i;
}

// StartMusic reads this switch once per start, so a change has no effect on music already running.
bool &ScreenEdit::MusicFollowsFrames()
{
	static bool b = false;
	return b;
}

// Builds the actors once, hidden, for all later runs; EnterPlayState only shows and hides them.
// The score displays come before the players because Player::Init takes their pointers, yet they
// are added as children after the players.
void ScreenEdit::InitPlay()
{
	// The fields made here load the skins of the game state's maps.
	GAMESTATE->ResetNoteSkins();
	GAMESTATE->StoreSelectedOptions();
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		// The two classes are unrelated pointer types to the conditional operator, so one branch
		// is cast to the base class to give it a common type.
		ScoreDisplay *pSD = PREFSMAN->m_bPercentageScoring ? (ScoreDisplay *) new ScoreDisplayPercentage : new ScoreDisplayNormal;
		pSD->Init( GAMESTATE->m_pPlayerState[PLAYER_1] );
		pSD->SetName( ssprintf( "ScoreP%d", p + 1 ) );
		// On a 640 wide screen the offset is 160 + 40, so the displays sit at x 120 and 520. Setup
		// also hides them, so it may run at any time outside play, and Show must follow it.
		pSD->AddCommand( "Setup", EditCommands( p == 0 ?
			"zoom,0.7;draworder,97;x,SCREEN_CENTER_X-(SCREEN_WIDTH*160/640+40);y,SCREEN_TOP+56;hidden,1;" :
			"zoom,0.7;draworder,97;x,SCREEN_CENTER_X+(SCREEN_WIDTH*160/640+40);y,SCREEN_TOP+56;hidden,1;" ) );
		pSD->AddCommand( "Show", EditCommands( "hidden,0" ) );
		pSD->AddCommand( "Hide", EditCommands( "hidden,1" ) );
		pSD->PlayCommand( "Setup" );
		pSD->PlayCommand( "Hide" );
		m_pScoreDisplay[p] = pSD;
	}

	m_Background.SetName( "SongBackground" );
	m_Background.SetDrawOrder( -200 );
	AddChild( &m_Background );
	m_ForegroundB.SetName( "SongBackground2" );
	AddChild( &m_ForegroundB );

	NoteData nd;
	m_pSteps->GetNoteData( nd );
	m_NoteDataRecord = nd;
	m_NoteFieldRecord.SetName( "RecordNoteField" );
	m_NoteFieldRecord.SetXY( ScreenW() / 2, ScreenH() / 2 );
	m_NoteFieldRecord.Init( GAMESTATE->m_pPlayerState[PLAYER_1], 10 );
	CacheSkins( m_NoteFieldRecord, *GAMESTATE->m_pPlayerState[PLAYER_1] );
	// The field gets the address of m_NoteDataRecord, not of the local nd, because recorded notes
	// must appear in it as they are added. The range reaches half a screen above and below its
	// centre.
	m_NoteFieldRecord.Load( &m_NoteDataRecord, int( -ScreenH() / 2 ), int( ScreenH() / 2 ) );
	m_NoteFieldRecord.SetVisible( false );
	AddChild( &m_NoteFieldRecord );

	for( int i = 0; i < NUM_MULTI_PLAYERS; ++i )
	{
		// Every slot gets a full player, but only the first NUM_PLAYERS have a score display to
		// pass on.
		PlayerState *pPs = GAMESTATE->m_pPlayerState[i];
		m_Player[i].Init( "Player", pPs, nullptr, nullptr, nullptr, i < NUM_PLAYERS ? m_pScoreDisplay[i] : nullptr,
			nullptr, nullptr, nullptr, nullptr );
		pPs->m_PlayerController = PC_HUMAN;
		if( m_Player[i].GetNoteField() )
			CacheSkins( *m_Player[i].GetNoteField(), *pPs );
		PlacePlayer( m_Player[i], i );
		m_Player[i].SetVisible( false );
		m_Player[i].Load( nd );
		m_Player[i].SetName( ssprintf( "PlayerP%d", i + 1 ) );
		AddChild( &m_Player[i] );
	}
	for( ScoreDisplay *p: m_pScoreDisplay )
		AddChild( p );
	m_Foreground.SetName( "SongForeground" );
	AddChild( &m_Foreground );

	m_soundAssistTick.Load( THEME->GetPathS( "ScreenEdit assist tick", true ), true );
	m_soundMusic.Load( m_pSong->GetMusicPath(), false );
	m_bClockMusic = false;
	for( float &f: m_fRecordPressSeconds )
		f = KEY_UP;
}

// Starts or restarts the music at a song time, which may be negative for a lead-in, and decides
// whether UpdatePlay reads the position from the sound or counts it itself.
void ScreenEdit::StartMusic( float fSeconds )
{
	RageSoundParams p;
	p.m_fStartSecond = fSeconds;
	p.SetPlaybackRate( GAMESTATE->m_SongOptions.m_fMusicRate );
	p.m_bAccurateSync = true;
	p.m_StopMode = StopMode::Continue;
	m_soundMusic.StopPlaying();
	// Set even when the sound leads, so both ways of keeping time begin at the same point.
	m_fClockSeconds = fSeconds;
	// A song without playable music still runs, on the screen's clock; so
	// does every song with a constant frame time, where the rest of the
	// engine keeps to the frames too and the music's start, on its own
	// thread, would move the picture from run to run.
	m_bClockMusic = MusicFollowsFrames() || PREFSMAN->m_fConstantUpdateDeltaSeconds > 0 || !m_soundMusic.IsLoaded();
	// Loaded music is started in clock mode too; it is heard, but its position is not read.
	if( m_soundMusic.IsLoaded() )
	{
		m_soundMusic.SetParams( p );
		m_soundMusic.SetPositionSeconds( fSeconds );
		m_soundMusic.StartPlaying();
	}
	// Sets the position at once, so that code running before the next UpdatePlay does not see the
	// old beat.
	GAMESTATE->UpdateSongPosition( fSeconds, m_pSong->m_Timing );
}

void ScreenEdit::StopMusic()
{
	m_soundMusic.StopPlaying();
	m_soundAssistTick.StopPlaying();
	m_bClockMusic = false;
}

void ScreenEdit::PlayMusicAtSeconds( float fSeconds )
{
	// The music runs only while playing or recording: a script moving the
	// song while editing would leave it playing under a still cursor.
	if( m_EditState == STATE_PLAYING || m_EditState == STATE_RECORDING )
		StartMusic( fSeconds );
}

// Plays the marked area from one second before its start. The state changes first, because
// EnterPlayState resets actors and the sync baseline; the modifiers and notes are then loaded, and
// the music starts last.
void ScreenEdit::PlaySelection()
{
	ASSERT_M( AreaMarked(), "Assertion 'm_NoteFieldEdit.m_iBeginMarker!=-1 && m_NoteFieldEdit.m_iEndMarker!=-1' failed" );
	if( SOUND )
		SOUND->PlayMusic( "" );
	TransitionEditState( STATE_PLAYING );
	GAMESTATE->m_bPastHereWeGo = true;
	GAMESTATE->ResetNoteSkins();

	const float fBeginBeat = NoteRowToBeat( GetBeginMarker() );
	// At a steady 120 beats per minute with no offset, a marker on beat 16 lies at 8 seconds, so
	// the run begins at 7 seconds, on beat 14. The start time below is worked out from the beat
	// set here.
	GAMESTATE->UpdateSongPosition( m_pSong->GetElapsedTimeFromBeat( fBeginBeat ) - 1.0f, m_pSong->m_Timing );
	SetupModifiersForPlay();

	for( int i = 0; i < NUM_MULTI_PLAYERS; ++i )
	{
		// Hidden players get the notes as well, since input can be sent to any slot.
		m_Player[i].Load( m_NoteDataEdit );
		GAMESTATE->m_pPlayerState[i]->m_PlayerController = PREFSMAN->m_iAutoPlay;
	}

	const float fStartSeconds = m_pSong->GetElapsedTimeFromBeat( GAMESTATE->m_fSongBeat );
	LOG->Trace( "Starting playback at %f", fStartSeconds );

	if( PREFSMAN->m_bEditorShowBGChangesPlay )
	{
		// The steps receive the working notes before the backgrounds load, so anything that reads
		// the chart from the song finds the edited version.
		ASSERT_M( m_pSteps != nullptr, "Assertion 'm_pSteps' failed" );
		m_pSteps->SetNoteData( m_NoteDataEdit );
		m_pSong->ReCalculateRadarValuesAndLastBeat( m_pSong->GetMusicLengthSeconds() );
		// atoi takes the leading digits and gives 0 if there are none. A song that needs a newer
		// version still plays, only without its backgrounds loaded.
		const int iVersion = atoi( GetVersionDate().c_str() );
		if( iVersion >= m_pSong->m_iRequiredVersionDate )
		{
			m_Background.Unload();
			m_Background.LoadFromSong( m_pSong );
			m_ForegroundB.Unload();
			m_ForegroundB.LoadFromSong( m_pSong );
			m_Foreground.Unload();
			m_Foreground.LoadFromSong( m_pSong );
		}
		else
			SCREENMAN->SystemMessage( ssprintf( "Vornex version too old! Please use version %i or newer.", m_pSong->m_iRequiredVersionDate ) );
	}

	StartMusic( fStartSeconds );
}

void ScreenEdit::SetupModifiersForPlay()
{
	// pCourse, and later pAttacks, may point into the local copy below, so it has to live until
	// the attacks are launched. If the course cannot be read, pCourse stays null and the song's
	// own attacks are used.
	const Course *pCourse = nullptr;
	Course course;
	if( m_pAttacksFromCourse )
	{
		// The course file may have changed since it was chosen.
		course = *m_pAttacksFromCourse;
		if( course.LoadFromCRSFile( m_pAttacksFromCourse->m_sFilePath ) )
			pCourse = &course;
		else
			LOG->Warn( "Couldn't read the course \"%s\" again; its modifiers are not played", m_pAttacksFromCourse->m_sFilePath.c_str() );
	}
	const AttackArray *pAttacks = &m_pSong->m_Attacks;
	if( pCourse )
	{
		// A readable course replaces the song's attacks completely: if it has no fixed entry for
		// this song, nothing is launched at all.
		const CourseEntry *pEntry = pCourse->FindFixedEntry( m_pSong );
		pAttacks = pEntry ? &pEntry->m_Attacks : nullptr;
	}
	for( int i = 0; i < NUM_MULTI_PLAYERS; ++i )
	{
		PlayerState *pPs = GAMESTATE->m_pPlayerState[i];
		pPs->m_fLastDrawnBeat = -100;
		// Attacks left from an earlier run must go first, or they would add to the ones launched
		// below.
		pPs->m_PendingAttacks.clear();
		GAMESTATE->RemoveActiveAttacksForPlayer( i );
		// A target slot of -1 reaches every player; a slot of 1 reaches only the second one.
		if( pAttacks )
			for( const Attack &a: *pAttacks )
				if( a.iTargetSlot == -1 || a.iTargetSlot == i )
					GAMESTATE->LaunchAttack( i, a );
		// The options are rebuilt after the launches so that they reflect the new set of attacks,
		// or the empty one.
		GAMESTATE->RebuildPlayerOptionsFromActiveAttacks( i );
	}
}

void ScreenEdit::RecordSelection()
{
	ASSERT_M( AreaMarked(), "Assertion 'm_NoteFieldEdit.m_iBeginMarker!=-1 && m_NoteFieldEdit.m_iEndMarker!=-1' failed" );
	if( SOUND )
		SOUND->PlayMusic( "" );
	TransitionEditState( STATE_RECORDING );
	GAMESTATE->m_bPastHereWeGo = true;
	GAMESTATE->ResetNoteSkins();

	m_NoteDataRecord.SetNumTracks( m_NoteDataEdit.GetNumTracks() );
	// The copy starts with the whole existing chart, so the old notes are visible while recording
	// and remain wherever no key is pressed.
	m_NoteDataRecord = m_NoteDataEdit;
	m_NoteFieldRecord.Load( &m_NoteDataRecord, -150, 350 );
	for( float &f: m_fRecordPressSeconds )
		f = KEY_UP;

	// One measure before the area, which may be before the song.
	GAMESTATE->m_fSongBeat = ( GetBeginMarker() - ROWS_PER_MEASURE ) / float( ROWS_PER_BEAT );
	// With four beats to a measure, an area starting at beat 2 begins the run at beat -2, and the
	// time derived from it can be negative.
	const float fStartSeconds = m_pSong->GetElapsedTimeFromBeat( GAMESTATE->m_fSongBeat );
	LOG->Trace( "Starting playback at %f", fStartSeconds );
	StartMusic( fStartSeconds );
}

void ScreenEdit::LeavePlayState( EditState newState )
{
	// The offset buttons in InputPlay change the song's timing during play, so the question
	// whether to keep it is asked on leaving. The comparison is against the baseline that
	// EnterPlayState set for this run.
	if( m_EditState == STATE_PLAYING && newState != STATE_PLAYING && GAMESTATE->IsSyncDataChanged() )
		SCREENMAN->AddNewScreenToTop( "ScreenSaveSync" );
	if( newState == STATE_EDITING )
		StopMusic();
}

// Sets up actors and player states for newState. m_EditState must still hold the state being left,
// because the merge of a recording depends on it.
void ScreenEdit::EnterPlayState( EditState newState )
{
	if( newState == STATE_EDITING )
	{
		ScreenGameplay::ResetDisplayOverrides();
		m_Background.Unload();
		m_ForegroundB.Unload();
		m_Foreground.Unload();
		GAMESTATE->RemoveAllActiveAttacks();
		for( int i = 0; i < NUM_MULTI_PLAYERS; ++i )
		{
			PlayerState *pPs = GAMESTATE->m_pPlayerState[i];
			GAMESTATE->RebuildPlayerOptionsFromActiveAttacks( i );
			// Copying the rebuilt options over the current ones ends the run's modifiers at once.
			pPs->m_CurrentPlayerOptions = pPs->m_PlayerOptions;
		}
		if( m_EditState == STATE_RECORDING )
			MergeRecording();
	}
	else if( newState == STATE_PLAYING )
		GAMESTATE->ResetSyncBaseline();
	// Every state starts at input mode 0, whatever a theme's Lua set before.
	GAMESTATE->m_iInputMode = 0;

	// Play reads each player state's input player from its slot.
	if( newState != STATE_EDITING )
		for( PlayerState *pPs: GAMESTATE->m_pPlayerState )
			pPs->m_InputPlayer = pPs->m_mp;

	const bool bPlaying = newState == STATE_PLAYING;
	const bool bBackgrounds = PREFSMAN->m_bEditorShowBGChangesPlay && newState != STATE_EDITING;
	for( Actor *p: std::initializer_list<Actor *>{ &m_Background, &m_ForegroundB, &m_Foreground } )
		p->SetVisible( bBackgrounds );
	m_NoteFieldRecord.SetVisible( newState == STATE_RECORDING );
	// At most the first two players are drawn; the others take part unseen.
	for( int i = 0; i < NUM_MULTI_PLAYERS; ++i )
		m_Player[i].SetVisible( bPlaying && ( i == 0 || ( i == 1 && PREFSMAN->m_bEditorShowPlayer2Play ) ) );
	for( ScoreDisplay *p: m_pScoreDisplay )
		if( p )
			p->PlayCommand( bPlaying ? "Show" : "Hide" );

	// Editing and recording both start from clean actors, whatever the scripts of a test run did
	// to them.
	if( !bPlaying )
	{
		RunCommands( CStdString( RESET_COMMAND ) );
		for( int i = 0; i < NUM_MULTI_PLAYERS; ++i )
		{
			// The reset puts each player at 0,0, so PlacePlayer has to follow. The field of view
			// is not part of the command string and is restored by its own call.
			m_Player[i].RunCommands( CStdString( RESET_COMMAND ) );
			m_Player[i].SetFOV( 45 );
			PlacePlayer( m_Player[i], i );
		}
		for( Actor *p: std::initializer_list<Actor *>{ &m_Background, &m_ForegroundB, &m_Foreground } )
			p->RunCommands( CStdString( RESET_COMMAND ) );
		for( ScoreDisplay *p: m_pScoreDisplay )
			if( p )
				p->PlayCommand( "Setup" );
	}
	else
	{
		// Player 1 moves to the left quarter only if player 2 is shown beside it; alone, or on a
		// wide style, it is centred.
		const bool bTwo = PREFSMAN->m_bEditorShowPlayer2Play && ColumnsPerPlayer() < 6;
		m_Player[0].SetXY( bTwo ? ScreenW() / 4 : ScreenW() / 2, ScreenH() / 2 );
		// Theme or script commands of an earlier run may have moved these.
		for( Player &p: m_Player )
			for( const char *szChild: { "NoteField", "Judgment", "Combo" } )
				if( Actor *pChild = p.GetChild( szChild ) )
				{
					// These positions are relative to the player, so 0,0 puts each child back at
					// its player's origin.
					pChild->RunCommands( CStdString( RESET_COMMAND ) );
					pChild->SetVisible( true );
				}
	}
}

void ScreenEdit::MergeRecording()
{
	// The undo point must be taken before the edited notes are touched.
	SaveUndo();
	const int iBegin = GetBeginMarker(), iEnd = GetEndMarker();
	// Only the marked range is replaced. Notes recorded in the lead-in measure or in the beats
	// after the end marker are dropped, and a marked part without key presses gets its old notes
	// back from the copy.
	m_NoteDataEdit.ClearRange( iBegin, iEnd );
	m_NoteDataEdit.CopyRange( m_NoteDataRecord, iBegin, iEnd, iBegin );
	m_NoteDataRecord.ClearAll();
	CheckNumberOfNotesAndUndo();
}

void ScreenEdit::UpdatePlay( float fDeltaTime )
{
	if( m_EditState != STATE_PLAYING && m_EditState != STATE_RECORDING )
		return;

	// The song position: from the music while it plays, else the clock.
	if( m_bClockMusic )
	{
		// Frame time is real time, so it is scaled to song time: at rate 1.5, a frame of 0.1
		// seconds advances the song by 0.15.
		m_fClockSeconds += fDeltaTime * GAMESTATE->m_SongOptions.m_fMusicRate;
		GAMESTATE->UpdateSongPosition( m_fClockSeconds, m_pSong->m_Timing );
	}
	else if( m_soundMusic.IsPlaying() )
	{
		// The timer is filled with the moment the position belongs to and passed on with it, so
		// the time between measuring and using the position can be accounted for.
		RageTimer tm;
		const float fSeconds = m_soundMusic.GetPositionSeconds( nullptr, &tm );
		GAMESTATE->UpdateSongPosition( fSeconds, m_pSong->m_Timing, tm );
	}
	else
	{
		// The sound would not start (no device): the run goes on by the clock.
		LOG->Warn( "The music \"%s\" is not playing; the editor follows its clock", m_pSong->GetMusicPath().c_str() );
		// The clock takes over from the last known position, so the song does not jump. Later
		// frames use the first branch, which also keeps the warning from repeating.
		m_bClockMusic = true;
		m_fClockSeconds = GAMESTATE->m_fMusicSeconds;
	}

	if( m_EditState == STATE_RECORDING )
	{
		const float fNow = GAMESTATE->m_fMusicSeconds;
		const float fRate = std::max( GAMESTATE->m_SongOptions.m_fMusicRate, 0.01f );
		const NoteType nt = m_SnapDisplay.GetNoteType();
		// The smallest of the three limits keeps the index inside the style, the note data and the
		// press array.
		const int iCols = std::min( std::min( ColumnsPerPlayer(), m_NoteDataRecord.GetNumTracks() ), (int) Player::MAX_COLUMNS );
		for( int c = 0; c < iCols; ++c )
		{
			if( m_fRecordPressSeconds[c] <= KEY_UP )
				continue;
			// Held time is measured in real seconds. At rate 2, a press at 10.0 with the music now
			// at 11.0 has lasted 0.5 seconds, which is enough for a hold.
			const float fHeld = ( fNow - m_fRecordPressSeconds[c] ) / fRate;
			if( fHeld <= HOLD_AFTER_SECONDS || GAMESTATE->m_fSongBeat <= 0 )
				continue;
			// Multiplying by the rate again gives back the song time of the press. The start is
			// kept at beat 0 or later.
			const float fStartBeat = std::max( 0.0f, m_pSong->GetBeatFromElapsedTime( fNow - fHeld * fRate ) );
			const float fEndBeat = std::max( fStartBeat, GAMESTATE->m_fSongBeat );
			// While the key stays down, each frame writes the hold again with a later end, so it
			// grows on screen and needs no work on release. If both ends snap to the same row, the
			// tap from InputRecord stays as it is.
			const int iStartRow = BeatToNoteRow( Snap( fStartBeat, nt ) );
			const int iEndRow = BeatToNoteRow( Snap( fEndBeat, nt ) );
			if( iEndRow > iStartRow )
				m_NoteDataRecord.AddHoldNote( c, iStartRow, iEndRow, TAP_ORIGINAL_HOLD_HEAD );
		}
	}

	// An end row of -1 means no marker, and then the run does not end by itself. With the marker
	// on beat 32 it ends once the song passes beat 36.
	const int iEnd = GetEndMarker();
	if( iEnd != -1 && GAMESTATE->m_fSongBeat > NoteRowToBeat( iEnd ) + BEATS_PAST_END )
	{
		// The transition merges a recording, then the cursor goes back to the end marker instead
		// of staying past it.
		TransitionEditState( STATE_EDITING );
		GAMESTATE->m_fSongBeat = NoteRowToBeat( iEnd );
	}
}

void ScreenEdit::UpdateAssistTick()
{
	if( m_EditState != STATE_PLAYING || !GAMESTATE->m_SongOptions.m_bAssistTick )
		return;
	const float fTickEarly = THEME->GetMetricF( "ScreenGameplay", "TickEarlySeconds" );
	const float fLatency = SOUND ? SOUND->GetPlayLatency() : 0;
	// Looks ahead by the early offset, the output latency and another quarter second, so that a
	// tick is handed to the sound system before it is due.
	const float fSeconds = GAMESTATE->m_fMusicSeconds + fTickEarly + fLatency + 0.25f;
	const int iRow = std::max( 0, BeatToNoteRow( m_pSong->GetBeatFromElapsedTime( fSeconds ) ) );
	int &iLastRow = AssistTickLastRow();
	// After a jump back from row 960 to 480 the mark drops to 480, and the search goes on from
	// there instead of waiting for row 960 to be passed.
	iLastRow = std::min( iLastRow, iRow );

	int iTickRow = -1;
	const int iPlayer = PREFSMAN->m_iEditorAssistTickPlayer;
	// 1 ticks for nobody (its meaning beyond that is not shown anywhere).
	if( iPlayer == 0 || iPlayer == 2 )
	{
		const NoteData &nd = m_Player[PLAYER_1].GetNoteData();
		for( int t = 0; t < nd.GetNumTracks(); ++t )
		{
			NoteData::const_iterator begin, end;
			// The end row is exclusive. With the last row at 96 and the current one at 100, rows
			// 97 to 100 are searched, so successive frames neither skip nor repeat a row. Only the
			// latest note found gets a tick.
			nd.GetTapNoteRange( t, iLastRow + 1, iRow + 1, begin, end );
			for( NoteData::const_iterator it = begin; it != end; ++it )
				if( it->second.type == TapNote::tap || it->second.type == TapNote::hold_head )
					iTickRow = std::max( iTickRow, it->first );
		}
	}
	iLastRow = iRow;
	if( iTickRow < 0 )
		return;

	const float fTickSecond = m_pSong->GetElapsedTimeFromBeat( NoteRowToBeat( iTickRow ) );
	const float fRate = m_soundMusic.IsLoaded() ? m_soundMusic.GetPlaybackRate() : GAMESTATE->m_SongOptions.m_fMusicRate;
	RageSoundParams p;
	// Converts song time to real time. For a note at 12.0, music at 11.5, rate 2 and an early
	// offset of 0.05, the tick starts 0.5 / 2 - 0.05 = 0.2 seconds after the last position update.
	p.m_StartTime = GAMESTATE->m_LastBeatUpdate + ( ( fTickSecond - GAMESTATE->m_fMusicSeconds ) / std::max( fRate, 0.01f ) - fTickEarly );
	m_aiAssistTickRows.push_back( iTickRow );
	m_soundAssistTick.Play( &p );
}

void ScreenEdit::InputRecord( const DeviceInput &, InputEventType type, const GameInput &GameI, const StyleInput &StyleI, EditButton eb )
{
	// Tested before the game input checks, since the key that ends the recording need not belong
	// to any column.
	if( type == IET_FIRST_PRESS && eb == EDIT_BUTTON_RETURN_TO_EDIT )
	{
		TransitionEditState( STATE_EDITING );
		return;
	}
	if( !GameI.IsValid() || GameI.controller != GAME_CONTROLLER_1 || !StyleI.IsValid() )
		return;
	const int iCol = StyleI.col;
	if( iCol < 0 || iCol >= m_NoteDataRecord.GetNumTracks() || iCol >= Player::MAX_COLUMNS )
		return;
	// Clearing the press time is what stops UpdatePlay from lengthening the hold.
	if( type == IET_RELEASE )
	{
		m_fRecordPressSeconds[iCol] = KEY_UP;
		return;
	}
	if( type != IET_FIRST_PRESS )
		return;

	MarkChanged();
	const int iRow = BeatToNoteRow( Snap( GAMESTATE->m_fSongBeat, m_SnapDisplay.GetNoteType() ) );
	// A press before the song's first row is ignored, and as its time is not stored either,
	// holding on does not create a hold.
	if( iRow < 0 )
		return;
	m_fRecordPressSeconds[iCol] = GAMESTATE->m_fMusicSeconds;
	// A press inside an existing hold removes the whole hold by emptying its head row, so that the
	// new tap does not lie within it.
	int iHeadRow;
	if( m_NoteDataRecord.IsHoldNoteAtRow( iCol, iRow, &iHeadRow ) )
		m_NoteDataRecord.SetTapNote( iCol, iHeadRow, TAP_EMPTY );
	m_NoteDataRecord.SetTapNote( iCol, iRow, TAP_ORIGINAL_TAP );
	m_NoteFieldRecord.Step( iCol, TNS_MARVELOUS );
}

void ScreenEdit::InputPlay( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI,
	const StyleInput &StyleI, EditButton eb )
{
	// Lets scripts react to menu buttons during a run: left for player 1 sends "MenuLeftP1Press"
	// and then "MenuLeftP1Lift". The event is not used up here and may still count as a step
	// below.
	if( MenuI.IsValid() && MenuI.player >= 0 && MenuI.player < NUM_PLAYERS )
	{
		const char *szDir = nullptr;
		switch( MenuI.button )
		{
		case MENU_BUTTON_LEFT: szDir = "Left"; break;
		case MENU_BUTTON_RIGHT: szDir = "Right"; break;
		case MENU_BUTTON_UP: szDir = "Up"; break;
		case MENU_BUTTON_DOWN: szDir = "Down"; break;
		default: break;
		}
		const int iPlayer = MenuI.player + 1;
		if( szDir && type == IET_RELEASE )
			MESSAGEMAN->Broadcast( ssprintf( "Menu%sP%dLift", szDir, iPlayer ) );
		else if( szDir && type == IET_FIRST_PRESS )
			MESSAGEMAN->Broadcast( ssprintf( "Menu%sP%dPress", szDir, iPlayer ) );
		else if( MenuI.button == MENU_BUTTON_START && type == IET_FIRST_PRESS )
			MESSAGEMAN->Broadcast( ssprintf( "DisqualifyPlayer%d", iPlayer ) );
	}
	// Releases matter only for the messages above; edit buttons and steps act on the first press.
	if( type != IET_FIRST_PRESS )
		return;

	switch( eb )
	{
	case EDIT_BUTTON_RETURN_TO_EDIT:
		TransitionEditState( STATE_EDITING );
		return;
	case EDIT_BUTTON_TOGGLE_ASSIST_TICK:
		GAMESTATE->m_SongOptions.m_bAssistTick = !GAMESTATE->m_SongOptions.m_bAssistTick;
		return;
	case EDIT_BUTTON_TOGGLE_AUTOPLAY:
	{
		// Any controller other than a human one switches back to human, not just autoplay.
		const int iNew = PREFSMAN->m_iAutoPlay != PC_HUMAN ? PC_HUMAN : PC_AUTOPLAY;
		// The preference broadcasts "AutoPlayChanged" itself.
		PREFSMAN->m_iAutoPlay.Set( iNew );
		// Each player state keeps its own controller value, so the running players must be updated
		// along with the preference.
		for( int i = 0; i < NUM_MULTI_PLAYERS; ++i )
			GAMESTATE->m_pPlayerState[i]->m_PlayerController = iNew;
		return;
	}
	case EDIT_BUTTON_OFFSET_UP:
	case EDIT_BUTTON_OFFSET_DOWN:
		// Each press moves the offset by 20 milliseconds in the song's own timing, which the next
		// position update already uses.
		m_pSong->m_Timing.m_fBeat0OffsetInSeconds += eb == EDIT_BUTTON_OFFSET_UP ? 0.02f : -0.02f;
		return;
	default:
		break;
	}

	// With autoplay on, the players' own presses are not passed on as steps.
	if( !StyleI.IsValid() || PREFSMAN->m_iAutoPlay != PC_HUMAN )
		return;
	// In either of these modes one press steps for every slot; otherwise it goes only to the slot
	// it came from. EnterPlayState sets the input mode back to 0, so a script has to set it anew
	// during each run.
	const bool bAll = GAMESTATE->m_iInputMode != 0 || PREFSMAN->m_bInputDuplication;
	for( int i = 0; i < NUM_MULTI_PLAYERS; ++i )
		if( bAll || ( i == StyleI.player ) )
			m_Player[i].StepFromInput( StyleI.col, DeviceI.ts );
}
