#ifndef NETWORK_SYNC_MANAGER_H
#define NETWORK_SYNC_MANAGER_H

// The online-play client (global NSMAN), polled once per frame by the game
// loop: it connects to a LAN server (or runs one here, "--runserver"),
// reports what the local players do and turns the server's messages into
// state and screen messages for the online screens and gameplay. Every wait
// on the server has a deadline, so a silent server cannot freeze the cabinet.

#include "core/global.h"
#include "online/NetPacket.h"
#include "online/NetSocket.h"
#include "online/NetworkSyncServer.h"
#include <memory>
#include <string>
#include <vector>

class LoadingWindow;

class NetworkSyncManager
{
public:
	enum { NUM_SCOREBOARD_COLUMNS = 3, CHAT_KEEP = 10000 };
	static constexpr float CONNECT_SECONDS = 5, LISTEN_SECONDS = 60, START_WAIT_SECONDS = 60;

	struct EvalRecord
	{
		int iIndex = 0, iScore = 0, iGrade = 0, iDifficulty = 0;
		int iCounts[8] = {};
		CStdString sOptions;
	};

	explicit NetworkSyncManager( LoadingWindow *pLoadingWindow = nullptr );
	~NetworkSyncManager();
	NetworkSyncManager( const NetworkSyncManager & ) = delete;
	NetworkSyncManager &operator=( const NetworkSyncManager & ) = delete;

	void ConnectFromCommandLine();
	void ConnectTo( const CStdString &sAddress );
	void ShowConnectionResult();
	void Update( float fDeltaTime );
	void Disconnect();
	bool IsConnected() const { return m_bConnected; }

	// Reports.
	void SendStepStatus( int iPlayer, int iJudgement, int iScore, int iCombo );
	void SendGameOver();
	void ReportStyle();
	void RequestStart( int iPosition );
	void SendChatLine( const CStdString &sText );
	void SendPlayerOptions();
	void SendSongChoice();
	void SendScreenStatus( int iCode );
	void SendServicePacket();

	CStdString GetConnectedServerName() const { return m_sServerName; }
	uint32_t GetPasswordSalt() const { return m_iSalt; }
	bool TakeScoreboardChange( int iSection );
	void SetLastStepOffset( int iPlayer, float fSeconds );
	static CStdString Md5HexUpper( const CStdString &sText );

	// The port the client connects to and the built-in server listens on
	// when none is named (tests set another before construction).
	static int s_iDefaultPort;

	int m_iPlayerLife[2] = {};
	bool m_bOnlineService = false;
	bool m_bLoggedIn[2] = {};
	std::vector<int> m_PlayerStatus;
	int m_iActivePlayers = 0;
	std::vector<int> m_ActivePlayer;
	std::vector<CStdString> m_PlayerNames;
	std::vector<EvalRecord> m_EvalRecords;
	CStdString m_sScoreboard[NUM_SCOREBOARD_COLUMNS];
	CStdString m_sChosenTitle, m_sChosenArtist, m_sChosenSubtitle;
	int m_iSongChoiceMode = 0;
	CStdString m_sChatText;
	NetPacket m_ServicePacket;
	int m_iServicePacketSize = 0;
	bool m_bServerRunning = false;
	std::unique_ptr<NetworkSyncServer> m_pServer;
	float m_fLastOffset[2] = {};
	int m_iStartupStatus = 0;
	bool m_bScoreboardChanged[NUM_SCOREBOARD_COLUMNS] = {};
	CStdString m_sServerName;
	NetSocket m_Socket;
	int m_iServerVersion = 0;
	// The last system message shown (also when no screen manager runs).
	CStdString m_sLastSystemMessage;

	// Handles the frames that are there; public for the fuzz target.
	void HandleServerMessages();
	// Handles one frame already in m_Packet; false stops this update's frames.
	bool HandleFrame( int iLength );
	NetPacket m_Packet;

private:
	void SendPacket();
	void SystemMessage( const CStdString &s, bool bAnimate = true );
	void Dropped();
	bool m_bConnected = false;
	uint32_t m_iSalt = 0;
};

extern NetworkSyncManager *NSMAN; // global and accessible from anywhere

#endif
