/*
 * Draws a list of coloured, textured vertices in one of several primitive modes, set up from an
 * XML node or from Lua. Setters fill m_Vertices, the sorted split list and the texture;
 * DrawPrimitives copies the vertices, tints the copy and cuts it into runs at the splits. Each run
 * goes through DrawRun, once for the diffuse colour and once for the glow, as their alphas allow.
 * The polygon owns one texture-manager reference for its texture, which SetTexture and the
 * destructor give back.
 */
#include "core/global.h"
#include "actors/Polygon.h"
#include "actors/ActorLuaArgs.h"
#include "actors/ActorUtil.h"
#include "arch/Dialog/Dialog.h"
#include "config/XmlFile.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "display/RageDisplay.h"
#include "display/RageShaderProgram.h"
#include "display/RageTexture.h"
#include "display/RageTextureManager.h"
#include "files/RageFileHelpers.h"
#include "themes/LuaBinding.h"
#include "themes/ThemeManager.h"
#include <algorithm>

namespace
{
// Indexed by the enum value, so the order must match PolygonDrawMode.
const char *const DRAW_MODE_NAMES[NUM_PolygonDrawMode] = { "quads", "quadstrip", "fan", "strip", "triangles", "linestrip" };

// Negative counts become 0 without a message, while counts above the limit are cut down with a
// warning.
int ClampVertexCount( int n )
{
	if( n < 0 )
		return 0;
	if( n > Polygon::MAX_VERTICES )
	{
		if( LOG )
			LOG->Warn( "A polygon asked for %d vertices; it gets %d", n, Polygon::MAX_VERTICES );
		return Polygon::MAX_VERTICES;
	}
	return n;
}

// The complete part of a run that the mode can draw; the display refuses
// counts that do not fit.
int DrawableCount( PolygonDrawMode m, int n )
{
	// Ten vertices as quads give 8, seven as a quad strip give 6, and eight as triangles also give
	// 6. Fans and strips need at least 3 vertices and line strips 2; below that nothing is drawn.
	switch( m )
	{
	case DrawMode_Quads: return n - n % 4;
	case DrawMode_QuadStrip: return n < 4 ? 0 : n - n % 2;
	case DrawMode_Fan:
	case DrawMode_Strip: return n < 3 ? 0 : n;
	case DrawMode_Triangles: return n - n % 3;
	case DrawMode_LineStrip: return n < 2 ? 0 : n;
	default: return 0;
	}
}
}

// Case and surrounding blanks do not matter, so " QuadStrip " matches "quadstrip". Unknown names
// give PolygonDrawMode_Invalid, which callers test before changing the mode.
PolygonDrawMode StringToPolygonDrawMode( const CStdString &sIn )
{
	CStdString s = sIn;
	TrimLeft( s, "\r\n\t " );
	TrimRight( s, "\r\n\t " );
	s.MakeLower();
	for( int i = 0; i < NUM_PolygonDrawMode; ++i )
		if( s == DRAW_MODE_NAMES[i] )
			return PolygonDrawMode( i );
	return PolygonDrawMode_Invalid;
}

// White is neutral under the tinting in DrawPrimitives, so an untouched vertex shows the actor's
// colour.
RageSpriteVertex Polygon::DefaultVertex()
{
	RageSpriteVertex v;
	v.p = RageVector3( 0, 0, 0 );
	v.n = RageVector3( 0, 0, 1 );
	v.c = RageColor( 1, 1, 1, 1 );
	v.t = RageVector2( 0, 0 );
	return v;
}

// The copy takes a texture reference of its own, because both destructors will release one. The
// scratch buffers are left out, as drawing refills them.
Polygon::Polygon( const Polygon &cpy ):
	Actor( cpy ),
	m_Vertices( cpy.m_Vertices ),
	m_DrawSplits( cpy.m_DrawSplits ),
	m_DrawMode( cpy.m_DrawMode ),
	m_pTexture( cpy.m_pTexture && TEXTUREMAN ? TEXTUREMAN->AddReference( cpy.m_pTexture ) : nullptr )
{
}

Polygon::~Polygon()
{
	if( m_pTexture && TEXTUREMAN )
		TEXTUREMAN->UnloadTexture( m_pTexture );
}

// Resets all vertices to the default, including those already set. The draw splits stay as they
// are.
void Polygon::SetNumVertices( int n )
{
	m_Vertices.assign( ClampVertexCount( n ), DefaultVertex() );
}

// Kept sorted because drawing pairs neighbouring entries as the start and end of a run. A
// duplicate gives an empty run, which draws nothing.
void Polygon::AddDrawSplit( int i )
{
	m_DrawSplits.push_back( i );
	std::sort( m_DrawSplits.begin(), m_DrawSplits.end() );
}

