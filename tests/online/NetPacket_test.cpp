/*
 * Checks the 1020-byte packet buffer and the messages written through it. The first tests work at
 * the buffer's end, on a message shorter than its fields and on the packed status byte. The round
 * trip then takes each message from struct to bytes, back into a fresh struct and to bytes again,
 * and hands the bytes as hex to a separate Python decoder, so an error shared by Write and Read
 * still shows. The service messages are read back in C++ alone, and reuse one packet from its
 * front.
 */
#include "online/NetPacket.h"
#include "online/NetProtocol.h"
#include "core/RageUtil.h"
#include "NetTestSupport.h"
#include <gtest/gtest.h>

using namespace NetProtocol;

TEST( NetPacket, WritesPastTheEndStoreNothing )
{
	NetPacket p;
	// One byte is left, so a two-byte write is refused whole: neither half is stored and the
	// position stays.
	p.Position = 1019;
	p.Write2( 0xABCD );
	EXPECT_EQ( 1019, p.Position );
	// Four bytes from 1017 would end at 1021, one too far, while two end at 1019 and fit. The 7
	// then takes the last byte, and the 8 finds no room.
	p.Position = 1017;
	p.Write4( 0x01020304 );
	EXPECT_EQ( 1017, p.Position );
	p.Write2( 0x0102 );
	EXPECT_EQ( 1019, p.Position );
	p.Write1( 7 );
	p.Write1( 8 );
	EXPECT_EQ( 1020, p.Position );
	EXPECT_EQ( 7, p.Data[1019] );
	// Reads at the end give 0 and do not move the position.
	EXPECT_EQ( 0, p.Read1() );
	EXPECT_EQ( 0, p.Read2() );
	EXPECT_EQ( 1020, p.Position );
}

TEST( NetPacket, LongTextFillsTheBufferWithoutTerminator )
{
	NetPacket p;
	p.Position = 1010;
	// Ten bytes are left: the text is cut to ten letters and its closing zero is dropped. ReadNT
	// must therefore stop at the buffer's end as well as at a zero.
	p.WriteNT( std::string( 40, 'x' ) );
	EXPECT_EQ( 1020, p.Position );
	EXPECT_EQ( 'x', p.Data[1019] );
	p.Position = 1010;
	EXPECT_EQ( std::string( 10, 'x' ), p.ReadNT() );
	EXPECT_EQ( 1020, p.Position );
	EXPECT_EQ( "", p.ReadNT() );
}

TEST( NetPacket, ShortMessagesReadZerosBehind )
{
	NetPacket p;
	// The six bytes are command 130, version 1, "Srv" and the literal's own closing zero. The salt
	// is read from behind them, where the packet holds zeros.
	p.Load( (const uint8_t *) "\x82\x01" "Srv", 6 ); // the built-in server's hello reply has no salt
	HelloReply r;
	r.Read( p );
	EXPECT_EQ( 1, r.iVersion );
	EXPECT_EQ( "Srv", r.sName );
	EXPECT_EQ( 0u, r.iSalt );
}

TEST( NetPacket, StatusByteSplitsIntoSlotAndCode )
{
	// The byte is slot * 16 + code, cut to eight bits. 0x16 is slot 1, code 6. Code -1 borrows
	// from the slot: 16 - 1 is 0x0F for slot 1, and 0 - 1 wraps to 0xFF for slot 0. So a low half
	// of 15 means the next slot up, and 0x7F gives slot 8, which is out of range.
	struct { int iByte, iSlot, iCode; bool bValid; } cases[] = {
		{ 0x16, 1, 6, true }, { 0x06, 0, 6, true }, { 0x18, 1, 8, true },
		{ 0x0F, 1, -1, true }, { 0xFF, 0, -1, true }, // mine hits
		{ 0x7F, 8, -1, false }, { 0x29, 2, 9, false }, { 0x09, 0, 9, false }, { 0x1E, 1, 14, false },
	};
	for( const auto &c: cases )
	{
		int iSlot, iCode;
		EXPECT_EQ( c.bValid, StatusUpdate::SplitStatus( c.iByte, iSlot, iCode ) ) << c.iByte;
		EXPECT_EQ( c.iSlot, iSlot ) << c.iByte;
		EXPECT_EQ( c.iCode, iCode ) << c.iByte;
	}
	EXPECT_EQ( 15, StatusUpdate::MakeStatus( 1, -1 ) );
	EXPECT_EQ( 255, StatusUpdate::MakeStatus( 0, -1 ) );
}

