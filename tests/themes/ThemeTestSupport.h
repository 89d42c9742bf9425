#ifndef THEME_TEST_SUPPORT_H
#define THEME_TEST_SUPPORT_H

// A theme manager over a folder of the test's own mounted at "/", on top of
// the Lua fixture, with dialogs off (so a box answers ignore, or abort
// where ignore is not offered).

#include "core/global.h"
#include "LuaTestSupport.h"
#include "arch/Dialog/Dialog.h"
#include "files/RageFileManager.h"
#include "themes/MessageManager.h"
#include "themes/ThemeManager.h"

struct ThemeFixture: LuaFixture
{
	TestDir m_Root;
	std::unique_ptr<MessageManager> m_pMessages{ new MessageManager };
	std::unique_ptr<ThemeManager> m_pTheme;

	ThemeFixture()
	{
		Dialog::SetWindowed( false );
		FILEMAN->Mount( "dir", m_Root.HostPath(), "/" );
		m_pTheme.reset( new ThemeManager );
	}
	~ThemeFixture() { m_pTheme.reset(); }

	void Write( const std::string &sPath, const std::string &sBytes = "" ) const
	{
		m_Root.WriteFile( sPath, sBytes );
		FILEMAN->FlushDirCache();
	}
	void Switch( const CStdString &sTheme ) { THEME->SwitchThemeAndLanguage( sTheme, "english" ); }
};

#endif
