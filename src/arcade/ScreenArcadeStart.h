#ifndef SCREEN_ARCADE_START_H
#define SCREEN_ARCADE_START_H

// The cabinet's first screen: finds the I/O board on the USB buses, checks
// it opens and installs its input driver, then waits for the memory-card
// hub. A missing hub is a warning that counts itself away; a board that
// will not open holds the screen until the operator presses Start.

#include "core/global.h"
#include "actors/BitmapText.h"
#include "engine/ScreenWithMenuElements.h"

class ScreenArcadeStart: public ScreenWithMenuElements
{
public:
	explicit ScreenArcadeStart( const CStdString &sName );
	~ScreenArcadeStart() override;
	void Init() override;
	void Update( float fDeltaTime ) override;
	void Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI ) override;
	void HandleScreenMessage( ScreenMessage sm ) override;
	void MenuStart( PlayerNumber pn ) override;
	void MenuBack( PlayerNumber pn ) override {}

	const CStdString &GetMessageText() const { return m_sMessage; }
	float GetTimer() const { return m_fTimer; }

private:
	bool LoadIOBoard();
	bool CheckHub();

	BitmapText m_Error;
	CStdString m_sMessage;
	float m_fTimer = 0;
	bool m_bBoardOK = true;
	bool m_bHubOK = false;
};

#endif
