#ifndef SCREEN_INSTRUCTIONS_H
#define SCREEN_INSTRUCTIONS_H

// A page of the theme shown between two screens: Start goes on to
// "NextScreen", Back returns to "PrevScreen"; nothing is taken while a
// transition runs.

#include "core/global.h"
#include "engine/ScreenWithMenuElements.h"

class ScreenInstructions: public ScreenWithMenuElements
{
public:
	explicit ScreenInstructions( const CStdString &sName ): ScreenWithMenuElements( sName ) {}
	void Init() override;
	void Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI ) override;
	void MenuStart( PlayerNumber pn ) override;
	void MenuBack( PlayerNumber pn ) override;
	using ScreenWithMenuElements::MenuStart;
	using ScreenWithMenuElements::MenuBack;
};

#endif
