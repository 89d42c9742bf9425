/*
 * Runs the step editor as a screen with three states: editing, recording and playing. Init copies
 * the current chart into m_NoteDataEdit and enters the editing state; from then on
 * TransitionEditState is what changes m_EditState, which selects the key map and the input
 * handler. GAMESTATE's song beat doubles as the cursor, while m_fTrailingBeat holds the beat that
 * is drawn. Menus opened on top answer through HandleScreenMessage, which reads the mini menu's
 * static answers and passes them to the handler for that menu.
 */
#include "core/global.h"
#include "editor/ScreenEdit.h"
#include "editor/EditMenus.h"
#include "actors/ActorUtil.h"
#include "charts/GameManager.h"
#include "charts/Steps.h"
#include "charts/Style.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "engine/QuitFlag.h"
#include "engine/ScreenManager.h"
#include "gameplay/ScoreDisplay.h"
#include "gamestate/GameState.h"
#include "menus/ScreenMiniMenu.h"
#include "songs/Song.h"
#include "sound/GameSoundManager.h"
#include "themes/NoteSkinManager.h"
#include "themes/ScreenDimensions.h"
#include "themes/ThemeManager.h"
#include <cfloat>

REGISTER_SCREEN_CLASS( ScreenEdit );

namespace
{
float ScreenW() { return ScreenDimensions::GetScreenWidth(); }
float ScreenH() { return ScreenDimensions::GetScreenHeight(); }
}

// Returned by reference, so a caller can change the limit for the rest of the program's run.
int &ScreenEdit::MaxNotesPerMeasure()
{
	static int i = 9000;
	return i;
}

ScreenEdit::ScreenEdit( const CStdString &sName ): ScreenWithMenuElements( sName )
{
	if( LOG )
		LOG->Trace( "ScreenEdit::ScreenEdit()" );
	// Init follows both pointers without further checks, so a missing song or chart has to stop
	// the program here.
	ASSERT_M( GAMESTATE->m_pCurSong.Get() != nullptr, "Assertion 'GAMESTATE->m_pCurSong' failed" );
	ASSERT_M( GAMESTATE->m_pCurSteps[PLAYER_1].Get() != nullptr, "Assertion 'GAMESTATE->m_pCurSteps[0]' failed" );
}

const Song *&ScreenEdit::SongWithUnsavedChanges()
{
	static const Song *p = nullptr;
	return p;
}

// A static outlives the screen object, which lets one editor leave a cursor position for the next.
float &ScreenEdit::CursorAfterReload()
{
	static float f = 0;
	return f;
}

ScreenEdit::~ScreenEdit()
{
	if( LOG )
		LOG->Trace( "ScreenEdit::~ScreenEdit()" );
	// Window close, Alt+F4 and SIGTERM end the game loop with the editor
	// still open: a pending change is not dropped with it.
	if( IsQuitRequested() )
		WriteOnQuit();
	if( SOUND )
		SOUND->StopMusic();
	StopMusic();
	// Each display leaves the child list before it is deleted, so the screen never holds a pointer
	// to a freed actor. Taking the pointer by reference lets SAFE_DELETE clear the member itself.
	for( ScoreDisplay *&p: m_pScoreDisplay )
	{
		RemoveChild( p );
		SAFE_DELETE( p );
	}
}

