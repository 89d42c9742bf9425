#ifndef THEME_GRAPHIC_H
#define THEME_GRAPHIC_H

// The menu screens' theme graphics: the actor of a Graphics element of a
// group, or a hidden placeholder when the theme has none, so the screen's
// commands and positions still find an actor of that name.

#include "core/global.h"

class Actor;

namespace ThemeGraphic
{
	Actor *Make( const CStdString &sGroup, const CStdString &sElement, const CStdString &sActorName );
}

#endif
