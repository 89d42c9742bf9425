/*
 * Judges one player's presses against a private copy of the chart and passes each result on to the
 * score keepers, statistics, life meters and note field. Init binds the player to its state and
 * loads the metrics and sounds; Load, which needs both, then copies a chart and sets the cursors.
 * A press goes through StepFromInput to StepRow, which finds the closest unjudged note in the
 * column, grades its distance in time and writes the result into m_NoteData. That chart is the
 * shared memory of the judging: a note with a result is not found by a later press.
 */
#include "core/global.h"
#include "gameplay/Player.h"
#include "songs/Trail.h"
#include "charts/Game.h"
#include "charts/GameManager.h"
#include "charts/Steps.h"
#include "charts/Style.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "charts/DisplayBpms.h"
#include "core/RandomGenerator.h"
#include "core/RageTimer.h"
#include "core/RageUtil.h"
#include "engine/ScreenManager.h"
#include "gameplay/CombinedLifeMeter.h"
#include "gameplay/LifeMeter.h"
#include "gameplay/OnlineHooks.h"
#include "gameplay/ScoreDisplay.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerAI.h"
#include "gamestate/PlayerStageStats.h"
#include "gamestate/PlayerState.h"
#include "gamestate/Profile.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/ScoreKeeper.h"
#include "gamestate/StatsManager.h"
#include "input/InputMapper.h"
#include "playfield/NoteField.h"
#include "sound/GameSoundManager.h"
#include "songs/Song.h"
#include "themes/MessageManager.h"
#include "themes/ThemeManager.h"
#include <cmath>

AutoScreenMessage( SM_NotesEnded );

namespace
{
Player::PostScreenMessageFn g_pPostScreenMessage = nullptr;

// Players count from 0 in the code and from 1 in the metric names. The both-sides name has no
// player in it, so both players read the same metric.
CStdString BothSidesSuffix( bool bBothSides, PlayerNumber pn )
{
	return bBothSides ? CStdString( "BothSides" ) : ssprintf( "OneSideP%d", pn + 1 );
}

// Press times are rounded to the nanosecond, so one press gives the same
// bits through whichever frame's reading judges it.
double RoundToNanosecond( double fSeconds ) { return std::round( fSeconds * 1e9 ) / 1e9; }
}

void Player::SetPostScreenMessageFn( PostScreenMessageFn fn ) { g_pPostScreenMessage = fn; }

// A set hook takes the message in place of the top screen. With neither a hook nor a screen
// manager the message is dropped.
void Player::PostScreenMessage( ScreenMessage sm ) const
{
	if( g_pPostScreenMessage )
		g_pPostScreenMessage( sm );
	else if( SCREENMAN )
		SCREENMAN->PostMessageToTopScreen( sm, 0 );
}

Player::Player()
{
	for( float &f: m_fAutosyncOffsetSample )
		f = 0;
	m_Judgment.SetName( "Judgment" );
	AddChild( &m_Judgment );
	m_Combo.SetName( "Combo" );
	AddChild( &m_Combo );
	AddChild( &m_AttackDisplay );
	// The note field does not exist yet, so these are simply added, and the field made below
	// becomes the last child.
	GrowHoldJudgments( MAX_COLUMNS );
	PlayerAI::InitFromDisk();
	m_pNoteField = new NoteField;
	m_pNoteField->SetName( "NoteField" );
	AddChild( m_pNoteField );
	if( MESSAGEMAN )
		MESSAGEMAN->Subscribe( this, "AutosyncChanged" );
	SetFOV( 45 );
	SetVanishPoint( 0, 0 );
	SetFarDist( 1000 );
}

Player::~Player()
{
	if( MESSAGEMAN )
		MESSAGEMAN->Unsubscribe( this, "AutosyncChanged" );
	delete m_pNoteField;
	for( HoldJudgment *p: m_vpHoldJudgment )
		delete p;
}

// Wide charts get a hold judgment for every track.
void Player::GrowHoldJudgments( int iNumTracks )
{
	// The list only grows: after a wide chart, a narrower one leaves the extra judgments in place.
	// They are owned here and deleted in the destructor.
	while( (int) m_vpHoldJudgment.size() < iNumTracks )
	{
		HoldJudgment *p = new HoldJudgment;
		m_vpHoldJudgment.push_back( p );
		if( m_pNoteField != nullptr )
		{
			// Keep the note field the last child.
			RemoveChild( m_pNoteField );
			AddChild( p );
			AddChild( m_pNoteField );
		}
		else
			AddChild( p );
	}
}

void Player::HandleMessage( const CStdString &sMessage )
{
	if( sMessage == "AutosyncChanged" )
		m_iOffsetSample = 0;
}

int Player::MultiSlot() const { return m_pPlayerState->m_mp; }

