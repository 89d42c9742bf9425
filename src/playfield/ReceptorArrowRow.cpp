/*
 * Places, fades and draws a row of receptors, with an optional line along each column's note path.
 * The receptors are plain array members and not children of the frame, so the row passes updates,
 * draws and tween calls on to them itself. Update writes position, rotation, zoom, skew and alpha
 * into each receptor from the current player options, and DrawPrimitives then draws path and
 * receptor inside the column's transform. Load must come first, since it sets the player state
 * that both use.
 */
#include "core/global.h"
#include "playfield/ReceptorArrowRow.h"
#include "actors/Actor.h"
#include "charts/Style.h"
#include "display/RageDisplay.h"
#include "display/RageShaderProgram.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerState.h"
#include "playfield/ArrowEffects.h"
#include "playfield/NoteFieldPositioning.h"
#include "themes/ScreenDimensions.h"
#include <algorithm>
#include <cmath>

namespace
{
typedef PlayerOptions PO;
}

ReceptorArrowRow::ReceptorArrowRow() = default;
ReceptorArrowRow::~ReceptorArrowRow() = default;

void ReceptorArrowRow::Load( const PlayerState *pPlayerState, float fReverseOffsetPixels )
{
	m_pPlayerState = pPlayerState;
	m_fReverseOffsetPixels = fReverseOffsetPixels;
	// Capped at the size of the fixed receptor array; the other loops rely on this count.
	m_iNumCols = std::min<int>( GAMESTATE->GetCurrentStyle()->m_iColsPerPlayer, MAX_RECEPTORS );
	for( int c = 0; c < m_iNumCols; ++c )
	{
		m_ReceptorArrow[c].SetName( "ReceptorArrow" );
		m_ReceptorArrow[c].Load( pPlayerState, c );
	}
}

void ReceptorArrowRow::Update( float fDeltaTime )
{
	ActorFrame::Update( fDeltaTime );
	const PlayerOptions &po = m_pPlayerState->m_CurrentPlayerOptions;
	const PlayerState *ps = m_pPlayerState;
	for( int c = 0; c < m_iNumCols; ++c )
	{
		ReceptorArrow &r = m_ReceptorArrow[c];
		r.Update( fDeltaTime );

		const float fColumnDark = c < PO::MAX_COLUMNS ? po.m_fColumns[PO::ColumnDark][c] : 0;
		// -1 means no fade and gives factor 1. With a fade of 0.25, Dark at 0.5 and no column
		// dark, the alpha is (1 - 0.5) * 0.75 = 0.375.
		const float fFail = m_fFadeToFailPercent == -1 ? 1 : 1 - m_fFadeToFailPercent;
		r.SetBaseAlpha( std::max( 0.f, std::min( ( 1 - po.m_fDark - fColumnDark ) * fFail, 1.f ) ) );

		r.SetX( NotePositionX( ps, c, 0 ) );
		r.SetY( NotePositionY( ps, c, 0, m_fReverseOffsetPixels, true ) );
		r.SetZ( NotePositionZ( ps, c, 0 ) );
		r.SetRotationX( NoteConfusionRotationX( ps, c ) );
		r.SetRotationY( NoteConfusionRotationY( ps, c ) );
		r.SetRotationZ( NoteConfusionRotationZ( ps, c ) );
		if( c < PO::MAX_COLUMNS && po.m_fColumnFlags[PO::ReceptorZBuffer][c] > 0 )
			r.SetZTestMode( ZTEST_WRITE_ON_PASS );

		const float z = NoteZoom( ps, 0, c );
		r.SetZoomX( NoteZoomX( ps, 0, c ) * z );
		r.SetZoomY( NoteZoomY( ps, 0, c ) * z );
		r.SetZoomZ( NoteZoomZ( ps, 0, c ) );

		// The skew goes to one of two places and the other is zeroed, so it is not applied twice
		// and switching the option leaves no old value behind.
		const float fSkew = NoteSkew( ps, 0, c );
		const bool bTweenSkew = po.m_fEffects[PO::NoteSkewType] != 0;
		r.m_fPreRotationSkew = bTweenSkew ? 0 : fSkew;
		r.SetSkewX( bTweenSkew ? fSkew : 0 );
	}
}

