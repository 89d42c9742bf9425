#ifndef SCREEN_TEST_LIGHTS_H
#define SCREEN_TEST_LIGHTS_H

// Cycles through the cabinet and button lamps by itself, or steps them by
// hand (Player 1: cabinet lamps, Player 2: button lamps); 20 idle seconds
// return to cycling.

#include "core/global.h"
#include "engine/ScreenWithMenuElements.h"
#include "actors/BitmapText.h"
#include "core/RageTimer.h"

class ScreenTestLights: public ScreenWithMenuElements
{
public:
	explicit ScreenTestLights( const CStdString &sName );
	~ScreenTestLights() override;
	void Init() override;
	void Update( float fDeltaTime ) override;
	void Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI ) override;
	void HandleScreenMessage( ScreenMessage sm ) override;
	void MenuLeft( PlayerNumber pn ) override;
	void MenuRight( PlayerNumber pn ) override;
	void MenuStart( PlayerNumber pn ) override;
	void MenuBack( PlayerNumber pn ) override;
	using ScreenWithMenuElements::MenuLeft;
	using ScreenWithMenuElements::MenuRight;
	using ScreenWithMenuElements::MenuStart;
	using ScreenWithMenuElements::MenuBack;

	CStdString GetText() const { return m_text.GetText(); }

private:
	void Step( PlayerNumber pn, int iDelta );

	BitmapText m_text;
	RageTimer m_timerBackToAutoCycle;
	int m_iLastCabinetLight = -1;
	int m_iLastController = -1, m_iLastButton = -1;
};

#endif
