#include "TestSupport.h"
#include "RageFileManager.h"
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

TestDir::TestDir()
{
	std::string tmpl = (fs::temp_directory_path() / "trevalion-test-XXXXXX").string();
	char *p = mkdtemp( &tmpl[0] );
	if( p == nullptr ) { perror( "mkdtemp" ); abort(); }
	m_sRoot = p;

	// Engine code reaches the folder through the file manager, at a mount
	// point of its own so several folders can live side by side.
	if( FILEMAN == nullptr )
		FILEMAN = new RageFileManager( "test" );
	m_sMountPoint = "/@" + fs::path( m_sRoot ).filename().string();
	FILEMAN->Mount( "dir", m_sRoot, m_sMountPoint );
}

TestDir::~TestDir()
{
	if( FILEMAN != nullptr )
		FILEMAN->Unmount( "dir", m_sRoot, m_sMountPoint );
	std::error_code ec;
	fs::remove_all( m_sRoot, ec );
}

std::string TestDir::HostPath( const std::string &sRel ) const
{
	return sRel.empty() ? m_sRoot : m_sRoot + "/" + sRel;
}

CStdString TestDir::VPath( const std::string &sRel ) const
{
	return sRel.empty() ? m_sMountPoint : m_sMountPoint + "/" + sRel;
}

void TestDir::WriteFile( const std::string &sRel, const std::string &sBytes ) const
{
	fs::path p( HostPath( sRel ) );
	fs::create_directories( p.parent_path() );
	std::ofstream f( p, std::ios::binary );
	f.write( sBytes.data(), sBytes.size() );
	f.close();
	// The engine may have cached the folder before the file was there.
	if( FILEMAN != nullptr )
		FILEMAN->FlushDirCache( VPath( p.parent_path().lexically_relative( m_sRoot ).string() ) );
}

std::string TestDir::ReadFile( const std::string &sRel ) const
{
	std::ifstream f( HostPath( sRel ), std::ios::binary );
	std::stringstream ss;
	ss << f.rdbuf();
	return ss.str();
}

bool TestDir::Exists( const std::string &sRel ) const
{
	return fs::exists( HostPath( sRel ) );
}

std::string ShellQuote( const std::string &s )
{
	std::string r = "'";
	for( char c : s )
	{
		if( c == '\'' ) r += "'\\''";
		else r += c;
	}
	return r + "'";
}

std::string RunTool( const std::string &sTool, const std::string &sArgs, int *piExitCode, bool bWithStderr )
{
	std::string sCmd = std::string( TOOLS_DIR ) + "/" + sTool + " " + sArgs + (bWithStderr ? " 2>&1" : " 2>/dev/null");
	FILE *p = popen( sCmd.c_str(), "r" );
	std::string sOut;
	char buf[4096];
	size_t n;
	while( (n = fread( buf, 1, sizeof(buf), p )) > 0 )
		sOut.append( buf, n );
	int status = pclose( p );
	if( piExitCode )
		*piExitCode = WIFEXITED( status ) ? WEXITSTATUS( status ) : 128 + WTERMSIG( status );
	return sOut;
}
