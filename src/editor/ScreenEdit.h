#ifndef SCREEN_EDIT_H
#define SCREEN_EDIT_H

// The step editor: one chart of the current song edited in place from the
// keyboard, with area markers, a clipboard and one level of undo, and the
// editor's pop-up menus. Editing works on a copy of the chart, written back
// into the steps on chart switches (and saves).

#include "core/global.h"
#include "engine/ScreenWithMenuElements.h"
#include "actors/BitmapText.h"
#include "actors/Sprite.h"
#include "charts/NoteData.h"
#include "editor/EditKeyMap.h"
#include "gameplay/Background.h"
#include "gameplay/ForegroundB.h"
#include "gameplay/Player.h"
#include "gamestate/PlayerState.h"
#include "playfield/NoteField.h"
#include "sound/RageSound.h"
#include "widgets/SnapDisplay.h"
#include <memory>
#include <string>
#include <vector>

class Song;
class Steps;
class Course;
class ScoreDisplay;
struct MenuDef;

enum EditState
{
	STATE_EDITING,
	STATE_RECORDING,
	STATE_PLAYING,
	NUM_EDIT_STATES,
	STATE_INVALID = NUM_EDIT_STATES + 1
};

class ScreenEdit: public ScreenWithMenuElements
{
public:
	enum SnapMode { SNAP_NOTE_TYPE, SNAP_20THS, SNAP_96THS_SWING };
	// More non-empty cells than this in one measure are refused.
	static int &MaxNotesPerMeasure();

	explicit ScreenEdit( const CStdString &sName );
	~ScreenEdit() override;
	void Init() override;
	void Update( float fDeltaTime ) override;
	void DrawPrimitives() override;
	void Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI ) override;
	void HandleScreenMessage( ScreenMessage sm ) override;
	ScreenType GetScreenType() const override;

	void SetSongPosition( float fSeconds ) override;
	void ReloadSteps() override;
	void UnloadSteps( int iIndex ) override;

	float GetMaximumBeatForNewNote() const;
	float GetMaximumBeatForMoving() const;

	void HandleAreaMenuChoice( int iCode, const std::vector<int> &aiAnswers, bool bAllowUndo = true );
	void HandleFeatureMenuChoice( int iCode, const std::vector<int> &aiAnswers, bool bAllowUndo = true );
	void SaveUndo();
	void Undo();
	void CheckNumberOfNotesAndUndo();

	// Read-outs for tests and tools.
	EditState GetEditState() const { return m_EditState; }
	SnapMode GetSnapMode() const { return m_SnapMode; }
	NoteType GetSnapNoteType() const { return m_SnapDisplay.GetNoteType(); }
	const NoteData &GetNoteData() const { return m_NoteDataEdit; }
	NoteData &GetNoteDataForEdit() { return m_NoteDataEdit; }
	const NoteData &GetClipboard() const { return m_Clipboard; }
	bool HasUndo() const { return m_bHasUndo; }
	int GetBeginMarker() const { return m_NoteFieldEdit.m_iSelectionBeginRow; }
	int GetEndMarker() const { return m_NoteFieldEdit.m_iSelectionEndRow; }
	void SetMarkers( int iBegin, int iEnd );
	Steps *GetSteps() const { return m_pSteps; }
	float GetTrailingBeat() const { return m_fTrailingBeat; }
	float GetAutoSaveInterval() const { return m_fAutoSaveInterval; }
	const BitmapText &GetSnapModeLabel( int i ) const { return i == 0 ? m_textSnapModeLeft : m_textSnapModeRight; }
	const BitmapText &GetInputTips() const { return m_textInputTips; }
	int GetTimesTextInfoUpdated() const { return m_iTextInfoUpdates; }
	const BitmapText &GetTextInfo() const { return m_textInfo; }
	const BitmapText &GetTextCurrents() const { return m_textCurrents; }
	const BitmapText &GetTextAttacks( int i ) const { return m_textAttacks[i]; }
	// Enters a state as the play and record keys do, for tests and tools.
	void SetEditState( EditState em ) { TransitionEditState( em ); }
	// The information panel's text as it stands now.
	CStdString BuildTextInfo() const;
	// Theme and shared sounds played, by name ("AddNote", "line", "invalid").
	const std::vector<std::string> &GetSoundsPlayed() const { return m_asSoundsPlayed; }
	// The menus opened, each with its shown rows' enabled flags.
	struct OpenedMenu
	{
		CStdString sName;
		std::vector<CStdString> asRows;
		std::vector<bool> abEnabled;
	};
	const std::vector<OpenedMenu> &GetMenusOpened() const { return m_aMenusOpened; }

	// Playing and recording the marked area (ScreenEditPlay.cpp).
	void PlayMusicAtSeconds( float fSeconds );
	const NoteData &GetRecordNoteData() const { return m_NoteDataRecord; }
	Player &GetPlayer( int i ) { return m_Player[i]; }
	Course *GetAttacksFromCourse() const { return m_pAttacksFromCourse; }
	void SetAttacksFromCourse( Course *p ) { m_pAttacksFromCourse = p; }
	// The assist tick's last row checked, one for the program.
	static int &AssistTickLastRow();
	// Assist ticks scheduled, each with the row it sounds for.
	const std::vector<int> &GetAssistTickRows() const { return m_aiAssistTickRows; }
	// Where the music position comes from while playing: the music sound,
	// or (on) the screen's frames at the music rate, so that tests and
	// tools stepping frames faster than real time stay in step.
	static bool &MusicFollowsFrames();
	// Saving, autosave, reverts and exports (ScreenEditSave.cpp).
	bool IsAutoSavePending() const { return m_bAutoSavePending; }
	// Whether the chart differs from what the song file holds: Exit asks to
	// save only then. An autosave to the ".auto" files leaves it set.
	bool HasUnsavedChanges() const { return m_bUnsavedChanges; }
	// The song whose charts or timing in memory differ from its file: one
	// the edit menu has just added a chart to, or an editor left without
	// saving. An editor opened on it starts with unsaved changes. Only
	// compared, never followed.
	static const Song *&SongWithUnsavedChanges();
	// Where the next editor's cursor starts: 0, or the cursor of an editor
	// that reloaded itself. Taken (and reset) by the next editor's start.
	static float &CursorAfterReload();
	float GetAutoSaveCountdown() const { return m_fAutoSaveCountdown; }
	const CStdString &GetLuaName() const { return m_sLuaName; }
	const Song *GetSongLastSave() const { return m_pSongLastSave.get(); }
	// The built-in answers of the memory-card save screens.
	static constexpr ScreenMessage SM_SaveSucceeded = 14, SM_SaveFailed = 15;

