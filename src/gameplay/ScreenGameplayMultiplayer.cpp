/*
 * Plays a stage for many joystick players at once, all on the master player's chart, beside a
 * leading player that plays itself. Init builds the song queues and each slot's state, score
 * keeper, display and player, then loads the first song. The first Update starts the music; later
 * ones move the song position and end the stage after the last note, while Input turns a joystick
 * into its slot and steps there. The closing messages run through HandleScreenMessage, which calls
 * FinishStage before it changes the screen. Update and stepping depend on m_bStarted, which Init
 * sets only once the players are made.
 */
#include "core/global.h"
#include "gameplay/ScreenGameplayMultiplayer.h"
#include "gameplay/ScoreDisplay.h"
#include "gameplay/ScreenGameplay.h"
#include "actors/ActorUtil.h"
#include "charts/NoteDataUtil.h"
#include "charts/Steps.h"
#include "charts/Style.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "gamestate/ScoreKeeperMAX2.h"
#include "gamestate/StatsManager.h"
#include "input/InputMapper.h"
#include "songs/Song.h"
#include "songs/Trail.h"
#include "sound/GameSoundManager.h"
#include "themes/ScreenDimensions.h"
#include "themes/ThemeManager.h"

REGISTER_SCREEN_CLASS( ScreenGameplayMultiplayer );

AutoScreenMessage( SM_NotesEnded );
AutoScreenMessage( SM_Ready );
AutoScreenMessage( SM_GoToStateAfterCleared );
AutoScreenMessage( SM_GoToScreenAfterBack );

// Called by FinishStage with each slot's statistics, also when the stage was backed out of; while
// it is empty nothing is handed out.
static ScreenGameplayMultiplayer::SlotStatsFn g_SlotStatsFn;

void ScreenGameplayMultiplayer::SetSlotStatsFn( SlotStatsFn fn )
{
	g_SlotStatsFn = std::move( fn );
}

ScreenGameplayMultiplayer::ScreenGameplayMultiplayer( const CStdString &sName ): Screen( sName )
{
	// Null from the start, because both Init and the destructor delete what these point to.
	for( int i = 0; i < NUM_SLOTS; ++i )
	{
		m_pScoreDisplay[i] = nullptr;
		m_pScoreKeeper[i] = nullptr;
	}
}

ScreenGameplayMultiplayer::~ScreenGameplayMultiplayer()
{
	for( int i = 0; i < NUM_SLOTS; ++i )
	{
		SAFE_DELETE( m_pScoreDisplay[i] );
		SAFE_DELETE( m_pScoreKeeper[i] );
	}
	StopMusic();
	// Left before it began: the stage does not count.
	if( !m_bWasUpdated && GAMESTATE )
		GAMESTATE->ResetNumStagesOfThisSong();
}

// Only stops the sound: the pointer comes from m_AutoKeysounds, and this screen does not delete
// it.
void ScreenGameplayMultiplayer::StopMusic()
{
	if( m_pSoundMusic )
		m_pSoundMusic->StopPlaying();
}

