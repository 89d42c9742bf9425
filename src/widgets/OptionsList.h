#ifndef OPTIONS_LIST_H
#define OPTIONS_LIST_H

// The pop-up menu through which one player changes options without leaving
// the screen: one line of option-row handlers per page, whose choices either
// set a value or open another line as a sub-menu, nested to any depth. Every
// change is written to the game state at once. The host opens and closes it
// and feeds it the player's menu input while it is open; the list tells the
// theme what happened through "OptionsList...P%d" broadcasts.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "charts/GameInput.h"
#include "input/DeviceInput.h"
#include "input/InputFilter.h"
#include "sound/RageSound.h"
#include "widgets/OptionListRow.h"
#include "widgets/OptionRowDefinition.h"
#include <map>
#include <memory>
#include <set>
#include <vector>

class OptionRowHandler;

class OptionsList: public ActorFrame
{
public:
	OptionsList();
	~OptionsList() override;

	// The actor must bear its name: "TopMenus", "DirectLines" and the
	// "Line" metrics come from that group, "TopMenu" and "cursor" from
	// sType. A line no handler accepts, or a "TopMenu" naming no loaded
	// line, is fatal.
	void Load( const CStdString &sType, PlayerNumber pn );
	void Open();
	void Close();
	bool IsOpened() const { return !m_asMenuStack.empty(); }
	void Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI );
	// True when the list closed.
	bool Start();
	void Push( const CStdString &sDest );
	void Pop();
	void SwitchMenu( int iDir );
	void SelectItem( const CStdString &sRowName, int iMenuItem );
	void ImportRow( const CStdString &sRow );
	void ExportRow( const CStdString &sRow );
	int GetOneSelection( const CStdString &sRow, bool bAllowFail = false ) const;
	void InitState() override;

	void SetLinked( OptionsList *pLinked ) { m_pLinked = pLinked; }
	PlayerNumber GetPlayer() const { return m_pn; }
	const std::vector<CStdString> &GetMenuStack() const { return m_asMenuStack; }
	const std::vector<CStdString> &GetLoadedRows() const { return m_asLoadedRows; }
	int GetMenuStackSelection() const { return m_iMenuStackSelection; }
	const std::vector<bool> &GetSelections( const CStdString &sRow ) const { return m_bSelections.at( sRow ); }
	const OptionListRow &GetCurrentPage() const { return m_Row[m_iCurrentRow]; }
	const OptionRowHandler *GetHandler( const CStdString &sRow ) const;
	const OptionRowDefinition *GetDefinition( const CStdString &sRow ) const;
	bool IsDirectRow( const CStdString &sRow ) const { return m_setDirectRows.count( sRow ) != 0; }
	bool StartIsDown() const { return m_bStartIsDown; }
	const Actor *GetCursor() const { return m_pCursor.get(); }

private:
	friend class OptionListRow;
	CStdString GetCurrentRow() const;
	const OptionRowHandler *GetCurrentHandler() const;
	const OptionRowDefinition &GetDef( const OptionRowHandler *pHandler ) const;
	int GetOneSelectionOf( const OptionRowHandler *pHandler, bool bAllowFail ) const;
	void SelectionsChanged( const CStdString &sRowName );
	void UpdateMenuFromSelections();
	void SetDefaultCurrentRow();
	void SwitchToCurrentRow();
	void TweenOnCurrentRow( bool bForward );
	void PositionCursor();
	void Broadcast( const char *szMessage, PlayerNumber pn ) const;

	CStdString m_TopMenu;
	OptionsList *m_pLinked = nullptr;
	bool m_bStartIsDown = false;
	bool m_bAcceptStartRelease = false;
	std::vector<CStdString> m_asLoadedRows;
	std::map<CStdString, std::unique_ptr<OptionRowHandler>> m_Rows;
	std::map<const OptionRowHandler *, OptionRowDefinition> m_RowDefs;
	std::map<CStdString, std::vector<bool>> m_bSelections;
	std::set<CStdString> m_setDirectRows;
	std::set<CStdString> m_setTopMenus;
	PlayerNumber m_pn = PLAYER_INVALID;
	std::unique_ptr<Actor> m_pCursor;
	OptionListRow m_Row[2];
	int m_iCurrentRow = 0;
	std::vector<CStdString> m_asMenuStack;
	int m_iMenuStackSelection = 0;
	RageSound m_SoundLeft, m_SoundRight, m_SoundOpenMenu, m_SoundCloseMenu, m_SoundPush, m_SoundPop, m_SoundStart;
};

#endif
