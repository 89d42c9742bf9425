#include "core/global.h"
#include "ToolHost.h"
#include "archutils/PlatformHelpers.h"
#include "core/CommandLine.h"
#include "core/RageUtil.h"
#include "engine/EngineMain.h"
#include "files/RageFileManager.h"
#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

CStdString HostAbsolutePath( const std::string &sPath )
{
	if( !sPath.empty() && sPath[0] == '/' )
		return sPath;
	char szCwd[PATH_MAX];
	return CStdString( getcwd( szCwd, sizeof(szCwd) ) ? szCwd : "" ) + "/" + sPath;
}

CStdString MountToolTheme( const std::string &sHostDir )
{
	CStdString sDir = HostAbsolutePath( sHostDir );
	while( sDir.size() > 1 && sDir.back() == '/' )
		sDir.erase( sDir.size() - 1 );
	struct stat st;
	if( stat( sDir.c_str(), &st ) != 0 || !S_ISDIR( st.st_mode ) )
		return CStdString();
	const CStdString sName = Basename( sDir );
	// The later mount answers first: the theme's own files win over a
	// bundled theme of the same name.
	FILEMAN->Mount( "dir", GetBundledDataDir() + "/Themes", "/Themes" );
	FILEMAN->Mount( "dir", sDir, "/Themes/" + sName );
	FILEMAN->Mount( "dir", Dirname( sDir ), "/Themes", true );
	return sName;
}

CStdString EngineOptions::DefaultRoot()
{
	return HostAbsolutePath( GetUserDataDir() );
}

void EngineOptions::Parse( std::vector<std::string> &args )
{
	while( args.size() >= 2 && (args[0] == "--root" || args[0] == "--args") )
	{
		if( args[0] == "--root" )
			m_sRoot = HostAbsolutePath( args[1] );
		else
			SplitString( args[1], " ", m_asEngineArgs );
		args.erase( args.begin(), args.begin() + 2 );
	}
}

void EngineOptions::SetCommandLine() const
{
	std::vector<const char *> argv;
	for( const CStdString &s: m_asEngineArgs )
		argv.push_back( s.c_str() );
	SetCommandlineArguments( (int) argv.size(), argv.data() );
}

bool EngineOptions::CheckRoot( CStdString &sError ) const
{
	// The engine makes its user data folder on its first start; a tool run
	// before that makes it too. A folder given by --root must exist, so a
	// mistyped one is reported rather than made.
	if( m_sRoot == DefaultRoot() )
		CreateHostDirectories( m_sRoot.c_str() );
	struct stat st;
	if( stat( m_sRoot.c_str(), &st ) == -1 )
		sError = ssprintf( "--root \"%s\": %s", m_sRoot.c_str(), strerror( errno ) );
	else if( !S_ISDIR( st.st_mode ) )
		sError = ssprintf( "--root \"%s\": not a folder", m_sRoot.c_str() );
	else
		return true;
	return false;
}