// An early return leaves before m_bStarted is set, so a stage that cannot be played gets only the
// base screen's update and takes no steps.
void ScreenGameplayMultiplayer::Init()
{
	Screen::Init();

	m_pSoundMusic = nullptr;
	if( SOUND )
		SOUND->HandleSongTimer( false );

	const PlayerNumber pnMaster = GAMESTATE->m_MasterPlayerNumber;
	for( int i = 0; i < NUM_SLOTS; ++i )
	{
		SAFE_DELETE( m_pScoreDisplay[i] );
		SAFE_DELETE( m_pScoreKeeper[i] );
		// The slots share the master's player number; m_mp tells them apart.
		m_PlayerState[i].m_PlayerNumber = pnMaster;
		m_PlayerState[i].m_mp = i;
		// Each slot is stepped by its own pad through this screen, never
		// made autoplay as a style's further input player would be.
		m_PlayerState[i].m_InputPlayer = pnMaster;
		m_PlayerState[i].m_PlayerController = PC_HUMAN;
	}

	if( GAMESTATE->m_pCurSong == nullptr && GAMESTATE->m_pCurCourse == nullptr )
		return;
	if( pnMaster == PLAYER_INVALID || GAMESTATE->GetCurrentStyle() == nullptr )
	{
		if( LOG )
			LOG->Warn( "ScreenGameplayMultiplayer: no master player or style; the stage is not played" );
		return;
	}

	// Stored here so that LoadNextSong and FinishStage can bring the chosen options back.
	GAMESTATE->StoreSelectedOptions();
	if( !GAMESTATE->IsExtraStage() && !GAMESTATE->IsExtraStage2() )
		FOREACH_HumanPlayer( pn )
			GAMESTATE->SaveCurrentSettingsIntoProfile( pn );
	STATSMAN->ResetCurStageStats();
	// Sides without a human take the first human's steps.
	const PlayerNumber pnHuman = GAMESTATE->GetFirstHumanPlayer();
	if( pnHuman != PLAYER_INVALID )
		for( int p = 0; p < NUM_PLAYERS; ++p )
			if( !GAMESTATE->IsHumanPlayer( (PlayerNumber) p ) )
				GAMESTATE->m_pCurSteps[p].Set( GAMESTATE->m_pCurSteps[pnHuman].Get() );

	m_apSongsQueue.clear();
	m_vpStepsQueue.clear();
	m_asModifiersQueue.clear();
	if( GAMESTATE->IsCourseMode() )
	{
		ASSERT_M( GAMESTATE->m_pCurCourse != nullptr, "Assertion 'pCourse' failed" );
		// Without a trail the queues stay empty, and the check further down refuses the stage.
		if( const Trail *pTrail = GAMESTATE->m_pCurTrail[pnMaster] )
			for( const TrailEntry &e: pTrail->m_vEntries )
			{
				m_apSongsQueue.push_back( e.m_pSong );
				m_vpStepsQueue.push_back( e.m_pSteps );
				m_asModifiersQueue.push_back( AttackArray() );
			}
	}
	else
	{
		m_apSongsQueue.push_back( GAMESTATE->m_pCurSong );
		// The three queues stay equally long, with an empty attack list for each song, because one
		// song index serves them together.
		m_vpStepsQueue.push_back( GAMESTATE->m_pCurSteps[pnMaster] );
		m_asModifiersQueue.push_back( AttackArray() );
	}

	GAMESTATE->BeginStage();
	StageStats &ss = STATSMAN->m_CurStageStats;
	ss.playMode = GAMESTATE->m_PlayMode;
	ss.pStyle = GAMESTATE->GetCurrentStyle();
	// One missing chart refuses the whole course, not just its own song.
	if( m_vpStepsQueue.empty() || std::find( m_vpStepsQueue.begin(), m_vpStepsQueue.end(), nullptr ) != m_vpStepsQueue.end() )
	{
		// Refused rather than ended: the screen draws nothing and Back leaves.
		const CStdString sWhy = "Assertion '!m_vpStepsQueue.empty()' failed";
		if( LOG )
			LOG->Warn( "%s", sWhy.c_str() );
		if( SCREENMAN )
			SCREENMAN->SystemMessage( sWhy );
		m_apSongsQueue.clear();
		m_vpStepsQueue.clear();
		return;
	}
	// 2 is the extra stage, 3 the second one and 1 any other.
	ss.StageType = GAMESTATE->IsExtraStage() ? 2 : GAMESTATE->IsExtraStage2() ? 3 : 1;

	if( PREFSMAN->m_ScoringType != 0 && PREFSMAN->m_ScoringType != 1 && LOG )
		LOG->Warn( "ScoringType %d is not known; scoring as 0", (int) PREFSMAN->m_ScoringType );
	for( int i = 0; i < NUM_SLOTS; ++i )
	{
		// Reset before its address goes to the score keeper here and to the slot's player below.
		// Both work on this one record, which FinishStage hands out at the end.
		m_PlayerStageStats[i] = PlayerStageStats();
		m_pScoreKeeper[i] = new ScoreKeeperMAX2( &m_PlayerState[i], &m_PlayerStageStats[i] );
		m_pScoreKeeper[i]->Load( m_apSongsQueue, m_vpStepsQueue, m_asModifiersQueue );
	}

	// Draw orders put the background behind, the transitions at 110 and the foreground at 200
	// above them. They take effect with the sort that ends Init.
	m_Background.SetDrawOrder( -200 );
	AddChild( &m_Background );
	m_Foreground.SetDrawOrder( 200 );
	AddChild( &m_Foreground );

	m_Player.SetName( "Player" );
	m_Player.SetXY( ScreenDimensions::GetScreenWidth() / 2, ScreenDimensions::GetScreenHeight() / 2 );
	AddChild( &m_Player );
	for( int i = 0; i < NUM_SLOTS; ++i )
		AddChild( &m_Players[i] );

	for( int i = 0; i < NUM_SLOTS; ++i )
	{
		// No life-time kind here: there is no life meter.
		ScoreDisplay *pSD = ScreenGameplay::MakeScoreDisplay( false );
		pSD->Init( &m_PlayerState[i] );
		pSD->SetName( ssprintf( "ScoreP%d", i + 1 ) );
		ActorUtil::SetXYFromMetrics( pSD, GetName() );
		// Kept here as well as among the children, since the destructor deletes it through this
		// array.
		m_pScoreDisplay[i] = pSD;
		AddChild( pSD );
	}

	const struct { Transition *p; const char *sz; } aTransitions[] = { { &m_In, "in" }, { &m_Out, "out" }, { &m_Cancel, "cancel" } };
	for( const auto &t: aTransitions )
	{
		t.p->Load( THEME->GetPath( EC_BGANIMATIONS, GetName(), t.sz ) );
		t.p->SetDrawOrder( 110 );
		AddChild( t.p );
	}

	// Each player is made once; songs only load notes into it. A state
	// without skins yet takes its options' skin first, so that the note
	// field loads it with the others.
	if( GAMESTATE->m_pPlayerState[pnMaster]->m_BeatToNoteSkin.empty() )
		GAMESTATE->ResetNoteSkinsForPlayer( pnMaster );
	for( int i = 0; i < NUM_SLOTS; ++i )
		if( m_PlayerState[i].m_BeatToNoteSkin.empty() )
			m_PlayerState[i].ResetNoteSkins();
	// The leading player uses the master's own state and is given no statistics, score display or
	// keeper, so its play scores nothing.
	m_Player.Init( "Player", GAMESTATE->m_pPlayerState[pnMaster], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr );
	++m_iLeadingInits;
	for( int i = 0; i < NUM_SLOTS; ++i )
	{
		m_Players[i].Init( "Player", &m_PlayerState[i], &m_PlayerStageStats[i], nullptr, nullptr, m_pScoreDisplay[i], nullptr, nullptr,
			m_pScoreKeeper[i], nullptr );
		// The opponent follows the slots' pairing: 0 and 1, 2 and 3, ...
		m_Players[i].SetOpponentState( &m_PlayerState[i ^ 1] );
		++m_iSlotInits[i];
	}
	m_bStarted = true;

	LoadNextSong();
	for( int i = 0; i < NUM_SLOTS; ++i )
		m_pScoreDisplay[i]->PlayCommand( "On" );
	// SM_Ready arrives when the opening transition is done and marks the song as under way.
	m_In.StartTransitioning( SM_Ready );
	SortByDrawOrder();
}