protected:
	void TransitionEditState( EditState em );
	void InputEdit( const DeviceInput &DeviceI, InputEventType type, EditButton eb );
	void InputRecord( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const StyleInput &StyleI, EditButton eb );
	void InputPlay( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI,
		const StyleInput &StyleI, EditButton eb );
	// Playing and recording (ScreenEditPlay.cpp).
	void InitPlay();
	void PlaySelection();
	void RecordSelection();
	void SetupModifiersForPlay();
	void StartMusic( float fSeconds );
	void StopMusic();
	// Before and after the state's own steps of a transition.
	void LeavePlayState( EditState newState );
	void EnterPlayState( EditState newState );
	// The frame's music position, held steps and the end of the area.
	void UpdatePlay( float fDeltaTime );
	void UpdateAssistTick();
	void MergeRecording();
	void HandleMainMenuChoice( int iCode, const std::vector<int> &aiAnswers );
	void UpdateTextInfo();
	void InitPlayReadouts();
	void ShowPlayReadouts( bool bPlayingOrRecording );
	void UpdatePlayReadouts();

	// Saving (ScreenEditSave.cpp): code 3 saves, 24 saves and leaves.
	void SaveChart( int iSaveAction );
	bool HandleSaveMessage( ScreenMessage sm );
	void AutoSave();
	// At mode 2 a pending change goes to the ".auto" files when the program
	// is told to quit with the editor open, rather than being lost.
	void WriteOnQuit();
	void CopyToLastSave();
	void RevertToLastSave();
	bool RevertFromDisk();
	void ExportLua( const CStdString &sName, bool bSeconds );
	void ExportTimesText( bool bBeatsOnly );
	bool WriteExportFile( const CStdString &sPath, const CStdString &sText );
	// Menu and dialog answers (ScreenEditMenus.cpp); false for other messages.
	bool HandleMenuAnswer( ScreenMessage sm );
	bool HandleFeatureMenuRow( int iCode, const std::vector<int> &aiAnswers, bool bAllowUndo );
	void BackgroundChangeAnswer( const std::vector<int> &aiAnswers );
	void PreferencesAnswer( const std::vector<int> &aiAnswers );
	void OpenSongInformation();
	void ReloadEditor();

