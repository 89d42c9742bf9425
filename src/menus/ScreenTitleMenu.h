#ifndef SCREEN_TITLE_MENU_H
#define SCREEN_TITLE_MENU_H

// The title screen: the theme's main menu with the current game's logo and
// four information texts, codes that switch theme, announcer and game on
// the spot, and two guards of the coin mode (back to the initial screen in
// pay mode without a credit; away when the coin mode changes).

#include "core/global.h"
#include "menus/ScreenSelectMaster.h"

class ScreenTitleMenu: public ScreenSelectMaster
{
public:
	explicit ScreenTitleMenu( const CStdString &sName );
	~ScreenTitleMenu() override;
	void Init() override;
	void HandleMessage( const CStdString &sMessage ) override;
	void Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI ) override;

	// 1 to 7: the place of the nearest step of the life difficulty scale.
	static int GetLifeDifficulty( float fScale );
	static CStdString GetMaxStagesText( int iSongsPerPlay, const CStdString &sStageText, bool bEventMode );

private:
	bool m_bRedirected = false;
	bool m_bCoinModeChangeHandled = false;
	CStdString m_sCoinModeMessage;
	std::vector<Actor *> m_apOwned;
};

#endif
