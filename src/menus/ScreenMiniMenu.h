#ifndef SCREEN_MINI_MENU_H
#define SCREEN_MINI_MENU_H

// A small menu of option rows pushed over the current screen (which stays
// drawn), described by a MenuDef and opened with ScreenManager::MiniMenu.
// After it pops, the caller reads the code of the row player 1 stood on and
// the choice of every shown row from the class data.

#include "core/global.h"
#include "menus/ScreenOptions.h"
#include "engine/MenuDef.h"

// Named when the program starts; the mini menu itself posts neither.
extern const ScreenMessage SM_GoToOK;
extern const ScreenMessage SM_GoToCancel;

class ScreenMiniMenu: public ScreenOptions
{
public:
	explicit ScreenMiniMenu( const CStdString &sName );
	~ScreenMiniMenu() override;

	// In place of Init: builds the shown rows from the definition.
	void LoadMenu( const MenuDef *pDef, ScreenMessage smSendOnOK, ScreenMessage smSendOnCancel );

	const std::vector<MenuRowDef> &GetShownRows() const { return m_vMenuRows; }

	// -1 until a menu has recorded its answers.
	static int s_iLastRowCode;
	// One choice per shown row.
	static std::vector<int> s_viLastAnswers;

protected:
	void ImportOptions( int iRow, const std::vector<PlayerNumber> &vpns ) override;
	void ExportOptions( int iRow, const std::vector<PlayerNumber> &vpns ) override;
	void AfterChangeRow( PlayerNumber pn ) override;
	void GoToNextScreen() override;
	void GoToPrevScreen() override;

private:
	Actor *m_pBackground = nullptr;
	ScreenMessage m_smSendOnOK = SM_None, m_smSendOnCancel = SM_None;
	std::vector<MenuRowDef> m_vMenuRows;
};

#endif