// Only the player state must be given; the judging code tests the statistics, meters, score
// displays and score keepers for null before it uses them. The destructor deletes none of these
// objects, so they have to outlive the player.
void Player::Init( const CStdString &sType, PlayerState *pPlayerState, PlayerStageStats *pPlayerStageStats,
	LifeMeter *pLM, CombinedLifeMeter *pCombinedLM, ScoreDisplay *pScoreDisplay,
	ScoreDisplay *pSecondaryScoreDisplay, Inventory *pInventory, ScoreKeeper *pPrimaryScoreKeeper,
	ScoreKeeper *pSecondaryScoreKeeper )
{
	ASSERT( pPlayerState != nullptr );
	GRAY_ARROWS_Y_STANDARD.Load( sType, "ReceptorArrowsYStandard" );
	GRAY_ARROWS_Y_REVERSE.Load( sType, "ReceptorArrowsYReverse" );
	// The first index is the player, the second is 0 for one side and 1 for both. Player 0 on one
	// side therefore reads "JudgmentXOffsetOneSideP1". The suffix is passed the second index as
	// its flag.
	const ThemeMetric2D<float>::NameFn nameFn[3] = {
		[]( size_t pn, size_t b ) { return "JudgmentXOffset" + BothSidesSuffix( b, (PlayerNumber) pn ); },
		[]( size_t pn, size_t b ) { return "ComboXOffset" + BothSidesSuffix( b, (PlayerNumber) pn ); },
		[]( size_t pn, size_t b ) { return "AttackDisplayXOffset" + BothSidesSuffix( b, (PlayerNumber) pn ); } };
	JUDGMENT_X.Load( sType, nameFn[0], NUM_PLAYERS, 2 );
	COMBO_X.Load( sType, nameFn[1], NUM_PLAYERS, 2 );
	ATTACK_DISPLAY_X.Load( sType, nameFn[2], NUM_PLAYERS, 2 );
	JUDGMENT_Y.Load( sType, "JudgmentY" );
	JUDGMENT_Y_REVERSE.Load( sType, "JudgmentYReverse" );
	JUDGMENT_CENTERED_ADDY.Load( sType, "JudgmentCenteredAddY" );
	JUDGMENT_CENTERED_ADDY_REVERSE.Load( sType, "JudgmentCenteredAddYReverse" );
	COMBO_Y.Load( sType, "ComboY" );
	COMBO_Y_REVERSE.Load( sType, "ComboYReverse" );
	COMBO_CENTERED_ADDY.Load( sType, "ComboCenteredAddY" );
	COMBO_CENTERED_ADDY_REVERSE.Load( sType, "ComboCenteredAddYReverse" );
	ATTACK_DISPLAY_Y.Load( sType, "AttackDisplayY" );
	ATTACK_DISPLAY_Y_REVERSE.Load( sType, "AttackDisplayYReverse" );
	HOLD_JUDGMENT_Y_STANDARD.Load( sType, "HoldJudgmentYStandard" );
	HOLD_JUDGMENT_Y_REVERSE.Load( sType, "HoldJudgmentYReverse" );
	BRIGHT_GHOST_COMBO_THRESHOLD.Load( sType, "BrightGhostComboThreshold" );
	TAP_JUDGMENTS_UNDER_FIELD.Load( sType, "TapJudgmentsUnderField" );
	HOLD_JUDGMENTS_UNDER_FIELD.Load( sType, "HoldJudgmentsUnderField" );
	START_DRAWING_AT_PIXELS.Load( sType, "StartDrawingAtPixels" );
	STOP_DRAWING_AT_PIXELS.Load( sType, "StopDrawingAtPixels" );
	MAX_PRO_TIMING_ERROR.Load( sType, "MaxProTimingError" );

	m_pPlayerState = pPlayerState;
	m_pPlayerStageStats = pPlayerStageStats;
	m_pLifeMeter = pLM;
	m_pCombinedLifeMeter = pCombinedLM;
	m_pScoreDisplay = pScoreDisplay;
	m_pSecondaryScoreDisplay = pSecondaryScoreDisplay;
	m_pInventory = pInventory;
	m_pPrimaryScoreKeeper = pPrimaryScoreKeeper;
	m_pSecondaryScoreKeeper = pSecondaryScoreKeeper;

	m_sMessageToSendOnStep = ssprintf( "StepP%d", MultiSlot() + 1 );

	m_soundMine.Load( THEME->GetPathS( sType + " mine" ), true );
	const bool bBattle = GAMESTATE->m_PlayMode == PLAY_MODE_BATTLE || GAMESTATE->m_PlayMode == PLAY_MODE_RAVE;
	m_soundAttackLaunch.Load( THEME->GetPathS( bBattle ? sType + " battle attack launch" : sType + " course attack launch" ), true );
	m_soundAttackEnding.Load( THEME->GetPathS( bBattle ? sType + " battle attack ending" : sType + " course attack ending" ), true );

	SetMaxScrollSpeed();

	for( RageSound *pSound: { &m_soundMine, &m_soundAttackLaunch, &m_soundAttackEnding } )
	{
		RageSoundParams p = pSound->GetParams();
		GameSoundManager::SetPlayerBalance( m_pPlayerState->m_PlayerNumber, p );
		pSound->SetParams( p );
	}

	m_Combo.SetName( "Combo" );
	m_Combo.Load( m_pPlayerState, m_pPlayerStageStats );
	m_Combo.RunCommands( THEME->GetMetricA( sType, "ComboOnCommand" ) );
	m_Judgment.SetName( "Judgment" );
	m_Judgment.Load( IsPlayingBeginner() );
	m_Judgment.RunCommands( THEME->GetMetricA( sType, "JudgmentOnCommand" ) );

	m_fNoteFieldHeight = GRAY_ARROWS_Y_REVERSE - GRAY_ARROWS_Y_STANDARD;
	m_pNoteField->Init( m_pPlayerState, m_fNoteFieldHeight );
	SetFOV( 45 );
	SetVanishPoint( 0, 0 );
}

