/*
 * Draws a ring of owned sprites around the selection, taken from one of two vectors according to
 * the sprite kind. Left and Right change the index at once and store the visual shift in the slide
 * offset, which Update draws back to zero. Update also steps the bounce, whose state and zooms
 * DrawPrimitives turns into extra copies of the selected image. The kind has to be set before
 * Load, because the elements are made for the kind in force and stored in its vector.
 */
#include "core/global.h"
#include "widgets/ScrollingList.h"
#include "display/RageTexture.h"
#include "themes/ThemeManager.h"
#include "themes/ThemeMetric.h"

namespace
{
ThemeMetric<float> BANNER_WIDTH( "ScreenSelectMusic", "BannerWidth" );
ThemeMetric<float> BANNER_HEIGHT( "ScreenSelectMusic", "BannerHeight" );
ThemeMetric<float> BANNER_ROTATION( "ScreenEz2SelectMusic", "BannerRotation" );
ThemeMetric<float> BANNER_ZOOM_OFFSET( "ScreenEz2SelectMusic", "BannerZoomOffset" );
ThemeMetric<float> BANNER_FADE_OFFSET( "ScreenEz2SelectMusic", "BannerFadeOffset" );

const float BOUNCE_STEP_SECONDS = 0.1f;
const RageColor DIMMED( 0.4f, 0.4f, 0.4f, 1 );

// i modulo n, never negative.
int Wrap( int i, int n ) { return ( ( i % n ) + n ) % n; }
}

ScrollingList::ScrollingList() {}

ScrollingList::~ScrollingList()
{
	Unload();
}

Sprite *ScrollingList::MakeElement( const CStdString &sPath ) const
{
	Sprite *p = new Sprite;
	p->Load( RageTextureID( sPath ) );
	if( m_iSpriteKind == SPRITE_TYPE_CROPPEDSPRITE )
		p->ScaleToClipped( BANNER_WIDTH, BANNER_HEIGHT );
	return p;
}

void ScrollingList::Load( const std::vector<CStdString> &asPaths )
{
	Unload();
	if( m_iSpriteKind == SPRITE_TYPE_CROPPEDSPRITE && !m_bMaskLoaded )
	{
		// The mask changes only depth: a cleared depth buffer, then the
		// mask's shape, which the "noeffect" blend writes nearer than the
		// element, so the element's depth test keeps it out where the mask
		// is opaque.
		m_sprBannerMask.SetName( "Banner" );
		m_sprBannerMask.Load( RageTextureID( THEME->GetPathG( "ScreenSelectMusic banner mask" ) ) );
		m_sprBannerMask.SetBlendMode( BLEND_NO_EFFECT );
		m_sprBannerMask.SetClearZBuffer( true );
		m_sprBannerMask.SetZWrite( true );
		m_sprBannerMask.SetWidth( BANNER_WIDTH );
		m_sprBannerMask.SetHeight( BANNER_HEIGHT );
		m_bMaskLoaded = true;
	}
	std::vector<Sprite *> &v = Elements();
	for( const CStdString &s: asPaths )
		v.push_back( MakeElement( s ) );
}

void ScrollingList::SetElement( const CStdString &sPath, int iIndex )
{
	std::vector<Sprite *> &v = Elements();
	ASSERT_M( iIndex >= 0 && iIndex < (int) v.size(), ssprintf( "%d/%d", iIndex, (int) v.size() ) );
	// The list owns its elements, so a pointer fetched earlier with GetElement for this index is
	// dead after this.
	delete v[iIndex];
	v[iIndex] = MakeElement( sPath );
}

void ScrollingList::Unload()
{
	std::vector<Sprite *> &v = Elements();
	for( Sprite *p: v )
		delete p;
	// The selection is kept, so after loading a shorter list it may lie past the end; the list
	// wraps it wherever it indexes with it.
	v.clear();
}

void ScrollingList::Left()
{
	const int n = GetNumElements();
	if( n == 0 )
		return;
	m_iSelection = Wrap( m_iSelection - 1, n );
	// The offset cancels the jump of the index. From 0 in a list of 5, the selection becomes 4,
	// and the offset of -1 still draws that element one spacing left of the centre, from where it
	// slides in. Quick moves add up.
	m_fSlideOffset -= 1;
}

void ScrollingList::Right()
{
	const int n = GetNumElements();
	if( n == 0 )
		return;
	m_iSelection = Wrap( m_iSelection + 1, n );
	m_fSlideOffset += 1;
}