void ReceptorArrowRow::DrawPrimitives()
{
	const PlayerOptions &po = m_pPlayerState->m_CurrentPlayerOptions;
	for( int c = 0; c < m_iNumCols; ++c )
	{
		// Path and receptor share one push, so both get the column's x offset; the path is drawn
		// first and lies under the receptor.
		NoteFieldPositioning::PushTrackTransform( m_pPlayerState->m_PlayerNumber, c );
		const float fColumnPath = c < PO::MAX_COLUMNS ? po.m_fColumns[PO::ColumnArrowPath][c] : 0;
		if( po.m_fAppearances[PO::ArrowPath] > 0 || fColumnPath > 0 )
			DrawArrowPath( c );
		m_ReceptorArrow[c].Draw();
		NoteFieldPositioning::PopTrackTransform( c );
	}
}

// Samples the column's path from the first to the last beat in the draw range and sends the points
// out as line strips of at most ARROW_PATH_BATCH vertices. Neighbouring strips share a point, so
// the line has no gaps.
void ReceptorArrowRow::DrawArrowPath( int c )
{
	const PlayerState *ps = m_pPlayerState;
	const PlayerOptions &po = ps->m_CurrentPlayerOptions;
	const float fGranulate = po.m_fAppearances[PO::ArrowPathGranulate];
	// The step is in 48ths of a beat: 4/48, or 1/12 beat, by default, and 1/48 for a granulate
	// value of 1. Values up to 0.05 take the default, which keeps the step from being zero or
	// negative.
	const float fStepBeats = ( fGranulate > 0.05f ? fGranulate : 4 ) / 48;

	// With both options at 1 and a screen 480 high, the start of the range moves by -240 pixels.
	const float k = po.m_fScrolls[PO::Centered] * po.m_fAccels[PO::Boomerang];
	// Tilt and Mini widen the range in either direction of their sign: a tilt of 1 with a Mini of
	// 0.5 gives 1.5 * 1.5 = 2.25.
	const float fScale = ( 1 + 0.5f * fabsf( po.m_fViewTilt ) ) * ( 1 + fabsf( po.m_fEffects[PO::Mini] ) );
	const int iCenter = Actor::LuaNumberToInt( k * -ScreenDimensions::GetScreenHeight() / 2 );
	const float fFirstPixel = ( float( iCenter ) + m_iFirstPixelToDraw ) * fScale *
		std::max( po.m_fAppearances[PO::ArrowPathDrawSizeBack] + 1, 0.f );
	const float fLastPixel = m_iLastPixelToDraw * fScale * std::max( po.m_fAppearances[PO::ArrowPathDrawSize] + 1, 0.f );
	const float fFirstBeat = NoteFieldFirstBeatToDraw( ps, fFirstPixel );
	const float fLastBeat = NoteFieldLastBeatToDraw( ps, fLastPixel );

	DISPLAY->ClearAllTextures();
	DISPLAY->SetBlendMode( (BlendMode) ps->m_ArrowPathBlendMode );
	DISPLAY->SetCullMode( CULL_NONE );

	const float fAlpha = ( c < PO::MAX_COLUMNS ? po.m_fColumns[PO::ColumnArrowPath][c] : 0 ) + po.m_fAppearances[PO::ArrowPath];
	const bool bGradient = c < (int) po.m_PathGradient.size() && !po.m_PathGradient[c].vColors.empty();
	m_PathVertices.resize( ARROW_PATH_BATCH );
	int iNum = 0;
	bool bVisible = false;
	float fYOffset = 0;
	for( float b = fFirstBeat;; )
	{
		// The final point is pulled back to the last beat exactly: from 0 to 0.2 in steps of 1/12
		// the points are 0, 0.083, 0.167 and 0.2. Written as a negation, the test is also true
		// when either beat is NaN, so the loop ends.
		const bool bLast = !( b < fLastBeat );
		if( bLast )
			b = fLastBeat;
		fYOffset = NoteScrollOffset( ps, c, b );
		RageSpriteVertex &v = m_PathVertices[iNum++];
		v = RageSpriteVertex();
		v.p = RageVector3( NotePositionX( ps, c, fYOffset ), NotePositionY( ps, c, fYOffset, m_fReverseOffsetPixels, true ),
			NotePositionZ( ps, c, fYOffset ) );
		RageColor color( 1, 1, 1, fAlpha );
		if( bGradient )
		{
			const RageColor g = PathGradientColor( ps, c, fYOffset, m_fReverseOffsetPixels );
			// The gradient's own alpha is multiplied by the path's, so fading the path fades the
			// gradient too.
			color = RageColor( g.r, g.g, g.b, g.a * fAlpha );
		}
		v.c = color;
		if( color.a > 0 )
			bVisible = true;

		// A full buffer is always emptied (drawn only when some point shows);
		// the next strip starts again at this strip's last point.
		if( iNum == ARROW_PATH_BATCH )
		{
			if( bVisible )
				DrawArrowPathStrip( c, iNum, fYOffset );
			// When the last point filled the buffer, the count of 0 also stops the code after the
			// loop from drawing the strip again.
			iNum = 0;
			bVisible = false;
			if( bLast )
				break;
			continue; // b stays: this point opens the next strip
		}
		if( bLast )
			break;
		const float fNext = b + fStepBeats;
		// From beat 2097152 on, floats lie 0.25 apart, so adding 1/12 rounds back to b and the
		// loop would not end without this check.
		if( !( fNext > b ) )
			break; // a beat too large to move by one step
		b = fNext;
	}
	// Draws the partly filled last strip.
	if( iNum > 0 && bVisible )
		DrawArrowPathStrip( c, iNum, fYOffset );
}

