#ifndef NET_TEST_SUPPORT_H
#define NET_TEST_SUPPORT_H

// The online tests' peers: netpeer.py (the protocol written from its tables
// alone) run as python3 programs, and a LAN server updated on a thread of its
// own so that a python program can talk to it while the test waits.

#include "online/NetworkSyncServer.h"
#include "config/PrefsManager.h"
#include "TestSupport.h"
#include <algorithm>
#include <atomic>
#include <memory>
#include <chrono>
#include <string>
#include <thread>
#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

inline std::string NetPeerDir() { return std::string( TREVALION_TEST_DATA ) + "/../online"; }

// Runs the python program with netpeer importable; its output (and error).
inline std::string RunPeerProgram( const std::string &sProgram, const std::string &sArgs, int *piExit )
{
	static TestDir dir;
	static int iCount = 0;
	std::string sName = "peer" + std::to_string( ++iCount ) + ".py";
	dir.WriteFile( sName, sProgram );
	return RunCommand( "PYTHONPATH=" + ShellQuote( NetPeerDir() ) + " python3 " + ShellQuote( dir.HostPath( sName ) ) + " " + sArgs + " 2>&1", piExit );
}

// A program run beside the test, its standard output read line by line;
// ended (SIGTERM) and waited for when the object goes.
class ChildProcess
{
public:
	explicit ChildProcess( const std::vector<std::string> &asArgs )
	{
		int fds[2];
		if( pipe( fds ) != 0 )
			return;
		m_iPid = fork();
		if( m_iPid == 0 )
		{
			dup2( fds[1], 1 );
			close( fds[0] );
			close( fds[1] );
			std::vector<char *> argv;
			for( const std::string &s: asArgs )
				argv.push_back( const_cast<char *>( s.c_str() ) );
			argv.push_back( nullptr );
			execvp( argv[0], argv.data() );
			_exit( 127 );
		}
		close( fds[1] );
		m_pOut = fdopen( fds[0], "r" );
	}
	~ChildProcess()
	{
		if( m_iPid > 0 )
		{
			kill( m_iPid, SIGTERM );
			waitpid( m_iPid, nullptr, 0 );
		}
		if( m_pOut )
			fclose( m_pOut );
	}
	pid_t Pid() const { return m_iPid; }
	// The next line of its output ("" at its end).
	std::string ReadLine()
	{
		char szLine[1024];
		return m_pOut && fgets( szLine, sizeof(szLine), m_pOut ) ? std::string( szLine ) : std::string();
	}

private:
	pid_t m_iPid = -1;
	FILE *m_pOut = nullptr;
};

// httpfixture.py in a process of its own.
class HttpFixture
{
public:
	HttpFixture(): m_Process( { "python3", NetPeerDir() + "/httpfixture.py", "-" } )
	{
		m_iPort = atoi( m_Process.ReadLine().c_str() );
	}
	std::string Url( const std::string &sPath ) const { return "http://127.0.0.1:" + std::to_string( m_iPort ) + sPath; }
	int Port() const { return m_iPort; }

private:
	ChildProcess m_Process;
	int m_iPort = 0;
};

// A server on a free port, updated about every millisecond on its own thread
// (the only thread that touches it while it runs).
class ServerThread
{
public:
	explicit ServerThread( const std::string &sName = "Srv", float fWaitSeconds = 0.1f ): m_Server( sName )
	{
		// The timing check reads the judge windows.
		if( PREFSMAN == nullptr )
		{
			m_pPrefs.reset( new PrefsManager );
			PREFSMAN = m_pPrefs.get();
		}
		m_Server.m_fWaitSeconds = fWaitSeconds;
		m_bStarted = m_Server.StartServer( 0 );
		m_iPort = m_Server.GetPort();
		m_Thread = std::thread( [this] {
			while( !m_bStop )
			{
				m_Server.Update();
				m_iMaxClients = std::max( m_iMaxClients, m_Server.m_Clients.size() );
				for( const auto &c: m_Server.m_Clients )
				{
					m_iMaxIncoming = std::max( m_iMaxIncoming, c->socket.UnreadSize() );
					m_iMaxOutgoing = std::max( m_iMaxOutgoing, c->socket.outgoing.size() );
				}
				std::this_thread::sleep_for( std::chrono::milliseconds( 1 ) );
			}
		} );
	}
	~ServerThread()
	{
		Stop();
		if( m_pPrefs && PREFSMAN == m_pPrefs.get() )
			PREFSMAN = nullptr;
	}
	void Stop()
	{
		m_bStop = true;
		if( m_Thread.joinable() )
			m_Thread.join();
	}
	bool Started() const { return m_bStarted; }
	int Port() const { return m_iPort; }
	// Only after Stop.
	NetworkSyncServer &Server() { return m_Server; }
	// The largest client count and client buffers seen after an update.
	size_t MaxClients() const { return m_iMaxClients; }
	size_t MaxIncoming() const { return m_iMaxIncoming; }
	size_t MaxOutgoing() const { return m_iMaxOutgoing; }

private:
	std::unique_ptr<PrefsManager> m_pPrefs;
	NetworkSyncServer m_Server;
	bool m_bStarted = false;
	int m_iPort = 0;
	size_t m_iMaxClients = 0, m_iMaxIncoming = 0, m_iMaxOutgoing = 0;
	std::atomic<bool> m_bStop{ false };
	std::thread m_Thread;
};

// netpeer.py's scripted server on a free port: started with the script,
// read to its end after the client is done.
class ScriptedServer
{
public:
	explicit ScriptedServer( const std::string &sScript )
	{
		m_Dir.WriteFile( "script.txt", sScript );
		std::string sCmd = "python3 " + ShellQuote( NetPeerDir() + "/netpeer.py" ) + " serve " + ShellQuote( m_Dir.HostPath( "script.txt" ) );
		m_pPipe = popen( sCmd.c_str(), "r" );
		char szLine[64] = "";
		if( m_pPipe && fgets( szLine, sizeof(szLine), m_pPipe ) )
			sscanf( szLine, "port %d", &m_iPort );
	}
	~ScriptedServer() { Transcript(); }
	int Port() const { return m_iPort; }
	std::string Address() const { return "127.0.0.1:" + std::to_string( m_iPort ); }
	// Everything it printed after the port line, once it has finished.
	std::string Transcript()
	{
		if( m_pPipe )
		{
			char buf[4096];
			size_t n;
			while( (n = fread( buf, 1, sizeof(buf), m_pPipe )) > 0 )
				m_sOut.append( buf, n );
			pclose( m_pPipe );
			m_pPipe = nullptr;
		}
		return m_sOut;
	}

private:
	TestDir m_Dir;
	FILE *m_pPipe = nullptr;
	int m_iPort = 0;
	std::string m_sOut;
};

#endif
