/*
 * Runs the client side of online play and, if asked on the command line, a server in the same
 * process. ConnectTo makes the one connection and exchanges hellos; afterwards Update pumps the
 * socket, and HandleFrame turns server messages into stored state, replies and messages to the top
 * screen. One m_Packet serves for both sending and receiving, so a received message must be read
 * out before anything else is written. The socket normally does not wait; ConnectTo and
 * RequestStart switch waiting on for their exchange when no local server runs, and otherwise call
 * the server's Update in their loops.
 */
#include "core/global.h"
#include "online/NetworkSyncManager.h"
#include "online/NetProtocol.h"
#include "arch/LoadingWindow/LoadingWindow.h"
#include "charts/GameManager.h"
#include "charts/Steps.h"
#include "core/CommandLine.h"
#include "core/ProductInfo.h"
#include "core/RageLog.h"
#include "crypto/CryptHash.h"
#include "engine/ScreenManager.h"
#include "engine/ScreenMessage.h"
#include "gamestate/GameState.h"
#include "gamestate/StatsManager.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "themes/LuaBinding.h"
#include "themes/LuaManager.h"
#include "core/RageUtil.h"
#include "config/PrefsManager.h"

using namespace NetProtocol;

NetworkSyncManager *NSMAN = nullptr;
int NetworkSyncManager::s_iDefaultPort = NetProtocol::DEFAULT_PORT;

// HandleFrame stores the new state before it sends one of these, so a screen that receives it
// finds the data ready.
AutoScreenMessage( SM_AddToChat );
AutoScreenMessage( SM_ChangeSong );
AutoScreenMessage( SM_GotEval );
AutoScreenMessage( SM_UsersUpdate );
AutoScreenMessage( SM_JXOnlinePack );

NetworkSyncManager::NetworkSyncManager( LoadingWindow *pLoadingWindow )
{
	CStdString sServerName;
	if( GetCommandArgument( "runserver", &sServerName ) )
	{
		if( pLoadingWindow )
			pLoadingWindow->SetText( "Initializing server..." );
		m_pServer.reset( new NetworkSyncServer( sServerName ) );
		// Only provisional: the server is not started until ConnectFromCommandLine, which lowers
		// the flag again if that fails.
		m_bServerRunning = true;
	}
	if( pLoadingWindow )
		pLoadingWindow->SetText( "Initializing Client Network..." );
	m_Socket.waitForData = false;
	ConnectFromCommandLine();
}

NetworkSyncManager::~NetworkSyncManager()
{
	if( m_bConnected )
		m_Socket.CloseConnection();
	if( m_pServer )
		m_pServer->StopServer();
}

// The server starts before the connection is made, so that this machine can connect to itself. A
// non-empty "netip" wins over "listen".
void NetworkSyncManager::ConnectFromCommandLine()
{
	if( m_bServerRunning && !m_pServer->StartServer( s_iDefaultPort ) )
	{
		m_bServerRunning = false;
		LOG->Warn( "Server failed to start." );
		m_pServer.reset();
	}
	CStdString sAddress;
	if( GetCommandArgument( "netip", &sAddress ) && !sAddress.empty() )
		ConnectTo( sAddress );
	else if( GetCommandArgument( "listen" ) )
		ConnectTo( "LISTEN" );
}

void NetworkSyncManager::SystemMessage( const CStdString &s, bool bAnimate )
{
	// Kept and logged even while there is no screen manager to show it.
	m_sLastSystemMessage = s;
	LOG->Trace( "System message: %s", s.c_str() );
	if( SCREENMAN == nullptr )
		return;
	if( bAnimate )
		SCREENMAN->SystemMessage( s );
	else
		SCREENMAN->SystemMessageNoAnimate( s );
}

