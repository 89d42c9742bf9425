#ifndef SCREEN_LOGO_H
#define SCREEN_LOGO_H

// An attract screen showing the current game's logo ("ScreenLogo" graphic
// named after the game); it ends by its menu timer.

#include "core/global.h"
#include "menus/ScreenAttract.h"
#include "actors/Sprite.h"

class ScreenLogo: public ScreenAttract
{
public:
	explicit ScreenLogo( const CStdString &sName );
	void Init() override;

private:
	Sprite m_sprLogo;
};

#endif
