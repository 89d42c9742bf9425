#ifndef SCREEN_EDIT_MENU_H
#define SCREEN_EDIT_MENU_H

// The screen in front of the step editor: the edit menu chooses a song,
// steps type and chart, and the action opens, creates or deletes it. The
// game state is prepared for "ScreenEdit" before it opens.

#include "core/global.h"
#include "actors/BitmapText.h"
#include "editor/EditMenu.h"
#include "engine/ScreenWithMenuElements.h"

class ScreenEditMenu: public ScreenWithMenuElements
{
public:
	explicit ScreenEditMenu( const CStdString &sName );
	~ScreenEditMenu() override;
	void Init() override;
	void HandleScreenMessage( ScreenMessage sm ) override;

	void MenuUp( PlayerNumber pn ) override;
	void MenuDown( PlayerNumber pn ) override;
	// Left and right repeat while held; the rest act on the first press.
	void MenuLeft( PlayerNumber pn, InputEventType type ) override;
	void MenuRight( PlayerNumber pn, InputEventType type ) override;
	void MenuStart( PlayerNumber pn ) override;
	void MenuBack( PlayerNumber pn ) override;
	using ScreenWithMenuElements::MenuUp;
	using ScreenWithMenuElements::MenuDown;
	using ScreenWithMenuElements::MenuLeft;
	using ScreenWithMenuElements::MenuRight;
	using ScreenWithMenuElements::MenuStart;
	using ScreenWithMenuElements::MenuBack;

	const EditMenu &GetEditMenu() const { return m_Selector; }
	const BitmapText &GetExplanation() const { return m_textExplanation; }
	const BitmapText &GetNumStepsLoadedFromProfile() const { return m_textNumStepsLoadedFromProfile; }

	// Removes the chart from its song and frees it: every player's current
	// chart that it (or a generated chart of the song, made again) was is
	// cleared first.
	static void RemoveSteps( Song *pSong, Steps *pSteps );
	// The same, then at edit mode 2 the song file is written again and the
	// top screen's menu refreshed.
	static void DeleteStepsFromMemory( Song *pSong, Steps *pSteps );

private:
	void RefreshExplanationText();
	void RefreshNumStepsLoadedFromProfile();
	void DoAction();

	EditMenu m_Selector;
	BitmapText m_textExplanation, m_textNumStepsLoadedFromProfile;
};

#endif