void NetworkSyncManager::ConnectTo( const CStdString &sAddress )
{
	CStdString sHost = sAddress;
	int iPort = s_iDefaultPort;
	size_t iColon = sAddress.find( ':' );
	// A colon in first place does not split the address; the whole text is then taken as the host.
	if( iColon != std::string::npos && iColon > 0 )
	{
		sHost = sAddress.substr( 0, iColon );
		// Digits only, 1 to 65535: a port that wraps would reach someone else.
		CStdString sPort = sAddress.substr( iColon + 1 );
		// Five digits at most keep atoi within range. "80x" becomes port 0 and "70000" stays
		// 70000; both are refused below before a socket is opened.
		bool bDigits = !sPort.empty() && sPort.size() <= 5 && sPort.find_first_not_of( "0123456789" ) == std::string::npos;
		iPort = bDigits ? atoi( sPort.c_str() ) : 0;
	}
	LOG->Info( "Attempting to connect to: %s, Port: %d", sHost.c_str(), iPort );
	// Comes before the port is checked, so even a bad address ends the present connection.
	Disconnect();

	if( sAddress != "LISTEN" )
	{
		LOG->Info( "Beginning to connect" );
		m_Socket.waitSeconds = CONNECT_SECONDS;
		if( iPort < 1 || iPort > 65535 || !m_Socket.OpenTcp() || !m_Socket.ConnectToHost( sHost, iPort ) )
		{
			// The socket may have been opened before the connect failed, and Disconnect would not
			// close it while m_bConnected is false.
			m_Socket.CloseConnection();
			// ShowConnectionResult reads this: 1 is success, 2 failure, and 0 shows nothing.
			m_iStartupStatus = 2;
			LOG->Warn( "Network Sync Manager failed to connect" );
			return;
		}
	}
	else
	{
		LOG->Info( "Beginning to Listen" );
		NetSocket listener;
		listener.waitForData = true;
		listener.waitSeconds = LISTEN_SECONDS;
		// Listens on the default port for one peer. AcceptInto gives m_Socket a descriptor of its
		// own, so closing the listener frees the port without touching the connection.
		bool bOK = listener.OpenTcp() && listener.BindAnyAddress( s_iDefaultPort ) &&
			listener.StartListening() && listener.AcceptInto( m_Socket );
		listener.CloseConnection();
		if( !bOK )
		{
			m_Socket.CloseConnection();
			m_iStartupStatus = 2;
			LOG->Warn( "Listen() failed" );
			return;
		}
	}

	m_bConnected = true;
	m_bLoggedIn[0] = m_bLoggedIn[1] = false;
	m_iStartupStatus = 1;

	Hello h;
	h.sClientVersion = PRODUCT_NAME_VER;
	h.Write( m_Packet );
	// With a local server the receive must not wait, since its Update is called from this same
	// loop and could not run to produce the answer.
	m_Socket.waitForData = !m_bServerRunning;
	m_Socket.waitSeconds = CONNECT_SECONDS;
	SendPacket();
	// Gives the server a turn at the hello before the first look for a reply.
	if( m_bServerRunning )
		m_pServer->Update();

	// The hello reply, within the deadline; no answer keeps the connection.
	double fDeadline = NetSocket::Now() + CONNECT_SECONDS;
	bool bGotReply = false;
	while( NetSocket::Now() < fDeadline && !m_Socket.CheckFailed() )
	{
		int iLen = m_Packet.ReceiveFrom( m_Socket );
		if( iLen > 0 && m_Packet.Data[0] == NSS_HelloReply )
		{
			bGotReply = true;
			break;
		}
		// Anything else is shown as usual: a full server says so and closes.
		if( iLen > 0 )
			HandleFrame( iLen );
		if( iLen < 0 )
		{
			if( !m_bServerRunning )
				break; // a waiting receive already spent the deadline
			m_pServer->Update();
			// Sleeps up to 5 ms between rounds to avoid spinning, and wakes early when data
			// arrives.
			m_Socket.WaitReadable( NetSocket::Now() + 0.005 );
		}
	}
	// Normal play must not wait. If the socket failed during the exchange, the next
	// HandleServerMessages does the dropping.
	m_Socket.waitForData = false;
	if( bGotReply )
	{
		// The loop was left right after the reply arrived, so m_Packet still holds it.
		HelloReply r;
		r.Read( m_Packet );
		m_iServerVersion = r.iVersion;
		// The top bit marks the online service and stays part of the stored version: 0x82 is kept
		// as 130 and sets the flag, 0x02 does not.
		m_bOnlineService = (r.iVersion & 0x80) != 0;
		m_sServerName = r.sName;
		m_iSalt = r.iSalt;
		LOG->Info( "Server Version: %d %s", m_iServerVersion, m_sServerName.c_str() );
	}
}

