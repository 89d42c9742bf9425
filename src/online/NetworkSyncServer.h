#ifndef NETWORK_SYNC_SERVER_H
#define NETWORK_SYNC_SERVER_H

// The built-in LAN server: runs on the main thread of one player's machine,
// updated once per frame. It relays chat, lets the host (the first client)
// pick songs, holds every client at the song's start until all are ready,
// sends a scoreboard every second and the statistics at the end. Each client
// is another machine: its messages are checked before they index anything,
// and connections that never say hello, fall quiet or read nothing are
// dropped.

#include "core/global.h"
#include "online/NetPacket.h"
#include "online/NetSocket.h"
#include <functional>
#include <poll.h>
#include <memory>
#include <string>
#include <vector>

class NetworkSyncServer
{
public:
	enum { MAX_CLIENTS = 64, ACCEPTS_PER_UPDATE = 8 };
	static constexpr double HELLO_TIMEOUT_SECONDS = 10.0;

	struct Player
	{
		std::string sName;
		int iScore = 0, iLife = 0, iMeter = 0, iGrade = 0, iCombo = 0, iLastCode = 0;
		int iCounts[9] = {};
		int iMaxCombo = 0;
		double fTimingError = 0;
		int iIndex = 0, iDifficulty = 0;
		std::string sOptions;
	};
	struct Client
	{
		bool bStartRequested = false;
		NetSocket socket;
		Player players[2];
		bool bInGame = false;
		int iTwoPlayers = 0;
		bool bHasSong = false, bForcedHasSong = false, bInSelection = false;
		int iStartPosition = 0;
		bool bWaitingForStart = false, bGameOverPending = false, bTimingFlag = false;
		int iScreenState = 0;
		std::string sClientVersion, sSongTexts[4];
		int iProtocolVersion = 0;
		bool bHello = false, bRemove = false;
		double fConnectedAt = 0;
		// The last frame received, and whether it has been pinged since.
		double fLastFrameAt = 0;
		bool bPingSent = false;
		// This update's read: its one message was taken already (a ping
		// answered while reading); its socket failed while being read.
		bool bHandled = false, bFailedInRead = false;
	};

	explicit NetworkSyncServer( const CStdString &sName = "" );
	~NetworkSyncServer();
	NetworkSyncServer( const NetworkSyncServer & ) = delete;
	NetworkSyncServer &operator=( const NetworkSyncServer & ) = delete;

	// Listens on the port (0: any free one, read back with GetPort).
	bool StartServer( int iPort );
	void StopServer();
	void Update();
	int GetPort() const { return m_Listener.GetBoundPort(); }
	bool IsStopped() const { return m_bStopped; }

	// A client with no connection (for driving the handlers directly); its
	// index.
	int AddClient();
	void HandleMessage( int iClient, NetPacket &p, int iLength );
	void RemoveClient( int iClient );

	std::string m_sName;
	std::string m_sLastError;
	int m_iLastErrorCode = 0;
	// Seconds the ready check waits; negative: the "ServerWaitSeconds" preference.
	float m_fWaitSeconds = -1;
	// A client quiet this long is pinged, and dropped when still quiet at
	// the second; a full server gives a newcomer the place of a connection
	// that has not said hello within the third.
	double m_fQuietPingSeconds = 10, m_fQuietDropSeconds = 30, m_fSilentGraceSeconds = 2;
	std::vector<std::unique_ptr<Client>> m_Clients;
	std::vector<std::string> m_Banned;
	std::string m_sSongTitle, m_sSongArtist, m_sSongSubtitle;
	std::string m_sOfferedTitle, m_sOfferedArtist, m_sOfferedSubtitle;
	bool m_bSecondPick = false;

	// Every frame received (before handling) and sent, for logs and tests.
	std::function<void( int iClient, const NetPacket &p, int iLength )> m_OnReceive;
	std::function<void( int iClient, const NetPacket &p )> m_OnSend;

private:
	void SendToClient( int iClient );
	void SendToAll();
	// Encodes the reply once; SendEncoded queues those bytes for a client.
	void EncodeReply();
	void SendEncoded( int iClient );
	// The one poll(2) of an update over the listener and every client.
	void PollAll();
	void ReadClients( size_t iPolled );
	void ServerMessage( const std::string &sText );
	std::string ClientLabel( const Client &c ) const;
	void Renumber();
	void SendUserList();
	void SendScoreboard();
	void BuildPlayersInGame();
	void ReadyCheck();
	void GameOver();
	void StartSong();
	// [136, mode, the song the host picked].
	void WriteSongChoice( int iMode );
	void Chat( int iClient, const std::string &sText );
	void SongChoice( int iClient, NetPacket &p );
	void ScreenStatus( int iClient, int iCode );
	void StatusUpdate( Client &c, NetPacket &p );
	void TimingCheck( Client &c );
	void SweepRemoved();
	// Removes the longest-connected client that has not said hello in its
	// grace time, if any.
	void EvictSilentClient();
	bool InPass() const { return m_iPassDepth > 0; }

	bool m_bStopped = true;
	NetPacket m_Incoming, m_Reply;
	std::string m_sReplyFrame;
	// [0] the listener, [1 + i] client i; rebuilt only when the clients change.
	std::vector<pollfd> m_PollSet;
	bool m_bPollSetStale = true;
	NetSocket m_Listener;
	std::vector<const Player *> m_PlayersInGame;
	double m_fLastScoreboard = 0;
	// When the last update ran (0: none yet).
	double m_fLastUpdate = 0;
	int m_iPassDepth = 0;
};

#endif
