#ifndef SCREEN_OPTIONS_H
#define SCREEN_OPTIONS_H

// The base of every screen made of option rows. One or two players move a
// cursor through a list of rows, laid out in one window or, when two players
// stand far apart, in two half windows; Left and Right change the choices.
// Values are read into the rows once when they are built and written back on
// change (rows that ask for it) or when the screen is left for the next one;
// leaving with Back writes nothing. Derived screens say where values come
// from and go, and where leaving leads.
//
// Build order: construction, Init (the framework), then Set from the derived
// Init.

#include "core/global.h"
#include "engine/ScreenWithMenuElements.h"
#include "actors/ActorFrame.h"
#include "actors/BitmapText.h"
#include "sound/RageSound.h"
#include "widgets/DualScrollBar.h"
#include "widgets/OptionRow.h"
#include "widgets/OptionsCursor.h"
#include <vector>

class OptionRowHandler;

class ScreenOptions: public ScreenWithMenuElements
{
public:
	enum NavigationMode { ThreeKey, ThreeKeyMenu, FiveKey, ToggleThreeKey, ToggleFiveKey };
	// Separate: a cursor and an explanation per player; Together: one of each.
	enum CursorMode { Separate, Together };

	explicit ScreenOptions( const CStdString &sName );
	~ScreenOptions() override;
	void Init() override;
	void Update( float fDeltaTime ) override;
	void Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI ) override;
	void HandleScreenMessage( ScreenMessage sm ) override;

	// The two lists are parallel; the handlers are borrowed and may be null
	// when the derived screen's Import/ExportOptions serve the rows.
	void Set( CursorMode cm, const std::vector<OptionRowDefinition> &vDefs, const std::vector<OptionRowHandler *> &vHands );

	int GetCurrentRow( PlayerNumber pn = PLAYER_1 ) const { return m_iCurrentRow[pn]; }
	int GetNumRows() const { return (int) m_Rows.size(); }
	OptionRow &GetRow( int i ) { return *m_Rows[i]; }
	const OptionRow &GetRow( int i ) const { return *m_Rows[i]; }
	NavigationMode GetNavigationMode() const { return m_OptionsNavigation; }
	CursorMode GetCursorMode() const { return m_InputMode; }
	bool GetMoreShown() const { return m_bMoreShown; }

	const ActorFrame &GetFrame() const { return m_framePage; }
	const OptionsCursor &GetCursor( PlayerNumber pn ) const { return m_Cursor[pn]; }
	const Actor &GetLineHighlight( PlayerNumber pn ) const { return *m_sprLineHighlight[pn]; }
	const BitmapText &GetExplanation( PlayerNumber pn ) const { return m_textExplanation[pn]; }
	const DualScrollBar &GetScrollBar() const { return m_ScrollBar; }
	const Actor &GetMore() const { return *m_sprMore; }
	// Null before Set.
	const Actor *GetDisqualify( PlayerNumber pn ) const { return m_sprDisqualify[pn]; }

	void MenuUp( PlayerNumber pn, InputEventType type ) override;
	void MenuDown( PlayerNumber pn, InputEventType type ) override;
	void MenuSelect( PlayerNumber pn, InputEventType type ) override;
	void MenuLeft( PlayerNumber pn, InputEventType type ) override;
	void MenuRight( PlayerNumber pn, InputEventType type ) override;
	void MenuStart( PlayerNumber pn, InputEventType type ) override;
	void MenuBack( PlayerNumber pn ) override;
	using ScreenWithMenuElements::MenuUp;
	using ScreenWithMenuElements::MenuDown;
	using ScreenWithMenuElements::MenuSelect;
	using ScreenWithMenuElements::MenuLeft;
	using ScreenWithMenuElements::MenuRight;
	using ScreenWithMenuElements::MenuStart;
	using ScreenWithMenuElements::MenuBack;

