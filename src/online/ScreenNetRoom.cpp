/*
 * Shows the rooms an online service announces and turns the player's choice into a request.
 * Service packets arrive through HandleScreenMessage, which copies their rooms into m_vRooms and
 * lets UpdateRoomsList bring the wheel into line. Going the other way, MenuStart and the two text
 * prompts write requests into NSMAN->m_ServicePacket, the same buffer the answers are read from.
 * Sending a request does not touch the list; a later packet does. Init has to run before
 * TweenOffScreen, which uses the title graphic made there.
 */
#include "core/global.h"
#include "online/ScreenNetRoom.h"
#include "actors/ActorUtil.h"
#include "core/RageLog.h"
#include "engine/ScreenManager.h"
#include "engine/ScreenMessage.h"
#include "engine/ScreenTextEntry.h"
#include "menus/ThemeGraphic.h"
#include "online/NetworkSyncManager.h"
#include "themes/ThemeManager.h"
#include "widgets/RoomWheelData.h"

REGISTER_SCREEN_CLASS( ScreenNetRoom );

AutoScreenMessage( SM_JXOnlinePack );
AutoScreenMessage( SM_BackFromRoomDesc );

// The screen statuses reported to the server.
enum { STATUS_LEFT_ROOMS = 6, STATUS_IN_ROOMS = 7 };

ScreenNetRoom::ScreenNetRoom( const CStdString &sName ): ScreenNetSelectBase( sName )
{
	if( LOG )
		LOG->Trace( "ScreenNetRoom::ScreenNetRoom()" );
}

ScreenNetRoom::~ScreenNetRoom()
{
	if( LOG )
		LOG->Trace( "ScreenNetRoom::~ScreenNetRoom()" );
	// Init adds this graphic as a child, but the screen still owns it. The pointer is null until
	// Init, so a screen destroyed earlier deletes nothing.
	delete m_pTitleBG;
}

void ScreenNetRoom::Init()
{
	ScreenNetSelectBase::Init();
	const CStdString sName = GetName();
	m_soundChangeSel.Load( THEME->GetPath( EC_SOUNDS, sName, "change sel" ) );

	m_pTitleBG = ThemeGraphic::Make( sName, "TitleBG", "TitleBG" );
	m_pTitleBG->SetWidth( THEME->GetMetricF( sName, "TitleBGWidth" ) );
	m_pTitleBG->SetHeight( THEME->GetMetricF( sName, "TitleBGHeight" ) );
	ActorUtil::SetXYAndOnCommand( m_pTitleBG, sName, this );
	AddChild( m_pTitleBG );

	m_textTitle.LoadFromFont( THEME->GetPath( EC_FONTS, sName, "wheel" ) );
	m_textTitle.SetShadowLength( 0 );
	m_textTitle.SetText( "" );
	m_textTitle.SetName( "Title" );
	// The same metric as the graphic's width above, so a long title is held to its background.
	m_textTitle.SetMaxWidth( THEME->GetMetricF( sName, "TitleBGWidth" ) );
	ActorUtil::SetXYAndOnCommand( &m_textTitle, sName, this );
	AddChild( &m_textTitle );

	m_RoomWheel.Load( "RoomWheel" );
	m_RoomWheel.SetName( "RoomWheel" );
	ActorUtil::SetXYAndOnCommand( &m_RoomWheel, sName, this );
	AddChild( &m_RoomWheel );
	MoveToTail( &m_RoomWheel );

	if( NSMAN )
		NSMAN->SendScreenStatus( STATUS_IN_ROOMS );
}

void ScreenNetRoom::Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI )
{
	// The release has to be caught before the base sees it, because ChatInput drops releases.
	// Testing the button keeps the release of a chat key from stopping a wheel that left or right
	// still moves.
	if( type == IET_RELEASE && ( MenuI.button == MENU_BUTTON_LEFT || MenuI.button == MENU_BUTTON_RIGHT ) && !IsTransitioning() )
		m_RoomWheel.Move( 0 );
	ScreenNetSelectBase::Input( DeviceI, type, GameI, MenuI, StyleI );
}

void ScreenNetRoom::MenuStart( PlayerNumber pn )
{
	m_RoomWheel.Select();
	// Past the fixed entries the choice is a room; "Create Room" asks for a
	// name instead (the answer comes back as SM_BackFromRoomName). Only a
	// selected room is entered, so a cancelled creation sends nothing.
	const int iRoom = m_RoomWheel.GetCurrentIndex() - m_RoomWheel.GetNumPermanentItems();
	// With one permanent entry, wheel index 0 gives -1 and ends here, while index 3 gives room 2.
	if( iRoom < 0 || iRoom >= (int) m_vRooms.size() || NSMAN == nullptr )
		return;
	// The wheel's text was copied from sName by UpdateRoomsList; the list itself serves when the
	// wheel reports no selected item.
	const WheelItemBaseData *pData = m_RoomWheel.GetLastSelectedItem();
	NetProtocol::ServiceEnterRoom er;
	er.sRoom = pData ? pData->m_sText.str() : CStdString( m_vRooms[iRoom].sName );
	er.Write( NSMAN->m_ServicePacket );
	NSMAN->SendServicePacket();
}

