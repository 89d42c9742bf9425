/*
 * Holds the one hook set, made on the first call.
 */
#include "core/global.h"
#include "gameplay/OnlineHooks.h"

OnlineHooks &ONLINEHOOKS()
{
	static OnlineHooks h;
	return h;
}
