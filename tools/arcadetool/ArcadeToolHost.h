#ifndef ARCADE_TOOL_HOST_H
#define ARCADE_TOOL_HOST_H

// What the arcadetool commands share: the engine's files with the base folder
// at "/" and the host's own files at "/@host", and warnings on standard error.

#include "core/global.h"
#include "files/RageFileManager.h"
#include "ToolHost.h"
#include <string>

class ArcadeToolFiles
{
public:
	explicit ArcadeToolFiles( const EngineOptions &opt );
	~ArcadeToolFiles();
	// A host path as the virtual file system shows it.
	static CStdString Host( const std::string &sPath ) { return "/@host" + HostAbsolutePath( sPath ); }

private:
	RageFileManager m_FileMan;
};

#endif