void NetworkSyncManager::ShowConnectionResult()
{
	if( m_iStartupStatus == 1 )
		SystemMessage( "Connection to " + m_sServerName + " successful." );
	else if( m_iStartupStatus == 2 )
		SystemMessage( "Connection failed." );
}

void NetworkSyncManager::Update( float )
{
	// The server goes first, so what it sends now can be read by the client in the same update.
	if( m_bServerRunning && m_pServer )
		m_pServer->Update();
	if( m_bConnected )
		HandleServerMessages();
}

// The quiet, wanted ending, which also clears the startup status and server version. Dropped is
// for a lost connection: it tells the player and leaves those two as they are.
void NetworkSyncManager::Disconnect()
{
	if( !m_bConnected )
		return;
	m_iServerVersion = 0;
	m_bConnected = m_bOnlineService = false;
	m_bLoggedIn[0] = m_bLoggedIn[1] = false;
	m_iStartupStatus = 0;
	m_Socket.CloseConnection();
}

void NetworkSyncManager::Dropped()
{
	SystemMessage( "Connection to server dropped.", false );
	m_bConnected = m_bOnlineService = false;
	m_bLoggedIn[0] = m_bLoggedIn[1] = false;
	m_Socket.CloseConnection();
}

// Does nothing without an open socket, which is why some of the senders below do not test
// m_bConnected themselves.
void NetworkSyncManager::SendPacket()
{
	if( m_Socket.handle >= 0 )
		m_Packet.SendOn( m_Socket );
}

void NetworkSyncManager::SendStepStatus( int iPlayer, int iJudgement, int iScore, int iCombo )
{
	if( !m_bConnected || iPlayer < 0 || iPlayer > 1 )
		return;
	NetProtocol::StatusUpdate u;
	u.iStatus = NetProtocol::StatusUpdate::MakeStatus( iPlayer, iJudgement - 2 );
	int iGrade = 0;
	if( STATSMAN )
	{
		const PlayerStageStats &pss = STATSMAN->m_CurStageStats.m_player[iPlayer];
		// A failed player is sent as 7 whatever the grade. The limit of 15 keeps the value within
		// four bits, which the multiplication by 16 moves to the upper half of a byte: grade 2 is
		// sent as 32.
		iGrade = pss.bFailed ? 7 : std::max( 0, std::min( 15, (int) pss.GetGrade() ) );
	}
	u.iGrade = iGrade * 16;
	u.iScore = (uint32_t) iScore;
	// Only the low 16 bits are sent: a combo of 70000 arrives as 4464.
	u.iCombo = iCombo & 0xFFFF;
	u.iLife = m_iPlayerLife[iPlayer] & 0xFFFF;
	if( (iJudgement >= 4 && iJudgement <= 8) || iJudgement == 1 )
	{
		// Shifts the signed offset into a positive range in steps of half a millisecond: an offset
		// of 0 gives 16.384 * 2000 = 32768. The lower limit of 1 means a measured offset is not
		// sent as 0.
		int iOffset = int( (m_fLastOffset[iPlayer] + 16.384f) * 2000 );
		u.iOffset = std::max( 1, std::min( 65535, iOffset ) );
	}
	u.Write( m_Packet );
	SendPacket();
}

void NetworkSyncManager::SendGameOver()
{
	if( !m_bConnected )
		return;
	WriteBare( m_Packet, NSC_GameOver );
	SendPacket();
}

