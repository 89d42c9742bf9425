#include "core/global.h"
#include "engine/ScreenNoticePrompt.h"
#include "engine/ScreenManager.h"

ScreenNoticePrompt::ScreenNoticePrompt( ScreenMessage smSendOnPop, const CStdString &sText ):
	ScreenPrompt( "ScreenPrompt", smSendOnPop, sText, PROMPT_OK, ANSWER_YES )
{
}

void ScreenNoticePrompt::Show( ScreenMessage smSendOnPop, const CStdString &sText )
{
	SCREENMAN->PushModalScreen( [&]() -> Screen * {
		Screen *p = new ScreenNoticePrompt( smSendOnPop, sText );
		p->Init();
		return p;
	} );
}

void ScreenNoticePrompt::MenuBack( PlayerNumber pn )
{
	// As OK: the notice's one answer, with its sound and "Out" transition.
	MenuStart( pn );
}