// Draws the first iNumVerts points of the shared buffer. fYOffset is the scroll offset of the
// strip's last point, and the shader gets this one value for the whole strip.
void ReceptorArrowRow::DrawArrowPathStrip( int c, int iNumVerts, float fYOffset )
{
	RageShaderProgram *pShader = (RageShaderProgram *) m_pPlayerState->m_pArrowPathShader;
	const bool bShader = pShader && pShader->IsCompiled();
	if( bShader )
	{
		DISPLAY->SetShader( pShader );
		pShader->SetUniform1i( "iCol", c );
		pShader->SetUniform1i( "iPlayfield", m_pPlayerState->m_mp );
		pShader->SetUniform1i( "isReceptor", 0 );
		pShader->SetUniform1i( "isHold", 0 );
		pShader->SetUniform1f( "fYOffset", fYOffset );
	}
	// A girth of 0 gives a line width of 1.
	DISPLAY->DrawLineStrip( m_PathVertices.data(), iNumVerts,
		m_pPlayerState->m_CurrentPlayerOptions.m_fAppearances[PO::ArrowPathGirth] + 1 );
	if( bShader )
		DISPLAY->ClearShader();
}

void ReceptorArrowRow::FinishTweening()
{
	for( int c = 0; c < m_iNumCols; ++c )
		m_ReceptorArrow[c].FinishTweening();
}

void ReceptorArrowRow::CopyTweening( const ReceptorArrowRow &from )
{
	// Rows may differ in column count, so just the columns both have are copied.
	for( int c = 0; c < m_iNumCols && c < from.m_iNumCols; ++c )
		m_ReceptorArrow[c].CopyTweening( from.m_ReceptorArrow[c] );
	ActorFrame::CopyTweening( from );
}

void ReceptorArrowRow::Step( int iCol, TapNoteScore score )
{
	ASSERT( iCol >= 0 && iCol < m_iNumCols );
	m_ReceptorArrow[iCol].Step( score );
}

void ReceptorArrowRow::SetPressed( int iCol )
{
	ASSERT( iCol >= 0 && iCol < m_iNumCols );
	m_ReceptorArrow[iCol].SetPressed();
}
