#ifndef TOOL_HOST_H
#define TOOL_HOST_H

// How the developer tools reach the engine's files and settings: paths from
// the command line, and the base folder and engine command line that some
// subcommands take before their own arguments.

#include "core/global.h"
#include <string>
#include <vector>

// sPath made absolute against the current folder, so that it names the same
// file through a file system that shows the host's "/" at "/".
CStdString HostAbsolutePath( const std::string &sPath );

// Makes the theme folder sHostDir (a host path) a theme the theme manager
// finds: mounted at "/Themes/<its name>", with the bundled themes at
// "/Themes" for its fallbacks. The theme manager finds themes by listing
// "Themes/", which shows no mount point, so the folder holding the theme is
// mounted there too, last, for its name to be listed. Returns the name;
// empty, with nothing mounted, when sHostDir is no folder.
CStdString MountToolTheme( const std::string &sHostDir );

// "--root DIR" (the engine's base folder, with "Data/" and its keys and
// preferences, written to; the user data folder by default, as the engine
// has it, so a tool never writes into the folder it is run from) and "--args \"--Name=value ...\""
// (the engine's command line).
struct EngineOptions
{
	CStdString m_sRoot = DefaultRoot();
	std::vector<CStdString> m_asEngineArgs = std::vector<CStdString>( 1, "trevalion" );

	static CStdString DefaultRoot();
	// Takes the options off the front of args.
	void Parse( std::vector<std::string> &args );
	// Makes m_asEngineArgs the engine's command line.
	void SetCommandLine() const;
	// False, with the reason, when m_sRoot is not a folder; the default one
	// is made when missing, as the engine makes it.
	bool CheckRoot( CStdString &sError ) const;
};

#endif