void NetworkSyncManager::ReportStyle()
{
	LOG->Trace( "Sending \"Style\" to server" );
	if( !m_bConnected )
		return;
	NetProtocol::Style st;
	if( GAMESTATE )
		for( int p = 0; p < NUM_PLAYERS; ++p )
			if( GAMESTATE->IsPlayerEnabled( (PlayerNumber) p ) )
			{
				StyleEntry e;
				e.iPlayer = p;
				e.sName = GAMESTATE->GetPlayerDisplayName( (PlayerNumber) p );
				st.vEntries.push_back( e );
			}
	st.Write( m_Packet );
	SendPacket();
}

// Sends the song and options of both players, then holds the caller until the server allows the
// start. If the deadline passes or the socket fails, the connection is dropped and the method
// returns all the same.
void NetworkSyncManager::RequestStart( int iPosition )
{
	if( !m_bConnected || (GAMESTATE && GAMESTATE->m_bDemonstrationOrJukebox) )
		return;
	LOG->Trace( "Requesting Start from Server." );
	NetProtocol::StartRequest r;
	if( GAMESTATE )
	{
		int iMeter[2] = {}, iDiff[2] = {};
		for( int p = 0; p < NUM_PLAYERS; ++p )
		{
			const Steps *pSteps = GAMESTATE->m_pCurSteps[p].Get();
			if( GAMESTATE->IsPlayerEnabled( (PlayerNumber) p ) && pSteps )
			{
				// Each player gets four bits, so a meter of 18 is sent as 15; a larger value would
				// spill into the other player's half.
				iMeter[p] = std::max( 0, std::min( 15, pSteps->GetMeter() ) );
				iDiff[p] = std::max( 0, std::min( 15, (int) pSteps->GetDifficulty() ) );
			}
			if( GAMESTATE->m_pPlayerState[p] )
				r.sPlayerOptions[p] = GAMESTATE->m_pPlayerState[p]->m_PlayerOptions.GetString();
		}
		// Player 0 takes the upper half: meters 9 and 12 give 9 * 16 + 12 = 156.
		r.iMeters = iMeter[0] * 16 + iMeter[1];
		r.iDifficulties = iDiff[0] * 16 + iDiff[1];
		if( const Song *pSong = GAMESTATE->m_pCurSong.Get() )
		{
			r.sTitle = pSong->m_sMainTitle;
			r.sSubtitle = pSong->m_sSubTitle;
			r.sArtist = pSong->m_sArtist;
		}
		if( const Course *pCourse = GAMESTATE->m_pCurCourse.Get() )
			r.sCourse = pCourse->GetDisplayFullTitle();
		r.sSongOptions = GAMESTATE->m_SongOptions.GetString();
	}
	// The position sits in the upper four bits, so 1 becomes 16 and 2 becomes 32; 16 would wrap to
	// 0.
	r.iStartPosition = (iPosition * 16) & 0xFF;
	r.Write( m_Packet );
	// Results of the previous song must not be taken for those of the one about to start.
	m_EvalRecords.clear();

	m_Socket.waitForData = !m_bServerRunning;
	SendPacket();
	LOG->Trace( "Waiting for RECV" );

	// A server that never answers must not hold the cabinet for ever.
	double fDeadline = NetSocket::Now() + START_WAIT_SECONDS;
	bool bStarted = false;
	while( NetSocket::Now() < fDeadline && !m_Socket.CheckFailed() )
	{
		if( m_bServerRunning )
			m_pServer->Update();
		// When waiting, one receive lasts up to the waitSeconds set by ConnectTo, and the loop
		// repeats it until its own deadline. Frames other than the permission are taken off the
		// stream without going to HandleFrame.
		int iLen = m_Packet.ReceiveFrom( m_Socket );
		if( iLen > 0 && m_Packet.Data[0] == NSS_StartAllowed )
		{
			bStarted = true;
			break;
		}
		if( iLen < 0 && m_bServerRunning )
			m_Socket.WaitReadable( NetSocket::Now() + 0.005 );
	}
	m_Socket.waitForData = false;
	if( !bStarted )
		Dropped();
}

void NetworkSyncManager::SendChatLine( const CStdString &sText )
{
	Text t;
	t.iCommand = NSC_Chat;
	t.sText = sText;
	t.Write( m_Packet );
	SendPacket();
}

