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
	bool IsConnected() const { return false; }
	// Sends the player's judgment, score and combo while connected.
	void ReportScore( int iPlayerNumber, int iJudgment, int iScore, int iCombo ) {}
	// The result of the connection asked for at start-up, as the system
	// message shows it; "" when none was asked for.
	CStdString GetStartupStatus() const { return m_sStartupStatus; }

private:
	CStdString m_sStartupStatus;
};

extern NetworkSyncManager *NSMAN; // global and accessible from anywhere

#endif