// Turns a wanted on-screen tempo into a scroll multiplier: 600 over a highest tempo of 150 gives
// 600 / 150 = 4. Zero means no tempo was asked for and leaves the multiplier alone. The displayed
// tempos count first; if they are secret or not positive, the highest actual tempo of the song, or
// of all the trail's songs, is used. A song or trail must be current whenever a tempo is set.
void Player::SetMaxScrollSpeed()
{
	PlayerOptions &po = m_pPlayerState->m_StoredPlayerOptions;
	if( po.m_fMaxScrollTempo == 0 )
		return;
	// In course modes the whole trail's tempos count, else the song's.
	const PlayerNumber pn = m_pPlayerState->m_PlayerNumber;
	const Trail *pTrail = GAMESTATE->IsCourseMode() && pn >= 0 && pn < NUM_PLAYERS ? GAMESTATE->m_pCurTrail[pn].Get() : nullptr;
	const Song *pSong = GAMESTATE->m_pCurSong;
	ASSERT( pSong != nullptr || pTrail != nullptr );
	float fMaxBPM = 0;
	DisplayBpms bpms;
	if( pTrail )
		pTrail->GetDisplayBpms( bpms );
	else
		pSong->GetDisplayBpms( bpms );
	if( !bpms.IsSecret() )
		fMaxBPM = std::max( 0.0f, bpms.GetMax() );
	if( fMaxBPM == 0 )
	{
		std::vector<const Song *> apSongs;
		if( pTrail )
		{
			for( const TrailEntry &e: pTrail->m_vEntries )
				if( e.m_pSong )
					apSongs.push_back( e.m_pSong );
		}
		else
			apSongs.push_back( pSong );
		for( const Song *p: apSongs )
		{
			float fMin, fMax;
			p->m_Timing.GetActualBPM( fMin, fMax );
			fMaxBPM = std::max( fMaxBPM, fMax );
		}
	}
	// The tempos come from the song's file: one without a positive tempo
	// keeps the multiplier it has rather than stopping the game.
	if( !( fMaxBPM > 0 ) )
	{
		LOG->Warn( "The song \"%s\" has no positive tempo; the speed for %.0f BPM is not applied.",
			pSong ? pSong->GetSongDir().c_str() : "", po.m_fMaxScrollTempo );
		return;
	}
	po.m_fScrollSpeed = po.m_fMaxScrollTempo / fMaxBPM;
}

// Takes its own copy of the chart, because judging writes results and hidden flags into the notes.
// Without bReset the note skins, combo, judgment and attack display carry on as they are.
void Player::Load( const NoteData &noteData, bool bReset )
{
	m_LastTapNoteScore = TNS_NONE;
	m_iNumTracks = noteData.GetNumTracks();
	const int iCurRow = BeatToNoteRow( GAMESTATE->m_fSongBeat );
	// One row back, so that the row the music is on still counts as not crossed.
	m_iRowLastCrossed = m_iMineRowLastCrossed = iCurRow - 1;
	// A start in mid-song begins one beat behind the music, and not before row 0: at beat 10 the
	// cursor starts at beat 9, at beat 0.5 on row 0.
	m_iMissCursorRow = std::max( 0, iCurRow - ROWS_PER_BEAT );
	m_viHoldCursorRow.assign( m_iNumTracks, std::max( 0, iCurRow - ROWS_PER_BEAT ) );
	m_bHavePrevFrame = false;
	GrowHoldJudgments( m_iNumTracks );
	if( bReset )
	{
		// The slots of the sixteen-pad screen beyond the game state's own
		// reset their own state.
		if( MultiSlot() >= 0 && MultiSlot() < NUM_MULTI_PLAYERS && GAMESTATE->m_pPlayerState[MultiSlot()] == m_pPlayerState )
			GAMESTATE->ResetNoteSkinsForPlayer( MultiSlot() );
		else
		{
			m_pPlayerState->ResetNoteSkins();
			++GAMESTATE->m_iNoteSkinChangeCount;
		}
	}

	m_NoteData.Init();
	// A battery player keeps an empty chart once failed (only then: the
	// editor plays without statistics).
	const bool bFailedBattery = GAMESTATE->m_SongOptions.m_LifeType == SongOptions::LIFE_BATTERY &&
		m_pPlayerStageStats && m_pPlayerStageStats->bFailed;
	// The empty chart still gets its tracks, so loops over the columns and the column check in
	// StepRow work as usual.
	if( !bFailedBattery )
		m_NoteData.CopyAll( noteData );
	else
		m_NoteData.SetNumTracks( noteData.GetNumTracks() );

	if( bReset )
	{
		m_Judgment.StopTweening();
		// The combo comes from the statistics instead of starting at zero, so a run carries over
		// into the newly loaded chart.
		if( m_pPlayerStageStats )
			m_Combo.SetCombo( m_pPlayerStageStats->iCurCombo, m_pPlayerStageStats->iCurMissCombo );
		m_AttackDisplay.Init( m_pPlayerState );
		m_Judgment.Reload( IsPlayingBeginner() );
	}

	ApplyTransformsAtLoad();

	const int iStart = GAMESTATE->m_bEditing ? -100 : (int) START_DRAWING_AT_PIXELS;
	const int iStop = GAMESTATE->m_bEditing ? 400 : (int) STOP_DRAWING_AT_PIXELS;
	// The field sits halfway between the two receptor heights: with -144 and 144 it is at 0, and
	// Init gave it the height 288.
	m_pNoteField->SetY( ( GRAY_ARROWS_Y_STANDARD + GRAY_ARROWS_Y_REVERSE ) / 2 );
	// The field is given the player's own chart, not the caller's, since that is the one the
	// judging marks.
	m_pNoteField->Load( &m_NoteData, iStart, iStop );
	m_pNoteField->SetName( "NoteField" );

	const PlayerOptions &po = GAMESTATE->m_pPlayerState[m_pPlayerState->m_PlayerNumber]->m_PlayerOptions;
	// Only a column 0 that is fully reversed counts; a partial reverse keeps the standard combo
	// position.
	const bool bReverse = po.GetReversePercentForColumn( 0 ) == 1;
	const Style *pStyle = GAMESTATE->GetCurrentStyle();
	const bool bBothSides = pStyle && pStyle->m_StyleType == STYLE_TYPE_ONE_PLAYER_TWO_SIDES;
	const PlayerNumber pn = m_pPlayerState->m_PlayerNumber;
	m_Combo.SetX( COMBO_X.GetValue( pn, bBothSides ) );
	m_Combo.SetY( bReverse ? COMBO_Y_REVERSE : COMBO_Y );
	m_AttackDisplay.SetX( ATTACK_DISPLAY_X.GetValue( pn, bBothSides ) - 40 );
	m_Judgment.SetX( JUDGMENT_X.GetValue( pn, bBothSides ) );

	const Song *pSong = GAMESTATE->m_pCurSong;
	// The list keeps the song's order, because a note names its keysound by index. Sounds already
	// loaded from the same path are kept, so loading the same song again does not read them again.
	m_vKeysounds.resize( pSong ? pSong->m_vsKeysoundFile.size() : 0 );
	for( size_t i = 0; i < m_vKeysounds.size(); ++i )
	{
		const CStdString sPath = pSong->GetSongDir() + pSong->m_vsKeysoundFile[i];
		RageSound &sound = m_vKeysounds[i];
		if( sound.GetLoadedFilePath() != sPath )
			sound.Load( sPath, true );
		RageSoundParams p = sound.GetParams();
		GameSoundManager::SetPlayerBalance( pn, p );
		sound.SetParams( p );
	}
}

