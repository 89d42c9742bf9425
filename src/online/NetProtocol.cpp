/*
 * Turns message records into packet bytes and back. Writers clear the packet and put the command
 * or sub-command in byte 0; readers start at byte 1, or at byte 2 where a second fixed byte
 * follows, and leave checking those bytes to the caller. Nothing in the packet names its fields,
 * so a record's Write and Read must keep the same order and widths. A packet that ends early is
 * not reported: in a cleared buffer the absent fields read as 0 or empty text.
 */
#include "core/global.h"
#include "online/NetProtocol.h"

namespace NetProtocol
{
static void Begin( NetPacket &p, int iCommand )
{
	p.Clear();
	p.Write1( (uint8_t) iCommand );
}
static void BeginRead( NetPacket &p ) { p.Position = 1; }

void WriteBare( NetPacket &p, int iCommand ) { Begin( p, iCommand ); }

void Hello::Write( NetPacket &p ) const { Begin( p, NSC_Hello ); p.Write1( iVersion ); p.WriteNT( sClientVersion ); }
void Hello::Read( NetPacket &p ) { BeginRead( p ); iVersion = p.Read1(); sClientVersion = p.ReadNT(); }

void StartRequest::Write( NetPacket &p ) const
{
	Begin( p, NSC_StartRequest );
	p.Write1( iMeters ); p.Write1( iDifficulties ); p.Write1( iStartPosition );
	// Read walks the same list of seven texts, so a change of order has to be made in both.
	for( const std::string *s: { &sTitle, &sSubtitle, &sArtist, &sCourse, &sSongOptions, &sPlayerOptions[0], &sPlayerOptions[1] } )
		p.WriteNT( *s );
}
void StartRequest::Read( NetPacket &p )
{
	BeginRead( p );
	iMeters = p.Read1(); iDifficulties = p.Read1(); iStartPosition = p.Read1();
	for( std::string *s: { &sTitle, &sSubtitle, &sArtist, &sCourse, &sSongOptions, &sPlayerOptions[0], &sPlayerOptions[1] } )
		*s = p.ReadNT();
}

void StatusUpdate::Write( NetPacket &p ) const
{
	Begin( p, NSC_StatusUpdate );
	// Twelve bytes follow the command. Write2 keeps the low 16 bits and Read2 is unsigned, so an
	// offset of -1 comes back as 65535.
	p.Write1( iStatus ); p.Write1( iGrade ); p.Write4( iScore ); p.Write2( iCombo ); p.Write2( iLife ); p.Write2( iOffset );
}
void StatusUpdate::Read( NetPacket &p )
{
	BeginRead( p );
	iStatus = p.Read1(); iGrade = p.Read1(); iScore = p.Read4(); iCombo = p.Read2(); iLife = p.Read2(); iOffset = p.Read2();
}
bool StatusUpdate::SplitStatus( int iByte, int &iSlotOut, int &iCodeOut )
{
	// Adding 1 before the shift puts code -1 in its own slot. 0x0F becomes 0x10, so slot 1 and 15
	// - 16 = -1. 0xFF becomes 0x100, whose shifted 16 is masked to slot 0, and the int8_t cast
	// turns 255 into -1. 0x18 gives slot 1, code 8. Both outputs are set even when the result is
	// false.
	iByte &= 0xFF;
	iSlotOut = ((iByte + 1) >> 4) & 15;
	iCodeOut = (int8_t) (uint8_t) (iByte - 16 * iSlotOut);
	return iSlotOut <= 1 && iCodeOut >= -1 && iCodeOut <= 8;
}

void Style::Write( NetPacket &p ) const
{
	Begin( p, NSC_Style );
	// The count is a single byte, so the list may hold at most 255 entries.
	p.Write1( (uint8_t) vEntries.size() );
	for( const StyleEntry &e: vEntries ) { p.Write1( e.iPlayer ); p.WriteNT( e.sName ); }
}
void Style::Read( NetPacket &p )
{
	BeginRead( p );
	// The count byte limits the resize to 255. Entries declared beyond the end of the data get
	// player 0 and an empty name.
	vEntries.resize( p.Read1() );
	for( StyleEntry &e: vEntries ) { e.iPlayer = p.Read1(); e.sName = p.ReadNT(); }
}

void Text::Write( NetPacket &p ) const { Begin( p, iCommand ); p.WriteNT( sText ); }
// One record serves several commands, so the command is taken from byte 0 and a later Write
// repeats it.
void Text::Read( NetPacket &p ) { iCommand = p.Data[0]; BeginRead( p ); sText = p.ReadNT(); }

void SongChoice::Write( NetPacket &p ) const
{
	Begin( p, iCommand ); p.Write1( iMode ); p.WriteNT( sTitle ); p.WriteNT( sArtist ); p.WriteNT( sSubtitle );
}
void SongChoice::Read( NetPacket &p )
{
	iCommand = p.Data[0]; BeginRead( p ); iMode = p.Read1(); sTitle = p.ReadNT(); sArtist = p.ReadNT(); sSubtitle = p.ReadNT();
}

void ScreenStatus::Write( NetPacket &p ) const { Begin( p, NSC_ScreenStatus ); p.Write1( iCode ); }
void ScreenStatus::Read( NetPacket &p ) { BeginRead( p ); iCode = p.Read1(); }

void PlayerOptions::Write( NetPacket &p ) const { Begin( p, NSC_PlayerOptions ); p.WriteNT( sOptions[0] ); p.WriteNT( sOptions[1] ); }
void PlayerOptions::Read( NetPacket &p ) { BeginRead( p ); sOptions[0] = p.ReadNT(); sOptions[1] = p.ReadNT(); }

void ServicePacket::Write( NetPacket &p ) const
{
	Begin( p, iCommand );
	// Stops at 1019 bytes, the room left behind the command byte.
	for( size_t i = 0; i < sBytes.size() && i < NetPacket::SIZE - 1; ++i )
		p.Write1( (uint8_t) sBytes[i] );
}
void ServicePacket::Read( NetPacket &p, int iFrameLength )
{
	iCommand = p.Data[0];
	// The frame length includes the command byte: 5 gives 4 bytes, 0 or -1 gives none, and 3000 is
	// cut to 1019. The length is needed because the bytes may contain zeros and have no
	// terminator.
	int iLen = std::max( 0, std::min<int>( iFrameLength, NetPacket::SIZE ) - 1 );
	sBytes.assign( (const char *) p.Data + 1, iLen );
	p.Position = 1 + iLen;
}

void HelloReply::Write( NetPacket &p ) const
{
	Begin( p, NSS_HelloReply ); p.Write1( iVersion ); p.WriteNT( sName );
	if( bWithSalt )
		p.Write4( iSalt );
}
// The packet has no flag for the salt. When it was not sent, the cleared bytes behind the name
// read as 0, so a salt of 0 counts as absent.
void HelloReply::Read( NetPacket &p ) { BeginRead( p ); iVersion = p.Read1(); sName = p.ReadNT(); iSalt = p.Read4(); bWithSalt = iSalt != 0; }

void GameOverStats::Write( NetPacket &p ) const
{
	// Laid out by column, not by entry: for two entries the count is followed by two indexes, then
	// two scores of four bytes each, and so on. That is why each field has its own loop.
	Begin( p, NSS_GameOverStats );
	p.Write1( (uint8_t) vEntries.size() );
	for( const StatsEntry &e: vEntries ) p.Write1( e.iIndex );
	for( const StatsEntry &e: vEntries ) p.Write4( e.iScore );
	for( const StatsEntry &e: vEntries ) p.Write1( e.iGrade );
	for( const StatsEntry &e: vEntries ) p.Write1( e.iDifficulty );
	for( int c = 0; c < 8; ++c )
		for( const StatsEntry &e: vEntries ) p.Write2( e.iCounts[c] );
	for( const StatsEntry &e: vEntries ) p.WriteNT( e.sOptions );
}
void GameOverStats::Read( NetPacket &p )
{
	BeginRead( p );
	// Replaces entries from an earlier read with fresh ones before the columns are filled in.
	vEntries.assign( p.Read1(), StatsEntry() );
	for( StatsEntry &e: vEntries ) e.iIndex = p.Read1();
	for( StatsEntry &e: vEntries ) e.iScore = p.Read4();
	for( StatsEntry &e: vEntries ) e.iGrade = p.Read1();
	for( StatsEntry &e: vEntries ) e.iDifficulty = p.Read1();
	for( int c = 0; c < 8; ++c )
		for( StatsEntry &e: vEntries ) e.iCounts[c] = p.Read2();
	for( StatsEntry &e: vEntries ) e.sOptions = p.ReadNT();
}

void Scoreboard::Write( NetPacket &p ) const
{
	Begin( p, NSS_Scoreboard ); p.Write1( iSection ); p.Write1( (uint8_t) vValues.size() );
	// Section 1 uses two bytes per value and the others one, where 300 would be stored as 44. The
	// section goes first because the reader needs it to choose the width.
	for( int v: vValues )
		iSection == 1 ? p.Write2( v ) : p.Write1( v );
}
void Scoreboard::Read( NetPacket &p )
{
	BeginRead( p ); iSection = p.Read1();
	vValues.resize( p.Read1() );
	for( int &v: vValues )
		v = iSection == 1 ? p.Read2() : p.Read1();
}

void UserList::Write( NetPacket &p ) const
{
	Begin( p, NSS_UserList ); p.Write1( iSlots ); p.Write1( (uint8_t) vEntries.size() );
	for( const UserEntry &e: vEntries ) { p.Write1( e.iStatus ); p.WriteNT( e.sName ); }
}
void UserList::Read( NetPacket &p )
{
	BeginRead( p ); iSlots = p.Read1();
	vEntries.resize( p.Read1() );
	for( UserEntry &e: vEntries ) { e.iStatus = p.Read1(); e.sName = p.ReadNT(); }
}

void ChangeScreen::Write( NetPacket &p ) const { Begin( p, NSS_ChangeScreen ); p.WriteNT( sGame ); p.WriteNT( sStyle ); }
void ChangeScreen::Read( NetPacket &p ) { BeginRead( p ); sGame = p.ReadNT(); sStyle = p.ReadNT(); }

void ServiceLogin::Write( NetPacket &p ) const
{
	// Byte 0 is the sub-command here, so these writers clear the packet themselves instead of
	// calling Begin.
	p.Clear(); p.Write1( 0 ); p.Write1( iPlayer ); p.Write1( bSalted ); p.WriteNT( sName ); p.WriteNT( sPasswordHash );
}
void ServiceLogin::Read( NetPacket &p ) { BeginRead( p ); iPlayer = p.Read1(); bSalted = p.Read1() != 0; sName = p.ReadNT(); sPasswordHash = p.ReadNT(); }

void ServiceEnterRoom::Write( NetPacket &p ) const
{
	// Without a room the packet is just these two bytes.
	p.Clear(); p.Write1( 1 ); p.Write1( 1 );
	if( bWithRoom )
		p.WriteNT( sRoom );
}
void ServiceEnterRoom::Read( NetPacket &p ) { p.Position = 2; sRoom = p.ReadNT(); bWithRoom = true; }

void ServiceCreateRoom::Write( NetPacket &p ) const { p.Clear(); p.Write1( 2 ); p.Write1( 1 ); p.WriteNT( sRoom ); p.WriteNT( sDescription ); }
void ServiceCreateRoom::Read( NetPacket &p ) { p.Position = 2; sRoom = p.ReadNT(); sDescription = p.ReadNT(); }

void ServiceLoginAnswer::Write( NetPacket &p ) const
{
	p.Clear(); p.Write1( 0 ); p.Write1( iResult );
	// The reason is present only for a nonzero result. Read empties sReason for 0, so a reused
	// record keeps no old text.
	if( iResult != 0 )
		p.WriteNT( sReason );
}
void ServiceLoginAnswer::Read( NetPacket &p ) { BeginRead( p ); iResult = p.Read1(); sReason = iResult != 0 ? p.ReadNT() : std::string(); }

void ServiceRoomTitle::Write( NetPacket &p ) const
{
	p.Clear(); p.Write1( 1 ); p.Write1( 0 ); p.WriteNT( sTitle ); p.WriteNT( sSubtitle ); p.Write1( bInRoom );
}
// The raw byte goes to iInRoom and its truth value to bInRoom. Write uses bInRoom alone, so a 2
// read here would be sent on as 1.
void ServiceRoomTitle::Read( NetPacket &p ) { p.Position = 2; sTitle = p.ReadNT(); sSubtitle = p.ReadNT(); iInRoom = p.Read1(); bInRoom = iInRoom != 0; }

void ServiceRoomList::Write( NetPacket &p ) const
{
	p.Clear(); p.Write1( 1 ); p.Write1( 1 ); p.Write1( (uint8_t) vRooms.size() );
	// The texts of all rooms come first and the states follow as a block, so a state can be
	// reached only after every text has been read.
	for( const RoomEntry &r: vRooms ) { p.WriteNT( r.sName ); p.WriteNT( r.sDescription ); }
	for( const RoomEntry &r: vRooms ) p.Write1( r.iState );
}
void ServiceRoomList::Read( NetPacket &p )
{
	p.Position = 2;
	ReadRooms( p );
}
// Starts at the cursor, which must stand on the count byte: byte 2 when called from Read, or the
// byte behind the flag after ServiceRoomTitle::Read.
void ServiceRoomList::ReadRooms( NetPacket &p )
{
	vRooms.resize( p.Read1() );
	for( RoomEntry &r: vRooms ) { r.sName = p.ReadNT(); r.sDescription = p.ReadNT(); }
	for( RoomEntry &r: vRooms ) r.iState = p.Read1();
}
}
