#include "core/global.h"
#include "engine/MenuElementSeams.h"

MenuElementSeams &MENUELEMENTS()
{
	// Filled during static initialisation: made on first use.
	static MenuElementSeams s;
	return s;
}
