#ifndef POLYGON_H
#define POLYGON_H

// Free geometry: vertices with their own position, colour, normal and
// texture coordinate, joined as quads, a quad strip, a fan, a triangle
// strip, triangles or a line strip, optionally textured, and drawn in runs
// split at given vertices.

#include "actors/Actor.h"
#include "display/RageTextureID.h"
#include <vector>

class RageTexture;

enum PolygonDrawMode
{
	DrawMode_Quads,
	DrawMode_QuadStrip,
	DrawMode_Fan,
	DrawMode_Strip,
	DrawMode_Triangles,
	DrawMode_LineStrip,
	NUM_PolygonDrawMode,
	PolygonDrawMode_Invalid
};
// Trimmed of blanks and line ends and lower-cased first; Invalid for
// anything else.
PolygonDrawMode StringToPolygonDrawMode( const CStdString &s );

class Polygon: public Actor
{
public:
	// More vertices than this are clamped, with a warning: the count comes
	// from theme files and Lua, and must not ask for unbounded memory.
	static constexpr int MAX_VERTICES = 16384;

	Polygon() = default;
	Polygon( const Polygon &cpy );
	~Polygon() override;
	Actor *Copy() const override { return new Polygon( *this ); }

	void DrawPrimitives() override;
	void PushSelf( lua_State *L ) override;
	void LoadFromNode( const CStdString &sDir, const XmlNode *pNode ) override;
	void LoadFromTexture( const RageTextureID &id );

	// Every vertex becomes the default vertex (white, normal (0, 0, 1)).
	void SetNumVertices( int n );
	int GetNumVertices() const { return (int) m_Vertices.size(); }
	RageSpriteVertex &GetVertex( int i ) { return m_Vertices[i]; }
	const std::vector<RageSpriteVertex> &GetVertices() const { return m_Vertices; }
	void SetDrawMode( PolygonDrawMode m ) { m_DrawMode = m; }
	PolygonDrawMode GetDrawMode() const { return m_DrawMode; }
	void AddDrawSplit( int i );
	const std::vector<int> &GetDrawSplits() const { return m_DrawSplits; }
	// The caller's reference passes to the polygon.
	void SetTexture( RageTexture *pTexture );
	RageTexture *GetTexture() const { return m_pTexture; }
	static RageSpriteVertex DefaultVertex();

private:
	void DrawRun( const RageSpriteVertex *v, int iCount );

	std::vector<RageSpriteVertex> m_Vertices;
	std::vector<int> m_DrawSplits;
	PolygonDrawMode m_DrawMode = DrawMode_Triangles;
	RageTexture *m_pTexture = nullptr;
	// Kept between frames, so drawing does not allocate.
	std::vector<RageSpriteVertex> m_DrawScratch, m_GlowScratch;
};

#endif
