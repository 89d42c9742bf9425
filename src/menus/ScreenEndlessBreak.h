#ifndef SCREEN_ENDLESS_BREAK_H
#define SCREEN_ENDLESS_BREAK_H

// A rest between endless songs: pushed over the game, it shows a picture and
// counts "EndlessBreakLength" minutes down, then pops itself, handing the
// screen below SM_BreakCompleted. Start ends the break early.

#include "core/global.h"
#include "engine/Screen.h"
#include "actors/BitmapText.h"
#include "actors/Transition.h"
#include "widgets/Banner.h"

extern const ScreenMessage SM_BreakCompleted;

class ScreenEndlessBreak: public Screen
{
public:
	explicit ScreenEndlessBreak( const CStdString &sName );
	void Update( float fDeltaTime ) override;
	void Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI ) override;
	void DrawPrimitives() override;

	float GetRemainingSeconds() const { return m_fCountdownSecs; }
	CStdString GetCountdownText() const { return m_textTimeRemaining.GetText(); }

private:
	Banner m_sprBreakPicture;
	BitmapText m_textTimeRemaining;
	Transition m_In, m_Out;
	float m_fCountdownSecs = 0;
	bool m_bExiting = false;
};

#endif
