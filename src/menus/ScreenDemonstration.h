#ifndef SCREEN_DEMONSTRATION_H
#define SCREEN_DEMONSTRATION_H

// The jukebox as an attract screen: it picks one of the game's demonstration
// styles of the types "AllowStyleTypes" names, plays one song for
// "SecondsToShow" seconds, resets the game state and goes on to
// "NextScreen".

#include "core/global.h"
#include "menus/ScreenJukebox.h"

class ScreenDemonstration: public ScreenJukebox
{
public:
	explicit ScreenDemonstration( const CStdString &sName );
	void Init() override;
	void HandleScreenMessage( ScreenMessage sm ) override;
	ScreenType GetScreenType() const override { return SCREEN_TYPE_ATTRACT; }
};

#endif
