#ifndef ROOM_WHEEL_ITEM_H
#define ROOM_WHEEL_ITEM_H

// A row of the room list: the room's title and, below it, its description,
// both left-aligned and held to their maximum widths.

#include "core/global.h"
#include "widgets/WheelItemBase.h"

class RoomWheelItem: public WheelItemBase
{
public:
	explicit RoomWheelItem( const CStdString &sType = "RoomWheelItem" );
	void Load( const WheelItemBaseData *pData ) override;

	const BitmapText &GetDescription() const { return m_Desc; }

private:
	BitmapText m_Desc;
	ThemeMetric<float> DESC_X, DESC_Y, DESC_WIDTH;
	ThemeMetric<apActorCommands> DESC_ON_COMMAND;
};

#endif
