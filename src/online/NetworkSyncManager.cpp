#include "core/global.h"
#include "online/NetworkSyncManager.h"
#include "core/CommandLine.h"

NetworkSyncManager *NSMAN = nullptr;

NetworkSyncManager::NetworkSyncManager( LoadingWindow * )
{
	if( GetCommandArgument( "netip" ) )
		m_sStartupStatus = "Connection failed.";
}
