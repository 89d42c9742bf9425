#ifndef MENU_TIMER_H
#define MENU_TIMER_H

// The countdown of a menu screen: two texts formatted by the theme's Lua
// functions, a warning command at each whole second near the end, a tick,
// the announcer's "hurry up" at 5.5 seconds, and SM_MenuTimerExpired posted
// to the top screen when the time is up. Screens may pause, stop, disable
// (a frozen 99.99) and briefly stall it within a budget per timer.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "actors/BitmapText.h"
#include "engine/MenuElementSeams.h"
#include "sound/RageSound.h"
#include "themes/ActorCommands.h"
#include "themes/LuaExpression.h"
#include "themes/ThemeMetric.h"

class MenuTimer: public ActorFrame, public MenuElementSeams::Timer
{
public:
	// Fatal when a format metric does not evaluate to a function.
	MenuTimer();
	~MenuTimer() override;

	void Update( float fDeltaTime ) override;

	Actor &GetActor() override { return *this; }
	void SetSeconds( float fSeconds ) override;
	float GetSeconds() const override { return m_fSecondsLeft; }
	void Start() override { m_bPaused = false; }
	void Pause() override { m_bPaused = true; }
	void Stop() override;
	void Disable() override;
	void Stall() override;
	void EnableStealth( bool bStealth ) override;

	bool IsPaused() const { return m_bPaused; }
	float GetStallSeconds() const { return m_fStallSeconds; }
	const BitmapText &GetText( int i ) const { return m_text[i]; }
	// The warning command the last update ran, or -1.
	int GetLastWarning() const { return m_iLastWarning; }

	// Where "hurry up" is played from the announcer's folder; tests listen
	// here. Null restores the announcer and music manager.
	typedef void (*PlayAnnouncerFn)( const CStdString &sFolder );
	// Tests only: by default the announcer plays through the music manager.
	static void SetPlayAnnouncerFn( PlayAnnouncerFn pfn );

private:
	void SetText( float fSeconds );

	float m_fSecondsLeft = 99.99f;
	// The time before the last frame's step.
	float m_fBeforeLastStep = 99.99f;
	float m_fStallSeconds = 0;
	float m_fStallSecondsLeft = 0;
	bool m_bPaused = false;
	int m_iLastWarning = -1;
	BitmapText m_text[2];
	LuaExpression m_exprFormatText[2];
	// A format function that failed is reported once; its text is kept.
	bool m_bFormatFailed[2] = { false, false };
	RageSound m_soundBeep;

	ThemeMetric<int> WARNING_START;
	ThemeMetric<int> WARNING_BEEP_START;
	ThemeMetric<float> MAX_STALL_SECONDS;
	ThemeMetric1D<apActorCommands> m_WarningCommands;
};

#endif