// The first steps in the statistics decide, whatever is played after them. The current steps are
// asked only when the statistics are absent or list none.
bool Player::IsPlayingBeginner() const
{
	if( m_pPlayerStageStats && !m_pPlayerStageStats->vpPlayedSteps.empty() )
		return m_pPlayerStageStats->vpPlayedSteps[0]->GetDifficulty() == DIFFICULTY_BEGINNER;
	if( m_pPlayerState == nullptr || m_pPlayerState->m_PlayerNumber == PLAYER_INVALID )
		return false;
	const Steps *pSteps = GAMESTATE->m_pCurSteps[m_pPlayerState->m_PlayerNumber];
	return pSteps && pSteps->GetDifficulty() == DIFFICULTY_BEGINNER;
}

// The preferences scale and widen the base, and the judge scale then applies to the sum. A base of
// 0.18 with scale 1, add 0.01 and judge scale 0.5 gives (0.18 + 0.01) x 0.5 = 0.095 s; for a
// beginner under mercy the Boo window becomes 0.595 s. The result is in real seconds, not music
// seconds.
float Player::GetWindowSeconds( TimingWindow tw, float fJudgeScale, bool bBeginner )
{
	float fBase;
	switch( tw )
	{
	case TW_Marvelous: fBase = PREFSMAN->m_fJudgeWindowSecondsMarvelous; break;
	case TW_Perfect: fBase = PREFSMAN->m_fJudgeWindowSecondsPerfect; break;
	case TW_Great: fBase = PREFSMAN->m_fJudgeWindowSecondsGreat; break;
	case TW_Good: fBase = PREFSMAN->m_fJudgeWindowSecondsGood; break;
	case TW_Boo: fBase = PREFSMAN->m_fJudgeWindowSecondsBoo; break;
	case TW_Mine: fBase = PREFSMAN->m_fJudgeWindowSecondsMine; break;
	case TW_Attack: fBase = PREFSMAN->m_fJudgeWindowSecondsAttack; break;
	default: FAIL_M( ssprintf( "Invalid timing window %d", (int) tw ) );
	}
	float fSecs = ( PREFSMAN->m_fJudgeWindowScale * fBase + PREFSMAN->m_fJudgeWindowAdd ) * fJudgeScale;
	// Mercy widens the window the judge scale gave.
	if( tw == TW_Boo && bBeginner && PREFSMAN->m_bMercifulBeginner )
		fSecs += 0.5f;
	return fSecs;
}

float Player::JudgeScale() const { return m_pPlayerState->m_PlayerOptions.m_fJudgeScale; }

float Player::GetMaxStepDistanceSeconds() const
{
	return GetWindowSeconds( TW_Boo, JudgeScale(), IsPlayingBeginner() ) * GAMESTATE->m_SongOptions.m_fMusicRate;
}

