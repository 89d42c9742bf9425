/*
 * Animates the shown fill in Update and cuts the strips to shape with depth masks when drawing.
 * Load comes first, since it sets the sizes, counts, mask and layers. SetFillTarget stores the
 * target and gives the velocity a push, Update moves the shown fill after it, and DrawPrimitives
 * masks what lies beyond that fill before laying strips from right to left.
 */
#include "core/global.h"
#include "widgets/StreamDisplay.h"
#include "arch/Dialog/Dialog.h"
#include "core/RageLog.h"
#include "core/RageMath.h"
#include "core/RageUtil.h"
#include "display/RageDisplay.h"
#include "display/RageTextureID.h"
#include "gamestate/GameState.h"
#include <cmath>

StreamDisplay::StreamDisplay() {}

void StreamDisplay::Load( float fMeterWidth, float fMeterHeight, int iNumStrips, int iNumChambers,
	const CStdString &sNormalPath, const CStdString &sHotPath, const CStdString &sPassingPath,
	const apActorCommands &acNormalOnCommand, const apActorCommands &acHotOnCommand,
	const apActorCommands &acPassingOnCommand, const CStdString &sGroup )
{
	m_fMeterWidth = fMeterWidth;
	m_fMeterHeight = fMeterHeight;
	m_iNumStrips = iNumStrips;
	m_iNumChambers = iNumChambers;

	// A count below 1 or no room between strips would make the draw loop
	// divide by zero and never end: draw with safe values and tell the
	// theme author once.
	CStdString sProblem;
	if( m_iNumStrips < 1 || m_iNumChambers < 1 )
	{
		sProblem = ssprintf( "\"NumStrips\" %d and \"NumChambers\" %d must be at least 1", iNumStrips, iNumChambers );
		m_iNumStrips = std::max( m_iNumStrips, 1 );
		m_iNumChambers = std::max( m_iNumChambers, 1 );
	}
	else if( !( RawStripSpacing( m_iNumStrips, m_iNumChambers ) > 0 ) )
		sProblem = ssprintf( "%d strips leave no room between them in %d chambers", iNumStrips, iNumChambers );
	if( !sProblem.empty() )
	{
		const CStdString sMessage = "Theme error in [" + sGroup + "]: " + sProblem;
		// The dialog writes the log line too.
		Dialog::OK( sMessage, "THEME_METRIC_ERROR" );
	}

	m_quadMask.SetDiffuse( RageColor( 0, 0, 0, 1 ) );
	m_quadMask.SetZ( 1 );
	// The mask leaves the colours alone and writes only depth, which the strips, drawn later with
	// the depth test on, cannot pass.
	m_quadMask.SetBlendMode( BLEND_NO_EFFECT );
	m_quadMask.SetUseZBuffer( true );

	const CStdString *apPaths[3] = { &sNormalPath, &sHotPath, &sPassingPath };
	const apActorCommands *apCommands[3] = { &acNormalOnCommand, &acHotOnCommand, &acPassingOnCommand };
	Sprite *apSprites[3] = { &m_sprStreamNormal, &m_sprStreamHot, &m_sprStreamPassing };
	for( int i = 0; i < 3; ++i )
	{
		RageTextureID id( *apPaths[i] );
		id.bStretch = true;
		apSprites[i]->Load( id );
		apSprites[i]->SetUseZBuffer( true );
		if( ( *apCommands[i] )->IsSet() && !( *apCommands[i] )->IsNil() )
			apSprites[i]->RunCommands( *apCommands[i] );
	}
}

void StreamDisplay::SetFillTarget( float fPercent )
{
	// A value that is not finite would spread into the velocity and the shown fill, so it counts
	// as full.
	if( !std::isfinite( fPercent ) )
		fPercent = 1;
	// The push is the size of the change, so it has to be taken before the old target is
	// overwritten.
	m_fVelocity += fPercent - m_fPercent;
	m_fPercent = fPercent;
}

void StreamDisplay::Update( float fDeltaSecs )
{
	// Ten sub-steps of the full frame time each: the spring's constants
	// were tuned that way, so the settling time is part of the look.
	for( int i = 0; i < 10; ++i )
	{
		const float fDelta = m_fPercent - m_fTrailingPercent;
		// Between the ends a damped spring pulls the fill. At an empty or full target it heads
		// straight there, and the 4 gives only the direction, as the clamp below sets the speed.
		if( 0 < m_fPercent && m_fPercent < 1 )
		{
			m_fVelocity += fDelta * 2 * fDeltaSecs;
			m_fVelocity -= m_fVelocity * 0.2f * fDeltaSecs;
		}
		else
		{
			if( fabsf( fDelta ) < 0.00001f )
				m_fVelocity = 0;
			else
				m_fVelocity = fDelta > 0 ? 4.0f : -4.0f;
		}
		// With ten sub-steps a frame, these limits let the fill rise by at most 0.2 and fall by at
		// most 0.6 of the meter per second.
		m_fVelocity = clamp( m_fVelocity, -0.06f, 0.02f );
		m_fTrailingPercent += m_fVelocity * fDeltaSecs;
	}
	m_fTrailingPercent = clamp( m_fTrailingPercent, -0.1f, 1.1f );
}

