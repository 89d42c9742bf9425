// Runs alone: the scripted peer answers in real time.
#include "NetScreensTestSupport.h"
#include "engine/ScreenTextEntry.h"
#include "files/RageFileManager.h"
#include "gamestate/ProfileManager.h"
#include "online/NetworkSyncServer.h"
#include "online/ScreenJXOnlineLogin.h"
#include "online/ScreenNetworkOptions.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <utility>
#include <vector>

namespace
{
const char *const HASH_PLAIN = "900150983CD24FB0D6963F7D28E17F72";   // MD5 of "abc"
const char *const HASH_1234 = "80808195AC2BDD9C645E4A288095CE69";    // salted with 1234
const char *const HASH_MINUS1 = "F15EB1BF2C34400E71F77FD59B586DBC";  // salted with "-1"

// Lets the text entry on top settle, then types a line into it.
void Answer( NetScreensRun &r, const std::string &s, bool bCancel = false )
{
	r.Frames( 40 );
	// A failed ASSERT leaves this helper only; the calling test runs on.
	ASSERT_EQ( "ScreenTextEntry", r.h.Top() );
	r.Type( s );
	r.Key( bCancel ? KB_ESC : KB_ENTER );
	r.Frames( 60 );
}
std::string Hex( const std::string &s )
{
	std::string o;
	// Taken as unsigned, so that a byte above 127 gives two digits and not a sign-extended number.
	for( unsigned char c: s )
		o += ssprintf( "%02x", c );
	return o;
}
// Every file under the folder, read whole, with its path.
void ReadTree( const std::string &sDir, std::vector<std::pair<std::string, std::string>> &vOut )
{
	DIR *d = opendir( sDir.c_str() );
	// Also the way out for plain files: every entry is tried both as a file and as a folder, and
	// opendir fails on a file.
	if( d == nullptr )
		return;
	while( dirent *e = readdir( d ) )
	{
		const std::string sName = e->d_name;
		// Following these two would lead back into the same folder or up out of it, without end.
		if( sName == "." || sName == ".." )
			continue;
		const std::string sPath = sDir + "/" + sName;
		std::ifstream f( sPath, std::ios::binary );
		std::stringstream ss;
		// Streaming a buffer that yields no characters sets the fail bit, so folders and empty
		// files are not added.
		if( f && ( ss << f.rdbuf() ) )
			vOut.emplace_back( sPath, ss.str() );
		ReadTree( sPath, vOut );
	}
	closedir( d );
}
// Where the text stands not inside a longer run of hex digits: the
// profiles' random GUIDs hold any three letters a-f now and then.
size_t FindApartFromHex( const std::string &sIn, const std::string &sWhat )
{
	// Goes on from one character further after each rejected place. "abc" within "7fabc1" is
	// passed over, while "=abc;" is found.
	for( size_t i = sIn.find( sWhat ); i != std::string::npos; i = sIn.find( sWhat, i + 1 ) )
	{
		// The cast is needed because isxdigit is undefined for negative values, which a plain char
		// can hold.
		const bool bBefore = i > 0 && isxdigit( (unsigned char) sIn[i - 1] );
		const size_t iEnd = i + sWhat.size();
		const bool bAfter = iEnd < sIn.size() && isxdigit( (unsigned char) sIn[iEnd] );
		if( !bBefore && !bAfter )
			return i;
	}
	return std::string::npos;
}
// Gives an empty string when the top screen is no text entry, so a comparison fails instead of a
// null pointer being used. The reference is to one static string, which the next call overwrites.
const std::string &TopQuestion()
{
	static std::string s;
	const ScreenTextEntry *p = dynamic_cast<const ScreenTextEntry *>( SCREENMAN->GetTopScreen() );
	s = p ? std::string( p->GetQuestion() ) : std::string();
	return s;
}

// Brings up the login screen for the given sides. The run is built before the constructor's body,
// which uses the managers; profiles and joined players are then in place before the screen is
// shown. An empty profile list leaves the player without one.
struct Login
{
	NetScreensRun r;
	Login( const std::string &sScript, bool bP1, bool bP2, const std::vector<std::string> &asProfiles = { "Bob" } ):
		r( sScript )
	{
		for( const std::string &s: asProfiles )
			PROFILEMAN->CreateLocalProfile( s );
		if( bP1 )
			GAMESTATE->JoinPlayer( PLAYER_1 );
		if( bP2 )
			GAMESTATE->JoinPlayer( PLAYER_2 );
		GAMESTATE->m_MasterPlayerNumber = bP1 ? PLAYER_1 : PLAYER_2;
		r.Show( "ScreenJXOnlineLogin" );
	}
	// Down to the exit row ("Login") and Start.
	void Leave( PlayerNumber pn )
	{
		r.Step( MENU_BUTTON_DOWN, pn );
		r.Frames( 10 );
		r.Step( MENU_BUTTON_START, pn );
	}
	// Nothing of the password may stay in files, class data or the packet.
	void ExpectNoPassword()
	{
		std::vector<std::pair<std::string, std::string>> vFiles;
		ReadTree( r.h.Home().HostPath(), vFiles );
		// The whole buffer and not just the current message, since remains of an earlier, longer
		// one would lie behind it. The explicit length keeps zeros from ending the string.
		const std::string sPacket( (const char *) NSMAN->m_ServicePacket.Data, NetPacket::SIZE );
		// The plain password and all three hashes are searched for, whichever salt the test used.
		for( const char *sz: { "abc", HASH_PLAIN, HASH_1234, HASH_MINUS1 } )
		{
			for( const auto &file: vFiles )
			{
				const size_t iAt = FindApartFromHex( file.second, sz );
				// On failure, shows up to 60 characters before the place found and 120 in all.
				EXPECT_EQ( std::string::npos, iAt ) << sz << " in " << file.first << ": "
					<< ( iAt == std::string::npos ? "" : file.second.substr( iAt < 60 ? 0 : iAt - 60, 120 ) );
			}
			EXPECT_EQ( std::string::npos, sPacket.find( sz ) ) << sz;
			EXPECT_EQ( std::string::npos, std::string( ScreenTextEntry::s_sLastAnswer ).find( sz ) ) << sz;
		}
	}
};
}

