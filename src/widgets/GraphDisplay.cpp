/*
 * Turns a life record into textured quads and places marker actors over them. Load comes first:
 * its plain texture sets the actor's size, from which all positions follow. ShowLifeRecord then
 * fills the target samples, fixes the colour ranges and adds the markers. UpdateInternal blends
 * m_LastValues into m_DestValues, stores the result in m_Values and has UpdateVerts rebuild the
 * vertices that DrawPrimitives sends out. The markers belong to unique_ptr members while the
 * frame's child list refers to them too, so the children are removed before the markers are
 * destroyed.
 */
#include "core/global.h"
#include "widgets/GraphDisplay.h"
#include "actors/ActorUtil.h"
#include "core/RageLog.h"
#include "core/RageMath.h"
#include "display/RageDisplay.h"
#include "display/RageTexture.h"
#include "display/RageTextureID.h"
#include "display/RageTextureManager.h"
#include "files/RageFileHelpers.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerStageStats.h"
#include "gamestate/StageStats.h"
#include "songs/Song.h"
#include <algorithm>
#include <cmath>

namespace
{
// The chart seconds of the songs played, as real seconds at the music rate.
// 0 when there is nothing to spread over the graph (no length, or rate 0).
float TotalSeconds( const StageStats &ss )
{
	float fSecs = 0;
	for( const Song *pSong: ss.vpPlayedSongs )
		if( pSong )
			fSecs += pSong->GetStepsSeconds();
	const float fRate = GAMESTATE->m_SongOptions.m_fMusicRate;
	const float fTotal = fSecs / fRate;
	return std::isfinite( fTotal ) && fTotal > 0 ? fTotal : 0.0f;
}

int SampleOfSecond( float fSecond, float fTotal )
{
	// Needs a total above 0. Second 30 of 120 gives sample 50. A second at or past the end is held
	// at 199, the number of segments, so a range ending there covers the whole graph.
	return std::clamp( int( fSecond * GraphDisplay::VALUE_RESOLUTION / fTotal ), 0, int( GraphDisplay::NUM_SEGMENTS ) );
}
}

GraphDisplay::GraphDisplay()
{
	std::fill( m_Values, m_Values + VALUE_RESOLUTION, 0.0f );
	std::fill( m_DestValues, m_DestValues + VALUE_RESOLUTION, 0.0f );
	std::fill( m_LastValues, m_LastValues + VALUE_RESOLUTION, 0.0f );
}

GraphDisplay::~GraphDisplay()
{
	Unload();
}

void GraphDisplay::Load( const CStdString &sTexturePath, float fInitialHeight, const CStdString &sJustBarelyPath, bool bColorize,
	const CStdString &sFFCPath, const CStdString &sFECPath, const CStdString &sFGCPath )
{
	// A value of 1 marks the morph as finished, so UpdateInternal leaves the flat start alone
	// until a record is shown.
	m_fPercentTowardNew = 1;
	std::fill( m_Values, m_Values + VALUE_RESOLUTION, 0.0f );
	std::fill( m_DestValues, m_DestValues + VALUE_RESOLUTION, 0.0f );
	std::fill( m_LastValues, m_LastValues + VALUE_RESOLUTION, 0.0f );
	Unload();

	m_pTexture[ARRAY_PLAIN] = TEXTUREMAN->LoadTexture( RageTextureID( sTexturePath ) );
	SetWidth( float( m_pTexture[ARRAY_PLAIN]->GetSourceWidth() ) );
	SetHeight( float( m_pTexture[ARRAY_PLAIN]->GetSourceHeight() ) );

	const CStdString asColor[NUM_COLOR_ARRAYS] = { sFFCPath, sFECPath, sFGCPath };
	m_bColorize = bColorize;
	// One unnamed or absent file switches colouring off altogether, and the plain texture then
	// draws the whole curve.
	for( const CStdString &s: asColor )
		if( s.empty() || !DoesFileExist( s ) )
			m_bColorize = false;
	if( m_bColorize )
		for( int i = 0; i < NUM_COLOR_ARRAYS; ++i )
			m_pTexture[ARRAY_FFC + i] = TEXTUREMAN->LoadTexture( RageTextureID( asColor[i] ) );

	std::fill( m_Values, m_Values + VALUE_RESOLUTION, fInitialHeight );
	UpdateVerts();

	// Created here but not yet a child: ShowLifeRecord decides for each record whether to add it.
	m_pJustBarely.reset( ActorUtil::MakeActor( RageTextureID( sJustBarelyPath ) ) );
}

void GraphDisplay::Unload()
{
	// Taken by reference, so that nulling clears the array slot and a later Unload, such as the
	// destructor's, does not release the texture again.
	for( RageTexture *&p: m_pTexture )
	{
		if( p )
			TEXTUREMAN->UnloadTexture( p );
		p = nullptr;
	}
	RemoveAllChildren();
	m_vpSongBoundaries.clear();
	m_pJustBarely.reset();
	for( int i = 0; i < NUM_COLOR_ARRAYS; ++i )
		m_iFullComboIndex[i] = -1;
}

