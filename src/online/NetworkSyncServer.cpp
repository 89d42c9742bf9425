#include "core/global.h"
#include "online/NetworkSyncServer.h"
#include "online/NetProtocol.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <thread>

using namespace NetProtocol;

NetworkSyncServer::NetworkSyncServer( const CStdString &sName ): m_sName( sName ) {}

NetworkSyncServer::~NetworkSyncServer()
{
	StopServer();
}

bool NetworkSyncServer::StartServer( int iPort )
{
	m_Listener.waitForData = false;
	m_Listener.listenBacklog = MAX_CLIENTS;
	if( !m_Listener.OpenTcp() )
	{
		m_sLastError = "Failed to create socket";
		m_iLastErrorCode = m_Listener.lastResult;
		return false;
	}
	if( !m_Listener.BindAnyAddress( iPort ) )
	{
		m_sLastError = "Failed to bind socket";
		m_iLastErrorCode = m_Listener.lastResult;
		m_Listener.CloseConnection();
		return false;
	}
	if( !m_Listener.StartListening() )
	{
		m_sLastError = "Failed to make socket listen.";
		m_iLastErrorCode = m_Listener.lastResult;
		m_Listener.CloseConnection();
		return false;
	}
	m_bStopped = false;
	m_bPollSetStale = true;
	m_fLastScoreboard = NetSocket::Now();
	return true;
}

void NetworkSyncServer::StopServer()
{
	m_Clients.clear();
	m_Listener.CloseConnection();
	m_bPollSetStale = true;
	m_bStopped = true;
}

int NetworkSyncServer::AddClient()
{
	m_Clients.emplace_back( new Client );
	m_Clients.back()->bHello = true; // no connection to time out
	m_bPollSetStale = true;
	Renumber();
	return (int) m_Clients.size() - 1;
}

void NetworkSyncServer::Renumber()
{
	for( size_t c = 0; c < m_Clients.size(); ++c )
		for( int s = 0; s < 2; ++s )
			m_Clients[c]->players[s].iIndex = int( 2 * c + s );
}

void NetworkSyncServer::EncodeReply()
{
	NetSocket::EncodeFrame( m_Reply.Data, m_Reply.Position, m_sReplyFrame );
}

void NetworkSyncServer::SendEncoded( int iClient )
{
	if( iClient < 0 || iClient >= (int) m_Clients.size() )
		return;
	if( m_OnSend )
		m_OnSend( iClient, m_Reply );
	Client &c = *m_Clients[iClient];
	if( c.socket.handle >= 0 )
		c.socket.QueueBytes( m_sReplyFrame );
}

void NetworkSyncServer::SendToClient( int iClient )
{
	EncodeReply();
	SendEncoded( iClient );
}

void NetworkSyncServer::SendToAll()
{
	// A chat line goes to every client: one encoding, copied into each queue.
	EncodeReply();
	for( size_t c = 0; c < m_Clients.size(); ++c )
		SendEncoded( (int) c );
}

void NetworkSyncServer::ServerMessage( const std::string &sText )
{
	Text t;
	t.iCommand = NSS_ChatLine;
	t.sText = m_sName + ": " + sText;
	t.Write( m_Reply );
	SendToAll();
}

std::string NetworkSyncServer::ClientLabel( const Client &c ) const
{
	std::string s = c.players[0].sName;
	if( c.iTwoPlayers )
		s += "&";
	return s + c.players[1].sName;
}

void NetworkSyncServer::SendUserList()
{
	UserList ul;
	ul.iSlots = int( 2 * m_Clients.size() ) & 0xFF;
	for( const auto &c: m_Clients )
		for( const Player &pl: c->players )
		{
			UserEntry e;
			e.iStatus = pl.sName.empty() ? 0 : c->iScreenState + 1;
			e.sName = pl.sName;
			ul.vEntries.push_back( e );
		}
	ul.Write( m_Reply );
	SendToAll();
}

