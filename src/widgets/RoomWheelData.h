#ifndef ROOM_WHEEL_DATA_H
#define ROOM_WHEEL_DATA_H

// A record of the online room list: the title is the record's text, with a
// description line and the room's own fields, which the online screen
// fills and the wheel never reads.

#include "core/global.h"
#include "widgets/WheelItemBaseData.h"

struct RoomWheelData: public WheelItemBaseData
{
	RoomWheelData() {}
	RoomWheelData( WheelItemType type, const CStdString &sTitle, const CStdString &sDesc, const RageColor &color ):
		WheelItemBaseData( type, sTitle, color ), m_sDesc( sDesc ) {}

	CStdString m_sDesc;
	bool m_bHasPassword = false;
	int m_iFlags = 0;
	bool m_bInProgress = false;
	int m_iNumPlayers = 0;
};

#endif