TEST( NetScreensLogin, HashIsMd5UpperSaltedWithTheSaltInDecimal )
{
	struct Case { uint32_t iSalt; const char *szHash; };
	// Salt 0 adds nothing to the password. 4294967295 has all 32 bits set and goes in as the
	// signed decimal "-1", so the salt must be printed as signed.
	const Case cases[] = { { 0, HASH_PLAIN }, { 1234, HASH_1234 }, { 4294967295u, HASH_MINUS1 } };
	for( const Case &c: cases )
		EXPECT_EQ( c.szHash, ScreenJXOnlineLogin::PasswordHash( "abc", c.iSalt ) ) << c.iSalt;
}

TEST( NetScreensLogin, LoginSendsOnlyTheHashAndGoesOnWhenAccepted )
{
	struct Case { const char *szSalt, *szHash; int iSalted; };
	const Case cases[] = { { "", HASH_PLAIN, 0 }, { "1234", HASH_1234, 1 }, { "4294967295", HASH_MINUS1, 1 } };
	for( const Case &c: cases )
	{
		SCOPED_TRACE( c.szSalt );
		// The peer waits for the service message (12) and answers 140 with login number 0 and
		// result 0, accepted.
		Login l( PeerHello( c.szSalt ) + "expect 12\nsend 140 u8:0 u8:0\n" + PEER_WAIT, true, false );
		NetScreensRun &r = l.r;
		ASSERT_EQ( "ScreenJXOnlineLogin", r.h.Top() );
		l.Leave( PLAYER_1 );
		r.Frames( 40 );
		EXPECT_EQ( "You are logging on as:\nBob\n\nPlease enter your password.", TopQuestion() );
		Answer( r, "abc" );
		// The next screen comes up on the server's answer, so this waits in real time and not for
		// a fixed count of frames.
		ASSERT_TRUE( r.Until( [&] { return r.h.Top() == "SNext"; } ) );
		EXPECT_TRUE( NSMAN->m_bLoggedIn[0] );
		l.ExpectNoPassword();
		const std::string s = r.Done();
		// The bytes are login number 0, player 0, the salted flag, then the name and the hash,
		// each closed by a zero. With salt 1234 it starts 000001, then 426f62 for "Bob" and 00.
		EXPECT_TRUE( NetScreensRun::Has( s, "[12, \"0000" + ssprintf( "%02x", c.iSalted ) + Hex( "Bob" ) + "00" + Hex( c.szHash ) + "00\"]" ) ) << s;
	}
}

