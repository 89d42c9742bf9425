/*
 * Puts fixed entries ahead of the rooms and uses their count, m_iOffset, to turn room indexes into
 * data indexes; choosing the first entry asks for a room name through a plugged-in function.
 */
#include "core/global.h"
#include "widgets/RoomWheel.h"
#include "core/RageLog.h"
#include "widgets/RoomWheelItem.h"

const ScreenMessage SM_BackFromRoomName = ScreenMessageHelpers::ToScreenMessage( "SM_BackFromRoomName" );

namespace
{
RoomWheel::TextEntryFn g_pTextEntry = nullptr;
}

void RoomWheel::SetTextEntryFn( TextEntryFn pfn ) { g_pTextEntry = pfn; }

void RoomWheel::Load( const CStdString &sType )
{
	SetName( sType );
	// Reset before entries are added, as AddPermanentItem counts up from here.
	m_iOffset = 0;
	LOG->Trace( "RoomWheel::Load('%s')", sType.c_str() );
	LoadFromMetrics( sType );
	ResetState();
	MakeRows<RoomWheelItem>( "RoomWheelItem" );
	m_WheelState = STATE_SELECTING;

	CREATE_ROOM_COLOR.Load( sType, "CreateRoomColor" );
	AddPermanentItem( new RoomWheelData( TYPE_GENERIC, "Create Room", "Create a new game room", CREATE_ROOM_COLOR ) );

	BuildEmptyList( m_WheelBaseItemsData );
	RebuildWheelItems( REBUILD_ALL );
}

void RoomWheel::AddPermanentItem( RoomWheelData *pData )
{
	++m_iOffset;
	AddItem( pData );
}

bool RoomWheel::Select()
{
	// Index 0 is "Create Room".
	if( m_iSelection > 0 )
		return WheelBase::Select();

	m_pLastSelection = nullptr;
	m_iMoving = 0;
	if( g_pTextEntry != nullptr )
		g_pTextEntry( SM_BackFromRoomName, "Enter Room Name:", "", 255 );
	else
		LOG->Warn( "RoomWheel::Select: no text entry to ask for the room name" );
	return false;
}

void RoomWheel::RemoveItem( int iIndex )
{
	// Rooms only: the fixed entries stay.
	if( iIndex < 0 )
		return;
	// With one fixed entry, room 0 is data index 1; an unchecked -1 would reach "Create Room".
	WheelBase::RemoveItem( iIndex + m_iOffset );
}

void RoomWheel::BuildEmptyList( std::vector<WheelItemBaseData *> &list )
{
	// A fixed entry counts as content.
	if( list.empty() )
		list.push_back( new RoomWheelData( TYPE_GENERIC, "- EMPTY -", "", RageColor( 1, 0, 0, 1 ) ) );
}
