// How a sprite puts itself on the screen: fades become extra strips around
// a cropped inside, and each quad is drawn with its shadow, diffuse and glow
// passes.
#include "core/global.h"
#include "actors/Sprite.h"
#include "core/RageMath.h"
#include "display/RageDisplay.h"
#include "display/RageShaderProgram.h"
#include "display/RageTexture.h"

namespace
{
// One buffer for every sprite: drawing allocates nothing. Main thread only.
RageSpriteVertex g_Vertices[4];

// Crop and fade arrays are both indexed in this order, each value being a share of the sprite's
// full width or height.
enum { LEFT, TOP, RIGHT, BOTTOM };
enum { UL, UR, LL, LR }; // diffuse corners as the tween state keeps them

float Clamp01( float f ) { return f < 0 ? 0 : ( f > 1 ? 1 : f ); }
float Lerp( float a, float b, float f ) { return a + ( b - a ) * f; }
}

bool Sprite::EarlyAbortDraw() const
{
	// A sprite without a texture still draws when the flag is set; DrawTexture then uses plain
	// corner coordinates.
	return m_pTexture == nullptr && !m_bDrawIfTextureNull;
}

void Sprite::DrawPrimitives()
{
	const TweenState &S = PeekDestTweenState();
	const float *C = S.crop, *F = S.fade;
	if( F[LEFT] <= 0 && F[TOP] <= 0 && F[RIGHT] <= 0 && F[BOTTOM] <= 0 )
	{
		DrawTexture( S );
		return;
	}

	// The fades shrink to the room the crop leaves.
	float G[4] = { F[0], F[1], F[2], F[3] };
	// What the crop leaves, as a share of the full size. With left and right crops of 0.2 and
	// fades of 0.6 and 0.3, the room is 0.6 against 0.9 wanted, so the fades shrink in proportion
	// to 0.4 and 0.2.
	const float fRoomH = 1 - ( C[LEFT] + C[RIGHT] ), fRoomV = 1 - ( C[TOP] + C[BOTTOM] );
	if( F[LEFT] + F[RIGHT] > 0 && fRoomH < F[LEFT] + F[RIGHT] )
	{
		const float fShare = F[LEFT] / ( F[LEFT] + F[RIGHT] );
		G[LEFT] = fShare * fRoomH;
		G[RIGHT] = ( 1 - fShare ) * fRoomH;
	}
	if( F[TOP] + F[BOTTOM] > 0 && fRoomV < F[TOP] + F[BOTTOM] )
	{
		const float fShare = F[TOP] / ( F[TOP] + F[BOTTOM] );
		G[TOP] = fShare * fRoomV;
		G[BOTTOM] = ( 1 - fShare ) * fRoomV;
	}
	// The alpha a fade has reached where its strip ends. A fade of 0.6 cut to 0.4 stops at two
	// thirds; a side without a fade gets 1, which also avoids dividing by zero.
	float fInnerAlpha[4];
	for( int i = 0; i < 4; ++i )
		fInnerAlpha[i] = F[i] > 0 ? G[i] / F[i] : 1;

	TweenState T = S;
	// The inside uses the full fades, not the shrunken ones. When they don't fit, opposite crops
	// add up to more than 1 and DrawTexture draws no inside.
	for( int i = 0; i < 4; ++i )
		T.crop[i] = C[i] + F[i];
	DrawTexture( T );

	// A strip of side iSide: cropped to the fade, its outer corners clear,
	// its inner corners scaled by the inner alpha.
	auto DrawStrip = [&]( int iSide, int iOpposite, int iCross1, int iCross2, int iOut1, int iOut2, int iIn1, int iIn2 ) {
		if( G[iSide] <= 0.001f )
			return;
		// T still holds the previous quad's crop and alpha, so each strip starts again from S.
		T = S;
		// Cropping from the far side leaves just the strip: a left crop of 0.2 and a fade of 0.4
		// give a right crop of 0.4, so it spans 0.2 to 0.6.
		T.crop[iOpposite] = 1 - ( C[iSide] + G[iSide] );
		T.crop[iCross1] += F[iCross1];
		T.crop[iCross2] += F[iCross2];
		T.diffuse[iOut1].a = 0;
		T.diffuse[iOut2].a = 0;
		T.diffuse[iIn1].a *= fInnerAlpha[iSide];
		T.diffuse[iIn2].a *= fInnerAlpha[iSide];
		DrawTexture( T );
	};
	DrawStrip( LEFT, RIGHT, TOP, BOTTOM, UL, LL, UR, LR );
	DrawStrip( RIGHT, LEFT, TOP, BOTTOM, UR, LR, UL, LL );
	DrawStrip( TOP, BOTTOM, LEFT, RIGHT, UL, UR, LL, LR );
	DrawStrip( BOTTOM, TOP, LEFT, RIGHT, LL, LR, UL, UR );
}

