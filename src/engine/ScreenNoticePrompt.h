#ifndef SCREEN_NOTICE_PROMPT_H
#define SCREEN_NOTICE_PROMPT_H

// A prompt with the one answer OK that Back dismisses as well: a notice that
// offers no choice (no songs to play) must not hold a player who presses
// Escape. It is themed as the plain prompt ("ScreenPrompt").

#include "engine/ScreenPrompt.h"

class ScreenNoticePrompt: public ScreenPrompt
{
public:
	ScreenNoticePrompt( ScreenMessage smSendOnPop, const CStdString &sText );

	// Pushes the notice over the current screen, as ScreenManager::Prompt
	// pushes a prompt.
	static void Show( ScreenMessage smSendOnPop, const CStdString &sText );

	void MenuBack( PlayerNumber pn ) override;
	using ScreenPrompt::MenuBack;
};

#endif
