#ifndef NETWORK_SYNC_MANAGER_H
#define NETWORK_SYNC_MANAGER_H

// Online play (global NSMAN). This build has no network client yet: it never
// connects, so a connection asked for with "--netip" reports
// "Connection failed." and scores go nowhere.

#include "core/global.h"

class LoadingWindow;

class NetworkSyncManager
{
public:
	explicit NetworkSyncManager( LoadingWindow *pLoadingWindow = nullptr );
	NetworkSyncManager( const NetworkSyncManager & ) = delete;
	NetworkSyncManager &operator=( const NetworkSyncManager & ) = delete;

	void Update( float fDeltaTime ) {}
	bool IsConnected() const { return m_bConnected; }
	// Sends the player's judgment, score and combo while connected.
	void ReportScore( int iPlayerNumber, int iJudgment, int iScore, int iCombo ) {}
	// The start request (0 while the stage loads, 1 ready to start): while
	// connected it logs "Requesting Start from Server.", sends the players'
	// meters and difficulties and waits for the server; otherwise nothing.
	void StartRequest( int iRequest );
	// While connected, the song-over command (4) with no data.
	void ReportSongOver() {}
	// A player's last timing offset; stored only.
	void SetLastTimingOffset( float fOffset, int iPlayerNumber );
	// True when the scoreboard column (0..2) changed since the last call;
	// clears that flag.
	bool ChangedScoreboard( int iColumn );

	enum { NUM_SCOREBOARD_COLUMNS = 3 };
	// The life of each player for the server, life x 10000, written by the
	// gameplay screen every frame.
	int m_iPlayerLife[2] = {};
	CStdString m_sScoreboard[NUM_SCOREBOARD_COLUMNS];
	bool m_bScoreboardChanged[NUM_SCOREBOARD_COLUMNS] = {};
	float m_fLastTimingOffset[2] = {};
	// The result of the connection asked for at start-up, as the system
	// message shows it; "" when none was asked for.
	CStdString GetStartupStatus() const { return m_sStartupStatus; }

private:
	CStdString m_sStartupStatus;
	bool m_bConnected = false;
};

extern NetworkSyncManager *NSMAN; // global and accessible from anywhere

#endif
