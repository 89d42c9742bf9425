#ifndef ROOM_WHEEL_H
#define ROOM_WHEEL_H

// The online room list: one row per room on the server, behind a fixed
// first entry "Create Room" that asks for the name of a new room. The
// online room screen adds, updates and removes the rooms; indexes given to
// RemoveItem and GetNumItems count rooms only, while GetItem takes the data
// index (the fixed entries first).

#include "core/global.h"
#include "engine/ScreenMessage.h"
#include "widgets/RoomWheelData.h"
#include "widgets/WheelBase.h"

// Sent back to the screen by the text entry, with the room name typed.
extern const ScreenMessage SM_BackFromRoomName;

class RoomWheel: public WheelBase
{
public:
	void Load( const CStdString &sType ) override;
	// Always false: the screen reads GetLastSelectedItem, or gets the room
	// name through SM_BackFromRoomName.
	bool Select() override;
	void RemoveItem( int iIndex ) override;
	int GetNumItems() const override { return (int) m_WheelBaseItemsData.size() - m_iOffset; }
	void BuildEmptyList( std::vector<WheelItemBaseData *> &list ) override;

	// A fixed entry in front of the rooms; takes ownership.
	void AddPermanentItem( RoomWheelData *pData );
	int GetNumPermanentItems() const { return m_iOffset; }

	// Opens the text entry for the room name (the screen manager's text
	// entry, plugged in by the engine): the message sent back, the question,
	// the initial answer and the longest answer.
	typedef void (*TextEntryFn)( ScreenMessage smSendOnPop, const CStdString &sQuestion, const CStdString &sInitialAnswer, int iMaxInputLength );
	static void SetTextEntryFn( TextEntryFn pfn );

private:
	int m_iOffset = 0; // fixed entries at the front
	ThemeMetric<RageColor> CREATE_ROOM_COLOR;
};

#endif
