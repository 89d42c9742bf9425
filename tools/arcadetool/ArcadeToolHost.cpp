/*
 * Makes m_FileMan the engine's FILEMAN for the object's lifetime, so engine file access belongs
 * within it.
 */
#include "core/global.h"
#include "ArcadeToolHost.h"

ArcadeToolFiles::ArcadeToolFiles( const EngineOptions &opt ): m_FileMan( "arcadetool" )
{
	opt.SetCommandLine();
	FILEMAN = &m_FileMan;
	FILEMAN->Mount( "dir", opt.m_sRoot, "/" );
	FILEMAN->Mount( "dir", "/", "/@host" );
}

ArcadeToolFiles::~ArcadeToolFiles()
{
	FILEMAN = nullptr;
}