// Returns the row of the first unjudged note met in the given direction, or -1. Mines and attacks
// count as notes too. The backward loop steps before it reads, because the end iterator points
// past the last note.
int Player::FindTapNoteInRange( int iCol, int iStartRow, int iEndRow, bool bForward ) const
{
	NoteData::const_iterator begin, end;
	m_NoteData.GetTapNoteRange( iCol, iStartRow, iEndRow, begin, end );
	if( bForward )
	{
		for( NoteData::const_iterator it = begin; it != end; ++it )
			if( it->second.type != TapNote::empty && it->second.result.tns == TNS_NONE )
				return it->first;
	}
	else
	{
		for( NoteData::const_iterator it = end; it != begin; )
		{
			--it;
			if( it->second.type != TapNote::empty && it->second.result.tns == TNS_NONE )
				return it->first;
		}
	}
	return -1;
}

// Distance is measured in rows, not seconds. With a note 12 rows ahead and one 10 rows behind, the
// one behind is returned; if only one side has a note, that one is returned at any distance within
// the limits.
int Player::GetClosestNote( int iCol, int iRow, int iMaxRowsAhead, int iMaxRowsBehind ) const
{
	const int iNext = FindTapNoteInRange( iCol, iRow, iRow + iMaxRowsAhead, true );
	const int iPrev = FindTapNoteInRange( iCol, iRow - iMaxRowsBehind, iRow, false );
	if( iNext == -1 )
		return iPrev;
	if( iPrev == -1 )
		return iNext;
	// On equal distance the later note wins.
	return std::abs( iRow - iNext ) > std::abs( iRow - iPrev ) ? iPrev : iNext;
}

// While this effect is on, StepRow and ReactToStepInRolls leave out their own flash calls to the
// note field.
bool Player::IsCustomNoteFlash() const
{
	return m_pPlayerState->m_CurrentPlayerOptions.m_fEffects[PlayerOptions::CustomNoteFlash] != 0;
}

// The combo has to exceed the threshold, so one equal to it is not bright yet. Without statistics
// nothing is bright.
bool Player::IsBright() const
{
	return m_pPlayerStageStats && m_pPlayerStageStats->iCurCombo > (int) BRIGHT_GHOST_COMBO_THRESHOLD;
}

void Player::StepFromInput( int iCol, const RageTimer &tm, bool bHeld )
{
	StepFromInputRow( iCol, tm, bHeld, SEARCH );
}

// The step message goes out even for a press that hit nothing, and only after the press is judged.
// Once a battery player has failed, presses are dropped without a message.
void Player::StepFromInputRow( int iCol, const RageTimer &tm, bool bHeld, int iRow )
{
	if( GAMESTATE->m_SongOptions.m_LifeType == SongOptions::LIFE_BATTERY && m_pPlayerStageStats && m_pPlayerStageStats->bFailed )
		return;
	StepRow( iCol, tm, bHeld, iRow );
	MESSAGEMAN->Broadcast( m_sMessageToSendOnStep );
}

// The index is tested against the loaded sounds, and a note whose index is outside them counts as
// having none. The mine sound then stands in if the caller wants it, and only for the first two
// slots.
void Player::PlayKeysound( const TapNote &tn, bool bMineSoundWithout )
{
	if( tn.bKeysound && tn.iKeysoundIndex >= 0 && tn.iKeysoundIndex < (int) m_vKeysounds.size() )
		m_vKeysounds[tn.iKeysoundIndex].Play();
	else if( bMineSoundWithout && MultiSlot() <= 1 )
		m_soundMine.Play();
}

// A given opponent state goes before the slot pairing. Slot 2 pairs with 2 ^ 1 = 3; a slot of -1
// gives -2, which the range test drops, so nobody is attacked.
void Player::LaunchAttackFrom( const TapNote &tn, int iRow )
{
	m_soundAttackLaunch.Play();
	const Attack attack( ATTACK_LEVEL_1, -1, tn.fAttackDurationSeconds, tn.sAttackModifiers, true, false, true );
	// Slots pair off as opponents: 0 and 1, 2 and 3, and so on.
	if( m_pOpponentState )
		GAMESTATE->LaunchAttack( m_pOpponentState, attack );
	else if( ( MultiSlot() ^ 1 ) >= 0 && ( MultiSlot() ^ 1 ) < NUM_MULTI_PLAYERS )
		GAMESTATE->LaunchAttack( MultiSlot() ^ 1, attack );
	// One launch uses up the whole row: hiding the attacks in every column keeps a human's next
	// press from launching a neighbour. Each cell is a copy and has to be written back.
	for( int t = 0; t < m_NoteData.GetNumTracks(); ++t )
	{
		TapNote cell = m_NoteData.GetTapNote( t, iRow );
		if( cell.type == TapNote::attack )
		{
			cell.result.bHidden = true;
			m_NoteData.SetTapNote( t, iRow, cell );
		}
	}
}

void Player::Step( int iCol, const RageTimer &tm, bool bHeld )
{
	StepRow( iCol, tm, bHeld, SEARCH );
}