void NetworkSyncServer::RemoveClient( int iClient )
{
	if( iClient < 0 || iClient >= (int) m_Clients.size() )
		return;
	if( InPass() )
	{
		// The pass that asked for it still walks the list; it sweeps later.
		m_Clients[iClient]->bRemove = true;
		return;
	}
	// What was queued for it (the news of its kick) still leaves.
	NetSocket &s = m_Clients[iClient]->socket;
	if( s.handle >= 0 && s.state != NetSocket::Failed )
		s.SendChunk();
	m_Clients.erase( m_Clients.begin() + iClient );
	m_bPollSetStale = true;
	Renumber();
	SendUserList();
	// Whoever waited on the removed client must not wait for ever.
	for( const auto &c: m_Clients )
		if( c->bStartRequested ) { ReadyCheck(); break; }
	for( const auto &c: m_Clients )
		if( c->bGameOverPending ) { GameOver(); break; }
}

void NetworkSyncServer::EvictSilentClient()
{
	const double fNow = NetSocket::Now();
	int iOldest = -1;
	for( size_t c = 0; c < m_Clients.size(); ++c )
	{
		const Client &cl = *m_Clients[c];
		if( cl.bHello || cl.socket.handle < 0 || fNow - cl.fConnectedAt < m_fSilentGraceSeconds )
			continue;
		if( iOldest < 0 || cl.fConnectedAt < m_Clients[iOldest]->fConnectedAt )
			iOldest = (int) c;
	}
	if( iOldest < 0 )
		return;
	if( InPass() )
		m_Clients[iOldest]->bRemove = true; // not counted, but its slot stays till the sweep
	else
		RemoveClient( iOldest );
}

void NetworkSyncServer::SweepRemoved()
{
	for( size_t c = m_Clients.size(); c-- > 0; )
		if( m_Clients[c]->bRemove )
			RemoveClient( (int) c );
}

void NetworkSyncServer::PollAll()
{
	if( m_bPollSetStale || m_PollSet.size() != m_Clients.size() + 1 )
	{
		m_PollSet.resize( m_Clients.size() + 1 );
		m_PollSet[0] = { m_Listener.handle, POLLIN, 0 };
		for( size_t c = 0; c < m_Clients.size(); ++c )
			m_PollSet[c + 1] = { m_Clients[c]->socket.handle, POLLIN, 0 }; // negative: skipped
		m_bPollSetStale = false;
	}
	int iRet;
	do
		iRet = poll( m_PollSet.data(), m_PollSet.size(), 0 );
	while( iRet < 0 && errno == EINTR );
	for( pollfd &pfd: m_PollSet )
		// Should poll itself fail, every socket is tried: a read that finds
		// nothing costs one call and blocks nothing.
		pfd.revents = iRet < 0 ? short( POLLIN ) : iRet == 0 ? short( 0 ) : pfd.revents;
}

// Reads what each client sent, once, and answers its ping at once: a ping
// measures the way there and back, so it should not wait behind the
// relaying of everybody else's messages. The pass's checks stay in client
// order.
void NetworkSyncServer::ReadClients( size_t iPolled )
{
	const double fNow = NetSocket::Now();
	for( size_t c = 0; c < m_Clients.size(); ++c )
	{
		Client &cl = *m_Clients[c];
		cl.bHandled = cl.bFailedInRead = false;
		if( cl.bRemove || cl.socket.handle < 0 )
			continue;
		if( !cl.bHello && fNow - cl.fConnectedAt > HELLO_TIMEOUT_SECONDS )
			cl.socket.state = NetSocket::Failed;
		// A client answers a ping at its next frame; one quiet past the
		// ping's answer holds a place without taking part.
		if( cl.bHello && cl.socket.state != NetSocket::Failed )
		{
			const double fQuiet = fNow - cl.fLastFrameAt;
			if( fQuiet > m_fQuietDropSeconds )
				cl.socket.state = NetSocket::Failed;
			else if( fQuiet > m_fQuietPingSeconds && !cl.bPingSent )
			{
				WriteBare( m_Reply, NSS_Ping );
				SendToClient( (int) c );
				cl.bPingSent = true;
			}
		}
		// Accepted in this update (or changed since the poll): not polled.
		const bool bPolled = c < iPolled && m_PollSet[c + 1].fd == cl.socket.handle;
		const short iEvents = bPolled ? m_PollSet[c + 1].revents : short( POLLIN );
		if( iEvents & (POLLERR | POLLNVAL) )
			cl.socket.state = NetSocket::Failed;
		if( cl.socket.state == NetSocket::Failed )
		{
			cl.bRemove = true;
			continue;
		}
		if( iEvents & (POLLIN | POLLHUP) )
		{
			cl.socket.ReadChunk();
			cl.bFailedInRead = cl.socket.state == NetSocket::Failed;
		}
		if( cl.socket.UnreadSize() >= 5 && cl.socket.UnreadData()[4] == NSC_Ping )
		{
			int iLen = m_Incoming.ReceiveHeldFrom( cl.socket );
			if( iLen >= 0 )
			{
				cl.bHandled = true;
				HandleMessage( (int) c, m_Incoming, iLen );
			}
		}
	}
}

