#ifndef SCREEN_SPLASH_H
#define SCREEN_SPLASH_H

// A menu-framed screen shown while the next screen is prepared behind it; it
// moves on once its "In" transition has ended and "MinimumLoadDelaySeconds"
// have passed. Start may skip the wait ("AllowStartToSkip"); Back cancels to
// "PrevScreen".

#include "core/global.h"
#include "engine/ScreenWithMenuElements.h"

class ScreenSplash: public ScreenWithMenuElements
{
public:
	explicit ScreenSplash( const CStdString &sName );
	void Init() override;
	void HandleScreenMessage( ScreenMessage sm ) override;
	void MenuStart( PlayerNumber pn ) override;
	void MenuBack( PlayerNumber pn ) override;

private:
	void PrepScreen();

	ThemeMetric<bool> ALLOW_START_TO_SKIP;
	ThemeMetric<CStdString> NEXT_SCREEN;
	ThemeMetric<CStdString> PREV_SCREEN;
	ThemeMetric<float> MINIMUM_LOAD_DELAY_SECONDS;
	ThemeMetric<bool> PREPARE_SCREEN;
};

#endif
