#ifndef NET_PROTOCOL_H
#define NET_PROTOCOL_H

// Every message of the online protocol, one record each with its writer and
// reader. Write clears the packet and writes the command and the fields;
// Read starts behind the command byte. Server, client, tools and tests all
// build and parse messages only through these.

#include "core/global.h"
#include "online/NetPacket.h"
#include <string>
#include <vector>

namespace NetProtocol
{
	enum { DEFAULT_PORT = 8765, CLIENT_VERSION = 2, SERVER_VERSION = 1 };

	enum ClientCommand
	{
		NSC_Ping = 0, NSC_PingReply = 1, NSC_Hello = 2, NSC_StartRequest = 3, NSC_GameOver = 4,
		NSC_StatusUpdate = 5, NSC_Style = 6, NSC_Chat = 7, NSC_SongChoice = 8,
		NSC_ScreenStatus = 10, NSC_PlayerOptions = 11, NSC_ServicePacket = 12
	};
	enum ServerCommand
	{
		NSS_Ping = 128, NSS_PingReply = 129, NSS_HelloReply = 130, NSS_StartAllowed = 131,
		NSS_GameOverStats = 132, NSS_Scoreboard = 133, NSS_SystemMessage = 134, NSS_ChatLine = 135,
		NSS_SongChoice = 136, NSS_UserList = 137, NSS_ChangeScreen = 138, NSS_ServicePacket = 140
	};

	// Commands without fields: 0, 1, 4 and 128, 129, 131.
	void WriteBare( NetPacket &p, int iCommand );

	struct Hello { int iVersion = CLIENT_VERSION; std::string sClientVersion;
		void Write( NetPacket &p ) const; void Read( NetPacket &p ); };

	struct StartRequest
	{
		int iMeters = 0, iDifficulties = 0, iStartPosition = 0; // the bytes as sent
		std::string sTitle, sSubtitle, sArtist, sCourse, sSongOptions, sPlayerOptions[2];
		void Write( NetPacket &p ) const; void Read( NetPacket &p );
	};

	// The status byte is player x 16 + judgement code, modulo 256.
	struct StatusUpdate
	{
		int iStatus = 0, iGrade = 0; // the bytes as sent (grade x 16)
		uint32_t iScore = 0; int iCombo = 0, iLife = 0, iOffset = 0;
		void Write( NetPacket &p ) const; void Read( NetPacket &p );
		static int MakeStatus( int iPlayer, int iCode ) { return (iPlayer * 16 + iCode) & 0xFF; }
		// Splits the status byte; false for a slot over 1 or a code over 8.
		// A mine hit gives code -1 (0x0F for slot 1, 0xFF for slot 0).
		static bool SplitStatus( int iByte, int &iSlotOut, int &iCodeOut );
	};

	struct StyleEntry { int iPlayer = 0; std::string sName; };
	struct Style { std::vector<StyleEntry> vEntries;
		void Write( NetPacket &p ) const; void Read( NetPacket &p ); };

	// Commands 7, 134 and 135 carry one text.
	struct Text { int iCommand = NSC_Chat; std::string sText;
		void Write( NetPacket &p ) const; void Read( NetPacket &p ); };

	// Command 8 (client) and 136 (server).
	struct SongChoice { int iCommand = NSC_SongChoice; int iMode = 0; std::string sTitle, sArtist, sSubtitle;
		void Write( NetPacket &p ) const; void Read( NetPacket &p ); };

	struct ScreenStatus { int iCode = 0;
		void Write( NetPacket &p ) const; void Read( NetPacket &p ); };

	struct PlayerOptions { std::string sOptions[2];
		void Write( NetPacket &p ) const; void Read( NetPacket &p ); };

	// Command 12 (client) and 140 (server): the sub-packet's bytes.
	struct ServicePacket { int iCommand = NSC_ServicePacket; std::string sBytes;
		void Write( NetPacket &p ) const; void Read( NetPacket &p, int iFrameLength ); };

	struct HelloReply { int iVersion = SERVER_VERSION; std::string sName; uint32_t iSalt = 0; bool bWithSalt = false;
		void Write( NetPacket &p ) const; void Read( NetPacket &p ); };

	struct StatsEntry
	{
		int iIndex = 0; uint32_t iScore = 0; int iGrade = 0, iDifficulty = 0;
		int iCounts[8] = {}; // codes 6, 5, 4, 3, 2, 1, code 8, maximum combo
		std::string sOptions;
	};
	struct GameOverStats { std::vector<StatsEntry> vEntries;
		void Write( NetPacket &p ) const; void Read( NetPacket &p ); };

	struct Scoreboard { int iSection = 0; std::vector<int> vValues;
		void Write( NetPacket &p ) const; void Read( NetPacket &p ); };

	struct UserEntry { int iStatus = 0; std::string sName; };
	struct UserList { int iSlots = 0; std::vector<UserEntry> vEntries;
		void Write( NetPacket &p ) const; void Read( NetPacket &p ); };

	struct ChangeScreen { std::string sGame, sStyle;
		void Write( NetPacket &p ) const; void Read( NetPacket &p ); };

	// Online-service sub-packets (byte 0 the sub-command).
	struct ServiceLogin { int iPlayer = 0; bool bSalted = false; std::string sName, sPasswordHash;
		void Write( NetPacket &p ) const; void Read( NetPacket &p ); };
	struct ServiceEnterRoom { std::string sRoom; bool bWithRoom = true;
		void Write( NetPacket &p ) const; void Read( NetPacket &p ); };
	struct ServiceCreateRoom { std::string sRoom, sDescription;
		void Write( NetPacket &p ) const; void Read( NetPacket &p ); };
	struct ServiceLoginAnswer { int iResult = 0; std::string sReason;
		void Write( NetPacket &p ) const; void Read( NetPacket &p ); };
	// iInRoom: the flag's byte as read (screens tell 1 from other values).
	struct ServiceRoomTitle { std::string sTitle, sSubtitle; bool bInRoom = false; int iInRoom = 0;
		void Write( NetPacket &p ) const; void Read( NetPacket &p ); };
	struct RoomEntry { std::string sName, sDescription; int iState = 0; };
	struct ServiceRoomList { std::vector<RoomEntry> vRooms;
		void Write( NetPacket &p ) const; void Read( NetPacket &p );
		// The list where the cursor stands (behind a room title).
		void ReadRooms( NetPacket &p ); };
}

#endif
