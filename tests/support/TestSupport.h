#ifndef TEST_SUPPORT_H
#define TEST_SUPPORT_H

// Helpers shared by the tests: a private temporary folder that is removed
// afterwards, and running the developer tool.

#include "global.h"
#include <string>

class TestDir
{
public:
	TestDir();
	~TestDir();
	TestDir( const TestDir & ) = delete;
	TestDir &operator=( const TestDir & ) = delete;

	// The real path on disk of a file in the folder (relative path).
	std::string HostPath( const std::string &sRel = "" ) const;
	// The path the engine's file functions take for the same file (the
	// folder is mounted in FILEMAN, which is created when there is none).
	CStdString VPath( const std::string &sRel = "" ) const;

	void WriteFile( const std::string &sRel, const std::string &sBytes ) const;
	std::string ReadFile( const std::string &sRel ) const;
	bool Exists( const std::string &sRel ) const;

private:
	std::string m_sRoot;
	std::string m_sMountPoint; // where FILEMAN shows the folder
};

// Runs a developer tool ("coretool", "charttool", ...) with the arguments
// (already shell-quoted); returns its standard output (and error, when
// asked), and its exit code.
std::string RunTool( const std::string &sTool, const std::string &sArgs, int *piExitCode = nullptr, bool bWithStderr = false );
inline std::string RunCoreTool( const std::string &sArgs, int *piExitCode = nullptr, bool bWithStderr = false )
{
	return RunTool( "coretool", sArgs, piExitCode, bWithStderr );
}
// Quotes one argument for the shell.
std::string ShellQuote( const std::string &s );

#endif