// Every message written, read back, and decoded by netpeer.py from its own
// reading of the tables.
TEST( NetPacket, EveryMessageRoundTripsAndPeerReadsIt )
{
	struct Case { std::string sExpected; NetPacket p; };
	std::vector<Case> cases;
	auto Add = [&]( const std::string &sExpected, auto msg ) {
		Case c;
		c.sExpected = sExpected;
		msg.Write( c.p );
		// Read back and write again: the same bytes.
		decltype(msg) back;
		back.Read( c.p );
		NetPacket again;
		back.Write( again );
		// Read has moved the position too, so equal positions also show that it took exactly the
		// bytes Write had stored.
		EXPECT_EQ( c.p.Position, again.Position ) << sExpected;
		EXPECT_EQ( 0, memcmp( c.p.Data, again.Data, c.p.Position ) ) << sExpected;
		cases.push_back( c );
	};
	Hello h; h.sClientVersion = "Trevalion 1";
	Add( "[2, 2, \"Trevalion 1\"]", h );
	StartRequest sr; sr.iMeters = 0x53; sr.iDifficulties = 0x21; sr.iStartPosition = 16; sr.sTitle = "T"; sr.sSubtitle = "S";
	sr.sArtist = "A"; sr.sCourse = "C"; sr.sSongOptions = "so"; sr.sPlayerOptions[0] = "p1"; sr.sPlayerOptions[1] = "p2";
	Add( "[3, 83, 33, 16, \"T\", \"S\", \"A\", \"C\", \"so\", \"p1\", \"p2\"]", sr );
	StatusUpdate su; su.iStatus = 0x16; su.iGrade = 0x30; su.iScore = 123456; su.iCombo = 42; su.iLife = 5000; su.iOffset = 32767;
	Add( "[5, 22, 48, 123456, 42, 5000, 32767]", su );
	Style st; st.vEntries = { { 0, "ann" }, { 1, "bob" } };
	Add( "[6, 2, [0, \"ann\"], [1, \"bob\"]]", st );
	Text chat; chat.sText = "hi";
	Add( "[7, \"hi\"]", chat );
	// The same struct under another command: the second write matches just when Read has taken the
	// command from the packet.
	Text line; line.iCommand = NSS_ChatLine; line.sText = "a: hi";
	Add( "[135, \"a: hi\"]", line );
	SongChoice sc; sc.iMode = 2; sc.sTitle = "t"; sc.sArtist = "a"; sc.sSubtitle = "s";
	Add( "[8, 2, \"t\", \"a\", \"s\"]", sc );
	ScreenStatus ss; ss.iCode = 7;
	Add( "[10, 7]", ss );
	PlayerOptions po; po.sOptions[0] = "x"; po.sOptions[1] = "y";
	Add( "[11, \"x\", \"y\"]", po );
	HelloReply hr; hr.iVersion = 0x81; hr.sName = "Svc"; hr.iSalt = 77; hr.bWithSalt = true;
	Add( "[130, 129, \"Svc\", 77]", hr );
	GameOverStats gs; StatsEntry e; e.iIndex = 3; e.iScore = 900; e.iGrade = 1; e.iDifficulty = 2;
	// Eight different counts, so that two swapped ones would show.
	for( int i = 0; i < 8; ++i ) e.iCounts[i] = i + 1;
	e.sOptions = "TIMING x"; gs.vEntries = { e };
	Add( "[132, 1, [3], [900], [1], [2], [1], [2], [3], [4], [5], [6], [7], [8], [\"TIMING x\"]]", gs );
	Scoreboard sb; sb.iSection = 1; sb.vValues = { 300, 2 };
	Add( "[133, 1, 2, [300, 2]]", sb );
	UserList ul; ul.iSlots = 4; ul.vEntries = { { 0, "" }, { 2, "ann" } };
	Add( "[137, 4, 2, [0, \"\"], [2, \"ann\"]]", ul );
	ChangeScreen cs; cs.sGame = "dance"; cs.sStyle = "single";
	Add( "[138, \"dance\", \"single\"]", cs );
	// The length is given because the bytes hold a zero, at which a plain literal would end.
	ServicePacket sp; sp.iCommand = NSS_ServicePacket; sp.sBytes = std::string( "\x01\x00\x02", 3 );
	// Only written, not read back: the peer's decoding is its whole check.
	Case spc; spc.sExpected = "[140, \"010002\"]"; sp.Write( spc.p ); cases.push_back( spc );

	// One packet per line as hex in, one JSON line out, in the same order, so the two texts can be
	// compared whole.
	std::string sProgram = "import sys, json, netpeer\nfor line in sys.stdin:\n    print(json.dumps(netpeer.decode(bytes.fromhex(line.strip()))))\n";
	std::string sInput, sExpected;
	for( const Case &c: cases )
	{
		for( int i = 0; i < c.p.Position; ++i )
			sInput += ssprintf( "%02x", c.p.Data[i] );
		sInput += "\n";
		sExpected += c.sExpected + "\n";
	}
	TestDir dir;
	dir.WriteFile( "in.txt", sInput );
	int iExit = -1;
	std::string sOut = RunPeerProgram( sProgram, "< " + ShellQuote( dir.HostPath( "in.txt" ) ), &iExit );
	EXPECT_EQ( 0, iExit );
	EXPECT_EQ( sExpected, sOut );
}