void NetworkSyncServer::Update()
{
	if( m_bStopped )
		return;

	// The server runs on a player's game loop: while that machine loads,
	// nobody's frames are read, so that time is nobody's quiet.
	const double fNow = NetSocket::Now();
	if( m_fLastUpdate > 0 && fNow - m_fLastUpdate > 1.0 )
		for( const auto &c: m_Clients )
			c->fLastFrameAt += fNow - m_fLastUpdate;
	m_fLastUpdate = fNow;

	// One poll for the listener and every client instead of a few per client.
	PollAll();
	const size_t iPolled = m_Clients.size();

	// 1. New connections: a few per update, so a burst of connects does not
	// overflow the listen queue (whose overflow costs a peer a one-second
	// retransmission) while one update stays short.
	for( int iAccept = 0; iAccept < ACCEPTS_PER_UPDATE && (m_PollSet[0].revents & POLLIN); ++iAccept )
	{
		std::unique_ptr<Client> pNew( new Client );
		pNew->socket.waitForData = false;
		pNew->socket.holdSends = true; // flushed once at the end of the update
		if( m_Listener.AcceptInto( pNew->socket ) )
		{
			bool bBanned = std::find( m_Banned.begin(), m_Banned.end(), std::string( pNew->socket.identity ) ) != m_Banned.end();
			// The user list holds one byte of entries, so the places are
			// few: a connection that never said hello gives its place up.
			if( !bBanned && m_Clients.size() >= MAX_CLIENTS )
				EvictSilentClient();
			if( bBanned )
				pNew.reset(); // closes it
			else if( m_Clients.size() >= MAX_CLIENTS )
			{
				// Told why before the close, so the player is not left guessing.
				Text t;
				t.iCommand = NSS_SystemMessage;
				t.sText = "The server is full.";
				t.Write( m_Reply );
				EncodeReply();
				pNew->socket.ReadChunk(); // a close over unread bytes would reset the line first
				pNew->socket.holdSends = false;
				pNew->socket.QueueBytes( m_sReplyFrame );
				pNew.reset();
			}
			else
			{
				pNew->fConnectedAt = pNew->fLastFrameAt = NetSocket::Now();
				m_Clients.push_back( std::move( pNew ) );
				m_bPollSetStale = true;
				Renumber();
			}
		}
		else
			break;
	}

	// 2. One message per client.
	++m_iPassDepth;
	ReadClients( iPolled );
	for( size_t c = 0; c < m_Clients.size(); ++c )
	{
		Client &cl = *m_Clients[c];
		if( cl.bRemove || cl.bHandled || cl.socket.handle < 0 )
			continue;
		// Failed by a send during this pass (not by its own read, whose
		// last complete frames still count): gone without a word.
		if( cl.socket.state == NetSocket::Failed && !cl.bFailedInRead )
		{
			cl.bRemove = true;
			continue;
		}
		// Most clients have sent nothing: no frame, no packet to clear.
		if( cl.socket.UnreadSize() < 4 )
			continue;
		int iLen = m_Incoming.ReceiveHeldFrom( cl.socket );
		if( iLen >= 0 )
			HandleMessage( (int) c, m_Incoming, iLen );
	}
	--m_iPassDepth;
	SweepRemoved();

	// 3. The scoreboard once a second, on the monotonic clock.
	if( NetSocket::Now() - m_fLastScoreboard >= 1.0 )
	{
		SendScoreboard();
		m_fLastScoreboard = NetSocket::Now();
	}

	// 4. What this update queued leaves in one send per client.
	for( const auto &c: m_Clients )
		if( c->socket.handle >= 0 && !c->socket.outgoing.empty() )
			c->socket.SendChunk();
}