void NetworkSyncManager::SendPlayerOptions()
{
	NetProtocol::PlayerOptions o;
	if( GAMESTATE )
		for( int p = 0; p < 2; ++p )
			if( GAMESTATE->m_pPlayerState[p] )
				o.sOptions[p] = GAMESTATE->m_pPlayerState[p]->m_PlayerOptions.GetString();
	o.Write( m_Packet );
	SendPacket();
}

// Sends the same members that HandleFrame fills from a server's choice, so a choice arriving
// before this call replaces the one set here.
void NetworkSyncManager::SendSongChoice()
{
	NetProtocol::SongChoice sc;
	sc.iMode = m_iSongChoiceMode;
	sc.sTitle = m_sChosenTitle;
	sc.sArtist = m_sChosenArtist;
	sc.sSubtitle = m_sChosenSubtitle;
	sc.Write( m_Packet );
	SendPacket();
}

void NetworkSyncManager::SendScreenStatus( int iCode )
{
	NetProtocol::ScreenStatus s;
	s.iCode = iCode;
	s.Write( m_Packet );
	SendPacket();
}

void NetworkSyncManager::SendServicePacket()
{
	ServicePacket sp;
	// Position is the number of bytes the caller has written. One place less than the packet size
	// is used, as the payload sits behind a command byte.
	int iLen = std::max( 0, std::min<int>( m_ServicePacket.Position, NetPacket::SIZE - 1 ) );
	sp.sBytes.assign( (const char *) m_ServicePacket.Data, iLen );
	sp.Write( m_Packet );
	SendPacket();
	// A log-in carries a password hash: no copy outlives the send.
	memset( &sp.sBytes[0], 0, sp.sBytes.size() );
	// The caller has to build the packet anew for each send. HandleFrame loads received service
	// packets into the same member.
	m_ServicePacket.Clear();
	m_Packet.Clear();
}

// Reading a change also clears it, so it is reported once; several updates of a column between two
// calls count as one.
bool NetworkSyncManager::TakeScoreboardChange( int iSection )
{
	if( iSection < 0 || iSection >= NUM_SCOREBOARD_COLUMNS || !m_bScoreboardChanged[iSection] )
		return false;
	m_bScoreboardChanged[iSection] = false;
	return true;
}

// Call this before SendStepStatus, which takes the offset from here.
void NetworkSyncManager::SetLastStepOffset( int iPlayer, float fSeconds )
{
	if( iPlayer >= 0 && iPlayer < 2 )
		m_fLastOffset[iPlayer] = fSeconds;
}

CStdString NetworkSyncManager::Md5HexUpper( const CStdString &sText )
{
	CStdString sDigest = CryptHash::Digest( CryptHash::MD5, sText ), sHex;
	// The bytes must be unsigned: a signed 0xAB would be widened with its sign and printed as
	// FFFFFFAB.
	for( unsigned char c: sDigest )
		sHex += ssprintf( "%02X", c );
	return sHex;
}

static void SendToTopScreen( ScreenMessage sm )
{
	if( SCREENMAN )
		SCREENMAN->SendMessageToTopScreen( sm );
}

void NetworkSyncManager::HandleServerMessages()
{
	if( m_Socket.state != NetSocket::Connected || m_Socket.CheckFailed() )
	{
		// Frames already here still count; then the drop.
		if( m_Socket.state == NetSocket::Failed )
			while( m_bConnected && m_Packet.ReceiveFrom( m_Socket ) >= 0 )
				if( !HandleFrame( 0 ) )
					break;
		Dropped();
		return;
	}
	m_Socket.Pump();
	// Takes all complete frames that are here, but stops at a command below 128; frames behind it
	// stay for the next update.
	for(;;)
	{
		int iLen = m_Packet.ReceiveFrom( m_Socket );
		if( iLen < 0 || !HandleFrame( iLen ) )
			break;
	}
	// Checked last, so frames that came in before the failure have been handled.
	if( m_Socket.state == NetSocket::Failed )
		Dropped();
}

