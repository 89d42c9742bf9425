#ifndef TEST_SUPPORT_H
#define TEST_SUPPORT_H

// Helpers shared by the tests: a private temporary folder that is removed
// afterwards, a file manager and a log of the test's own, and running the
// developer tool.

#include "core/global.h"
#include <memory>
#include <string>

class RageFileManager;
class RageLog;
class PrefsManager;
class InputFilter;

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

// A file manager of the test's own as FILEMAN for as long as it lives, so the
// mounts of one test never reach another; the one before is put back after.
class ScopedFileManager
{
public:
	ScopedFileManager();
	~ScopedFileManager();
	ScopedFileManager( const ScopedFileManager & ) = delete;
	ScopedFileManager &operator=( const ScopedFileManager & ) = delete;

private:
	RageFileManager *m_pOld;
	std::unique_ptr<RageFileManager> m_pFileMan;
};

// LOG for as long as it lives: a log written line by line into a host folder
// (one of its own when none is given), to be read back; the log before is put
// back after.
class LogCapture
{
public:
	LogCapture();
	explicit LogCapture( const std::string &sHostFolder );
	~LogCapture();
	LogCapture( const LogCapture & ) = delete;
	LogCapture &operator=( const LogCapture & ) = delete;

	// "log.txt" so far.
	std::string Text() const;
	bool Has( const std::string &sNeedle ) const { return Text().find( sNeedle ) != std::string::npos; }
	int Count( const std::string &sNeedle ) const;

private:
	std::unique_ptr<TestDir> m_pOwnDir;
	std::string m_sFolder;
	RageLog *m_pOld;
	std::unique_ptr<RageLog> m_pLog;
};

// PREFSMAN and INPUTFILTER of the test's own for as long as it lives (the
// ones before are put back after), with "ThreadedInput" off so drivers are
// read in their Update.
class ScopedInputFilter
{
public:
	ScopedInputFilter();
	~ScopedInputFilter();
	ScopedInputFilter( const ScopedInputFilter & ) = delete;
	ScopedInputFilter &operator=( const ScopedInputFilter & ) = delete;

private:
	PrefsManager *m_pOldPrefs;
	InputFilter *m_pOldFilter;
	std::unique_ptr<PrefsManager> m_pPrefs;
	std::unique_ptr<InputFilter> m_pFilter;
};

// An X server of the test's own (Xvfb on a free display), for tests that move
// the keyboard focus or press keys, which would disturb tests sharing one
// server.
class PrivateXServer
{
public:
	PrivateXServer();
	~PrivateXServer();
	PrivateXServer( const PrivateXServer & ) = delete;
	PrivateXServer &operator=( const PrivateXServer & ) = delete;

	bool IsRunning() const { return !m_sName.empty(); }
	// The display name, ":N".
	const std::string &Name() const { return m_sName; }
	// Ends the server now, as a killed one would end (SIGTERM).
	void Stop();

private:
	int m_iPid = -1;
	std::string m_sName;
};

// Runs a shell command; returns its standard output, and its exit code (or
// 128 + the signal that ended it).
std::string RunCommand( const std::string &sCmd, int *piExitCode = nullptr );
// Runs a developer tool ("coretool", "charttool", ...) with the arguments
// (already shell-quoted); returns its standard output (and error, when
// asked), and its exit code. Unasked, the error output of a tool that
// fails is written to the test's own.
std::string RunTool( const std::string &sTool, const std::string &sArgs, int *piExitCode = nullptr, bool bWithStderr = false );
inline std::string RunCoreTool( const std::string &sArgs, int *piExitCode = nullptr, bool bWithStderr = false )
{
	return RunTool( "coretool", sArgs, piExitCode, bWithStderr );
}
// Quotes one argument for the shell.
std::string ShellQuote( const std::string &s );

#endif