void ScreenEdit::Init()
{
	ScreenWithMenuElements::Init();
	m_EditMappings = EditKeyMap::Make( EditKeyMap::EDITING );
	m_RecordMappings = EditKeyMap::Make( EditKeyMap::RECORDING );
	m_PlayMappings = EditKeyMap::Make( EditKeyMap::PLAYING );

	const int iEditMode = THEME->GetMetricI( "Common", "EditMode" );
	ASSERT_M( iEditMode >= 0 && iEditMode < NUM_EDIT_MODES, ssprintf( "EditMode %d is not 0, 1 or 2", iEditMode ) );

	m_SnapMode = SNAP_NOTE_TYPE;
	m_bKeepBeatOnFocus = false;
	// The song position is the cursor here: the music manager must not run
	// it on by the frame time.
	if( SOUND )
		SOUND->HandleSongTimer( false );
	m_sLuaName = "notedata";
	// The count is not a row code, so it can stand for no save action chosen yet.
	m_CurrentSaveAction = NUM_MAIN_MENU_CHOICES;
	m_bCouplesModeAtStart = PREFSMAN->m_bEditorCouplesMode.Get();
	m_bReloading = false;

	for( int p = 0; p < NUM_PLAYERS; ++p )
		if( !GAMESTATE->m_bSideIsJoined[p] )
			GAMESTATE->JoinPlayer( (PlayerNumber) p );
	// Both sides are in now: the credit text says so.
	if( SCREENMAN )
		SCREENMAN->RefreshCreditText();

	m_pSong = GAMESTATE->m_pCurSong.Get();
	m_pSteps = GAMESTATE->m_pCurSteps[PLAYER_1].Get();
	// Taken before any edit is possible, so the first saved state is the one the editor opened
	// with.
	CopyToLastSave();
	m_pAttacksFromCourse = nullptr;
	GAMESTATE->m_bPastHereWeGo = false;
	GAMESTATE->m_bEditing = true;

	// The song position that the screens before left is not a cursor.
	GAMESTATE->m_fSongBeat = CursorAfterReload();
	// Cleared once taken, so an editor opened later in the usual way starts at beat 0.
	CursorAfterReload() = 0;
	m_fTrailingBeat = GAMESTATE->m_fSongBeat;

	m_iCouplesPlayer = 0;
	m_PlayerStateEdit.m_PlayerNumber = PLAYER_1;
	const PlayerState *pFirst = GAMESTATE->m_pPlayerState[PLAYER_1];
	// Chosen and current options both start from player 1's chosen ones. They are copies, so the
	// couples skin set below does not reach player 1's own options.
	m_PlayerStateEdit.m_PlayerOptions = pFirst->m_PlayerOptions;
	m_PlayerStateEdit.m_CurrentPlayerOptions = pFirst->m_PlayerOptions;
	const bool bCouplesSkin = NOTESKIN && NOTESKIN->SkinExists( "couples" );
	LOG->Trace( bCouplesSkin ? "Couples noteskin exists" : "Couples noteskin do not exist" );
	if( bCouplesSkin && PREFSMAN->m_bEditorCouplesMode )
		m_PlayerStateEdit.m_PlayerOptions.m_sNoteSkin = m_PlayerStateEdit.m_CurrentPlayerOptions.m_sNoteSkin = "couples";
	m_PlayerStateEdit.ResetNoteSkins();

	m_iShiftAnchorRow = -1;
	// The invalid state tells the first transition that there is no earlier state, so it does not
	// replay the "On" commands of texts that are loaded only further down.
	m_EditState = STATE_INVALID;
	TransitionEditState( STATE_EDITING );

	m_SnapDisplay.SetXY( ScreenW() / 2, ScreenH() / 2 - 180 );
	m_SnapDisplay.SetZoom( 0.5f );
	m_SnapDisplay.Load();
	m_SnapDisplay.SetNoteType( NOTE_TYPE_4TH );
	AddChild( &m_SnapDisplay );

	// Editing works on this copy. The clipboard and undo buffer are given the same number of
	// tracks below so that notes can move between them column for column.
	m_pSteps->GetNoteData( m_NoteDataEdit );
	m_NoteFieldEdit.SetName( "EditNoteField" );
	m_NoteFieldEdit.SetXY( ScreenW() / 2, ScreenH() / 2 );
	m_NoteFieldEdit.SetZoom( 0.5f );
	m_NoteFieldEdit.Init( &m_PlayerStateEdit, 720 );
	// The editor's own player state is not among the game state's.
	for( const auto &it: m_PlayerStateEdit.m_BeatToNoteSkin )
		if( !it.second.empty() )
			m_NoteFieldEdit.CacheNoteSkin( it.second );
	m_NoteFieldEdit.Load( &m_NoteDataEdit, -240, 850 );
	AddChild( &m_NoteFieldEdit );
	m_Clipboard.SetNumTracks( m_NoteDataEdit.GetNumTracks() );
	m_Undo.SetNumTracks( m_NoteDataEdit.GetNumTracks() );
	m_bHasUndo = false;

	struct { BitmapText *p; const char *szName; } texts[] = { { &m_textInputTips, "InputTips" }, { &m_textInfo, "Info" },
		{ &m_textPlayRecordHelp, "PlayRecordHelp" } };
	for( auto &t: texts )
	{
		// The name is set first because the position and commands are looked up under it in the
		// screen's metrics group.
		t.p->SetName( t.szName );
		t.p->LoadFromFont( THEME->GetPathF( "ScreenEdit " + CStdString( t.szName ) ) );
		ActorUtil::SetXYFromMetrics( t.p, m_sName );
		ActorUtil::LoadAllCommands( *t.p, m_sName );
		t.p->PlayCommand( "On" );
		AddChild( t.p );
	}
	m_textInputTips.SetText( EditMenus::HelpText() );
	m_textPlayRecordHelp.SetText( THEME->GetMetric( m_sName, "PlayRecordHelpText" ) );
	m_textPlayRecordHelp.SetVisible( false );
	InitPlayReadouts();

	const int iCols = m_NoteDataEdit.GetNumTracks();
	// Puts the labels half a column outside the outermost one, at 35.2 units per column: 4 tracks
	// give 2.5 * 35.2 = 88 units either side of the centre, 8 tracks give 158.4.
	const float fLabelX = ( iCols / 2 + 0.5f ) * 35.2f;
	for( BitmapText *p: { &m_textSnapModeLeft, &m_textSnapModeRight } )
	{
		p->SetName( p == &m_textSnapModeLeft ? "SnapModeLeft" : "SnapModeRight" );
		p->LoadFromFont( THEME->GetPathF( "ScreenEdit InputTips" ) );
		p->SetXY( ScreenW() / 2 + ( p == &m_textSnapModeLeft ? -fLabelX : fLabelX ), ScreenH() / 2 - 180 );
		p->SetText( "" );
		AddChild( p );
	}
	// Placeholders the theme's commands may address; nothing is drawn in them.
	for( Actor *p: std::initializer_list<Actor *>{ &m_LifeFrame[0], &m_LifeFrame[1] } )
	{
		p->SetName( p == &m_LifeFrame[0] ? "LifeP1" : "LifeP2" );
		p->SetVisible( false );
		AddChild( p );
	}
	const char *const PLACEHOLDERS[] = { "LifeFrame", "ScoreFrame", "Lyrics", "Stage" };
	for( int i = 0; i < 4; ++i )
	{
		m_sprPlaceholders[i].SetName( PLACEHOLDERS[i] );
		AddChild( &m_sprPlaceholders[i] );
	}
	InitPlay();
	SortByDrawOrder();

	const struct { RageSound *p; const char *szName; bool bPreload; } sounds[] = { { &m_soundAddNote, "AddNote", true },
		{ &m_soundRemoveNote, "RemoveNote", true }, { &m_soundChangeLine, "line", true }, { &m_soundChangeSnap, "snap", true },
		{ &m_soundMarker, "marker", true }, { &m_soundSwitch, "switch", false }, { &m_soundSave, "save", false } };
	for( const auto &s: sounds )
		s.p->Load( THEME->GetPathS( "ScreenEdit " + CStdString( s.szName ), true ), s.bPreload );

	// Called directly instead of posted, so the panel has text at once and the 0.1 second
	// countdown starts. From then on Update and this message keep each other going.
	HandleScreenMessage( SM_UpdateTextInfo );
	m_bTextInfoNeedsUpdate = true;

	// The preference file is not range-checked, so a value out of range
	// must not stop the editor: it reads as off.
	const int iAutoSave = PREFSMAN->m_iEditorAutoSave.Get();
	if( iAutoSave < 0 || iAutoSave > 5 )
	{
		LOG->Warn( "EditorAutoSave %d is not 0 to 5 minutes; autosave is off", iAutoSave );
		m_fAutoSaveInterval = -1;
	}
	else
		m_fAutoSaveInterval = iAutoSave == 0 ? -1.0f : iAutoSave * 60.0f;
	// Minutes became seconds above, so a setting of 3 counts down from 180. Off is -1, which fails
	// the "> 0" test in Update.
	m_fAutoSaveCountdown = m_fAutoSaveInterval;
	m_bAutoSavePending = false;
	// The song may already differ from its file when the editor opens, for example after an
	// earlier editor was left without saving.
	m_bUnsavedChanges = m_pSong != nullptr && SongWithUnsavedChanges() == m_pSong;

	const Style *pStyle = GAMESTATE->GetCurrentStyle();
	if( pStyle )
		PREFSMAN->m_sLastEditedStyle.Set( pStyle->m_StyleType == STYLE_TYPE_ONE_PLAYER_TWO_SIDES ? "double" : "single" );
	PREFSMAN->m_sLastEditedDifficulty.Set( DifficultyToString( m_pSteps->GetDifficulty() ) );
	PREFSMAN->m_sLastEditedSong.Set( m_pSong->GetDisplayFullTitle() );
	PREFSMAN->SavePrefsToDisk();
}