void GraphDisplay::ShowLifeRecord( const StageStats &ss, const PlayerStageStats &pss, const CStdString &sSongBoundaryPath )
{
	// A second record replaces the first one's markers.
	RemoveAllChildren();
	m_vpSongBoundaries.clear();
	m_fTotalSeconds = TotalSeconds( ss );
	// Without a length the samples, boundaries and marker have no place:
	// the graph stays flat at its start.
	if( m_fTotalSeconds == 0 )
	{
		if( m_pJustBarely )
			m_pJustBarely->SetVisible( false );
		return;
	}
	const float fTotal = m_fTotalSeconds;

	// The morph starts from the heights shown now, so a record that arrives during a morph causes
	// no jump.
	std::copy( m_Values, m_Values + VALUE_RESOLUTION, m_LastValues );
	m_fPercentTowardNew = 0;
	pss.GetLifeRecord( m_DestValues, VALUE_RESOLUTION, fTotal );
	// std::clamp passes NaN through: a life of NaN is drawn as none.
	for( float &f: m_DestValues )
		f = std::isnan( f ) ? 0.0f : std::clamp( f, 0.0f, 1.0f );

	if( m_bColorize )
	{
		// For the first two levels -1 means never broken. The third stores NUM_SEGMENTS instead,
		// because GetSegmentArray uses it directly as a limit. The new ranges take effect at once,
		// while the heights still have to morph.
		m_iFullComboIndex[0] = pss.fMarvelousComboBrokeSecond >= 0 ? SampleOfSecond( pss.fMarvelousComboBrokeSecond, fTotal ) : -1;
		m_iFullComboIndex[1] = pss.fPerfectComboBrokeSecond >= 0 ? SampleOfSecond( pss.fPerfectComboBrokeSecond, fTotal ) : -1;
		m_iFullComboIndex[2] = pss.fFullComboBrokeSecond >= 0 ? SampleOfSecond( pss.fFullComboBrokeSecond, fTotal ) : int( NUM_SEGMENTS );
	}
	UpdateVerts();

	// The boundaries are chart seconds; at another rate they shrink with the
	// total, or they would fall off the graph.
	const float fRate = GAMESTATE->m_SongOptions.m_fMusicRate;
	// The rate cannot be 0 here, as the total would have been 0 too. Songs of 90 and 110 chart
	// seconds put their boundary at 0.45 of the width, and at rate 2 as well: 45 of 100 seconds.
	// The last song gets no boundary, since it ends with the graph.
	float fSec = 0;
	for( size_t i = 0; i + 1 < ss.vpPlayedSongs.size(); ++i )
	{
		if( ss.vpPlayedSongs[i] )
			fSec += ss.vpPlayedSongs[i]->GetStepsSeconds();
		Actor *p = ActorUtil::MakeActor( RageTextureID( sSongBoundaryPath ) );
		p->SetX( m_quadVertices.left + ( m_quadVertices.right - m_quadVertices.left ) * ( fSec / fRate ) / fTotal );
		m_vpSongBoundaries.emplace_back( p );
		AddChild( p );
	}

	if( pss.bFailed || pss.bGaveUp || m_pJustBarely == nullptr )
		return;

	// Searches the target, because m_Values has not moved yet. The last sample is left out, which
	// keeps iMin / NUM_SEGMENTS below 1. Of equal minima the earliest is marked.
	const int iMin = int( std::min_element( m_DestValues, m_DestValues + NUM_SEGMENTS ) - m_DestValues );
	const float fMin = m_DestValues[iMin];
	if( fMin > 0 && fMin < 0.1f )
	{
		m_pJustBarely->SetXY( m_quadVertices.left + ( m_quadVertices.right - m_quadVertices.left ) * iMin / NUM_SEGMENTS, 0 );
		m_pJustBarely->SetVisible( true );
	}
	else
		m_pJustBarely->SetVisible( false );
	AddChild( m_pJustBarely.get() );
}

int GraphDisplay::GetSegmentArray( int i ) const
{
	if( !m_bColorize )
		return ARRAY_PLAIN;
	const auto Or199 = []( int x ) { return x == -1 ? int( NUM_SEGMENTS ) : x; };
	const int a = Or199( m_iFullComboIndex[2] ), b = Or199( m_iFullComboIndex[1] ), c = Or199( m_iFullComboIndex[0] );
	// The levels nest, so a broken lower level ends the higher ones as well. With only the full
	// combo broken, at sample 60, all three limits are 60 and the rest is plain. With breaks at 40
	// (Marvelous) and 90 (Perfect) and the full combo kept, segments 0 to 39, 40 to 89 and 90 to
	// 198 use the three colour arrays in turn.
	const int iFirst = std::min( { a, b, c } ), iSecond = std::min( a, b ), iThird = m_iFullComboIndex[2];
	if( i < iFirst )
		return ARRAY_FFC;
	if( i < iSecond )
		return ARRAY_FEC;
	if( i < iThird )
		return ARRAY_FGC;
	return ARRAY_PLAIN;
}