// The first byte is the command. The result is false only for one below 128; unknown commands from
// 128 up are ignored and count as handled.
bool NetworkSyncManager::HandleFrame( int iLength )
{
	int iCommand = m_Packet.Data[0];
	if( iCommand < 128 )
	{
		LOG->Trace( "CMD (below 128) Invalid> %d", iCommand );
		return false;
	}
	switch( iCommand )
	{
	case NSS_Ping:
		// Overwrites the received ping in m_Packet, which is fine as nothing more is read from it.
		WriteBare( m_Packet, NSC_PingReply );
		SendPacket();
		break;
	case NSS_GameOverStats:
	{
		GameOverStats st;
		st.Read( m_Packet );
		m_EvalRecords.clear();
		for( const StatsEntry &e: st.vEntries )
		{
			EvalRecord r;
			r.iIndex = e.iIndex;
			r.iScore = (int) e.iScore;
			r.iGrade = e.iGrade;
			r.iDifficulty = e.iDifficulty;
			// Copies the full size of the record's array, so iCounts in StatsEntry must have the
			// same element type and at least as many elements.
			memcpy( r.iCounts, e.iCounts, sizeof(r.iCounts) );
			r.sOptions = e.sOptions;
			m_EvalRecords.push_back( r );
		}
		SendToTopScreen( SM_GotEval );
		break;
	}
	case NSS_Scoreboard:
	{
		Scoreboard sb;
		sb.Read( m_Packet );
		if( sb.iSection > 2 )
			break;
		static const char *szGrades[8] = { "AAAA", "AAA", "AA", "A", "B", "C", "D", "E" };
		CStdString s = sb.iSection == 0 ? "Names\n" : sb.iSection == 1 ? "Combo\n" : "Grade\n";
		for( int v: sb.vValues )
		{
			if( sb.iSection == 0 )
				// An index outside the user list has no name: an empty line.
				s += (v < (int) m_PlayerNames.size() ? m_PlayerNames[v] : CStdString()) + "\n";
			else if( sb.iSection == 1 )
				s += ssprintf( "%d\n", v );
			else if( v >= 0 && v < 8 )
				s += CStdString( szGrades[v] ) + "\n";
		}
		m_sScoreboard[sb.iSection] = s;
		m_bScoreboardChanged[sb.iSection] = true;
		break;
	}
	case NSS_SystemMessage:
	{
		Text t;
		t.Read( m_Packet );
		SystemMessage( t.sText );
		break;
	}
	case NSS_ChatLine:
	{
		Text t;
		t.Read( m_Packet );
		LOG->Trace( "Chat: %s", t.sText.c_str() );
		m_sChatText += t.sText + " \n ";
		// Keeps the newest CHAT_KEEP bytes, so a long session does not grow the text without end.
		if( m_sChatText.size() > CHAT_KEEP )
			m_sChatText = m_sChatText.substr( m_sChatText.size() - CHAT_KEEP );
		SendToTopScreen( SM_AddToChat );
		break;
	}
	case NSS_SongChoice:
	{
		NetProtocol::SongChoice sc;
		sc.Read( m_Packet );
		m_iSongChoiceMode = sc.iMode;
		m_sChosenTitle = sc.sTitle;
		m_sChosenArtist = sc.sArtist;
		m_sChosenSubtitle = sc.sSubtitle;
		SendToTopScreen( SM_ChangeSong );
		break;
	}
	case NSS_UserList:
	{
		UserList ul;
		ul.Read( m_Packet );
		// Status and names stay parallel and include inactive users, because the scoreboard refers
		// to names by that index. m_ActivePlayer holds indices into them: statuses 1, 0, 2 give 0
		// and 2, with a count of 2.
		m_PlayerStatus.clear();
		m_ActivePlayer.clear();
		m_PlayerNames.clear();
		m_iActivePlayers = 0;
		for( size_t i = 0; i < ul.vEntries.size(); ++i )
		{
			m_PlayerStatus.push_back( ul.vEntries[i].iStatus );
			if( ul.vEntries[i].iStatus > 0 )
			{
				++m_iActivePlayers;
				m_ActivePlayer.push_back( (int) i );
			}
			m_PlayerNames.push_back( ul.vEntries[i].sName );
		}
		SendToTopScreen( SM_UsersUpdate );
		break;
	}
	case NSS_ChangeScreen:
	{
		ChangeScreen cs;
		cs.Read( m_Packet );
		const Game *pGame = GameManager::StringToGame( cs.sGame );
		// The leading :: is needed because NetProtocol, used throughout here, has a Style of its
		// own.
		const ::Style *pStyle = pGame ? GameManager::GameAndStringToStyle( pGame, cs.sStyle ) : nullptr;
		if( pStyle == nullptr )
		{
			LOG->Warn( "The server asked for game \"%s\", style \"%s\", which this machine lacks.", cs.sGame.c_str(), cs.sStyle.c_str() );
			break;
		}
		if( GAMESTATE )
		{
			// Game and style are set before the new screen is requested, so it does not start with
			// the old ones.
			GAMESTATE->m_pCurGame = pGame;
			GAMESTATE->m_pCurStyle.Set( pStyle );
		}
		if( SCREENMAN )
			SCREENMAN->SetNewScreen( "ScreenNetSelectMusic" );
		break;
	}
	case NSS_ServicePacket:
	{
		// The command byte is not part of the payload: a frame of 101 bytes gives 100. A length
		// above the packet size is cut to that size first, and an empty frame gives 0 instead of
		// -1.
		m_iServicePacketSize = std::max( 0, std::min<int>( iLength, NetPacket::SIZE ) - 1 );
		m_ServicePacket.Load( m_Packet.Data + 1, m_iServicePacketSize );
		// Back to the start, so that a reader begins at the first payload byte.
		m_ServicePacket.Position = 0;
		LOG->Trace( "Received JXOnline Command: %d, size:%d", 12, m_iServicePacketSize );
		SendToTopScreen( SM_JXOnlinePack );
		break;
	}
	default:
		break; // 129, 130, 131, 139 and above 140
	}
	return true;
}