protected:
	virtual void ImportOptions( int iRow, const std::vector<PlayerNumber> &vpns ) = 0;
	virtual void ExportOptions( int iRow, const std::vector<PlayerNumber> &vpns ) = 0;
	virtual void UpdateOptionIcon( int iRow, PlayerNumber pn ) {}
	// The refresh after any cursor or value change.
	virtual void AfterChangeRow( PlayerNumber pn );
	// Posts SM_BeginFadingOut; a derived screen may find nowhere to go.
	virtual void RequestExit();
	virtual void GoToNextScreen() {}
	virtual void GoToPrevScreen() {}
	// Every sound and every command on the screen's actors passes here, so a
	// derived screen (or a test's) can watch them.
	virtual void PlayOptionsSound( RageSound *pSound, const CStdString &sName );
	virtual void RunActorCommand( Actor &actor, const CStdString &sCommand );

	void MoveRowRelative( PlayerNumber pn, int iDir, bool bRepeat );
	void ChangeChoiceInRow( PlayerNumber pn, int iDelta, bool bRepeat );
	void LayoutRows();
	void PlaceCursors();
	void MoveCursor( PlayerNumber pn );
	// The rows' enabled look after their enabled players changed.
	void RefreshRowsEnabled();
	bool IsEnabledForPlayer( int iRow, PlayerNumber pn ) const;
	// Each player's mark shown exactly while the game state disqualifies them.
	void RefreshDisqualified();
	CStdString GetExplanationText( int iRow ) const;
	std::vector<PlayerNumber> HumanPlayers() const;
	static bool IsHuman( PlayerNumber pn );

	NavigationMode m_OptionsNavigation = ThreeKey;

private:
	void StepToEnabledRow( PlayerNumber pn, InputEventType type, int iDir );
	bool Holding( PlayerNumber pn, MenuButton mb ) const;
	bool IsToggleMode() const { return m_OptionsNavigation == ToggleThreeKey || m_OptionsNavigation == ToggleFiveKey; }
	Actor *LoadGraphic( const CStdString &sElement, const CStdString &sName );

	CursorMode m_InputMode = Separate;
	std::vector<OptionRow *> m_Rows;
	int m_iCurrentRow[NUM_PLAYERS];
	bool m_bWasOnExit[NUM_PLAYERS];
	bool m_bGotAtLeastOneStartPressed[NUM_PLAYERS];
	bool m_bMoreShown = false;
	float m_fLockInputSecs = 0.0001f;

	ActorFrame m_framePage;
	Actor *m_sprPage = nullptr;
	OptionsCursor m_Cursor[NUM_PLAYERS];
	Actor *m_sprLineHighlight[NUM_PLAYERS] = {};
	BitmapText m_textExplanation[NUM_PLAYERS];
	DualScrollBar m_ScrollBar;
	Actor *m_sprMore = nullptr;
	Actor *m_sprDisqualify[NUM_PLAYERS] = {};
	RageSound m_SoundChangeCol, m_SoundNextRow, m_SoundPrevRow, m_SoundToggleOn, m_SoundToggleOff;

	int NUM_ROWS_SHOWN;
	std::vector<float> ROW_Y;
	float ROW_Y_OFF_SCREEN_TOP, ROW_Y_OFF_SCREEN_CENTER, ROW_Y_OFF_SCREEN_BOTTOM;
	float EXPLANATION_X[NUM_PLAYERS], EXPLANATION_Y[NUM_PLAYERS];
	CStdString EXPLANATION_ON_COMMAND[NUM_PLAYERS];
	float EXPLANATION_TOGETHER_X, EXPLANATION_TOGETHER_Y;
	CStdString EXPLANATION_TOGETHER_ON_COMMAND;
	bool SHOW_SCROLL_BAR;
	float SCROLL_BAR_HEIGHT, SCROLL_BAR_TIME, EXPLANATION_ZOOM;
	bool SHOW_EXIT_ROW, SEPARATE_EXIT_ROW;
	float SEPARATE_EXIT_ROW_Y;
	bool SHOW_EXPLANATIONS, ALLOW_REPEATING_CHANGE_VALUE_INPUT;
	float CURSOR_TWEEN_SECONDS;
};

#endif
