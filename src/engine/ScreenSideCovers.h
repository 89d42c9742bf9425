#ifndef SCREEN_SIDE_COVERS_H
#define SCREEN_SIDE_COVERS_H

// An overlay screen that paints black over what lies left of 0 and right of
// the logical width, for displays showing more than the logical screen.
// Named in the theme's [Common] "OverlayScreens".

#include "core/global.h"
#include "engine/Screen.h"

class ScreenSideCovers: public Screen
{
public:
	explicit ScreenSideCovers( const CStdString &sName );
	~ScreenSideCovers() override;
	void Init() override;
	// The covers never move and the screen posts itself no messages.
	void Update( float fDeltaTime ) override {}

private:
	Actor *m_pLeft;
	Actor *m_pRight;
};

#endif