// Lua.
static int ConnectToServer( lua_State *L )
{
	CStdString sAddress = lua_gettop( L ) >= 1 && lua_isstring( L, 1 ) ? lua_tostring( L, 1 ) : "";
	// With no address given, the server stored in the preferences is tried.
	if( sAddress.empty() && PREFSMAN )
		sAddress = PREFSMAN->m_sLastConnectedServer.Get();
	if( NSMAN )
	{
		NSMAN->ConnectTo( sAddress );
		NSMAN->ShowConnectionResult();
	}
	// True whatever the outcome; a script learns from IsNetConnected whether the connection
	// stands.
	lua_pushboolean( L, true );
	return 1;
}
static int IsJXOnlineLoggedIn( lua_State *L )
{
	int p = (int) luaL_checkinteger( L, 1 );
	// Players count from 0; another number, or no network manager, gives false instead of an
	// error.
	lua_pushboolean( L, NSMAN && p >= 0 && p < 2 && NSMAN->m_bLoggedIn[p] );
	return 1;
}
static int IsNetConnected( lua_State *L ) { lua_pushboolean( L, NSMAN && NSMAN->IsConnected() ); return 1; }
static int IsNetJXOnline( lua_State *L ) { lua_pushboolean( L, NSMAN && NSMAN->m_bOnlineService ); return 1; }
static int LuaReportStyle( lua_State *L ) { if( NSMAN ) NSMAN->ReportStyle(); lua_pushboolean( L, true ); return 1; }
const LuaFunction g_ConnectToServer( "ConnectToServer", ConnectToServer );
const LuaFunction g_IsJXOnlineLoggedIn( "IsJXOnlineLoggedIn", IsJXOnlineLoggedIn );
const LuaFunction g_IsNetConnected( "IsNetConnected", IsNetConnected );
const LuaFunction g_IsNetJXOnline( "IsNetJXOnline", IsNetJXOnline );
const LuaFunction g_ReportStyle( "ReportStyle", LuaReportStyle );