// Takes over a reference the caller already holds, without adding one. That also makes setting the
// current texture again work: the old reference is released while the new one keeps it loaded.
// Null clears the texture.
void Polygon::SetTexture( RageTexture *pTexture )
{
	if( m_pTexture && TEXTUREMAN )
		TEXTUREMAN->UnloadTexture( m_pTexture );
	m_pTexture = pTexture;
}

void Polygon::LoadFromTexture( const RageTextureID &id )
{
	if( LOG )
		LOG->Trace( "Polygon::LoadFromTexture( %s )", id.filename.c_str() );
	// The same texture is already held, so loading it again would be wasted work.
	if( m_pTexture && m_pTexture->GetID() == id )
		return;
	if( TEXTUREMAN == nullptr )
		return;
	SetTexture( TEXTUREMAN->LoadTextureAndMarkUsed( id ) );
	ASSERT( m_pTexture->GetTextureWidth() >= 0 );
	ASSERT( m_pTexture->GetTextureHeight() >= 0 );
}

void Polygon::LoadFromNode( const CStdString &sDir, const XmlNode *pNode )
{
	Actor::LoadFromNode( sDir, pNode );

	int iVertices;
	if( pNode->GetAttrValue( "Vertices", iVertices ) )
		SetNumVertices( iVertices );

	CStdString s;
	if( pNode->GetAttrValue( "DrawMode", s ) )
	{
		// An unknown mode name leaves the current mode in place.
		const PolygonDrawMode m = StringToPolygonDrawMode( s );
		if( m != PolygonDrawMode_Invalid )
			m_DrawMode = m;
	}

	if( pNode->GetAttrValue( "Texture", s ) )
	{
		CStdString sPath = sDir + s;
		SimplifyPath( sPath );
		// An empty path would turn the search pattern below into a bare "*".
		if( sPath.empty() )
			return;
		std::vector<CStdString> asPaths;
		// The name is treated as a prefix, so "star" can match both "star.png" and "starfish.png".
		// The list is then narrowed, and if several files still remain, the first is used after a
		// warning.
		GetDirListing( sPath + "*", asPaths, false, true );
		if( asPaths.empty() )
		{
			const CStdString sWarning = ssprintf( "Texture '%s' doesn't exist.", sPath.c_str() );
			if( LOG )
				LOG->Warn( "%s", sWarning.c_str() );
			Dialog::OK( "Warning: " + sWarning, "" );
			return;
		}
		ActorUtil::NarrowToExactName( sPath, asPaths );
		if( asPaths.size() > 1 && LOG )
			LOG->Warn( "There is more than one file that matches '%s'.  Please remove all but one of these matches.", sPath.c_str() );
		LoadFromTexture( RageTextureID( asPaths[0] ) );
	}
}

// Vertices that do not complete a primitive are dropped from the end of the run.
void Polygon::DrawRun( const RageSpriteVertex *v, int iCount )
{
	iCount = DrawableCount( m_DrawMode, iCount );
	if( iCount == 0 )
		return;
	switch( m_DrawMode )
	{
	case DrawMode_Quads: DISPLAY->DrawQuads( v, iCount ); break;
	case DrawMode_QuadStrip: DISPLAY->DrawQuadStrip( v, iCount ); break;
	case DrawMode_Fan: DISPLAY->DrawFan( v, iCount ); break;
	case DrawMode_Strip: DISPLAY->DrawStrip( v, iCount ); break;
	case DrawMode_Triangles: DISPLAY->DrawTriangles( v, iCount ); break;
	case DrawMode_LineStrip: DISPLAY->DrawLineStrip( v, iCount, m_fLineWidth ); break;
	default: break;
	}
}

