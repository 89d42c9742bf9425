#ifndef SCREEN_MESSAGE_H
#define SCREEN_MESSAGE_H

// The integer messages screens post to themselves and receive from the
// screen manager. Numbers up to SM_User are fixed; a named message gets the
// next free number the first time its name is seen (names start "SM_") and
// keeps it for the rest of the run.

#include "core/global.h"

typedef int ScreenMessage;

const ScreenMessage SM_None = 0;
const ScreenMessage SM_ClosingTransitionDone = 4; // a prompt's or text entry's closing transition ended
const ScreenMessage SM_MenuTimerExpired = 5;
const ScreenMessage SM_InTransitionDone = 6;      // a menu frame's "In" transition ended
const ScreenMessage SM_BeginFadingOut = 7;
const ScreenMessage SM_ToNextScreen = 8;
const ScreenMessage SM_ToPrevScreen = 9;
const ScreenMessage SM_FocusGained = 10;          // the screen has just become the top screen
const ScreenMessage SM_FocusLost = 11;            // the screen is about to be covered or removed
const ScreenMessage SM_StopMusic = 12;
const ScreenMessage SM_User = 36;                 // the last fixed number

namespace ScreenMessageHelpers
{
	// The name's number; an unseen name gets one above the highest given.
	ScreenMessage ToScreenMessage( const CStdString &sName );
	// "" when no name has the number.
	CStdString ScreenMessageToString( ScreenMessage sm );
	// Logs the highest number given and every name in name order.
	void DumpScreenMessages();
}

// A named message of a screen file, numbered when the program starts:
//   AutoScreenMessage( SM_DoneLoading );
#define AutoScreenMessage( name ) \
	static const ScreenMessage name = ScreenMessageHelpers::ToScreenMessage( #name )

#endif
