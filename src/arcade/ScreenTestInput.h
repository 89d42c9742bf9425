#ifndef SCREEN_TEST_INPUT_H
#define SCREEN_TEST_INPUT_H

// Lists the input devices and every held device button with the game button
// it is mapped to, so an operator can check each sensor and key.

#include "core/global.h"
#include "engine/ScreenWithMenuElements.h"
#include "actors/BitmapText.h"

class ScreenTestInput: public ScreenWithMenuElements
{
public:
	explicit ScreenTestInput( const CStdString &sName );
	~ScreenTestInput() override;
	void Init() override;
	void Update( float fDeltaTime ) override;
	void Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI ) override;
	void HandleScreenMessage( ScreenMessage sm ) override;
	void MenuStart( PlayerNumber pn ) override;
	void MenuBack( PlayerNumber pn ) override;
	using ScreenWithMenuElements::MenuStart;
	using ScreenWithMenuElements::MenuBack;

	CStdString GetDevicesText() const { return m_textDevices.GetText(); }
	CStdString GetInputsText() const { return m_textInputs.GetText(); }

private:
	BitmapText m_textDevices, m_textInputs;
};

#endif