// STATE_INVALID has no key map, so Init must have entered a state before any input arrives.
const EditKeyMap &ScreenEdit::CurrentKeyMap() const
{
	switch( m_EditState )
	{
	case STATE_EDITING: return m_EditMappings;
	case STATE_RECORDING: return m_RecordMappings;
	case STATE_PLAYING: return m_PlayMappings;
	default: FAIL_M( ssprintf( "Invalid edit state %d", (int) m_EditState ) );
	}
}

void ScreenEdit::TransitionEditState( EditState em )
{
	// m_EditState keeps the old state until the last line of this method, so both this call and
	// EnterPlayState can still see which state is being left.
	LeavePlayState( em );
	switch( em )
	{
	case STATE_EDITING:
		GAMESTATE->m_bPastHereWeGo = false;
		if( SOUND )
			SOUND->StopMusic();
		{
			// Rounds the cursor to the nearest snap line, halves going up: with a step of 0.5,
			// beat 3.3 gives floor( 3.55 / 0.5 ) = 7 and so beat 3.5. The lower bound matters when
			// playback stops ahead of beat 0: -0.7 with a step of 1 would round to -1.
			const float fStep = NoteTypeToBeat( m_SnapDisplay.GetNoteType() );
			GAMESTATE->m_fSongBeat = std::max( 0.0f, fStep * floorf( ( GAMESTATE->m_fSongBeat + fStep / 2 ) / fStep ) );
		}
		break;
	case STATE_RECORDING:
	case STATE_PLAYING:
		break;
	default:
		FAIL_M( ssprintf( "Invalid edit state %d", (int) em ) );
	}
	// The theme's overlay follows the state ("Edit", "Record", "Play").
	if( Actor *pOverlay = GetChild( "Overlay" ) )
		pOverlay->PlayCommand( em == STATE_EDITING ? "Edit" : em == STATE_RECORDING ? "Record" : "Play" );
	GAMESTATE->m_iScreenID = em == STATE_PLAYING ? 573555 : 0;
	const bool bEditing = em == STATE_EDITING;
	// A theme need not supply an underlay or overlay, hence the null check on each entry.
	for( Actor *p: std::initializer_list<Actor *>{ &m_textInputTips, &m_textInfo, &m_textSnapModeLeft, &m_textSnapModeRight,
		&m_SnapDisplay, &m_NoteFieldEdit, GetChild( "Underlay" ), GetChild( "Overlay" ) } )
		if( p )
			p->SetVisible( bEditing );
	if( bEditing && m_EditState != STATE_INVALID )
	{
		m_textInputTips.PlayCommand( "On" );
		m_textInfo.PlayCommand( "On" );
	}
	GAMESTATE->m_bEditorShowMarks = bEditing || PREFSMAN->m_bEditorShowMeasureLinesPlay;
	EnterPlayState( em );
	ShowPlayReadouts( !bEditing );
	m_EditState = em;
}