void NetworkSyncServer::HandleMessage( int iClient, NetPacket &p, int iLength )
{
	if( iClient < 0 || iClient >= (int) m_Clients.size() )
		return;
	if( m_OnReceive )
		m_OnReceive( iClient, p, iLength );
	Client &c = *m_Clients[iClient];
	c.fLastFrameAt = NetSocket::Now();
	c.bPingSent = false;
	if( iLength <= 0 )
		return;
	++m_iPassDepth;
	switch( p.Data[0] )
	{
	case NSC_Ping:
		WriteBare( m_Reply, NSS_PingReply );
		SendToClient( iClient );
		// A ping measures the way there and back, not this update's length:
		// the reply leaves now (after what was queued before it) instead of
		// with the update's flush.
		if( c.socket.handle >= 0 && c.socket.state != NetSocket::Failed )
			c.socket.SendChunk();
		break;
	case NSC_Hello:
	{
		Hello h;
		h.Read( p );
		c.iProtocolVersion = h.iVersion;
		c.sClientVersion = h.sClientVersion;
		c.bHello = true;
		HelloReply r;
		r.sName = m_sName;
		r.Write( m_Reply );
		SendToClient( iClient );
		break;
	}
	case NSC_StartRequest:
	{
		NetProtocol::StartRequest r;
		r.Read( p );
		c.players[0].iMeter = r.iMeters >> 4;
		c.players[1].iMeter = r.iMeters & 15;
		if( c.players[0].iMeter && c.players[1].iMeter )
			c.iTwoPlayers = 1;
		c.players[0].iDifficulty = r.iDifficulties >> 4;
		c.players[1].iDifficulty = r.iDifficulties & 15;
		c.iStartPosition = r.iStartPosition / 16;
		c.sSongTexts[0] = r.sTitle;
		c.sSongTexts[1] = r.sSubtitle;
		c.sSongTexts[2] = r.sArtist;
		c.sSongTexts[3] = r.sCourse;
		for( Player &pl: c.players )
		{
			pl.iScore = pl.iCombo = pl.iGrade = pl.iMaxCombo = 0;
			memset( pl.iCounts, 0, sizeof(pl.iCounts) );
		}
		c.bStartRequested = true;
		ReadyCheck();
		break;
	}
	case NSC_GameOver:
		c.bForcedHasSong = c.bHasSong = c.bStartRequested = c.bInGame = false;
		c.bGameOverPending = true;
		GameOver();
		break;
	case NSC_StatusUpdate:
		StatusUpdate( c, p );
		break;
	case NSC_Style:
	{
		Style st;
		st.Read( p );
		// Two slots: more entries, or a slot past them, is no honest style.
		if( st.vEntries.size() > 2 )
			break;
		bool bValid = true;
		for( const StyleEntry &e: st.vEntries )
			bValid &= e.iPlayer <= 1;
		if( !bValid )
			break;
		c.players[0].sName.clear();
		c.players[1].sName.clear();
		c.iTwoPlayers = st.vEntries.size() == 2 ? 1 : 0;
		for( const StyleEntry &e: st.vEntries )
			c.players[e.iPlayer].sName = e.sName;
		SendUserList();
		break;
	}
	case NSC_Chat:
	{
		Text t;
		t.Read( p );
		Chat( iClient, t.sText );
		break;
	}
	case NSC_SongChoice:
		SongChoice( iClient, p );
		break;
	case NSC_ScreenStatus:
	{
		NetProtocol::ScreenStatus s;
		s.Read( p );
		ScreenStatus( iClient, s.iCode );
		break;
	}
	case NSC_PlayerOptions:
	{
		PlayerOptions o;
		o.Read( p );
		c.players[0].sOptions = o.sOptions[0];
		c.players[1].sOptions = o.sOptions[1];
		break;
	}
	default:
		break;
	}
	--m_iPassDepth;
	if( !InPass() )
		SweepRemoved();
}