// Loads a song's notes into the leading player and each slot, and tells the score keepers about
// it. LoadNextSong uses it for the song to play, FinishStage for the course songs that were not
// reached.
void ScreenGameplayMultiplayer::LoadSongNotes( int iSongIndex )
{
	const PlayerNumber pnMaster = GAMESTATE->m_MasterPlayerNumber;
	Steps *pSteps = m_vpStepsQueue[iSongIndex % m_vpStepsQueue.size()];
	GAMESTATE->m_pPlayerState[pnMaster]->m_fLastDrawnBeat = -100;
	GAMESTATE->m_pCurSteps[pnMaster].Set( pSteps );
	ASSERT_M( pSteps != nullptr, "Assertion 'GAMESTATE->m_pCurSteps[GAMESTATE->m_MasterPlayerNumber]' failed" );

	NoteData ndOriginal, ndMapped;
	pSteps->GetNoteData( ndOriginal );
	GAMESTATE->GetCurrentStyle()->MapNoteDataToColumns( pnMaster, ndOriginal, ndMapped );
	// The mapped chart is split in two: this copy loses the automatic keysounds, and ndMapped
	// keeps nothing else and goes to the sound side.
	NoteData ndPlayable = ndMapped;
	NoteDataUtil::ClearNotesOfType( ndPlayable, TapNote::autoKeysound );
	NoteDataUtil::KeepOnlyNotesOfType( ndMapped, TapNote::autoKeysound );
	m_AutoKeysounds.m_ndAutoKeysoundsOnly[pnMaster] = ndMapped;

	m_Player.Load( ndPlayable, true );
	for( int i = 0; i < NUM_SLOTS; ++i )
	{
		m_PlayerState[i].m_fLastDrawnBeat = -100;
		m_Players[i].Load( ndPlayable, true );
		// Comes after Load, as the keeper is given the notes the slot's player now holds.
		m_pScoreKeeper[i]->OnNextSong( iSongIndex, pSteps, &m_Players[i].GetNoteData() );
	}
}

