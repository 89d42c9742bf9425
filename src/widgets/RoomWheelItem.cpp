/*
 * Builds the row once from theme metrics in the constructor, and Load then changes only its text
 * and colour for each record it is given.
 */
#include "core/global.h"
#include "widgets/RoomWheelItem.h"
#include "themes/ThemeManager.h"
#include "widgets/RoomWheelData.h"

RoomWheelItem::RoomWheelItem( const CStdString &sType ): WheelItemBase( sType )
{
	DESC_X.Load( sType, "DescX" );
	DESC_Y.Load( sType, "DescY" );
	DESC_WIDTH.Load( sType, "DescWidth" );
	DESC_ON_COMMAND.Load( sType, "DescOnCommand" );
	TEXT_WIDTH.Load( sType, "TextWidth" );

	m_text.SetHorizAlign( "left" );
	m_text.SetMaxWidth( TEXT_WIDTH );

	m_Desc.LoadFromFont( THEME->GetPathF( "RoomWheel text" ) );
	m_Desc.SetHorizAlign( "left" );
	m_Desc.SetShadowLength( 0 );
	m_Desc.SetMaxWidth( DESC_WIDTH );
	m_Desc.SetXY( DESC_X, DESC_Y );
	m_Desc.RunCommands( DESC_ON_COMMAND );
	AddChild( &m_Desc );
}

void RoomWheelItem::Load( const WheelItemBaseData *pData )
{
	WheelItemBase::Load( pData );
	// Every record of a room wheel is a room record.
	const RoomWheelData *pRoom = dynamic_cast<const RoomWheelData *>( pData );
	// A record of another type gets an empty text, which also wipes the description left by the
	// row's previous record.
	m_Desc.SetText( pRoom ? pRoom->m_sDesc : CStdString() );
	m_Desc.SetDiffuse( pData->m_color );
	m_text.SetDiffuse( pData->m_color );
}