void Polygon::DrawPrimitives()
{
	SetGlobalRenderStates();
	DISPLAY->ClearAllTextures();
	DISPLAY->SetTexture( 0, m_pTexture ? m_pTexture->GetTextureHandle() : 0 );
	DISPLAY->SetPolygonMode( m_iPolygonMode == 1 ? POLYGON_LINE : POLYGON_FILL );
	DISPLAY->SetLineWidth( m_fLineWidth );
	SetTextureRenderStates();

	const int iCount = (int) m_Vertices.size();
	if( iCount == 0 )
		return;

	const TweenState &S = PeekDestTweenState();
	const RageColor D = S.diffuse[0], G = S.glow;
	// Tinting works on a copy; done in place, it would darken the vertices further with each draw.
	m_DrawScratch = m_Vertices;
	// White would change nothing, and at alpha 0 the diffuse draw is skipped anyway. Results are
	// cut to whole bytes: 255 at 0.5 gives 127.
	if( D != RageColor( 1, 1, 1, 1 ) && D.a > 0 )
	{
		for( RageSpriteVertex &v: m_DrawScratch )
		{
			v.c.r = uint8_t( v.c.r * D.r );
			v.c.g = uint8_t( v.c.g * D.g );
			v.c.b = uint8_t( v.c.b * D.b );
			v.c.a = uint8_t( v.c.a * D.a );
		}
	}

	RageShaderProgram *pShader = GetShaderProgram();
	const bool bShader = pShader && pShader->IsCompiled();
	// Splits cut the list into one run more than their number: 12 vertices with splits at 4 and 8
	// give 0 to 4, 4 to 8 and 8 to 12. The end is exclusive.
	const int iRuns = (int) m_DrawSplits.size() + 1;
	for( int iRun = 0; iRun < iRuns; ++iRun )
	{
		const int iStart = iRun == 0 ? 0 : m_DrawSplits[iRun - 1];
		const int iEnd = iRun == iRuns - 1 ? iCount : m_DrawSplits[iRun];
		// A run may not start at the last vertex or beyond it, nor end past the list: with 12
		// vertices a split at 10 passes and one at 11 does not. This check also protects the
		// indexing below. A bad run ends the whole draw, though earlier runs are already on
		// screen.
		if( iStart >= iCount - 1 || iStart < 0 || iEnd < iStart || iEnd > iCount )
		{
			ThemeManager::SystemMessageNoAnimate( "Hey! A polygon has a weird split or start point" );
			return;
		}
		if( bShader )
		{
			if( m_pTexture )
			{
				pShader->SetUniform2f( "imageSize", (float) m_pTexture->GetImageWidth(), (float) m_pTexture->GetImageHeight() );
				pShader->SetUniform2f( "textureSize", (float) m_pTexture->GetTextureWidth(), (float) m_pTexture->GetTextureHeight() );
			}
			DISPLAY->SetShader( pShader );
		}
		if( D.a > 0 )
		{
			DISPLAY->SetTextureModeModulate();
			DrawRun( &m_DrawScratch[iStart], iEnd - iStart );
		}
		// Cleared before the glow draw, so the actor's shader affects the diffuse draw alone.
		DISPLAY->ClearShader();
		if( G.a > 0 )
		{
			DISPLAY->SetTextureModeGlow();
			// The glow colours this run's glow draw only.
			m_GlowScratch.assign( m_DrawScratch.begin() + iStart, m_DrawScratch.begin() + iEnd );
			for( RageSpriteVertex &v: m_GlowScratch )
				v.c = G;
			DrawRun( m_GlowScratch.data(), (int) m_GlowScratch.size() );
		}
	}
}

// Lua

void Polygon::PushSelf( lua_State *L )
{
	LuaBinding<Polygon>::PushSelf( L, this );
}

namespace
{
using namespace ActorLuaArgs;

// The index argument, or -1 after the system message when it is outside
// the list. No object with a destructor may be alive when Lua raises.
int Index( Polygon *p, lua_State *L )
{
	const int i = I( L, 1 );
	if( i < 0 || i >= p->GetNumVertices() )
	{
		ThemeManager::SystemMessage( ssprintf( "Vertex %d does not exist", i ) );
		return -1;
	}
	return i;
}

// Returns the number of values pushed, which the Lua methods hand on as their result count.
int PushFloats( lua_State *L, std::initializer_list<float> values )
{
	for( float f: values )
		lua_pushnumber( L, f );
	return (int) values.size();
}

float Fraction( lua_State *L, int i )
{
	const float f = F( L, i );
	// NaN fails both range comparisons and is caught by f == f, which is false for it, giving 0.
	return f < 0 ? 0 : ( f > 1 ? 1 : ( f == f ? f : 0 ) );
}
// Expects 0 to 1, as Fraction delivers; adding 0.5 rounds to the nearest byte, so 0.5 becomes 128.
uint8_t Byte( float f ) { return uint8_t( f * 255 + 0.5f ); }

// The body returns nothing to Lua. Being variadic, the macro accepts bodies with commas in them.
#define POLYGON_METHOD( name, ... ) { name, []( Polygon *p, lua_State *L ) -> int { __VA_ARGS__; return 0; } }
// Argument 1 is the zero-based vertex index, so a body's own values start at argument 2. A bad
// index returns before the body runs, and the body must supply its own return.
#define POLYGON_VERTEX( name, ... ) { name, []( Polygon *p, lua_State *L ) -> int { \
	const int i = Index( p, L ); if( i < 0 ) return 0; RageSpriteVertex &v = p->GetVertex( i ); (void) v; __VA_ARGS__; } }