void ScreenEdit::Update( float fDeltaTime )
{
	m_PlayerStateEdit.Update( fDeltaTime );

	// The countdown runs only while editing with a change pending, so time spent playing or
	// recording does not bring an autosave closer.
	if( m_EditState == STATE_EDITING && m_fAutoSaveInterval > 0 && m_bAutoSavePending )
	{
		if( m_fAutoSaveCountdown > 0 )
			m_fAutoSaveCountdown -= fDeltaTime;
		else
			AutoSave();
	}

	if( m_fTextInfoCountdown >= 0 )
	{
		m_fTextInfoCountdown -= fDeltaTime;
		if( m_fTextInfoCountdown <= 0.0001f )
		{
			// A negative value means idle. Setting it before posting keeps the message from being
			// posted again until its handler restarts the countdown.
			m_fTextInfoCountdown = -1;
			PostScreenMessage( SM_UpdateTextInfo, 0 );
		}
	}

	// Runs before the base class updates the children, so they work with this frame's music
	// position.
	UpdatePlay( fDeltaTime );
	// Actors follow a changed music rate while playing, when asked to.
	const float fRate = PREFSMAN->m_bRateModsAffectFGChanges ? GAMESTATE->m_SongOptions.m_fMusicRate : 1.0f;
	ScreenWithMenuElements::Update( m_EditState == STATE_PLAYING ? fDeltaTime * fRate : fDeltaTime );
	UpdateAssistTick();
	if( m_EditState == STATE_PLAYING || m_EditState == STATE_RECORDING )
		UpdatePlayReadouts();

	const float fCursor = GAMESTATE->m_fSongBeat;
	const float fDist = fabsf( fCursor - m_fTrailingBeat );
	// The floor of 0.01 keeps a zero or negative scroll speed from breaking the division below.
	const float fSpeed = std::max( m_PlayerStateEdit.m_CurrentPlayerOptions.m_fScrollSpeed, 0.01f );
	// The step is so large that the drawn beat normally catches up within one frame: at 1/60
	// second and speed 1 it is about 66,667 beats. With a frame time of zero the drawn beat stays
	// where it is.
	const float fMove = fDist < 10 ? fDeltaTime * 4000000 / fSpeed : fDist * fDeltaTime * 4000000;
	if( fDist <= fMove )
		m_fTrailingBeat = fCursor;
	else
		m_fTrailingBeat += fCursor > m_fTrailingBeat ? fMove : -fMove;
}