void ScreenGameplayMultiplayer::LoadNextSong()
{
	GAMESTATE->ResetMusicStatistics();
	// Wraps round at the end of the queue: with 4 songs, index 5 plays song 1. The queue cannot be
	// empty here, since Init returns first in that case.
	const int iSongIndex = GAMESTATE->GetCourseSongIndex() % (int) m_apSongsQueue.size();
	Song *pSong = m_apSongsQueue[iSongIndex];
	GAMESTATE->m_pCurSong.Set( pSong );
	StageStats &ss = STATSMAN->m_CurStageStats;
	ss.vpPlayedSongs.push_back( pSong );

	// Puts the chosen options back for the new song. The battery rule must follow, or the restored
	// fail type would replace it.
	GAMESTATE->RestoreSelectedOptions();
	if( GAMESTATE->m_SongOptions.m_LifeType == SongOptions::LIFE_BATTERY )
		GAMESTATE->m_SongOptions.m_FailType = SongOptions::FAIL_IMMEDIATE;

	const PlayerNumber pnMaster = GAMESTATE->m_MasterPlayerNumber;
	if( Steps *p = m_vpStepsQueue[iSongIndex] )
		ss.m_player[pnMaster].vpPlayedSteps.push_back( p );
	LoadSongNotes( iSongIndex );
	GAMESTATE->m_pPlayerState[pnMaster]->m_PlayerController = PC_AUTOPLAY;

	// When no sound could be loaded, the song runs on the screen's clock.
	m_bClockMusic = !m_AutoKeysounds.LoadAutoplaySounds( pSong );
	m_pSoundMusic = m_AutoKeysounds.GetSound();

	m_Background.LoadFromSong( pSong );
	m_Background.FadeToActualBrightness();
	m_Foreground.LoadFromSong( pSong );
}

// Starts the music early enough for both lead times and returns the seconds from the start to the
// first beat with notes.
float ScreenGameplayMultiplayer::StartSongMusic( float fMinTimeToNotes, float fMinTimeToMusic )
{
	ASSERT_M( fMinTimeToNotes >= 0, "Assertion 'MinTimeToNotes >= 0' failed" );
	ASSERT_M( fMinTimeToMusic >= 0, "Assertion 'MinTimeToMusic >= 0' failed" );
	const Song *pSong = GAMESTATE->m_pCurSong;
	const float fFirstSecond = pSong->GetElapsedTimeFromBeat( pSong->m_fFirstBeat );
	// The earlier of two starts. With the first beat at 1.5 s and 2 s wanted before the notes, it
	// is min(-0.5, 0) = -0.5 and the return value is 2. With both times 0, as Update asks, it is 0
	// and the return value is 1.5.
	const float fStartSecond = std::min( fFirstSecond - fMinTimeToNotes, -fMinTimeToMusic );

	// Set even when the music is to be heard, so that a later switch to the clock starts from the
	// same second.
	m_fClockSeconds = fStartSecond;
	if( !m_bClockMusic && m_pSoundMusic )
	{
		RageSoundParams p;
		p.m_fStartSecond = fStartSecond;
		p.SetPlaybackRate( GAMESTATE->m_SongOptions.m_fMusicRate );
		p.m_bAccurateSync = true;
		p.m_StopMode = StopMode::Continue;
		m_pSoundMusic->SetParams( p );
		m_pSoundMusic->SetPositionSeconds( fStartSecond );
		m_pSoundMusic->StartPlaying();
	}
	// A mark no real position comes near. If the update below leaves it in place, the music gave
	// no position.
	GAMESTATE->m_fMusicSeconds = -5000;
	UpdateSongPosition( 0 );
	if( GAMESTATE->m_fMusicSeconds <= -4000 )
	{
		// A music that gives no position: the song follows the screen's clock.
		if( LOG )
			LOG->Warn( "The music \"%s\" gives no position; the song follows the screen's clock", pSong->GetMusicPath().c_str() );
		m_bClockMusic = true;
		UpdateSongPosition( 0 );
	}
	return fFirstSecond - fStartSecond;
}