void ScreenNetRoom::MenuBack( PlayerNumber pn )
{
	TweenOffScreen();
	Cancel( SM_ToPrevScreen );
}

void ScreenNetRoom::TweenOffScreen()
{
	ScreenNetSelectBase::TweenOffScreen();
	ActorUtil::OffCommand( *m_pTitleBG, GetName() );
	ActorUtil::OffCommand( m_textTitle, GetName() );
	if( NSMAN )
		NSMAN->SendScreenStatus( STATUS_LEFT_ROOMS );
}

void ScreenNetRoom::HandleScreenMessage( ScreenMessage sm )
{
	if( sm == SM_ToPrevScreen || sm == SM_ToNextScreen )
	{
		ScreenWithMenuElements::HandleScreenMessage( sm );
		SCREENMAN->SetNewScreen( THEME->GetMetric( GetName(), sm == SM_ToPrevScreen ? "PrevScreen" : "NextScreen" ) );
		return;
	}
	if( sm == SM_BackFromRoomName )
	{
		// A room takes two prompts. The name is kept in m_sNewRoomName while the description is
		// asked for, and the request goes out after that second answer, so cancelling either
		// prompt creates no room.
		if( !ScreenTextEntry::s_bCancelledLast )
		{
			m_sNewRoomName = ScreenTextEntry::s_sLastAnswer;
			SCREENMAN->TextEntry( SM_BackFromRoomDesc, "Enter Room Description:", "", 255 );
		}
	}
	else if( sm == SM_BackFromRoomDesc )
	{
		if( !ScreenTextEntry::s_bCancelledLast && NSMAN )
		{
			m_sNewRoomDesc = ScreenTextEntry::s_sLastAnswer;
			NetProtocol::ServiceCreateRoom cr;
			cr.sRoom = m_sNewRoomName;
			cr.sDescription = m_sNewRoomDesc;
			cr.Write( NSMAN->m_ServicePacket );
			NSMAN->SendServicePacket();
		}
	}
	else if( sm == SM_JXOnlinePack && NSMAN )
	{
		NetPacket &p = NSMAN->m_ServicePacket;
		p.Position = 0;
		if( p.Read1() == 1 )
		{
			const int iKind = p.Read1();
			NetProtocol::ServiceRoomList list;
			bool bList = false;
			if( iKind == 0 )
			{
				NetProtocol::ServiceRoomTitle t;
				t.Read( p );
				m_textTitle.SetText( t.sTitle + "\n" + t.sSubtitle );
				if( t.bInRoom )
				{
					// The change happens at the next update; the list is read
					// here all the same.
					SCREENMAN->SetNewScreen( THEME->GetMetric( GetName(), "MusicSelectScreen" ) );
				}
				list.ReadRooms( p );
				bList = true;
			}
			else if( iKind == 1 )
			{
				list.Read( p );
				bList = true;
			}
			// Other kinds leave bList false and the wheel as it was.
			if( bList )
			{
				// An empty list is kept out of std::clamp because its upper bound would be -1,
				// under the lower bound 0, which clamp does not allow.
				m_vRooms = list.vRooms;
				// No rooms: nothing selected, index 0.
				m_iRoomPlace = m_vRooms.empty() ? 0 : std::clamp( m_iRoomPlace, 0, (int) m_vRooms.size() - 1 );
				UpdateRoomsList();
			}
		}
	}
	ScreenNetSelectBase::HandleScreenMessage( sm );
}

void ScreenNetRoom::UpdateRoomsList()
{
	const int iRooms = (int) m_vRooms.size();
	// Items are reused: going from 5 rooms to 3 removes two from the end, and going from 3 to 5
	// adds two blank ones that the loop below fills in.
	while( m_RoomWheel.GetNumItems() < iRooms )
		m_RoomWheel.AddItem( new RoomWheelData( TYPE_GENERIC, "", "", RageColor( 1, 1, 1, 1 ) ) );
	while( m_RoomWheel.GetNumItems() > iRooms )
		m_RoomWheel.RemoveItem( m_RoomWheel.GetNumItems() - 1 );

	const CStdString sName = GetName();
	for( int i = 0; i < iRooms; ++i )
	{
		// The index counts the permanent entries as well, so room 0 sits right behind them;
		// MenuStart subtracts the same number.
		RoomWheelData *pData = static_cast<RoomWheelData *>( m_RoomWheel.GetItem( i + m_RoomWheel.GetNumPermanentItems() ) );
		if( pData == nullptr )
			continue;
		const NetProtocol::RoomEntry &r = m_vRooms[i];
		pData->m_sText = r.sName;
		pData->m_sDesc = r.sDescription;
		// States 1 and 2 have colours of their own; any other number draws as an open room.
		const char *szColor = r.iState == 1 ? "PasswdRoomColor" : r.iState == 2 ? "InGameRoomColor" : "OpenRoomColor";
		pData->m_color = THEME->GetMetricC( sName, szColor );
	}
	m_RoomWheel.RebuildWheelItems( WheelBase::REBUILD_ALL );
}
