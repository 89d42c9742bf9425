#ifndef SCREEN_DEBUG_OVERLAY_H
#define SCREEN_DEBUG_OVERLAY_H

// An overlay screen of developer and operator switches: holding F3 shows
// the menu, and a number or letter key then triggers its line; F8, F7 and
// F6 step autoplay, the assist tick and autosync during gameplay. Named in
// the theme's [Common] "OverlayScreens".

#include "core/global.h"
#include "actors/BitmapText.h"
#include "actors/Quad.h"
#include "engine/Screen.h"

class ScreenDebugOverlay: public Screen
{
public:
	enum { NUM_LINES = 23 };

	explicit ScreenDebugOverlay( const CStdString &sName );
	~ScreenDebugOverlay() override;
	void Init() override;
	void Update( float fDeltaTime ) override;
	bool OverlayInput( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI ) override;

	// The clock of the halt warning and the uptime line (seconds); null
	// puts back the system layer's clock.
	typedef float (*ClockFn)();
	static void SetClock( ClockFn pfn );
	// Whether the menu is shown, the game halted, the sound muted.
	static bool IsShown();
	static bool IsHalted();
	static bool IsMuted();
	// Forgets the shown, halted and muted states (a fresh run, for tests).
	static void ResetState();

	const BitmapText &GetButtonText( int i ) const { return m_textButton[i]; }
	const BitmapText &GetFunctionText( int i ) const { return m_textFunction[i]; }

private:
	void UpdateText();
	void DoAction( int iLine );
	CStdString GetLineValue( int iLine ) const;
	bool IsLineOn( int iLine ) const;

	bool m_bRAltHeld = false;
	Quad m_quadBackground;
	BitmapText m_textHeader;
	BitmapText m_textButton[NUM_LINES];
	BitmapText m_textFunction[NUM_LINES];
};

#endif