// Setting the vertex count to its current value is skipped, which spares the vertices a reset.
// SetTexture adds a reference first, because Polygon::SetTexture takes one over. The null pair
// ends the table.
const LuaMethod<Polygon> g_PolygonMethods[] = {
	POLYGON_METHOD( "SetNumVertices", const int n = std::max( 0, I( L, 1 ) ); if( n != p->GetNumVertices() ) p->SetNumVertices( n ) ),
	POLYGON_VERTEX( "SetVertexPosition", v.p = Vector( L, 2 ); return 0 ),
	POLYGON_VERTEX( "SetVertexColor",
		const float r = Fraction( L, 2 ), g = Fraction( L, 3 ), b = Fraction( L, 4 ), a = Fraction( L, 5 );
		v.c.r = Byte( r ); v.c.g = Byte( g ); v.c.b = Byte( b ); v.c.a = Byte( a ); return 0 ),
	POLYGON_VERTEX( "SetVertexNormal", v.n = Vector( L, 2 ); return 0 ),
	POLYGON_VERTEX( "SetVertexTexCoord", const float u = F( L, 2 ), t = F( L, 3 ); v.t = RageVector2( u, t ); return 0 ),
	{ "SetDrawMode", []( Polygon *p, lua_State *L ) -> int {
		// Checked while no string object is alive, since an error raised by Lua may jump past
		// destructors.
		const char *s = luaL_checkstring( L, 1 );
		const PolygonDrawMode m = StringToPolygonDrawMode( s );
		if( m != PolygonDrawMode_Invalid )
		{
			p->SetDrawMode( m );
			return 0;
		}
		// Repeats the clean-up done by the lookup, so that the message shows the name as it was
		// compared.
		CStdString sName = s;
		TrimLeft( sName, "\r\n\t " );
		TrimRight( sName, "\r\n\t " );
		sName.MakeLower();
		ThemeManager::SystemMessage( ssprintf( "Invalid DrawMode '%s'", sName.c_str() ) );
		return 0;
	} },
	POLYGON_METHOD( "SetTexture",
		RageTexture *pTexture = CheckTexture( L, 1 );
		if( pTexture && TEXTUREMAN ) p->SetTexture( TEXTUREMAN->AddReference( pTexture ) ) ),
	POLYGON_VERTEX( "SetVertexAlpha", v.c.a = Byte( Fraction( L, 2 ) ); return 0 ),
	{ "GetNumVertices", []( Polygon *p, lua_State *L ) -> int { lua_pushnumber( L, p->GetNumVertices() ); return 1; } },
	POLYGON_VERTEX( "GetVertexPosition", return PushFloats( L, { v.p.x, v.p.y, v.p.z } ) ),
	POLYGON_VERTEX( "GetVertexColor", return PushFloats( L, { float( v.c.r ), float( v.c.g ), float( v.c.b ), float( v.c.a ) } ) ),
	POLYGON_VERTEX( "GetVertexNormal", return PushFloats( L, { v.n.x, v.n.y, v.n.z } ) ),
	POLYGON_VERTEX( "GetVertexTexCoord", return PushFloats( L, { v.t.x, v.t.y } ) ),
	{ "GetTexture", []( Polygon *p, lua_State *L ) -> int {
		// Pushes nil without a texture, so there is one result either way.
		if( p->GetTexture() )
			p->GetTexture()->PushSelf( L );
		else
			lua_pushnil( L );
		return 1;
	} },
	POLYGON_METHOD( "SetPolygonMode", p->m_iPolygonMode = I( L, 1 ) ),
	POLYGON_METHOD( "SetLineWidth", p->m_fLineWidth = F( L, 1 ) ),
	POLYGON_METHOD( "AddDrawSplit", p->AddDrawSplit( I( L, 1 ) ) ),
	{ nullptr, nullptr }
};

Actor *CreatePolygon( const CStdString &sDir, const XmlNode *pNode )
{
	Polygon *p = new Polygon;
	p->LoadFromNode( sDir, pNode );
	return p;
}
}

// Makes the methods available to Lua on top of those of Actor, and ties the class name "Polygon"
// to CreatePolygon.
REGISTER_LUA_DERIVED_CLASS( Polygon, Actor, g_PolygonMethods )
REGISTER_ACTOR_CLASS_WITH_NAME( "Polygon", &CreatePolygon )