// With SEARCH the press looks for its note around its own time; with a row it can only judge an
// unjudged note exactly there. A press that finds no note still reaches the note field and the
// rolls at the end.
void Player::StepRow( int iCol, const RageTimer &tm, bool bHeld, int iForcedRow )
{
	// The press on the line through the music's last reading; the search
	// centres on it too, at any music rate. A row a non-human steps is
	// reported at the row, exactly.
	const double fPressSeconds = RoundToNanosecond( GAMESTATE->GetSongSecondsAt( tm ) );
	const Song *pSong = GAMESTATE->m_pCurSong;
	const double fReportSeconds = iForcedRow >= 0 && pSong ? pSong->GetElapsedTimeFromBeat( NoteRowToBeat( iForcedRow ) ) : fPressSeconds;
	m_fJudgingSeconds = fReportSeconds;
	if( !m_pPlayerState->m_bAwake || iCol < 0 || iCol >= m_NoteData.GetNumTracks() )
		return;

	// Calories: the buttons held when the press is handled.
	Profile *pProfile = PROFILEMAN ? PROFILEMAN->GetProfile( m_pPlayerState->m_PlayerNumber ) : nullptr;
	// Held repeats burn nothing, so each real press is counted once.
	if( m_pPlayerStageStats && !bHeld && pProfile && INPUTMAPPER && GAMESTATE->GetCurrentStyle() )
	{
		const Style *pStyle = GAMESTATE->GetCurrentStyle();
		int iNumTracksHeld = 0;
		for( int t = 0; t < m_NoteData.GetNumTracks(); ++t )
		{
			const GameInput gi = pStyle->StyleInputToGameInput( StyleInput( m_pPlayerState->m_PlayerNumber, t ) );
			if( INPUTMAPPER->GetSecsHeld( gi ) > 0 )
				++iNumTracksHeld;
		}
		// fLow is the cost at 100 pounds and fHigh at 200, with a straight line between and
		// beyond. Two tracks held give f = 1, so 0.193 and 0.334; at 150 pounds the press adds 50
		// x 0.141 / 100 + 0.193 = 0.2635. A press whose button no longer reads as held counts as
		// one track.
		const float f = (float) std::max( iNumTracksHeld, 1 ) - 1;
		const float fLow = 0.164f * f + 0.029f, fHigh = 0.282f * f + 0.052f;
		const int iWeight = pProfile->GetCalculatedWeightPounds();
		m_pPlayerStageStats->fCaloriesBurned += ( iWeight - 100 ) * ( fHigh - fLow ) / 100 + fLow;
	}

	const float fRate = GAMESTATE->m_SongOptions.m_fMusicRate;
	const float fSongBeat = pSong ? pSong->GetBeatFromElapsedTime( (float) fPressSeconds ) : GAMESTATE->m_fSongBeat;
	const int iSongRow = BeatToNoteRow( fSongBeat );
	// The search reaches as far as one real second of music: at 2 beats a second and rate 1.5, 3
	// beats either way. This only picks the note; the windows below decide whether it is hit.
	const int iStepSearchRows = (int) lrintf( GAMESTATE->m_fCurBPS * fRate * ROWS_PER_BEAT );

	// Notes whose window closed before the press are missed first, so the
	// press never lands on them whichever frame delivers it.
	MissNotesBefore( fPressSeconds );
	// Set again so that the judging below works with this press's time, whatever the miss pass
	// left here.
	m_fJudgingSeconds = fReportSeconds;

	int iRowOfOverlappingNote = -1;
	if( iForcedRow == SEARCH )
		iRowOfOverlappingNote = GetClosestNote( iCol, iSongRow, iStepSearchRows, iStepSearchRows );
	else if( iForcedRow >= 0 && FindTapNoteInRange( iCol, iForcedRow, iForcedRow + 1, true ) == iForcedRow )
		iRowOfOverlappingNote = iForcedRow;
	TapNoteScore score = TNS_NONE;

	if( iRowOfOverlappingNote != -1 )
	{
		// This is a copy: what is changed in it reaches the chart only through SetTapNote.
		TapNote tn = m_NoteData.GetTapNote( iCol, iRowOfOverlappingNote );
		const float fStepBeat = NoteRowToBeat( iRowOfOverlappingNote );
		// The difference is divided by the rate, since the windows are in real seconds: a note at
		// 10.00 s pressed at 10.03 s at rate 1.5 gives -0.02, a late press. Without a song the
		// offset is 0.
		const double fStepSeconds = pSong ? pSong->GetElapsedTimeFromBeat( fStepBeat ) : fPressSeconds;
		// Positive is early.
		float fNoteOffset = (float) ( ( fStepSeconds - fPressSeconds ) / fRate );
		const float fSecondsFromExact = std::fabs( fNoteOffset );
		const bool bBeginner = IsPlayingBeginner();
		const float fScale = JudgeScale();
		const bool bMinesOn = m_pPlayerState->m_PlayerOptions.m_fDisableMines == 0;

		switch( m_pPlayerState->m_PlayerController )
		{
		case PC_HUMAN:
			switch( tn.type )
			{
			case TapNote::mine:
				if( bMinesOn && fSecondsFromExact <= GetWindowSeconds( TW_Mine, fScale, bBeginner ) )
					score = TNS_HIT_MINE;
				break;
			case TapNote::attack:
				if( fSecondsFromExact <= GetWindowSeconds( TW_Attack, fScale, bBeginner ) && !tn.result.bHidden )
					score = TNS_PERFECT; // a launch
				break;
			default:
				// The windows are tried from the best grade down, so the first that fits wins.
				// Outside them all the score stays TNS_NONE, and the note remains open for a later
				// press.
				if( fSecondsFromExact <= GetWindowSeconds( TW_Marvelous, fScale, bBeginner ) ) score = TNS_MARVELOUS;
				else if( fSecondsFromExact <= GetWindowSeconds( TW_Perfect, fScale, bBeginner ) ) score = TNS_PERFECT;
				else if( fSecondsFromExact <= GetWindowSeconds( TW_Great, fScale, bBeginner ) ) score = TNS_GREAT;
				else if( fSecondsFromExact <= GetWindowSeconds( TW_Good, fScale, bBeginner ) ) score = TNS_GOOD;
				else if( fSecondsFromExact <= GetWindowSeconds( TW_Boo, fScale, bBeginner ) ) score = TNS_BOO;
				break;
			}
			break;
		case PC_AUTOPLAY:
		case PC_CPU:
			// Under "disablemines" a mine is left to the miss pass untouched.
			if( tn.type == TapNote::mine && !bMinesOn )
				return;
			score = PlayerAI::GetTapNoteScore( m_pPlayerState );
			if( fSecondsFromExact > GetWindowSeconds( TW_Boo, fScale, bBeginner ) )
				score = TNS_NONE;
			if( tn.type == TapNote::mine && score != TNS_NONE && bMinesOn )
			{
				// Leave the mine to the miss pass: another one lies left of
				// it on the row, or the AI was good enough to dodge it.
				for( int t = 0; t < iCol; ++t )
					if( m_NoteData.GetTapNote( t, iRowOfOverlappingNote ).type == TapNote::mine )
						return;
				// Beside a tap or hold head the AI needs at least a Great to dodge the mine; on a
				// row without one a Good is enough.
				const TapNoteScore threshold = m_NoteData.IsThereATapOrHoldHeadAtRow( iRowOfOverlappingNote ) ? TNS_GREAT : TNS_GOOD;
				if( score >= threshold )
					return;
				score = TNS_HIT_MINE;
			}
			if( tn.type == TapNote::attack && score > TNS_GOOD )
				score = TNS_PERFECT;
			// The AI's misses are not written here; the note stays unjudged and is left to the
			// miss pass.
			if( score == TNS_MISS )
				return;
			// The grade is settled by now. This random offset of up to 0.1 s only decides between
			// Early and Late and what is stored as the note's offset.
			fNoteOffset = RandomFloat( -0.1f, 0.1f );
			break;
		default:
			// Lua can set any number; only the three controllers judge.
			LOG->Warn( "Player: controller %d does not judge", m_pPlayerState->m_PlayerController );
			return;
		}

		if( tn.type == TapNote::attack && score == TNS_PERFECT )
		{
			// A launched attack is no tap, so its score goes back to TNS_NONE.
			score = TNS_NONE;
			LaunchAttackFrom( tn, iRowOfOverlappingNote );
			// LaunchAttackFrom hid the note in the chart, but this older copy is written back
			// further down and would show it again.
			tn.result.bHidden = true;
		}

		if( score == TNS_HIT_MINE )
		{
			PlayKeysound( tn, true );
			if( m_pLifeMeter )
				m_pLifeMeter->ChangeLife( TNS_HIT_MINE );
			for( ScoreDisplay *pDisplay: { m_pScoreDisplay, m_pSecondaryScoreDisplay } )
				if( pDisplay )
					pDisplay->OnJudgment( TNS_HIT_MINE );
			if( m_pCombinedLifeMeter )
				m_pCombinedLifeMeter->ChangeLife( m_pPlayerState->m_PlayerNumber, TNS_HIT_MINE );
			// The hidden flag goes into the chart at once; the score itself is stored with the
			// other results below.
			tn.result.bHidden = true;
			m_NoteData.SetTapNote( iCol, iRowOfOverlappingNote, tn );
			if( !IsCustomNoteFlash() )
				m_pNoteField->DidTapNote( iCol, TNS_HIT_MINE, false );
		}

		// The AI's random offsets and a human's loose hits are kept out of the autosync samples.
		if( m_pPlayerState->m_PlayerController == PC_HUMAN && score >= TNS_GREAT )
			HandleAutosync( fNoteOffset );

		if( score >= TNS_BOO )
		{
			const Game *pGame = GAMESTATE->GetCurrentGame();
			if( pGame )
				score = pGame->MapTapNoteScore( score );
		}
		// This comes after the game's own mapping, so a Marvelous produced by the mapping is
		// lowered as well.
		if( score == TNS_MARVELOUS && !GAMESTATE->IsMarvelousTimingOn() )
			score = TNS_PERFECT;
		const bool bEarly = fNoteOffset > 0;

		if( score != TNS_NONE )
		{
			// Better scores have higher values and so get lower W numbers. Slots are sent counted
			// from 1, columns from 0. A hit mine sends these messages too.
			const int p = MultiSlot() + 1, w = 9 - (int) score;
			MESSAGEMAN->Broadcast( ssprintf( "Fk_P%i_W%i_%s", p, w, bEarly ? "Early" : "Late" ) );
			const CStdString sColumn = ssprintf( "Fk_P%i_%i_W%i", p, iCol, w );
			MESSAGEMAN->Broadcast( sColumn );
			if( PREFSMAN->m_bLogDebugStuff )
				LOG->Trace( "%s", sColumn.c_str() );
			MESSAGEMAN->Broadcast( ssprintf( "Fk_P%i_W%i", p, w ) );
		}

		// Mercy for beginners: an early Boo, its messages sent, only shows,
		// and the note can still be hit.
		const bool bMercy = score == TNS_BOO && bEarly && bBeginner && PREFSMAN->m_bMercifulBeginner;
		if( bMercy )
			m_Judgment.SetJudgment( TNS_BOO, true );
		else
		{
			tn.result.tns = score;
			if( score != TNS_NONE && score != TNS_MISS )
			{
				// The stored sign is the reverse of fNoteOffset: a press 0.02 s late is kept as
				// +0.02.
				tn.result.fTapNoteOffset = -fNoteOffset;
				// Before the score keepers run: their step-status report
				// carries this offset.
				if( ONLINEHOOKS().SetLastStepOffset )
					ONLINEHOOKS().SetLastStepOffset( m_pPlayerState->m_PlayerNumber, tn.result.fTapNoteOffset );
				// The error is in whole milliseconds without a sign, so early and late presses do
				// not cancel out in the sum: 0.0234 s adds 23. The cap limits what one bad hit can
				// add.
				const int iError = std::min( (int) lrintf( fSecondsFromExact * 1000 ), (int) MAX_PRO_TIMING_ERROR );
				if( m_pPlayerStageStats )
				{
					m_pPlayerStageStats->iStepTimingSum += iError;
					const Game *pGame = GAMESTATE->GetCurrentGame();
					if( pGame && pGame->m_bCountNotesSeparately )
					{
						// The three lists grow together, so one index gives a hit's offset in
						// milliseconds, its row and its song in the course.
						m_pPlayerStageStats->vfStepOffsets.push_back( 1000 * tn.result.fTapNoteOffset );
						m_pPlayerStageStats->viStepRows.push_back( iRowOfOverlappingNote );
						m_pPlayerStageStats->viStepSongs.push_back( GAMESTATE->GetCourseSongIndex() );
					}
				}
			}
			// The result must be in the chart before the row is tested below, or this note would
			// still count as open and the row would not be completed.
			m_NoteData.SetTapNote( iCol, iRowOfOverlappingNote, tn );
			for( ScoreKeeper *pKeeper: { m_pPrimaryScoreKeeper, m_pSecondaryScoreKeeper } )
				if( pKeeper )
					pKeeper->HandleTapScore( score );
			if( ( tn.type == TapNote::tap || tn.type == TapNote::hold_head ) && IsRowCompletelyJudged( iRowOfOverlappingNote ) )
				OnRowCompletelyJudged( iRowOfOverlappingNote );
			m_LastTapNoteScore = score;
		}
	}

	// The field hears of every press that gets this far, with TNS_NONE when nothing was hit.
	if( !IsCustomNoteFlash() )
		m_pNoteField->Step( iCol, score );
	// A hit mine played its sound already: starting it again here would
	// sound it twice at once.
	if( score != TNS_NONE && score != TNS_HIT_MINE && iRowOfOverlappingNote != -1 )
		PlayKeysound( m_NoteData.GetTapNote( iCol, iRowOfOverlappingNote ), false );

	// Rolls come last, so a roll whose head this very press hit is already seen as stepped on.
	ReactToStepInRolls( iCol, iSongRow );
}