void ScreenGameplayMultiplayer::UpdateSongPosition( float fDeltaTime )
{
	const Song *pSong = GAMESTATE->m_pCurSong;
	if( pSong == nullptr )
		return;
	if( m_bClockMusic )
	{
		// The clock runs at the music rate: at 1.5 a frame of 0.02 s moves the song by 0.03 s.
		m_fClockSeconds += fDeltaTime * GAMESTATE->m_SongOptions.m_fMusicRate;
		GAMESTATE->UpdateSongPosition( m_fClockSeconds, pSong->m_Timing );
		return;
	}
	// Without playing music the last position stands.
	if( m_pSoundMusic == nullptr || !m_pSoundMusic->IsPlaying() )
		return;
	RageTimer tm;
	const float fSeconds = m_pSoundMusic->GetPositionSeconds( nullptr, &tm );
	const float fAdjust = SOUND ? GameSoundManager::GetFrameTimingAdjustment( fDeltaTime ) : 0;
	// The adjustment is added to the position and to its time stamp alike, so the two still belong
	// together; the unadjusted pair is passed along too.
	GAMESTATE->UpdateSongPosition( fSeconds + fAdjust, pSong->m_Timing, tm + fAdjust, fSeconds, tm );
}

void ScreenGameplayMultiplayer::Update( float fDeltaTime )
{
	if( GAMESTATE->m_pCurSong == nullptr || !m_bStarted )
	{
		Screen::Update( fDeltaTime );
		return;
	}
	// The first frame's time is not added to the song: the music starts in this frame, and the
	// position is set from its start.
	if( IsFirstUpdate() )
	{
		// From here on the destructor no longer takes the stage back.
		m_bWasUpdated = true;
		if( SOUND )
			SOUND->PlayOnceFromAnnouncer( "gameplay intro" );
		StartSongMusic( 0, 0 );
	}
	else
		UpdateSongPosition( fDeltaTime );

	// Runs after the song position has moved, so the children work with this frame's beat.
	Screen::Update( fDeltaTime );

	// Tested again because the base update may have changed the song or brought another screen to
	// the top.
	if( GAMESTATE->m_pCurSong == nullptr || ( SCREENMAN && SCREENMAN->GetTopScreen() != this ) )
		return;
	m_AutoKeysounds.Update( fDeltaTime );
	const Song *pSong = GAMESTATE->m_pCurSong;
	// Waits for the last beat plus the widest step window, so a late step on the last note can
	// still be judged.
	if( GAMESTATE->m_fMusicSeconds > pSong->GetElapsedTimeFromBeat( pSong->m_fLastBeat ) + m_Player.GetMaxStepDistanceSeconds() &&
		!m_Out.IsTransitioning() )
		HandleScreenMessage( SM_NotesEnded );
}

void ScreenGameplayMultiplayer::Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI )
{
	// Back counts on the first press when delayed back is off. Otherwise it must be held: until
	// the slow repeat on a keyboard, until the fast repeat on other devices.
	if( MenuI.IsValid() && !m_Cancel.IsTransitioning() && MenuI.button == MENU_BUTTON_BACK &&
		( ( !PREFSMAN->m_bDelayedBack && type == IET_FIRST_PRESS ) ||
		  ( DeviceI.device == DEVICE_KEYBOARD && type == IET_SLOW_REPEAT ) || type == IET_FAST_REPEAT ) )
	{
		if( LOG )
			LOG->Trace( "Player %i went back", MenuI.player + 1 );
		StopMusic();
		// Drops messages still waiting, so that a stage end already queued cannot run beside the
		// way back.
		ClearMessageQueue();
		m_Cancel.StartTransitioning( SM_GoToScreenAfterBack );
		return;
	}

	if( type == IET_RELEASE )
		return;

	if( DeviceI.device == DEVICE_KEYBOARD && DeviceI.button == KB_F5 )
	{
		HandleScreenMessage( SM_NotesEnded );
		return;
	}

	// A held button plays only its first press, as on the gameplay screen:
	// repeats would step on the later notes under a resting foot.
	if( type != IET_FIRST_PRESS || !m_bStarted )
		return;
	if( DeviceI.device < DEVICE_JOY1 || DeviceI.device > DEVICE_JOY16 )
		return;
	// The joystick's number is the slot: DEVICE_JOY1 plays slot 0, DEVICE_JOY3 slot 2.
	const int iSlot = DeviceI.device - DEVICE_JOY1;
	ASSERT_M( iSlot >= 0 && iSlot < NUM_SLOTS, "Assertion 'mp>=0 && mp<NUM_MULTI_PLAYERS' failed" );
	if( GameI.controller == GAME_CONTROLLER_INVALID || INPUTMAPPER == nullptr )
		return;
	// The button is looked up as if pressed on the first joystick, so one mapping serves every pad
	// and only the slot tells the players apart.
	DeviceInput diFirst = DeviceI;
	diFirst.device = DEVICE_JOY1;
	GameInput gi;
	if( !INPUTMAPPER->DeviceToGame( diFirst, gi ) )
		return;
	const StyleInput si = INPUTMAPPER->GameToStyle( gi );
	if( !si.IsValid() || si.col < 0 )
		return;
	// The time of the press goes along, so the step need not be taken as made at the moment of
	// this call.
	m_Players[iSlot].StepFromInput( si.col, DeviceI.ts );
}

