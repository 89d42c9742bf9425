#include "TestSupport.h"
#include "files/RageFileManager.h"
#include "core/RageLog.h"
#include "config/PrefsManager.h"
#include "input/InputFilter.h"
#include <filesystem>
#include <fstream>
#include <sstream>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// Empty when missing.
std::string ReadHostFile( const std::string &sPath )
{
	std::ifstream f( sPath, std::ios::binary );
	std::stringstream ss;
	ss << f.rdbuf();
	return ss.str();
}
}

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
	// The engine may have cached the folder before the file was there, under
	// any mount point a test gave it.
	if( FILEMAN != nullptr )
		FILEMAN->FlushDirCache();
}

std::string TestDir::ReadFile( const std::string &sRel ) const
{
	return ReadHostFile( HostPath( sRel ) );
}

bool TestDir::Exists( const std::string &sRel ) const
{
	return fs::exists( HostPath( sRel ) );
}

ScopedFileManager::ScopedFileManager(): m_pOld( FILEMAN ), m_pFileMan( new RageFileManager( "test" ) )
{
	FILEMAN = m_pFileMan.get();
}

ScopedFileManager::~ScopedFileManager()
{
	FILEMAN = m_pOld;
}

LogCapture::LogCapture(): m_pOwnDir( new TestDir ), m_sFolder( m_pOwnDir->HostPath() ), m_pOld( LOG ), m_pLog( new RageLog( m_sFolder ) )
{
	m_pLog->SetFlush( true );
	LOG = m_pLog.get();
}

LogCapture::LogCapture( const std::string &sHostFolder ): m_sFolder( sHostFolder ), m_pOld( LOG ), m_pLog( new RageLog( m_sFolder ) )
{
	m_pLog->SetFlush( true );
	LOG = m_pLog.get();
}

LogCapture::~LogCapture()
{
	LOG = m_pOld;
}

std::string LogCapture::Text() const
{
	m_pLog->Flush();
	return ReadHostFile( m_sFolder + "/log.txt" );
}

int LogCapture::Count( const std::string &sNeedle ) const
{
	const std::string s = Text();
	int iCount = 0;
	for( size_t i = s.find( sNeedle ); i != std::string::npos; i = s.find( sNeedle, i + 1 ) )
		++iCount;
	return iCount;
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

std::string RunCommand( const std::string &sCmd, int *piExitCode )
{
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

std::string RunTool( const std::string &sTool, const std::string &sArgs, int *piExitCode, bool bWithStderr )
{
	const std::string sCmd = std::string( TOOLS_DIR ) + "/" + sTool + " " + sArgs;
	if( bWithStderr )
		return RunCommand( sCmd + " 2>&1", piExitCode );

	// The tool's errors stay out of what it returns, but a tool that fails
	// says why in the test's own output (a failure under load otherwise
	// leaves only the exit code).
	const char *szTmp = getenv( "TMPDIR" );
	std::string sErrPath = std::string( szTmp && *szTmp ? szTmp : "/tmp" ) + "/trevalion-tool-stderr-XXXXXX";
	const int iFD = mkstemp( &sErrPath[0] );
	if( iFD < 0 )
		return RunCommand( sCmd + " 2>/dev/null", piExitCode );
	close( iFD );
	int iExit = -1;
	const std::string sOut = RunCommand( sCmd + " 2>" + ShellQuote( sErrPath ), &iExit );
	if( iExit != 0 )
	{
		const std::string sErr = ReadHostFile( sErrPath );
		if( !sErr.empty() )
			fprintf( stderr, "%s exited with %d; its standard error:\n%s\n", sTool.c_str(), iExit, sErr.c_str() );
	}
	unlink( sErrPath.c_str() );
	if( piExitCode )
		*piExitCode = iExit;
	return sOut;
}

PrivateXServer::PrivateXServer()
{
	int fds[2];
	if( pipe( fds ) != 0 )
		return;
	const pid_t iPid = fork();
	if( iPid == 0 )
	{
		close( fds[0] );
		const std::string sFD = std::to_string( fds[1] );
		const int iNull = open( "/dev/null", O_WRONLY );
		dup2( iNull, 1 );
		dup2( iNull, 2 );
		// "-noreset": the engine closes a connection (the loading window) before
		// it opens its window, and a server resetting in between refuses it.
		execlp( "Xvfb", "Xvfb", "-displayfd", sFD.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset",
			(char *) nullptr );
		_exit( 127 );
	}
	close( fds[1] );
	if( iPid < 0 )
	{
		close( fds[0] );
		return;
	}
	m_iPid = iPid;
	// Xvfb writes its display number once it accepts connections.
	std::string sNumber;
	char c;
	while( read( fds[0], &c, 1 ) == 1 && c != '\n' )
		sNumber += c;
	close( fds[0] );
	if( !sNumber.empty() )
		m_sName = ":" + sNumber;
}

PrivateXServer::~PrivateXServer()
{
	Stop();
}

void PrivateXServer::Stop()
{
	if( m_iPid > 0 )
	{
		kill( m_iPid, SIGTERM );
		waitpid( m_iPid, nullptr, 0 );
	}
	m_iPid = -1;
}

ScopedInputFilter::ScopedInputFilter():
	m_pOldPrefs( PREFSMAN ), m_pOldFilter( INPUTFILTER )
{
	m_pPrefs.reset( new PrefsManager );
	PREFSMAN = m_pPrefs.get();
	PREFSMAN->m_bThreadedInput.Set( false );
	m_pFilter.reset( new InputFilter );
	INPUTFILTER = m_pFilter.get();
}

ScopedInputFilter::~ScopedInputFilter()
{
	INPUTFILTER = m_pOldFilter;
	m_pFilter.reset();
	PREFSMAN = m_pOldPrefs;
}
