#ifndef SCREEN_EXIT_H
#define SCREEN_EXIT_H

// The theme's way out: the program quits at the next frame.

#include "core/global.h"
#include "engine/Screen.h"

class ScreenExit: public Screen
{
public:
	explicit ScreenExit( const CStdString &sName ): Screen( sName ) {}
	void Init() override;
};

#endif
