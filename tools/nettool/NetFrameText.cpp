/*
 * Decodes one protocol frame into a JSON-style list for logs. NetFrameText() takes the command
 * from the first byte, lets the matching NetProtocol message read the packet, and appends the
 * fields through Out, which puts the separators in. Commands without fields give just their
 * number, and unknown ones give their bytes in hex.
 */
#include "core/global.h"
#include "NetFrameText.h"
#include "core/RageUtil.h"
#include "online/NetProtocol.h"

using namespace NetProtocol;

namespace
{
std::string Quote( const std::string &s )
{
	std::string o = "\"";
	for( unsigned char c: s )
	{
		if( c == '"' || c == '\\' )
			o += '\\', o += (char) c;
		else if( c == '\n' )
			o += "\\n";
		else if( c < 32 || c > 126 )
			o += ssprintf( "\\u%04x", c );
		else
			o += (char) c;
	}
	return o + "\"";
}

struct Out
{
	std::string s;
	// Each value brings its own leading comma, so s must already hold the opening bracket and the
	// command.
	void Add( const std::string &v ) { s += ", " + v; }
	void Num( long long v ) { Add( std::to_string( v ) ); }
	void Text( const std::string &v ) { Add( Quote( v ) ); }
	// f must return a std::string for one element. An empty vector still adds "[]", which keeps
	// the later fields in their places.
	template<class T, class F> void List( const std::vector<T> &v, F f )
	{
		std::string l = "[";
		for( size_t i = 0; i < v.size(); ++i )
			l += (i ? ", " : "") + f( v[i] );
		Add( l + "]" );
	}
};
std::string N( long long v ) { return std::to_string( v ); }
}

std::string NetFrameText( const NetPacket &pIn, int iLength )
{
	if( iLength <= 0 )
		return "[]";
	// Reading is done on a copy, as the caller's packet is const and may still be in use.
	NetPacket p = pIn;
	int iCmd = p.Data[0];
	Out o;
	o.s = "[" + N( iCmd );
	switch( iCmd )
	{
	case NSC_Hello: { Hello m; m.Read( p ); o.Num( m.iVersion ); o.Text( m.sClientVersion ); break; }
	case NSC_StartRequest:
	{
		StartRequest m; m.Read( p );
		o.Num( m.iMeters ); o.Num( m.iDifficulties ); o.Num( m.iStartPosition );
		for( const std::string *t: { &m.sTitle, &m.sSubtitle, &m.sArtist, &m.sCourse, &m.sSongOptions, &m.sPlayerOptions[0], &m.sPlayerOptions[1] } )
			o.Text( *t );
		break;
	}
	case NSC_StatusUpdate:
	{
		StatusUpdate m; m.Read( p );
		o.Num( m.iStatus ); o.Num( m.iGrade ); o.Num( m.iScore ); o.Num( m.iCombo ); o.Num( m.iLife ); o.Num( m.iOffset );
		break;
	}
	case NSC_Style:
	{
		Style m; m.Read( p );
		o.Num( m.vEntries.size() );
		for( const StyleEntry &e: m.vEntries )
			o.Add( "[" + N( e.iPlayer ) + ", " + Quote( e.sName ) + "]" );
		break;
	}
	case NSC_Chat: case NSS_SystemMessage: case NSS_ChatLine: { Text m; m.Read( p ); o.Text( m.sText ); break; }
	case NSC_SongChoice: case NSS_SongChoice:
	{
		SongChoice m; m.Read( p );
		o.Num( m.iMode ); o.Text( m.sTitle ); o.Text( m.sArtist ); o.Text( m.sSubtitle );
		break;
	}
	case NSC_ScreenStatus: { ScreenStatus m; m.Read( p ); o.Num( m.iCode ); break; }
	case NSC_PlayerOptions: { PlayerOptions m; m.Read( p ); o.Text( m.sOptions[0] ); o.Text( m.sOptions[1] ); break; }
	case NSS_HelloReply: { HelloReply m; m.Read( p ); o.Num( m.iVersion ); o.Text( m.sName ); o.Num( m.iSalt ); break; }
	case NSS_GameOverStats:
	{
		GameOverStats m; m.Read( p );
		o.Num( m.vEntries.size() );
		// The entries are written by column, not by player: two players with scores 10 and 20 give
		// one list [10, 20]. After the count come index, score, grade, difficulty, eight count
		// lists and the options, and position i is the same player in each.
		o.List( m.vEntries, []( const StatsEntry &e ) { return N( e.iIndex ); } );
		o.List( m.vEntries, []( const StatsEntry &e ) { return N( e.iScore ); } );
		o.List( m.vEntries, []( const StatsEntry &e ) { return N( e.iGrade ); } );
		o.List( m.vEntries, []( const StatsEntry &e ) { return N( e.iDifficulty ); } );
		for( int c = 0; c < 8; ++c )
			o.List( m.vEntries, [c]( const StatsEntry &e ) { return N( e.iCounts[c] ); } );
		o.List( m.vEntries, []( const StatsEntry &e ) { return Quote( e.sOptions ); } );
		break;
	}
	case NSS_Scoreboard:
	{
		Scoreboard m; m.Read( p );
		o.Num( m.iSection ); o.Num( m.vValues.size() );
		o.List( m.vValues, []( int v ) { return N( v ); } );
		break;
	}
	case NSS_UserList:
	{
		UserList m; m.Read( p );
		o.Num( m.iSlots ); o.Num( m.vEntries.size() );
		for( const UserEntry &e: m.vEntries )
			o.Add( "[" + N( e.iStatus ) + ", " + Quote( e.sName ) + "]" );
		break;
	}
	case NSS_ChangeScreen: { ChangeScreen m; m.Read( p ); o.Text( m.sGame ); o.Text( m.sStyle ); break; }
	case NSC_Ping: case NSC_PingReply: case NSC_GameOver: case NSS_Ping: case NSS_PingReply: case NSS_StartAllowed:
		break;
	default:
	{
		// The bytes after the command, as netpeer shows them.
		std::string sHex;
		// Starts past the command byte and stops at the packet's capacity, whatever length was
		// passed in. A length of 3 shows bytes 1 and 2 as four hex digits.
		for( int i = 1; i < std::min<int>( iLength, NetPacket::SIZE ); ++i )
			sHex += ssprintf( "%02x", p.Data[i] );
		o.Text( sHex );
		break;
	}
	}
	return o.s + "]";
}
