/*
 * Builds a two-row options menu for online play and acts on Start at once instead of saving
 * choices. MenuStart either works on NSMAN directly or opens a text entry, whose answer comes back
 * later as a screen message to HandleScreenMessage. After a connect or disconnect the screen loads
 * itself again by name, so that Init words the connection row anew. NSMAN may be null and is
 * tested before use.
 */
#include "core/global.h"
#include "online/ScreenNetworkOptions.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "engine/ScreenManager.h"
#include "engine/ScreenMessage.h"
#include "engine/ScreenTextEntry.h"
#include "online/NetworkSyncManager.h"
#include "sound/GameSoundManager.h"
#include "themes/ThemeManager.h"
#include <climits>

REGISTER_SCREEN_CLASS( ScreenNetworkOptions );

AutoScreenMessage( SM_DoneConnecting );
AutoScreenMessage( SM_ServerNameEnter );

ScreenNetworkOptions::ScreenNetworkOptions( const CStdString &sName ): ScreenOptions( sName )
{
	if( LOG )
		LOG->Trace( "ScreenNetworkOptions::ScreenNetworkOptions()" );
}

ScreenNetworkOptions::~ScreenNetworkOptions()
{
	if( LOG )
		LOG->Trace( "ScreenNetworkOptions::~ScreenNetworkOptions()" );
}

void ScreenNetworkOptions::Init()
{
	ScreenOptions::Init();
	std::vector<OptionRowDefinition> vDefs( NUM_NETWORK_OPTIONS_LINES );
	static const char *const ROW_NAMES[NUM_NETWORK_OPTIONS_LINES] = { "Connection", "Server" };
	for( int i = 0; i < NUM_NETWORK_OPTIONS_LINES; ++i )
	{
		OptionRowDefinition &def = vDefs[i];
		def.Init();
		def.name = ROW_NAMES[i];
		def.bOneChoiceForAllPlayers = true;
		def.selectType = SELECT_ONE;
		def.layoutType = LAYOUT_SHOW_ALL_IN_ROW;
		def.enabledForPlayers = { PLAYER_1, PLAYER_2 };
	}
	if( NSMAN && NSMAN->IsConnected() )
		vDefs[ROW_CONNECTION].choices.push_back( "Disconnect from " + NSMAN->GetConnectedServerName() );
	else
		vDefs[ROW_CONNECTION].choices.push_back( "Connect..." );
	// The order must match SERVER_STOP (0) and SERVER_START (1), because MenuStart compares the
	// selected index with them.
	vDefs[ROW_SERVER].choices = { "Stop", "Start..." };

	// The handlers are null, one per row: the rows are defined right here, and the import and
	// export overrides do nothing.
	Set( Together, vDefs, std::vector<OptionRowHandler *>( vDefs.size(), nullptr ) );
	if( SOUND )
		SOUND->PlayMusic( THEME->GetPath( EC_SOUNDS, "ScreenMachineOptions", "music" ) );
}

void ScreenNetworkOptions::MenuStart( PlayerNumber pn, InputEventType type )
{
	if( NSMAN == nullptr || IsTransitioning() )
	{
		ScreenOptions::MenuStart( pn, type );
		return;
	}
	switch( GetCurrentRow( PLAYER_1 ) )
	{
	case ROW_CONNECTION:
		// Repeats of a held button end here, so one press cannot disconnect and then open the
		// address prompt.
		if( type != IET_FIRST_PRESS )
			break;
		if( NSMAN->IsConnected() )
		{
			NSMAN->Disconnect();
			SCREENMAN->SystemMessage( "Disconnected from server." );
			SCREENMAN->SetNewScreen( GetName() );
		}
		else
			SCREENMAN->TextEntry( SM_DoneConnecting, "Enter a Network Address\n127.0.0.1 to connect to yourself",
				PREFSMAN->m_sLastConnectedServer.Get(), 128 );
		break;
	case ROW_SERVER:
		if( type != IET_FIRST_PRESS )
			break;
		if( GetRow( ROW_SERVER ).GetSharedFirstSelection( true ) == SERVER_STOP )
		{
			if( NSMAN->m_pServer )
				NSMAN->m_pServer->StopServer();
			SCREENMAN->SystemMessage( "Server Stopped." );
			NSMAN->m_bServerRunning = false;
		}
		else if( !NSMAN->m_bServerRunning )
			SCREENMAN->TextEntry( SM_ServerNameEnter, "Enter a server name...", "", INT_MAX );
		break;
	default:
		ScreenOptions::MenuStart( pn, type );
		break;
	}
}

void ScreenNetworkOptions::HandleScreenMessage( ScreenMessage sm )
{
	if( sm == SM_DoneConnecting && NSMAN )
	{
		if( !ScreenTextEntry::s_bCancelledLast )
		{
			// Copied because s_sLastAnswer is static and belongs to whichever text entry closed
			// last.
			const CStdString sAddress = ScreenTextEntry::s_sLastAnswer;
			NSMAN->ConnectTo( sAddress );
			NSMAN->ShowConnectionResult();
			SCREENMAN->SetNewScreen( GetName() );
			// Stored whether or not the connection succeeded, so the next prompt offers the same
			// address for correction.
			PREFSMAN->m_sLastConnectedServer.Set( sAddress );
			PREFSMAN->SavePrefsToDisk();
		}
	}
	else if( sm == SM_ServerNameEnter && NSMAN )
	{
		if( !ScreenTextEntry::s_bCancelledLast )
		{
			// The server object is created on the first start and kept after a stop; a later start
			// reuses it under the new name.
			if( !NSMAN->m_pServer )
				NSMAN->m_pServer.reset( new NetworkSyncServer );
			NetworkSyncServer &server = *NSMAN->m_pServer;
			server.m_sName = ScreenTextEntry::s_sLastAnswer;
			if( server.StartServer( NetworkSyncManager::s_iDefaultPort ) )
			{
				// Set only on success. After a failed start the flag stays false, so MenuStart
				// will ask for a name again.
				NSMAN->m_bServerRunning = true;
				SCREENMAN->SystemMessage( "Server Started." );
			}
			else
				SCREENMAN->SystemMessage( "Server failed: " + server.m_sLastError + ssprintf( " Code:%d", server.m_iLastErrorCode ) );
		}
	}
	ScreenOptions::HandleScreenMessage( sm );
}

void ScreenNetworkOptions::GoToNextScreen()
{
	SCREENMAN->SetNewScreen( "ScreenOptionsMenu" );
}

void ScreenNetworkOptions::GoToPrevScreen()
{
	SCREENMAN->SetNewScreen( "ScreenOptionsMenu" );
}
