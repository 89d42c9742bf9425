#ifndef SCREEN_SAVE_SYNC_H
#define SCREEN_SAVE_SYNC_H

// A yes/no prompt describing the sync changes against the game state's
// baseline; yes saves them (the song file, the preferences), no reverts.

#include "core/global.h"
#include "engine/ScreenPrompt.h"

class ScreenSaveSync: public ScreenPrompt
{
public:
	explicit ScreenSaveSync( const CStdString &sName );
	// The question, from the current song (when there is one) and the
	// machine offset.
	static CStdString GetQuestion();
};

#endif
