#ifndef SCREEN_ELEMENT_H
#define SCREEN_ELEMENT_H

// Loading one themed actor of a screen's group: the element's file made into
// an actor (a hidden stand-in when the theme has none), named.

#include "core/global.h"
#include "themes/ElementCategory.h"

class Actor;
class ActorFrame;
class Transition;

namespace ScreenElement
{
	// Never null; the caller owns the actor.
	Actor *Load( ElementCategory ec, const CStdString &sGroup, const CStdString &sElement, const CStdString &sName );
	// The font path of a screen's element, "" when the theme has none.
	// The "In", "Out" and "Cancel" transitions from the elements "in", "out"
	// and "cancel", added to the frame.
	void LoadTransitions( ActorFrame &frame, const CStdString &sGroup, Transition &In, Transition &Out, Transition &Cancel );
	CStdString FontPath( const CStdString &sGroup, const CStdString &sElement );
}

#endif