// Everything drawn reads the song beat from GAMESTATE, so the trailing beat is swapped in for the
// length of the draw. Both values must be put back afterwards, or the cursor itself would move.
void ScreenEdit::DrawPrimitives()
{
	const float fBeat = GAMESTATE->m_fSongBeat, fVisible = GAMESTATE->m_fSongBeatVisible;
	GAMESTATE->m_fSongBeat = GAMESTATE->m_fSongBeatVisible = m_fTrailingBeat;
	ScreenWithMenuElements::DrawPrimitives();
	GAMESTATE->m_fSongBeat = fBeat;
	GAMESTATE->m_fSongBeatVisible = fVisible;
}

// Only playing counts as gameplay; recording is reported as a system menu, just like editing.
ScreenType ScreenEdit::GetScreenType() const
{
	return m_EditState == STATE_PLAYING ? SCREEN_TYPE_GAMEPLAY : SCREEN_TYPE_SYSTEM_MENU;
}

void ScreenEdit::SetSongPosition( float fSeconds )
{
	PlayMusicAtSeconds( fSeconds );
}

// The players get the working copy, so edits not yet written back to the steps are included.
void ScreenEdit::ReloadSteps()
{
	for( Player &p: m_Player )
		p.ReplaceNoteData( m_NoteDataEdit );
}

void ScreenEdit::UnloadSteps( int iIndex )
{
	if( iIndex >= 0 && iIndex < NUM_MULTI_PLAYERS )
		m_Player[iIndex].ClearNoteData();
}

float ScreenEdit::GetMaximumBeatForNewNote() const
{
	const int iEditMode = THEME->GetMetricI( "Common", "EditMode" );
	ASSERT_M( iEditMode >= 0 && iEditMode < NUM_EDIT_MODES, ssprintf( "EditMode %d is not 0, 1 or 2", iEditMode ) );
	if( iEditMode == EDIT_MODE_FULL )
		return FLT_MAX;
	// Outside full mode the limit is the first measure line after the song's last beat, in
	// measures of 4 beats: 98 gives int( 25.5 ) * 4 = 100, while 100, already on a line, gives
	// 104.
	return float( int( ( m_pSong->m_fLastBeat + 4 ) / 4 ) * 4 );
}

float ScreenEdit::GetMaximumBeatForMoving() const
{
	// A chart may hold notes past the limit for new ones, and the cursor must still be able to
	// reach them.
	return std::max( GetMaximumBeatForNewNote(), m_NoteDataEdit.GetLastBeat() );
}

void ScreenEdit::SetMarkers( int iBegin, int iEnd )
{
	// Rows are stored as given, without ordering them; -1 stands for a marker that is not set,
	// which is what AreaMarked tests.
	m_NoteFieldEdit.m_iSelectionBeginRow = iBegin;
	m_NoteFieldEdit.m_iSelectionEndRow = iEnd;
}

void ScreenEdit::PlaySound( RageSound &snd, const char *szName )
{
	// The name is logged even when the sound is not loaded, so the list shows what was asked for,
	// not what was heard.
	m_asSoundsPlayed.push_back( szName );
	if( snd.IsLoaded() )
		snd.Play();
}