// Refills the rolls that a press in this column keeps alive and notes how far each stepped-on hold
// or roll has been held. Heads with a final hold result are passed over. The notes are changed in
// place through the iterator, so nothing has to be written back.
void Player::ReactToStepInRolls( int iCol, int iSongRow )
{
	NoteData::iterator begin, end;
	m_NoteData.GetTapNoteRangeInclusive( iCol, std::max( 0, iSongRow - ROWS_PER_BEAT ), iSongRow + 1, begin, end );
	for( NoteData::iterator it = begin; it != end; ++it )
	{
		TapNote &tn = it->second;
		if( tn.type != TapNote::hold_head || tn.HoldResult.hns != HNS_NONE )
			continue;
		const bool bSteppedOn = tn.result.tns != TNS_NONE && tn.result.tns != TNS_MISS;
		// The row is capped at the tail: for a head at row 96 lasting 48 rows, a press at row 150
		// stores 144. A hold whose life has run out keeps its old row.
		if( bSteppedOn && tn.HoldResult.fLife != 0 )
			tn.HoldResult.iLastHeldRow = std::min( iSongRow, it->first + tn.iDuration );
		// The range reaches past the press's row, and a roll that starts after it is not refilled
		// yet.
		if( it->first > iSongRow )
			continue;
		switch( tn.subType )
		{
		// A press does not refill a plain hold; only rolls live on repeated presses.
		case TapNote::hold_head_hold:
			break;
		case TapNote::hold_head_roll:
			tn.HoldResult.fLife = 1.0f;
			if( !IsCustomNoteFlash() )
				m_pNoteField->DidHoldNote( iCol, HNS_OK, IsBright() );
			break;
		default:
			FAIL_M( ssprintf( "Invalid hold subtype %d", (int) tn.subType ) );
		}
	}
}
