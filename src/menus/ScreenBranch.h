#ifndef SCREEN_BRANCH_H
#define SCREEN_BRANCH_H

// A fork in the theme's screen flow that never shows itself: the first
// branch of "Choices" whose Lua condition holds names the next screen (and
// may set more game state on the way).

#include "core/global.h"
#include "engine/Screen.h"

class ScreenBranch: public Screen
{
public:
	explicit ScreenBranch( const CStdString &sName );
	void HandleScreenMessage( ScreenMessage sm ) override;
	bool UsesBackground() const override { return false; }

	const CStdString &GetChoice() const { return m_sChoice; }
	// The name as the metric names use it: an ASCII first letter upper-cased,
	// anything else left as it is.
	static CStdString MetricName( const CStdString &sChoice );

private:
	CStdString m_sChoice;
};

#endif