void ScreenEdit::PlayInvalid()
{
	m_asSoundsPlayed.push_back( "invalid" );
	SCREENMAN->PlayInvalidSound();
}

void ScreenEdit::Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI )
{
	// Sent ahead of the checks below, so the theme hears these buttons even during a transition.
	// Held-key repeats are left out, and the controller is passed counting from 1.
	if( type != IET_SLOW_REPEAT && type != IET_FAST_REPEAT && GameI.IsValid() && GameI.button >= 9 && GameI.button <= 26 )
		BroadcastStepMessage( GameI.button, type, GameI.controller + 1 );
	if( IsTransitioning() )
		return;
	if( !DeviceI.IsValid() )
		return;
	const EditButton eb = CurrentKeyMap().DeviceToEdit( DeviceI );
	switch( m_EditState )
	{
	case STATE_EDITING:
		InputEdit( DeviceI, type, eb );
		// Set for any key, since this code does not know which ones changed something the panel
		// shows.
		m_bTextInfoNeedsUpdate = true;
		break;
	case STATE_RECORDING:
		InputRecord( DeviceI, type, GameI, StyleI, eb );
		break;
	case STATE_PLAYING:
		InputPlay( DeviceI, type, GameI, MenuI, StyleI, eb );
		break;
	default:
		FAIL_M( ssprintf( "Invalid edit state %d", (int) m_EditState ) );
	}
}

// The empty last branch does its work in its condition: HandleSaveMessage is asked first,
// HandleMenuAnswer only if that declines, and a message neither takes is dropped.
void ScreenEdit::HandleScreenMessage( ScreenMessage sm )
{
	if( sm != SM_UpdateTextInfo )
		m_bTextInfoNeedsUpdate = true;
	// These are statics left by the last mini menu, so they mean something only in the branches
	// for a menu's answer.
	const std::vector<int> &aiAnswers = ScreenMiniMenu::s_viLastAnswers;
	const int iCode = ScreenMiniMenu::s_iLastRowCode;
	if( sm == SM_UpdateTextInfo )
	{
		UpdateTextInfo();
		// Posted again from Update when 0.1 s has passed: a delayed post
		// would be handled one update after its time ran out.
		m_fTextInfoCountdown = 0.1f;
	}
	else if( sm == SM_ToNextScreen )
	{
		// A song left with changes is remembered for the next editor. The mark is cleared only
		// when it names this song, so leaving one song saved does not forget changes to another.
		if( m_bUnsavedChanges )
			SongWithUnsavedChanges() = m_pSong;
		else if( SongWithUnsavedChanges() == m_pSong )
			SongWithUnsavedChanges() = nullptr;
		GAMESTATE->m_bEditing = false;
		SCREENMAN->SetNewScreen( THEME->GetMetric( m_sName, "PrevScreen" ) );
	}
	else if( sm == SM_FocusGained )
	{
		// A screen made on top turned the song timer on again.
		if( SOUND )
			SOUND->HandleSongTimer( false );
		// Puts back the beat stored when focus was lost, in case a screen on top moved it. A
		// handler that moves the cursor on purpose sets m_bKeepBeatOnFocus, which holds for one
		// return only.
		if( !m_bKeepBeatOnFocus )
			GAMESTATE->m_fSongBeat = m_fTrailingBeat;
		m_bKeepBeatOnFocus = false;
	}
	else if( sm == SM_FocusLost )
		m_fTrailingBeat = GAMESTATE->m_fSongBeat;
	else if( sm == SM_BackFromMainMenu )
		HandleMainMenuChoice( iCode, aiAnswers );
	else if( sm == SM_BackFromAreaMenu )
	{
		// The row code is not looked at here: any answer from this menu counts as a change, both
		// for autosave and for the check on leaving.
		MarkChanged();
		HandleAreaMenuChoice( iCode, aiAnswers, true );
	}
	else if( sm == SM_BackFromVeskMenu )
	{
		MarkChanged();
		HandleFeatureMenuChoice( iCode, aiAnswers, true );
	}
	else if( sm == SM_BackFromEditHelp )
		OpenMenu( EditMenus::HelpPage2(), SM_BackFromEditHelp2 );
	else if( sm == SM_DoExit )
		StartTransitioning( SM_ToNextScreen );
	else if( HandleSaveMessage( sm ) || HandleMenuAnswer( sm ) )
	{
	}
}