void NetworkSyncServer::StatusUpdate( Client &c, NetPacket &p )
{
	NetProtocol::StatusUpdate u;
	u.Read( p );
	int iSlot, iCode;
	if( !NetProtocol::StatusUpdate::SplitStatus( u.iStatus, iSlot, iCode ) )
		return;
	Player &pl = c.players[iSlot];
	pl.iGrade = u.iGrade / 16;
	pl.iScore = (int) u.iScore;
	pl.iCombo = u.iCombo;
	pl.iMaxCombo = std::max( pl.iMaxCombo, pl.iCombo );
	pl.iLife = u.iLife;
	pl.fTimingError = std::fabs( u.iOffset - 32767.0 ) / 2000.0;
	pl.iLastCode = iCode;
	if( iCode >= 0 ) // a mine hit (-1) has no count
		pl.iCounts[iCode]++;
	if( !c.bTimingFlag )
		TimingCheck( c );
}

void NetworkSyncServer::TimingCheck( Client &c )
{
	if( PREFSMAN == nullptr )
		return;
	for( const Player &pl: c.players )
	{
		if( pl.iMeter <= 0 )
			continue;
		float fWindow;
		switch( pl.iLastCode )
		{
		case 2: fWindow = PREFSMAN->m_fJudgeWindowSecondsBoo; break;
		case 3: fWindow = PREFSMAN->m_fJudgeWindowSecondsGood; break;
		case 4: fWindow = PREFSMAN->m_fJudgeWindowSecondsGreat; break;
		case 5: fWindow = PREFSMAN->m_fJudgeWindowSecondsPerfect; break;
		case 6: fWindow = PREFSMAN->m_fJudgeWindowSecondsMarvelous; break;
		default: continue;
		}
		if( pl.fTimingError > fWindow )
			c.bTimingFlag = true;
	}
}

void NetworkSyncServer::ScreenStatus( int iClient, int iCode )
{
	Client &c = *m_Clients[iClient];
	c.bInSelection = (iCode % 2) == 1;
	const char *szText = "";
	int iState = 0;
	switch( iCode )
	{
	case 0: szText = " left the song selection."; iState = 0; break;
	case 1: szText = " entered the song selection."; iState = 1; break;
	case 2: szText = " exited options."; iState = 0; break;
	case 3: szText = " went into options."; iState = 2; break;
	case 5: szText = " finished the game."; iState = 3; break;
	default: break;
	}
	ServerMessage( ClientLabel( c ) + szText );
	c.iScreenState = iState;
	SendUserList();
}