TEST( NetScreensLogin, RefusalAsksAgainWithTheReason )
{
	Login l( PeerHello() + "expect 12\nsend 140 u8:0 u8:1 nt:Bad\\spassword\nexpect 12\nsend 140 u8:0 u8:0\n" + PEER_WAIT, true, false );
	NetScreensRun &r = l.r;
	l.Leave( PLAYER_1 );
	// The peer refuses by its script and does not check the hash, so it is the order of the two
	// answers that counts here.
	Answer( r, "abd" );
	ASSERT_TRUE( r.Until( [&] { return r.h.Top() == "ScreenTextEntry"; } ) );
	// The server's reason stands above the usual question, parted from it by an empty line.
	EXPECT_EQ( "Bad password\n\nYou are logging on as:\nBob\n\nPlease enter your password.", TopQuestion() );
	EXPECT_FALSE( NSMAN->m_bLoggedIn[0] );
	Answer( r, "abc" );
	ASSERT_TRUE( r.Until( [&] { return r.h.Top() == "SNext"; } ) );
	EXPECT_TRUE( NSMAN->m_bLoggedIn[0] );
	l.ExpectNoPassword();
}

TEST( NetScreensLogin, OnlyPlayerTwoIsAskedForItself )
{
	Login l( PeerHello() + "expect 12\nsend 140 u8:0 u8:0\n" + PEER_WAIT, false, true );
	NetScreensRun &r = l.r;
	l.Leave( PLAYER_2 );
	r.Frames( 40 );
	EXPECT_EQ( "You are logging on as:\nBob\n\nPlease enter your password.", TopQuestion() );
	Answer( r, "abc" );
	ASSERT_TRUE( r.Until( [&] { return r.h.Top() == "SNext"; } ) );
	EXPECT_TRUE( NSMAN->m_bLoggedIn[1] );
	EXPECT_FALSE( NSMAN->m_bLoggedIn[0] );
	const std::string s = r.Done();
	// The second byte is the player, here 1, and the third says that no salt was used.
	EXPECT_TRUE( NetScreensRun::Has( s, "[12, \"000100" + Hex( "Bob" ) + "00" + Hex( HASH_PLAIN ) + "00\"]" ) ) << s;
}

TEST( NetScreensLogin, ProfilesMustExistAndDiffer )
{
	{
		// Without a profile the screen hands over to the profile options by itself; nothing is
		// pressed.
		Login l( "", true, false, {} );
		l.r.Frames( 10 );
		EXPECT_EQ( "ScreenProfileOptions", l.r.h.Top() );
		EXPECT_EQ( "You Must Define A Profile!", SCREENMAN->GetCurrentSystemMessage() );
	}
	{
		// Both players get the one profile "Bob", so leaving is refused and the login screen
		// stays.
		Login l( "", true, true );
		l.Leave( PLAYER_1 ); // one cursor for both: both on "Login"
		l.r.Frames( 60 );
		EXPECT_EQ( "Each Player Needs A Unique Profile!", SCREENMAN->GetCurrentSystemMessage() );
		EXPECT_EQ( "ScreenJXOnlineLogin", l.r.h.Top() );
	}
}

namespace
{
// A port of this machine, held (bound and listening) while the object lives.
class HeldPort
{
public:
	HeldPort()
	{
		m_iFd = socket( AF_INET, SOCK_STREAM, 0 );
		sockaddr_in a = {};
		a.sin_family = AF_INET;
		a.sin_addr.s_addr = htonl( INADDR_ANY );
		// The address was zeroed, so the port asked for is 0 and the system picks a free one;
		// getsockname below reads back which. It is bound on all interfaces, so another listener
		// on this port fails to bind.
		bind( m_iFd, (sockaddr *) &a, sizeof(a) );
		listen( m_iFd, 1 );
		socklen_t n = sizeof(a);
		getsockname( m_iFd, (sockaddr *) &a, &n );
		m_iPort = ntohs( a.sin_port );
	}
	~HeldPort() { Release(); }
	void Release()
	{
		if( m_iFd >= 0 )
			close( m_iFd );
		// Makes a second call harmless: the destructor also releases, and by then the number could
		// belong to another open file.
		m_iFd = -1;
	}
	// Keeps its value after Release, so the port can still be named once it is free.
	int Port() const { return m_iPort; }

private:
	int m_iFd = -1, m_iPort = 0;
};

// Sets the default port for one scope. The old value is saved by the member's initialiser, which
// runs before the constructor's body overwrites it, and comes back even when an ASSERT leaves the
// test early.
struct DefaultPort
{
	int iOld = NetworkSyncManager::s_iDefaultPort;
	explicit DefaultPort( int iPort ) { NetworkSyncManager::s_iDefaultPort = iPort; }
	~DefaultPort() { NetworkSyncManager::s_iDefaultPort = iOld; }
};
}

