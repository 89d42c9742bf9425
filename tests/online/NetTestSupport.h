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
					m_iMaxIncoming = std::max( m_iMaxIncoming, c->socket.incoming.size() );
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

#endif