// Steps a slot directly, without a device or mapping. A slot or column out of range, or a stage
// not started, does nothing.
void ScreenGameplayMultiplayer::StepSlot( int iSlot, int iCol, const RageTimer &ts )
{
	if( m_bStarted && iSlot >= 0 && iSlot < NUM_SLOTS && iCol >= 0 && iCol < m_Players[iSlot].GetNoteData().GetNumTracks() )
		m_Players[iSlot].StepFromInput( iCol, ts );
}

// Closes the stage's statistics; called before the screen changes, for a finished stage and for
// one backed out of.
void ScreenGameplayMultiplayer::FinishStage( bool bBackedOut )
{
	if( GAMESTATE->IsCourseMode() && GAMESTATE->m_PlayMode != PLAY_MODE_ENDLESS )
	{
		const int iCur = GAMESTATE->GetCourseSongIndex();
		if( LOG )
			LOG->Trace( "Stage finished at index %i/%i", iCur, (int) m_apSongsQueue.size() );
		// Loads the songs never reached, so the score keepers learn of them too: leaving a course
		// of 5 at index 2 runs songs 3 and 4. Endless courses are left out.
		for( int iSong = iCur + 1; iSong < (int) m_apSongsQueue.size(); ++iSong )
		{
			if( LOG )
				LOG->Trace( "Running stats for %i", iSong );
			LoadSongNotes( iSong );
		}
	}
	// A stage backed out of is not added to the played ones.
	if( !bBackedOut )
		STATSMAN->m_vPlayedStageStats.push_back( STATSMAN->m_CurStageStats );
	if( g_SlotStatsFn )
		for( int i = 0; i < NUM_SLOTS; ++i )
			g_SlotStatsFn( i, m_PlayerStageStats[i] );
	GAMESTATE->RestoreSelectedOptions();
}

void ScreenGameplayMultiplayer::HandleScreenMessage( ScreenMessage sm )
{
	// The checkpoint keeps the text's address: a buffer of the screen's own.
	snprintf( m_szCheckpoint, sizeof( m_szCheckpoint ), "HandleScreenMessage(%i)", (int) sm );
	CHECKPOINT_M( m_szCheckpoint );
	if( sm == SM_Ready )
		GAMESTATE->m_bPastHereWeGo = true;
	else if( sm == SM_NotesEnded )
	{
		// A repeated SM_NotesEnded, from Update or the F5 key, does not start the closing
		// transition again.
		if( !m_Out.IsTransitioning() )
			m_Out.StartTransitioning( SM_GoToStateAfterCleared );
	}
	else if( sm == SM_GoToScreenAfterBack )
	{
		// The statistics are closed first, then the stage is taken back from the count, and only
		// then is the screen replaced.
		FinishStage( true );
		GAMESTATE->ResetNumStagesOfThisSong();
		if( SCREENMAN )
		{
			SCREENMAN->DeletePreparedScreens();
			SCREENMAN->SetNewScreen( THEME->GetMetric( GetName(), "PrevScreen" ) );
		}
	}
	else if( sm == SM_GoToStateAfterCleared )
	{
		FinishStage( false );
		if( SCREENMAN )
			SCREENMAN->SetNewScreen( THEME->GetMetric( GetName(), "NextScreen" ) );
	}
}