TEST( NetPacket, ServiceSubPacketsRoundTrip )
{
	NetPacket p;
	ServiceLogin l; l.iPlayer = 1; l.bSalted = true; l.sName = "ann"; l.sPasswordHash = "ABC";
	l.Write( p );
	// The service message starts with its own number, 0 for a login, without the command byte 12
	// or 140.
	EXPECT_EQ( 0, p.Data[0] );
	ServiceLogin l2; l2.Read( p );
	EXPECT_EQ( 1, l2.iPlayer ); EXPECT_TRUE( l2.bSalted ); EXPECT_EQ( "ann", l2.sName ); EXPECT_EQ( "ABC", l2.sPasswordHash );

	ServiceRoomList rl; rl.vRooms = { { "r1", "d1", 0 }, { "r2", "d2", 2 } };
	rl.Write( p );
	ServiceRoomList rl2; rl2.Read( p );
	ASSERT_EQ( 2u, rl2.vRooms.size() );
	EXPECT_EQ( "r2", rl2.vRooms[1].sName ); EXPECT_EQ( "d2", rl2.vRooms[1].sDescription ); EXPECT_EQ( 2, rl2.vRooms[1].iState );

	ServiceLoginAnswer a; a.iResult = 1; a.sReason = "no";
	a.Write( p );
	ServiceLoginAnswer a2; a2.Read( p );
	EXPECT_EQ( 1, a2.iResult ); EXPECT_EQ( "no", a2.sReason );

	ServiceRoomTitle t; t.sTitle = "T"; t.sSubtitle = "S"; t.bInRoom = true;
	t.Write( p );
	ServiceRoomTitle t2; t2.Read( p );
	EXPECT_EQ( "T", t2.sTitle ); EXPECT_TRUE( t2.bInRoom );

	ServiceEnterRoom er; er.bWithRoom = false;
	er.Write( p );
	// Just the number and the flag, as no room follows. The count of 2 also shows that Write
	// starts at the front of a packet used before.
	EXPECT_EQ( 2, p.Position );
	ServiceCreateRoom cr; cr.sRoom = "r"; cr.sDescription = "d";
	cr.Write( p );
	ServiceCreateRoom cr2; cr2.Read( p );
	EXPECT_EQ( "r", cr2.sRoom ); EXPECT_EQ( "d", cr2.sDescription );
}