void NetworkSyncServer::Chat( int iClient, const std::string &sText )
{
	Client &c = *m_Clients[iClient];
	Text t;
	t.iCommand = NSS_ChatLine;
	if( sText.empty() || sText[0] != '/' )
	{
		t.sText = ClientLabel( c ) + ": " + sText;
		t.Write( m_Reply );
		SendToAll();
		return;
	}
	size_t iBlank = sText.find( ' ' );
	std::string sCommand = sText.substr( 1, iBlank == std::string::npos ? std::string::npos : iBlank - 1 );
	std::string sArg = iBlank == std::string::npos ? sText : sText.substr( iBlank + 1 );
	if( sCommand == "list" )
	{
		t.sText = "Player List:\n";
		for( const auto &cl: m_Clients )
			if( cl->bInSelection )
				for( const Player &pl: cl->players )
					if( !pl.sName.empty() )
						t.sText += pl.sName + "\n";
		t.Write( m_Reply );
		SendToClient( iClient );
		return;
	}
	if( sCommand == "have" )
	{
		c.bForcedHasSong = true;
		ServerMessage( ClientLabel( c ) + " forces has song." );
		return;
	}
	if( iClient != 0 )
	{
		t.sText = "You do not have permission to use server commands.";
		t.Write( m_Reply );
		SendToClient( iClient );
		return;
	}
	if( sCommand == "force_start" )
	{
		StartSong();
		WriteBare( m_Reply, NSS_SongChoice );
		m_Reply.Write1( 3 );
		for( size_t i = 0; i < m_Clients.size(); ++i )
			if( m_Clients[i]->bInSelection && m_Clients[i]->bForcedHasSong )
			{
				SendToClient( (int) i );
				m_Clients[i]->bWaitingForStart = true;
			}
		return;
	}
	if( sCommand == "kick" || sCommand == "ban" )
	{
		for( size_t i = 0; i < m_Clients.size(); ++i )
		{
			Client &victim = *m_Clients[i];
			if( victim.bRemove || (victim.players[0].sName != sArg && victim.players[1].sName != sArg) )
				continue;
			if( sCommand == "ban" )
			{
				m_Banned.push_back( victim.socket.identity );
				ServerMessage( "Banned " + sArg + "." );
			}
			else
				ServerMessage( "Kicked " + sArg + "." );
			RemoveClient( (int) i );
			break;
		}
	}
}

void NetworkSyncServer::SongChoice( int iClient, NetPacket &p )
{
	Client &c = *m_Clients[iClient];
	NetProtocol::SongChoice sc;
	sc.Read( p );
	if( sc.iMode == 2 )
	{
		if( iClient != 0 )
		{
			Text t;
			t.iCommand = NSS_ChatLine;
			t.sText = m_sName + ": You do not have permission to pick a song.";
			t.Write( m_Reply );
			SendToClient( iClient );
			return;
		}
		m_bSecondPick = false;
		m_sSongTitle = sc.sTitle;
		m_sSongArtist = sc.sArtist;
		m_sSongSubtitle = sc.sSubtitle;
		WriteSongChoice( 1 );
		for( size_t i = 0; i < m_Clients.size(); ++i )
			if( m_Clients[i]->bInSelection )
				SendToClient( (int) i );
		if( sc.sTitle == m_sOfferedTitle && sc.sArtist == m_sOfferedArtist && sc.sSubtitle == m_sOfferedSubtitle )
			m_bSecondPick = true;
		else
		{
			m_sOfferedTitle = sc.sTitle;
			m_sOfferedArtist = sc.sArtist;
			m_sOfferedSubtitle = sc.sSubtitle;
			ServerMessage( "Play \"" + sc.sTitle + " " + sc.sSubtitle + "\"?" );
		}
	}
	else if( sc.iMode == 1 )
	{
		c.bHasSong = false;
		ServerMessage( ClientLabel( c ) + " lacks song \"" + m_sSongTitle + "\"" );
	}
	else if( sc.iMode == 0 )
		c.bHasSong = true;

	if( iClient != 0 || !m_bSecondPick )
		return;
	for( const auto &cl: m_Clients )
		if( cl->bInSelection && !cl->bHasSong )
			return;
	StartSong();
}

void NetworkSyncServer::WriteSongChoice( int iMode )
{
	NetProtocol::SongChoice sc;
	sc.iCommand = NSS_SongChoice;
	sc.iMode = iMode;
	sc.sTitle = m_sSongTitle;
	sc.sArtist = m_sSongArtist;
	sc.sSubtitle = m_sSongSubtitle;
	sc.Write( m_Reply );
}

void NetworkSyncServer::StartSong()
{
	WriteSongChoice( 2 );
	for( size_t i = 0; i < m_Clients.size(); ++i )
		if( m_Clients[i]->bInSelection && m_Clients[i]->bHasSong )
		{
			SendToClient( (int) i );
			m_Clients[i]->bWaitingForStart = true;
		}
	m_sOfferedTitle.clear();
	m_sOfferedArtist.clear();
	m_sOfferedSubtitle.clear();
}