void ScrollingList::StartBouncing()
{
	m_bBouncing = true;
	// Cropped elements need only the flag, as DrawPrimitives redraws the element itself; the plain
	// kind gets a separate translucent copy made from the same texture.
	if( m_iSpriteKind != SPRITE_TYPE_SPRITE || m_apSprites.empty() )
		return;
	const Sprite *pSelected = m_apSprites[Wrap( m_iSelection, GetNumElements() )];
	m_sprBounce.Load( pSelected->GetTexture() ? pSelected->GetTexture()->GetID() : RageTextureID() );
	m_sprBounce.SetXY( pSelected->GetX(), pSelected->GetY() );
	m_sprBounce.SetZoom( 1.1f );
	m_sprBounce.SetDiffuse( RageColor( 1, 1, 1, 0.5f ) );
}

void ScrollingList::StopBouncing()
{
	m_bBouncing = false;
	// The plain bounce changes the element's own zoom, so a stop halfway through would otherwise
	// leave it enlarged.
	if( GetNumElements() > 0 )
		Elements()[Wrap( m_iSelection, GetNumElements() )]->SetZoom( 1 );
}

// The plain bounce's grow (+1) and shrink (-1) steps.
void ScrollingList::Grow( Sprite *pSelected, float fSign )
{
	pSelected->SetZoom( pSelected->GetZoom() + 0.25f * fSign );
	m_sprBounce.SetZoom( m_sprBounce.GetZoom() + 0.3f * fSign );
}

void ScrollingList::Update( float fDeltaTime )
{
	ActorFrame::Update( fDeltaTime );
	std::vector<Sprite *> &v = Elements();
	if( v.empty() )
		return;

	if( m_fSlideOffset != 0 )
	{
		const float s = m_fSlideOffset > 0 ? 1.f : -1.f;
		// The speed is 1 plus ten times the distance: the second part slows the slide near the
		// centre, and the constant part makes it arrive. At offset 1 a frame of 0.02 s moves it by
		// -0.22 to 0.78. A frame of 0.1 s would overshoot to -0.1, and the changed sign snaps it
		// to 0.
		m_fSlideOffset += ( -s - 10 * m_fSlideOffset ) * fDeltaTime;
		if( ( m_fSlideOffset > 0 ? 1.f : -1.f ) != s )
			m_fSlideOffset = 0;
	}

	if( m_bBouncing )
	{
		if( m_fBounceTimer > 0 )
			m_fBounceTimer -= fDeltaTime;
		else
		{
			m_fBounceTimer = BOUNCE_STEP_SECONDS;
			// The pause: 0 becomes 3, then 2 (the bounce copy vanishes), 1, 0.
			auto CountDown = [this]() -> bool {
				m_iBounceCountdown = m_iBounceCountdown == 0 ? 3 : m_iBounceCountdown - 1;
				return m_iBounceCountdown == 0;
			};
			if( m_iSpriteKind == SPRITE_TYPE_SPRITE )
			{
				Sprite *pSelected = v[Wrap( m_iSelection, (int) v.size() )];
				const float z = pSelected->GetZoom();
				// State 1 grows, 0 shrinks and 2 waits. From zoom 1 in state 0, the first step
				// grows the image to 1.25 and enters state 1; the next finds it above 1.2, shrinks
				// it back to 1 and enters state 2. Four countdown steps then lead to state 0
				// again.
				if( z >= 1.2f && m_iBounceState == 1 )
				{
					m_iBounceState = 2;
					Grow( pSelected, -1 );
				}
				else if( z <= 1.0f && m_iBounceState == 0 )
				{
					m_iBounceState = 1;
					Grow( pSelected, +1 );
					m_sprBounce.SetDiffuse( RageColor( 1, 1, 1, 0.5f ) );
				}
				else if( m_iBounceState == 0 )
					Grow( pSelected, -1 );
				else if( m_iBounceState == 1 )
					Grow( pSelected, +1 );
				else
				{
					const bool bDone = CountDown();
					if( m_iBounceCountdown == 2 )
						m_sprBounce.SetDiffuse( RageColor( 1, 1, 1, 0 ) );
					if( bDone )
						m_iBounceState = 0;
				}
			}
			else
			{
				// The states mean the same here, but the growth is kept apart from the element's
				// zoom and a turn takes a step of its own. From growth 0 in state 0: wait through
				// four countdown steps, grow to 0.2, turn, shrink to 0, turn.
				if( m_fBounceGrowth <= 0 && m_iBounceState == 0 )
					m_iBounceState = 2;
				else if( m_fBounceGrowth >= 0.2f && m_iBounceState == 1 )
					m_iBounceState = 0;
				else if( m_iBounceState == 0 )
					m_fBounceGrowth -= 0.2f;
				else if( m_iBounceState == 1 )
					m_fBounceGrowth += 0.2f;
				else if( CountDown() )
					m_iBounceState = 1;
			}
		}
	}

	for( Sprite *p: v )
		p->Update( fDeltaTime );
}

