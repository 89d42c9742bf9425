#ifndef MENU_DEF_H
#define MENU_DEF_H

// What a caller of the mini menu describes: the menu's screen name (its
// metrics group) and its rows, each with a code of the caller's, a title,
// whether it can be changed (a flag, or a callback asked after every change),
// the least edit mode in which it shows and its choices.
// Menus are usually static objects built when the program starts.

#include "core/global.h"
#include "charts/GameConstantsAndTypes.h"
#include <initializer_list>
#include <vector>

struct MenuRowDef
{
	typedef bool (*EnabledFn)();

	int iRowCode = 0;
	CStdString sName;
	bool bEnabled = true;
	EnabledFn pfnEnabled = nullptr;
	EditMode emShowIn = EDIT_MODE_PRACTICE; // shown when [Common] "EditMode" is at least this
	int iDefaultChoice = 0;
	std::vector<CStdString> choices;

	MenuRowDef() {}
	// Null choice texts are skipped; at most 40 are kept.
	MenuRowDef( int iCode, const CStdString &sName, EnabledFn pfn, EditMode emShowIn, int iDefault,
		std::initializer_list<const char *> asChoices = {} );
	MenuRowDef( int iCode, const CStdString &sName, bool bEnabled, EditMode emShowIn, int iDefault,
		std::initializer_list<const char *> asChoices = {} );

	enum { MAX_CHOICES = 40 };

private:
	void SetChoices( std::initializer_list<const char *> asChoices );
};

struct MenuDef
{
	CStdString sClassName;
	std::vector<MenuRowDef> rows;

	// Rows with empty names are dropped; at most 30 are kept.
	MenuDef( const CStdString &sName, std::initializer_list<MenuRowDef> aRows = {} );
	enum { MAX_ROWS = 30 };
};

#endif
