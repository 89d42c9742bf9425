#ifndef SCREEN_EDIT_COURSES_MENU_H
#define SCREEN_EDIT_COURSES_MENU_H

// The course editor's screen: the course menu and an explanation. Changes
// stay in memory until the menu's "Save Current Course".

#include "core/global.h"
#include "actors/BitmapText.h"
#include "editor/EditCoursesMenu.h"
#include "engine/ScreenWithMenuElements.h"

class ScreenEditCoursesMenu: public ScreenWithMenuElements
{
public:
	explicit ScreenEditCoursesMenu( const CStdString &sName );
	~ScreenEditCoursesMenu() override;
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

	EditCoursesMenu &GetMenu() { return m_Menu; }
	const BitmapText &GetExplanation() const { return m_textExplanation; }

private:
	EditCoursesMenu m_Menu;
	BitmapText m_textExplanation;
};

#endif
