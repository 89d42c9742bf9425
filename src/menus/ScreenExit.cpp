/*
 * Asks the program to quit as soon as the screen is initialised.
 */
#include "core/global.h"
#include "menus/ScreenExit.h"
#include "engine/QuitFlag.h"
#include "engine/ScreenManager.h"

REGISTER_SCREEN_CLASS( ScreenExit );

void ScreenExit::Init()
{
	Screen::Init();
	RequestQuit();
}
