/*
 * Holds the one hook set, built on the first call.
 */
#include "core/global.h"
#include "input/InputHooks.h"

InputHooks &INPUTHOOKS()
{
	static InputHooks g_Hooks;
	return g_Hooks;
}