void NetworkSyncServer::ReadyCheck()
{
	for( const auto &c: m_Clients )
		if( !c->bRemove && c->bWaitingForStart && !c->bStartRequested )
			return;

	float fWait = m_fWaitSeconds >= 0 ? m_fWaitSeconds : PREFSMAN ? (float) PREFSMAN->m_fServerWaitSeconds : 2.0f;
	if( fWait > 0 )
		std::this_thread::sleep_for( std::chrono::microseconds( int64_t( std::min( fWait, 60.0f ) * 1e6 ) ) );

	// Those told to start, and those playing a song of their own that asked.
	std::vector<Client *> vStart;
	for( const auto &c: m_Clients )
	{
		if( c->bRemove )
			continue;
		if( c->bWaitingForStart || (!c->bInSelection && !c->bHasSong && c->bStartRequested) )
		{
			c->socket.waitForData = true;
			c->bStartRequested = false;
			vStart.push_back( c.get() );
		}
	}
	WriteBare( m_Reply, NSS_StartAllowed );
	for( size_t i = 0; i < m_Clients.size(); ++i )
		if( std::find( vStart.begin(), vStart.end(), m_Clients[i].get() ) != vStart.end() )
			SendToClient( (int) i );
	for( Client *c: vStart )
	{
		if( c->iStartPosition == 1 )
		{
			c->bWaitingForStart = false;
			c->bInGame = true;
			c->bTimingFlag = false;
			c->bHasSong = false;
		}
		c->socket.waitForData = false;
	}
}

void NetworkSyncServer::BuildPlayersInGame()
{
	m_PlayersInGame.clear();
	for( const auto &c: m_Clients )
	{
		if( c->bRemove || !(c->bInGame || c->bGameOverPending) )
			continue;
		for( const Player &pl: c->players )
			if( pl.iMeter > 0 )
				m_PlayersInGame.push_back( &pl );
	}
	// Stable: equal scores keep their client order.
	std::stable_sort( m_PlayersInGame.begin(), m_PlayersInGame.end(),
		[]( const Player *a, const Player *b ) { return a->iScore > b->iScore; } );
}

void NetworkSyncServer::SendScoreboard()
{
	bool bAnyInGame = false;
	for( const auto &c: m_Clients )
		bAnyInGame |= c->bInGame;
	if( !bAnyInGame )
		return;
	BuildPlayersInGame();
	for( int iSection = 0; iSection < 3; ++iSection )
	{
		Scoreboard sb;
		sb.iSection = iSection;
		for( const Player *pl: m_PlayersInGame )
			sb.vValues.push_back( iSection == 0 ? pl->iIndex : iSection == 1 ? pl->iCombo : pl->iGrade );
		sb.Write( m_Reply );
		for( size_t i = 0; i < m_Clients.size(); ++i )
			if( m_Clients[i]->bInGame )
				SendToClient( (int) i );
	}
}

void NetworkSyncServer::GameOver()
{
	for( const auto &c: m_Clients )
		if( !c->bRemove && c->bInGame )
			return;
	for( const auto &c: m_Clients )
		if( c->bGameOverPending && c->bTimingFlag )
			for( Player &pl: c->players )
				pl.sOptions = "TIMING " + pl.sOptions;
	BuildPlayersInGame();
	GameOverStats st;
	for( const Player *pl: m_PlayersInGame )
	{
		StatsEntry e;
		e.iIndex = pl->iIndex;
		e.iScore = (uint32_t) pl->iScore;
		e.iGrade = pl->iGrade;
		e.iDifficulty = pl->iDifficulty;
		static const int iCodes[7] = { 6, 5, 4, 3, 2, 1, 8 };
		for( int i = 0; i < 7; ++i )
			e.iCounts[i] = pl->iCounts[iCodes[i]];
		e.iCounts[7] = pl->iMaxCombo;
		e.sOptions = pl->sOptions;
		st.vEntries.push_back( e );
	}
	st.Write( m_Reply );
	for( size_t i = 0; i < m_Clients.size(); ++i )
		if( m_Clients[i]->bGameOverPending )
		{
			SendToClient( (int) i );
			m_Clients[i]->bGameOverPending = false;
		}
}
