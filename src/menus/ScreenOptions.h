#ifndef SCREEN_OPTIONS_H
#define SCREEN_OPTIONS_H

// The screen of option rows: one row per definition, a cursor per player;
// up and down move between rows, left and right change the current row's
// choice (held, they repeat). Start leaves through the "Out" transition and
// exports every row for the human players; Back leaves through "Cancel".
// Subclasses say what the rows import and export, and where leaving goes.

#include "core/global.h"
#include "engine/ScreenWithMenuElements.h"
#include "actors/Quad.h"
#include "sound/RageSound.h"
#include "widgets/OptionRow.h"
#include <vector>

class OptionRowHandler;

class ScreenOptions: public ScreenWithMenuElements
{
public:
	explicit ScreenOptions( const CStdString &sName );
	~ScreenOptions() override;
	void Init() override;
	void HandleScreenMessage( ScreenMessage sm ) override;

	// One row per definition; a handler may be null (the screen's own
	// Import/ExportOptions serve the row).
	void Set( const std::vector<OptionRowDefinition> &defs, const std::vector<OptionRowHandler *> &handlers );

	int GetCurrentRow( PlayerNumber pn = PLAYER_1 ) const { return m_iCurrentRow[pn]; }
	int GetNumRows() const { return (int) m_Rows.size(); }
	OptionRow &GetRow( int i ) { return *m_Rows[i]; }
	const OptionRow &GetRow( int i ) const { return *m_Rows[i]; }

	void MenuUp( PlayerNumber pn, InputEventType type ) override;
	void MenuDown( PlayerNumber pn, InputEventType type ) override;
	void MenuLeft( PlayerNumber pn, InputEventType type ) override;
	void MenuRight( PlayerNumber pn, InputEventType type ) override;
	void MenuStart( PlayerNumber pn ) override;
	void MenuBack( PlayerNumber pn ) override;
	using ScreenWithMenuElements::MenuStart;
	using ScreenWithMenuElements::MenuBack;

protected:
	virtual void ImportOptions( int iRow, const std::vector<PlayerNumber> &vpns ) {}
	virtual void ExportOptions( int iRow, const std::vector<PlayerNumber> &vpns ) {}
	// After the cursor moved to another row or a row's choice changed.
	virtual void AfterChangeRow( PlayerNumber pn );
	virtual void GoToNextScreen();
	virtual void GoToPrevScreen();
	// The rows' dimmed or plain look after their enabled players changed.
	void RefreshRowsEnabled();

private:
	void MoveRow( PlayerNumber pn, int iDir );
	void ChangeValue( PlayerNumber pn, int iDir );
	void PositionCursors();

	std::vector<OptionRow *> m_Rows;
	std::vector<OptionRowHandler *> m_Handlers;
	int m_iCurrentRow[NUM_PLAYERS] = {};
	Quad m_Cursor[NUM_PLAYERS];
	Actor *m_pFrame = nullptr;
	RageSound m_sndChange, m_sndNext, m_sndPrev, m_sndToggleOn, m_sndToggleOff;
	bool m_bLeaving = false;
};

#endif