TEST( NetScreensLogin, NetworkOptionsConnectAndDisconnect )
{
	ScriptedServer peer( PeerHello() + PEER_WAIT );
	// An empty script, as the connection under test is the one made from the screen, to the peer
	// above.
	NetScreensRun r( "" );
	GAMESTATE->JoinPlayer( PLAYER_1 );
	r.Show( "ScreenNetworkOptions" );
	ASSERT_NE( nullptr, r.h.TopAs<ScreenNetworkOptions>() );
	EXPECT_EQ( "Connect...", r.h.TopAs<ScreenNetworkOptions>()->GetRow( 0 ).GetRowDef().choices[0] );
	r.Step( MENU_BUTTON_START );
	Answer( r, peer.Address() );
	r.Frames( 30 );
	EXPECT_TRUE( NSMAN->IsConnected() );
	EXPECT_EQ( "Connection to Peer successful.", NSMAN->m_sLastSystemMessage );
	EXPECT_EQ( peer.Address(), std::string( PREFSMAN->m_sLastConnectedServer.Get() ) );
	std::vector<std::pair<std::string, std::string>> vFiles;
	ReadTree( r.h.Home().HostPath(), vFiles );
	// The address must already be in a file on disk while the connection is up, not just in the
	// preference held in memory.
	EXPECT_TRUE( std::any_of( vFiles.begin(), vFiles.end(), [&]( const std::pair<std::string, std::string> &file ) {
		return file.second.find( "LastConnectedServer=" + peer.Address() ) != std::string::npos;
	} ) );
	ASSERT_NE( nullptr, r.h.TopAs<ScreenNetworkOptions>() );
	EXPECT_EQ( "Disconnect from Peer", r.h.TopAs<ScreenNetworkOptions>()->GetRow( 0 ).GetRowDef().choices[0] );

	// The same row now disconnects, at once and without a text entry.
	r.Step( MENU_BUTTON_START );
	r.Frames( 30 );
	EXPECT_FALSE( NSMAN->IsConnected() );
	EXPECT_EQ( "Disconnected from server.", SCREENMAN->GetCurrentSystemMessage() );
	EXPECT_EQ( "ScreenNetworkOptions", r.h.Top() );
}

TEST( NetScreensLogin, NetworkOptionsStartAndStopTheServer )
{
	// Occupies the port the server will ask for, so the first start fails at the bind and the
	// second, after Release, succeeds on the same port.
	HeldPort held;
	NetScreensRun r( "" );
	// After the start-up, which sets the port from "ServerPort".
	DefaultPort port( held.Port() );
	GAMESTATE->JoinPlayer( PLAYER_1 );
	r.Show( "ScreenNetworkOptions" );
	ASSERT_NE( nullptr, r.h.TopAs<ScreenNetworkOptions>() );
	r.Step( MENU_BUTTON_DOWN );
	r.Step( MENU_BUTTON_RIGHT ); // "Start..."
	r.Frames( 10 );

	r.Step( MENU_BUTTON_START );
	Answer( r, "Srv" );
	EXPECT_EQ( "Server failed: Failed to bind socket Code:-1", SCREENMAN->GetCurrentSystemMessage() );
	EXPECT_FALSE( NSMAN->m_bServerRunning );
	ASSERT_TRUE( NSMAN->m_pServer ); // kept for the next attempt

	held.Release();
	// The cursor still stands on "Start...", so Start alone opens the entry again.
	r.Step( MENU_BUTTON_START );
	Answer( r, "Srv" );
	EXPECT_EQ( "Server Started.", SCREENMAN->GetCurrentSystemMessage() );
	EXPECT_TRUE( NSMAN->m_bServerRunning );
	EXPECT_EQ( "Srv", NSMAN->m_pServer->m_sName );

	r.Step( MENU_BUTTON_START ); // running already: no entry
	r.Frames( 40 );
	EXPECT_EQ( "ScreenNetworkOptions", r.h.Top() );

	r.Step( MENU_BUTTON_LEFT ); // "Stop"
	r.Step( MENU_BUTTON_START );
	r.Frames( 10 );
	EXPECT_EQ( "Server Stopped.", SCREENMAN->GetCurrentSystemMessage() );
	EXPECT_FALSE( NSMAN->m_bServerRunning );
	// Stopping keeps the server object, so it can still be asked for its state.
	EXPECT_TRUE( NSMAN->m_pServer->IsStopped() );
}
