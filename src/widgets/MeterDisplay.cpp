/*
 * Builds a horizontal meter from two child actors and shows a fill fraction on them. Load and
 * LoadFromNode each set the stream width, create the stream through SetStream, create the tip and
 * start the meter at half. SetFill then turns a fraction into a crop on the stream and an x
 * position for the tip, both measured against the same m_fStreamWidth. Either child may be
 * missing.
 */
#include "core/global.h"
#include "widgets/MeterDisplay.h"
#include "actors/ActorUtil.h"
#include "arch/Dialog/Dialog.h"
#include "config/XmlFile.h"
#include "core/RageLog.h"
#include "display/RageTextureID.h"
#include <cmath>

MeterDisplay::MeterDisplay() {}

// The body runs before the unique_ptr members delete the actors, so the frame has let go of both
// pointers by then.
MeterDisplay::~MeterDisplay()
{
	// The children are owned here, not by the frame.
	RemoveAllChildren();
}

void MeterDisplay::SetStream( Actor *pStream )
{
	// m_fStreamWidth must be set before this call, because the zoom is worked out here once. A
	// graphic 64 wide with a stream width of 256 gets a zoom of 4; one of zero width keeps 1 and
	// avoids the division.
	m_pStream.reset( pStream );
	const float fWidth = m_pStream->GetUnzoomedWidth();
	m_pStream->SetZoomX( fWidth != 0 ? m_fStreamWidth / fWidth : 1 );
	AddChild( m_pStream.get() );
}

void MeterDisplay::Load( const CStdString &sStreamPath, float fStreamWidth, const CStdString &sTipPath )
{
	m_fStreamWidth = fStreamWidth;
	SetStream( ActorUtil::MakeActor( RageTextureID( sStreamPath ) ) );
	m_pTip.reset( ActorUtil::MakeActor( RageTextureID( sTipPath ) ) );
	AddChild( m_pTip.get() );
	SetFill( 0.5f );
}

void MeterDisplay::LoadFromNode( const CStdString &sDir, const XmlNode *pNode )
{
	if( LOG )
		LOG->Trace( "MeterDisplay::LoadFromNode(%s,node)", sDir.c_str() );

	// A theme file missing an attribute gets a dialog and a meter without a
	// stream, rather than ending the program.
	CStdString sStreamPath;
	if( !pNode->GetAttrValue( "StreamWidth", m_fStreamWidth ) )
		Dialog::OK( "MeterDisplay in " + sDir + " missing StreamWidth attribute", "METER_DISPLAY_MISSING_ATTRIBUTE" );
	else if( !pNode->GetAttrValue( "StreamPath", sStreamPath ) )
		Dialog::OK( "MeterDisplay in " + sDir + " missing StreamPath attribute", "METER_DISPLAY_MISSING_ATTRIBUTE" );
	else
	{
		CStdString sPath = sDir + sStreamPath;
		ActorUtil::ResolvePath( sPath, sDir );
		SetStream( ActorUtil::MakeActor( RageTextureID( sPath ) ) );
	}

	if( const XmlNode *pTip = pNode->GetChild( "Tip" ) )
	{
		m_pTip.reset( ActorUtil::LoadFromNode( sDir, pTip ) );
		AddChild( m_pTip.get() );
	}
	SetFill( 0.5f );
	ActorFrame::LoadFromNode( sDir, pNode );
}

void MeterDisplay::SetFill( float fPercent )
{
	// Written as a negation because every comparison with NaN is false, so NaN lands here too.
	if( !( fPercent >= 0 ) )
		fPercent = 0;
	if( fPercent > 1 )
		fPercent = 1;
	if( m_pStream )
		m_pStream->SetCrop( 2, 1 - fPercent );
	// The frame's origin is the middle of the stream. With a width of 200 and a fill of 0.25 the
	// crop is 0.75 and the tip stands at -100 + 50 = -50.
	if( m_pTip )
		m_pTip->SetX( -m_fStreamWidth / 2 + fPercent * m_fStreamWidth );
}

namespace
{
Actor *CreateMeterDisplay( const CStdString &sDir, const XmlNode *pNode )
{
	MeterDisplay *p = new MeterDisplay;
	p->LoadFromNode( sDir, pNode );
	return p;
}
}

REGISTER_ACTOR_CLASS_WITH_NAME( "MeterDisplay", &CreateMeterDisplay )
