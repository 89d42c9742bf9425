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
#include "gamestate/PlayerState.h"
#include "playfield/NoteField.h"
#include "sound/RageSound.h"
#include "widgets/SnapDisplay.h"
#include <string>
#include <vector>

class Song;
class Steps;
class Course;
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

protected:
	void TransitionEditState( EditState em );
	void InputEdit( const DeviceInput &DeviceI, InputEventType type, EditButton eb );
	void InputRecord( const DeviceInput &DeviceI, InputEventType type, EditButton eb );
	void InputPlay( const DeviceInput &DeviceI, InputEventType type, EditButton eb );
	void HandleMainMenuChoice( int iCode, const std::vector<int> &aiAnswers );
	void UpdateTextInfo();
	void InitPlayReadouts();
	void ShowPlayReadouts( bool bPlayingOrRecording );
	void UpdatePlayReadouts();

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
	int m_iCouplesPlayer = 0;
	bool m_bCouplesModeAtStart = false;
	bool m_bReloading = false;
	int m_CurrentSaveAction = 27;
	int m_iAttackColumn = -1;
	int m_iCurrentBGLayer = 3;
	EditKeyMap m_EditMappings, m_RecordMappings, m_PlayMappings;
	std::vector<std::string> m_asSoundsPlayed;
	std::vector<OpenedMenu> m_aMenusOpened;
};

#endif
