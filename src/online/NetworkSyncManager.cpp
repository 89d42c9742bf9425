#include "core/global.h"
#include "online/NetworkSyncManager.h"
#include "core/CommandLine.h"

NetworkSyncManager *NSMAN = nullptr;

NetworkSyncManager::NetworkSyncManager( LoadingWindow * )
{
	if( GetCommandArgument( "netip" ) )
		m_sStartupStatus = "Connection failed.";
}

void NetworkSyncManager::StartRequest( int )
{
	// Not connected: there is no server to wait for.
}

void NetworkSyncManager::SetLastTimingOffset( float fOffset, int iPlayerNumber )
{
	if( iPlayerNumber >= 0 && iPlayerNumber < 2 )
		m_fLastTimingOffset[iPlayerNumber] = fOffset;
}

bool NetworkSyncManager::ChangedScoreboard( int iColumn )
{
	if( iColumn < 0 || iColumn >= NUM_SCOREBOARD_COLUMNS || !m_bScoreboardChanged[iColumn] )
		return false;
	m_bScoreboardChanged[iColumn] = false;
	return true;
}