private:
	const EditKeyMap &CurrentKeyMap() const;
	bool IsHeld( EditButton eb ) const { return m_EditMappings.EditIsBeingPressed( eb ); }
	bool AreaMarked() const { return GetBeginMarker() != -1 && GetEndMarker() != -1; }
	void PlaySound( RageSound &snd, const char *szName );
	void PlayInvalid();
	void SetSnapModeLabels();
	void SnapCursorToGrid();
	void MoveCursor( EditButton eb, float fBeat, int iRow );
	bool IsMoveButton( EditButton eb ) const;
	void ColumnPressed( int iCol, int iRow );
	void TimingKey( EditButton eb, InputEventType type );
	void SwitchChart( bool bNext );
	void RandomMovie( bool bGenre );
	void TurnArea( int iTurnType );
	void CopyAreaToClipboard();
	void PasteClipboard( int iDestRow );
	void TempoArea( float fScale );
	void ConvertBeatsToPause();
	void ConvertPauseToBeats();
	void CouplesConversion( int iLowRow, int iHighRow );
	void ShiftTimingForNotes( int iRow, int iRows );

	void OpenMenu( MenuDef &def, ScreenMessage smOK );
	void OpenMainMenu();
	void OpenAreaMenu();
	void OpenFeatureMenu();
	void OpenStepsInformation();
	void OpenBackgroundChange();
	void OpenPreferences();
	void OpenCourseDisplay();

	EditState m_EditState = STATE_INVALID;
	SnapMode m_SnapMode = SNAP_NOTE_TYPE;
	Song *m_pSong = nullptr;
	Steps *m_pSteps = nullptr;
	bool m_bKeepBeatOnFocus = false;
	PlayerState m_PlayerStateEdit;
	NoteField m_NoteFieldEdit;
	NoteData m_NoteDataEdit;
	SnapDisplay m_SnapDisplay;
	BitmapText m_textSnapModeLeft, m_textSnapModeRight;
	BitmapText m_textInputTips, m_textInfo, m_textPlayRecordHelp;
	// The beat and time while playing, and one modifier list per player state.
	enum { NUM_ATTACK_LISTS = 8 };
	BitmapText m_textCurrents, m_textAttacks[NUM_ATTACK_LISTS];
	ActorFrame m_LifeFrame[2];
	Sprite m_sprPlaceholders[4];
	bool m_bTextInfoNeedsUpdate = true;
	int m_iTextInfoUpdates = 0;
	float m_fTextInfoCountdown = -1;
	float m_fTrailingBeat = 0;
	int m_iShiftAnchorRow = -1;
	NoteData m_Clipboard;
	bool m_bHasUndo = false;
	NoteData m_Undo;
	// A composite operation keeps the undo state taken before it began.
	bool m_bInComposite = false;
	RageSound m_soundAddNote, m_soundRemoveNote, m_soundChangeLine, m_soundChangeSnap, m_soundMarker, m_soundSwitch, m_soundSave;
	CStdString m_sLuaName;
	Course *m_pAttacksFromCourse = nullptr;
	float m_fAutoSaveInterval = -1, m_fAutoSaveCountdown = -1;
	bool m_bAutoSavePending = false;
	bool m_bUnsavedChanges = false;
	// A change to the chart or the song: pending for autosave and unsaved.
	void MarkChanged() { m_bAutoSavePending = m_bUnsavedChanges = true; }
	int m_iCouplesPlayer = 0;
	bool m_bCouplesModeAtStart = false;
	bool m_bReloading = false;
	int m_CurrentSaveAction = 27;
	int m_iAttackColumn = -1;
	int m_iCurrentBGLayer = 3;
	EditKeyMap m_EditMappings, m_RecordMappings, m_PlayMappings;
	std::vector<std::string> m_asSoundsPlayed;
	std::vector<OpenedMenu> m_aMenusOpened;

	// Playing and recording.
	NoteField m_NoteFieldRecord;
	NoteData m_NoteDataRecord;
	Player m_Player[NUM_MULTI_PLAYERS];
	Background m_Background;
	ForegroundB m_ForegroundB;
	Foreground m_Foreground;
	ScoreDisplay *m_pScoreDisplay[NUM_PLAYERS] = { nullptr, nullptr };
	RageSound m_soundMusic, m_soundAssistTick;
	// The music position when it follows the frames (or the sound gives none).
	bool m_bClockMusic = false;
	float m_fClockSeconds = 0;
	// Per column of the first player: the music second of its press while
	// recording, below -9000 when up.
	float m_fRecordPressSeconds[Player::MAX_COLUMNS];
	std::vector<int> m_aiAssistTickRows;
	// The state at the last save; the song copy does not own its charts.
	std::unique_ptr<Song> m_pSongLastSave;
	std::unique_ptr<Steps> m_pStepsLastSave;
	Steps *m_pStepsLastSaveOf = nullptr;
	float m_fAttackDurationSeconds = 15;
};

#endif