void ScrollingList::DrawMasked( Sprite *pElement )
{
	// The mask has to be drawn first, at the element's place and zoom. It clears the depth left by
	// the previous element, so masks of overlapping neighbours do not cut into each other. Its
	// rotation is set by the caller.
	pElement->SetUseZBuffer( true );
	m_sprBannerMask.SetXY( pElement->GetX(), pElement->GetY() );
	m_sprBannerMask.SetZoom( pElement->GetZoom() );
	m_sprBannerMask.Draw();
	pElement->Draw();
}

void ScrollingList::DrawPrimitives()
{
	std::vector<Sprite *> &v = Elements();
	// An empty list has nothing to draw (and no index to wrap into).
	if( v.empty() )
		return;
	const int iCount = (int) v.size();
	// This is the number on each side: 9 gives 4, so 9 places with the centre, and 8 gives the
	// same.
	const int n = m_iNumVisible / 2;
	const bool bCropped = m_iSpriteKind == SPRITE_TYPE_CROPPEDSPRITE;
	const float fRotation = bCropped ? (float) BANNER_ROTATION : 0;
	const float fZoomOffset = bCropped ? (float) BANNER_ZOOM_OFFSET : 0;
	const float fFadeOffset = bCropped ? (float) BANNER_FADE_OFFSET : 0;

	// Going from the outermost pair inwards lets nearer images overlap farther ones, with the
	// selected one on top.
	for( int i = n; i >= 0; --i )
	{
		Sprite *apPair[2] = { v[Wrap( m_iSelection - i, iCount )], v[Wrap( m_iSelection + i, iCount )] };
		apPair[0]->SetX( ( m_fSlideOffset - i ) * m_iSpacing );
		apPair[1]->SetX( ( m_fSlideOffset + i ) * m_iSpacing );
		// The selected element is one, drawn once.
		const int iSides = i == 0 ? 1 : 2;
		if( !bCropped )
		{
			for( int s = 0; s < iSides; ++s )
			{
				apPair[s]->SetDiffuse( i == 0 ? RageColor( 1, 1, 1, 1 ) : DIMMED );
				apPair[s]->Draw();
			}
			continue;
		}

		m_sprBannerMask.SetRotationZ( fRotation );
		for( int s = 0; s < iSides; ++s )
		{
			Sprite *p = apPair[s];
			p->SetRotationZ( fRotation );
			if( i > 0 )
			{
				p->SetZoom( 1 - fZoomOffset * i );
				p->SetDiffuse( RageColor( DIMMED.r, DIMMED.g, DIMMED.b, 1 - fFadeOffset * i ) );
			}
			else
			{
				if( !m_bBouncing )
					p->SetZoom( 1 );
				p->SetDiffuse( RageColor( 1, 1, 1, 1 ) );
			}
			DrawMasked( p );
		}
		if( i == 0 && m_bBouncing )
		{
			Sprite *p = apPair[0];
			const float fZoom = p->GetZoom();
			// While growing, an opaque copy 0.05 larger goes under the translucent one. The zoom
			// is put back after each copy, or the growth would add up from frame to frame.
			if( m_iBounceState == 1 )
			{
				p->SetZoom( fZoom + 0.05f );
				DrawMasked( p );
				p->SetZoom( fZoom );
			}
			p->SetZoom( fZoom + m_fBounceGrowth );
			p->SetDiffuse( RageColor( 1, 1, 1, 0.4f ) );
			DrawMasked( p );
			p->SetZoom( fZoom );
			p->SetDiffuse( RageColor( 1, 1, 1, 1 ) );
		}
	}

	if( !bCropped && m_bBouncing )
	{
		// The loop above has just placed the selected element, slide included, so the copy moves
		// along with it.
		m_sprBounce.SetX( v[Wrap( m_iSelection, iCount )]->GetX() );
		m_sprBounce.Draw();
	}
}
