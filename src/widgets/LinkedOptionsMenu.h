#ifndef LINKED_OPTIONS_MENU_H
#define LINKED_OPTIONS_MENU_H

// A paged vertical list of text rows with a cursor, one of several menus
// linked left to right: left and right move along a menu, past either end
// (with "MenuWrapping") to the neighbouring menu that has rows, and select
// jumps to the next menu to the right. Only the focused menu shows its
// cursor. The host owns, links and fills the menus and acts on the choices.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "actors/BitmapText.h"
#include "charts/GameInput.h"
#include "engine/ScreenMessage.h"
#include "input/InputFilter.h"
#include "sound/RageSound.h"
#include "themes/ThemeMetric.h"
#include "widgets/OptionsCursor.h"
#include <memory>
#include <vector>

class LinkedOptionsMenu: public ActorFrame
{
public:
	// What Input did.
	enum Result { MOVED = 0, SWITCHED_LEFT = 1, SWITCHED_RIGHT = 2, BLOCKED = 3, IGNORED = 6 };

	LinkedOptionsMenu() {}
	~LinkedOptionsMenu() override;

	// After the host named the menu: its name is its metrics group and
	// the class of its elements. "RowsPerPage" below 1 is fatal.
	void Load( LinkedOptionsMenu *pLeft, LinkedOptionsMenu *pRight );
	void SetChoices( const std::vector<CStdString> &asChoices );
	void Focus();
	void Unfocus();
	void SetSelection( int iNewSelection );
	int Input( const MenuInput &MenuI, LinkedOptionsMenu *&pFocusedOut );
	LinkedOptionsMenu *SwitchMenuRight() { return SwitchMenu( true ); }
	LinkedOptionsMenu *SwitchMenuLeft() { return SwitchMenu( false ); }
	CStdString GetCurrentSelection() const;

	// The message posted to the top screen when the focused menu empties.
	void SetChangeMenuMessage( ScreenMessage sm ) { m_smChangeMenu = sm; }

	bool HasFocus() const { return m_bFocus; }
	int GetCurrentIndex() const { return m_iCurrentSelection; }
	int GetCurPage() const { return m_iCurPage; }
	int GetNumRows() const { return (int) m_Rows.size(); }
	const BitmapText &GetRow( int i ) const { return *m_Rows[i]; }
	bool IsIndicatorUpShown() const { return m_bIndicatorUpShown; }
	bool IsIndicatorDownShown() const { return m_bIndicatorDownShown; }
	const OptionsCursor &GetCursor() const { return m_Cursor; }

	// The nearest menu that way with rows; else the first with rows from
	// the far end; else this menu.
	LinkedOptionsMenu *NextMenuRight() { return NextMenu( true ); }
	LinkedOptionsMenu *NextMenuLeft() { return NextMenu( false ); }

private:
	LinkedOptionsMenu *NextMenu( bool bRight );
	LinkedOptionsMenu *SwitchMenu( bool bRight );
	void ClearRows();
	void ChangePage( int iNewPage );
	int MoveSelection( int iDir );
	int GetNumPages() const;

	std::vector<std::unique_ptr<BitmapText>> m_Rows;
	OptionsCursor m_Cursor;
	ActorFrame m_Frame;
	std::unique_ptr<Actor> m_pPage;
	std::unique_ptr<Actor> m_pLineHighlight;
	std::unique_ptr<Actor> m_pIndicatorUp, m_pIndicatorDown;
	bool m_bIndicatorUpShown = false, m_bIndicatorDownShown = false;
	bool m_bFocus = false;
	int m_iCurrentSelection = -1;
	int m_iCurPage = 0;
	ScreenMessage m_smChangeMenu = SM_None;
	RageSound m_soundChangeRow, m_soundSwitchMenu;

	ThemeMetric<float> ROW_OFFSET_X, ROW_OFFSET_Y, ROW_SPACING_Y, CURSOR_OFFSET_X;
	ThemeMetric<bool> MENU_WRAPPING;
	ThemeMetric<int> ROWS_PER_PAGE;

	LinkedOptionsMenu *m_pLeftMenu = nullptr, *m_pRightMenu = nullptr;
};

#endif