void GraphDisplay::UpdateVerts()
{
	// The quad is relative to the actor's own origin: a width of 200 with an alignment of 0.5 runs
	// from -100 to 100.
	const float fWidth = GetUnzoomedWidth(), fHeight = GetUnzoomedHeight();
	m_quadVertices.left = -GetHorizAlign() * fWidth;
	m_quadVertices.right = fWidth - GetHorizAlign() * fWidth;
	m_quadVertices.top = -GetVertAlign() * fHeight;
	m_quadVertices.bottom = fHeight - GetVertAlign() * fHeight;
	const RectF &r = m_quadVertices;

	for( int a = 0; a < NUM_ARRAYS; ++a )
	{
		m_Slices[a].assign( NUM_SEGMENTS * 4, RageSpriteVertex() );
		for( RageSpriteVertex &v: m_Slices[a] )
			v.c = RageColor( 1, 1, 1, 1 );
	}

	for( int i = 0; i < NUM_SEGMENTS; ++i )
	{
		const float fX0 = r.left + ( r.right - r.left ) * i / NUM_SEGMENTS;
		const float fX1 = r.left + ( r.right - r.left ) * ( i + 1 ) / NUM_SEGMENTS;
		// Segment i ends on the sample where segment i + 1 begins, so 199 segments join without
		// gaps and i + 1 stays within the 200 samples.
		const float fY0 = r.bottom + ( r.top - r.bottom ) * m_Values[i];
		const float fY1 = r.bottom + ( r.top - r.bottom ) * m_Values[i + 1];
		const int iArray = GetSegmentArray( i );
		for( int a = 0; a < NUM_ARRAYS; ++a )
		{
			if( !m_bColorize && a != ARRAY_PLAIN )
				continue;
			// Other arrays get the segment flat on the bottom edge.
			const bool bThis = a == iArray;
			RageSpriteVertex *v = &m_Slices[a][i * 4];
			v[0].p = RageVector3( fX0, bThis ? fY0 : r.bottom, 0 );
			v[1].p = RageVector3( fX0, r.bottom, 0 );
			v[2].p = RageVector3( fX1, r.bottom, 0 );
			v[3].p = RageVector3( fX1, bThis ? fY1 : r.bottom, 0 );
		}
	}

	// Each texture shows through the area under the curve.
	for( int a = 0; a < NUM_ARRAYS; ++a )
	{
		const RectF *pTex = m_pTexture[a] ? m_pTexture[a]->GetTextureCoordRect( 0 ) : nullptr;
		const RectF t = pTex ? *pTex : RectF( 0, 0, 1, 1 );
		for( RageSpriteVertex &v: m_Slices[a] )
		{
			// Texture coordinates follow the position, so the curve uncovers a fixed picture
			// instead of stretching it. A quad without width or height takes a constant
			// coordinate, as the scaling would divide by zero.
			v.t.x = r.right == r.left ? t.left : SCALE( v.p.x, r.left, r.right, t.left, t.right );
			v.t.y = r.bottom == r.top ? t.top : SCALE( v.p.y, r.top, r.bottom, t.top, t.bottom );
		}
	}
}

void GraphDisplay::UpdateInternal( float fDeltaTime )
{
	ActorFrame::UpdateInternal( fDeltaTime );
	if( m_fPercentTowardNew >= 1 )
		return;
	// Adding the plain frame time makes the morph last one second. At 1 the old samples have no
	// weight left, and later updates return early without rebuilding the vertices.
	m_fPercentTowardNew = std::clamp( m_fPercentTowardNew + fDeltaTime, 0.0f, 1.0f );
	for( int i = 0; i < VALUE_RESOLUTION; ++i )
		m_Values[i] = ( 1 - m_fPercentTowardNew ) * m_LastValues[i] + m_fPercentTowardNew * m_DestValues[i];
	UpdateVerts();
}

void GraphDisplay::DrawPrimitives()
{
	Actor::SetGlobalRenderStates();
	DISPLAY->ClearAllTextures();
	// A segment has its area in one array and is flat in the others, so these passes and the plain
	// one below do not cover each other.
	for( int a = ARRAY_FFC; m_bColorize && a < NUM_ARRAYS; ++a )
	{
		DISPLAY->SetTexture( 0, m_pTexture[a] ? m_pTexture[a]->GetTextureHandle() : 0 );
		Actor::SetTextureRenderStates();
		DISPLAY->DrawQuads( m_Slices[a].data(), int( m_Slices[a].size() ) );
	}
	DISPLAY->SetTexture( 0, m_pTexture[ARRAY_PLAIN] ? m_pTexture[ARRAY_PLAIN]->GetTextureHandle() : 0 );
	Actor::SetTextureRenderStates();
	DISPLAY->DrawQuads( m_Slices[ARRAY_PLAIN].data(), int( m_Slices[ARRAY_PLAIN].size() ) );
	// Unbinds the graph's texture before the markers are drawn.
	DISPLAY->SetTexture( 0, 0 );
	ActorFrame::DrawPrimitives();
}