float StreamDisplay::RawStripSpacing( int iNumStrips, int iNumChambers )
{
	const float fChamber = 1.0f / iNumChambers;
	float o = 1.0f / iNumStrips;
	// Above 10 chambers the spacing is cut to whole chambers, and above 3 it loses two more. With
	// 4 strips in 30 chambers, 7.5 becomes 7, then 5 chambers, or 0.167. With 4 strips in 5
	// chambers, 0.25 - 0.4 is negative, and GetStripSpacing falls back to 0.2.
	if( iNumChambers > 10 )
		o = truncf( o / fChamber ) * fChamber;
	if( iNumChambers > 3 )
		o -= 2.0f / iNumChambers;
	return o;
}

float StreamDisplay::GetStripSpacing() const
{
	const float o = RawStripSpacing( m_iNumStrips, m_iNumChambers );
	return o > 0 ? o : 1.0f / m_iNumChambers;
}

void StreamDisplay::DrawPrimitives()
{
	DrawMask( m_fTrailingPercent );

	const float o = GetStripSpacing();
	// The strips move right by a quarter of the meter per beat. fmodf keeps the sign of its input,
	// so the 1000 holds the phase positive for beats before zero.
	float fPhase = fmodf( GAMESTATE ? GAMESTATE->m_fSongBeat * 0.25f + 1000 : 1000, o );
	if( !std::isfinite( fPhase ) || fPhase < 0 )
		fPhase = 0;
	// Starts beyond the right end so that strips enter from outside. With spacing 0.25 and phase
	// 0.1 the right edges are 1.35, 1.1, 0.85, 0.6, 0.35 and 0.1.
	for( float p = fPhase + 1 + o; p >= 0; p -= o )
	{
		DrawMask( p );
		DrawStrip( p );
	}
	// Otherwise the masks would also hide depth-tested actors drawn later.
	DISPLAY->ClearZBuffer();
}

void StreamDisplay::DrawMask( float fPercent )
{
	const float W = m_fMeterWidth, H = m_fMeterHeight;
	const int C = m_iNumChambers;
	const float a = C * fPercent;
	const int b = (int) truncf( a );
	const float f = a - b;
	const bool bOdd = ( b % 2 ) != 0;
	// With 3 chambers and 0.5, a = 1.5 lies halfway in odd chamber 1: r1 hides its upper half and
	// r2 everything from 2/3 on. In an even chamber r1 has no height and r2 starts at the fraction
	// itself.
	const float e = bOdd ? float( b + 1 ) / C : ( b + f ) / C;
	const float h = bOdd ? 1 - f : 0;

	RectF r1( std::min( float( b ) / C * W - W / 2 - 1, W / 2 ), -H / 2,
		std::min( float( b + 1 ) / C * W - W / 2 + 1, W / 2 ), h * H - H / 2 );
	RectF r2( std::min( e * W - W / 2, W / 2 ), -H / 2, W / 2, H / 2 );
	for( const RectF &r: { r1, r2 } )
	{
		m_quadMask.StretchTo( r );
		m_quadMask.Draw();
	}
}

void StreamDisplay::DrawStrip( float fRightEdgePercent )
{
	const float W = m_fMeterWidth, H = m_fMeterHeight;
	const float fStripWidth = W / m_iNumStrips;
	const float fX = fRightEdgePercent * W - W / 2;
	for( Sprite *p: { &m_sprStreamNormal, &m_sprStreamHot, &m_sprStreamPassing } )
	{
		p->ZoomTo( fStripWidth, H );
		p->SetHorizAlign( align_right );
		p->SetX( fX );
	}
	const float fZoomedWidth = m_sprStreamNormal.GetUnzoomedWidth() * m_sprStreamNormal.GetZoomX();
	const float fLeft = fX - fZoomedWidth, fRight = fX;
	// Crops are fractions of the strip's own width. In a meter 100 wide with strips of 25, a right
	// edge at 1.1 lies at x = 60, 10 past the end, so 0.4 is cut off.
	const float fCropLeft = fZoomedWidth > 0 ? std::max( -W / 2 - fLeft, 0.0f ) / fZoomedWidth : 0;
	const float fCropRight = fZoomedWidth > 0 ? std::max( fRight - W / 2, 0.0f ) / fZoomedWidth : 0;
	for( Sprite *p: { &m_sprStreamNormal, &m_sprStreamHot, &m_sprStreamPassing } )
	{
		p->SetCrop( 0, fCropLeft );
		p->SetCrop( 2, fCropRight );
	}

	const float fPassingAlpha = m_sprStreamPassing.GetDiffuse().a;
	const float fHotAlpha = m_sprStreamHot.GetDiffuse().a;
	// The fade multiplies the alpha the theme gave the layer; the saved value is restored below,
	// or the layers would fade further with each strip.
	m_sprStreamPassing.SetDiffuseAlpha( fPassingAlpha * m_fPassingAlpha );
	m_sprStreamHot.SetDiffuseAlpha( fHotAlpha * m_fHotAlpha );

	// A layer under a fully faded-in one is skipped.
	if( m_fPassingAlpha < 1 && m_fHotAlpha < 1 )
		m_sprStreamNormal.Draw();
	if( m_fHotAlpha < 1 )
		m_sprStreamPassing.Draw();
	m_sprStreamHot.Draw();

	m_sprStreamPassing.SetDiffuseAlpha( fPassingAlpha );
	m_sprStreamHot.SetDiffuseAlpha( fHotAlpha );
}