// Draws one quad for the given state. Positions and texture coordinates are trimmed by the same
// shares, so cropping cuts the picture instead of squeezing it. The passes share the four vertices
// and change only their colours.
void Sprite::DrawTexture( const TweenState &T )
{
	SetGlobalRenderStates();
	if( T.crop[LEFT] + T.crop[RIGHT] >= 1 || T.crop[TOP] + T.crop[BOTTOM] >= 1 )
		return;

	const float w = GetUnzoomedWidth(), h = GetUnzoomedHeight();
	const float ha = GetHorizAlign(), va = GetVertAlign();
	// The alignment point is the origin: a width of 100 aligned at 0.5 runs from -50 to 50, and a
	// left crop of 0.25 then moves that edge to -25.
	const float fLeft = -ha * w, fRight = w - ha * w, fTop = -va * h, fBottom = h - va * h;
	const float cl = Clamp01( T.crop[LEFT] ), ct = Clamp01( T.crop[TOP] ), cr = Clamp01( T.crop[RIGHT] ), cb = Clamp01( T.crop[BOTTOM] );
	const float xl = fLeft + ( fRight - fLeft ) * cl, yt = fTop + ( fBottom - fTop ) * ct;
	const float xr = fRight + ( fLeft - fRight ) * cr, yb = fBottom + ( fTop - fBottom ) * cb;

	RageSpriteVertex *v = g_Vertices;
	v[0].p = RageVector3( xl, yt, 0 );
	v[1].p = RageVector3( xl, yb, 0 );
	v[2].p = RageVector3( xr, yb, 0 );
	v[3].p = RageVector3( xr, yt, 0 );
	for( int i = 0; i < 4; ++i )
		v[i].n = RageVector3( 0, 0, 1 );

	DISPLAY->ClearAllTextures();
	DISPLAY->SetTexture( 0, m_pTexture ? m_pTexture->GetTextureHandle() : 0 );
	SetTextureRenderStates();

	if( m_pTexture == nullptr )
	{
		v[0].t = RageVector2( 0, 0 );
		v[1].t = RageVector2( 0, 1 );
		v[2].t = RageVector2( 1, 1 );
		v[3].t = RageVector2( 1, 0 );
	}
	else
	{
		float c[8];
		GetTextureCorners( c );
		// TL, BL, BR, TR: u at even places, v at odd.
		RageVector2 tl( c[0], c[1] ), bl( c[2], c[3] ), br( c[4], c[5] ), tr( c[6], c[7] );
		// Every corner is worked out from the uncropped values. With u from 0 to 0.5 and crops of
		// 0.25 on both sides, the ends become 0.125 and 0.375; reading an already moved corner
		// would give 0.40625 on the right.
		const RageVector2 tl0 = tl, bl0 = bl, br0 = br, tr0 = tr;
		tl.x = Lerp( tl0.x, tr0.x, cl ); bl.x = Lerp( bl0.x, br0.x, cl );
		br.x = Lerp( br0.x, bl0.x, cr ); tr.x = Lerp( tr0.x, tl0.x, cr );
		tl.y = Lerp( tl0.y, bl0.y, ct ); tr.y = Lerp( tr0.y, br0.y, ct );
		bl.y = Lerp( bl0.y, tl0.y, cb ); br.y = Lerp( br0.y, tr0.y, cb );
		v[0].t = tl; v[1].t = bl; v[2].t = br; v[3].t = tr;
	}

	const RageColor *D = T.diffuse;
	// One visible corner is enough, as a fade strip has two clear ones.
	if( D[UL].a > 0 || D[UR].a > 0 || D[LL].a > 0 || D[LR].a > 0 )
	{
		DISPLAY->SetTextureModeModulate();
		const float fShadow = GetShadowLength();
		if( fShadow != 0 )
		{
			// The offset applies to the shadow alone, which goes first so that the sprite covers
			// it.
			DISPLAY->PushMatrix();
			DISPLAY->TranslateWorld( fShadow, fShadow, 0 );
			const RageColor shadow( 0, 0, 0, D[UL].a * 0.5f );
			for( int i = 0; i < 4; ++i )
				v[i].c = shadow;
			DISPLAY->DrawQuads( v, 4 );
			DISPLAY->PopMatrix();
		}
		RageShaderProgram *pShader = GetShaderProgram();
		const bool bShader = pShader && pShader->IsCompiled();
		if( bShader )
		{
			if( m_pTexture )
			{
				pShader->SetUniform2f( "imageSize", (float) m_pTexture->GetImageWidth(), (float) m_pTexture->GetImageHeight() );
				pShader->SetUniform2f( "textureSize", (float) m_pTexture->GetTextureWidth(), (float) m_pTexture->GetTextureHeight() );
			}
			DISPLAY->SetShader( pShader );
		}
		// The vertices run around the quad, upper left, lower left, lower right, upper right, so
		// the colours can't be copied in index order.
		v[0].c = D[UL];
		v[1].c = D[LL];
		v[2].c = D[LR];
		v[3].c = D[UR];
		DISPLAY->DrawQuads( v, 4 );
		if( bShader )
			DISPLAY->ClearShader();
	}

	// Tested apart from the diffuse alpha, so a sprite whose diffuse is fully clear can still
	// glow.
	if( T.glow.a > 0.0001f )
	{
		DISPLAY->SetTextureModeGlow();
		for( int i = 0; i < 4; ++i )
			v[i].c = T.glow;
		DISPLAY->DrawQuads( v, 4 );
	}
}
