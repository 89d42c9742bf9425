#ifndef BITMAP_TEXT_H
#define BITMAP_TEXT_H

// The actor that shows text: a font held through FONT, UTF-8 text split into
// lines and optionally wrapped at a pixel width, one textured quad per
// character, drawn with the actor's colours, crop, fade, glow and shadow,
// shrunk to fit a maximum size, optionally in cycling rainbow colours.
// Layout runs only when the text, wrap width, font or alignment changes.

#include "actors/Actor.h"
#include <vector>

class Font;
class RageTexture;

class BitmapText: public Actor
{
public:
	// The glyph arrays live in the actor pool (a screen of many texts reads
	// them every frame): the textures, which every draw reads, beside the
	// text; the vertices, which only colour changes and the renderer touch,
	// in the pool's arena for such arrays, so they do not spread the
	// actors apart.
	using VertexArray = std::vector<RageSpriteVertex, ActorPoolAllocator<RageSpriteVertex, ActorPool::GLYPHS>>;
	using TextureArray = std::vector<RageTexture *, ActorPoolAllocator<RageTexture *>>;

	BitmapText();
	BitmapText( const BitmapText &cpy );
	~BitmapText() override;
	Actor *Copy() const override { return new BitmapText( *this ); }

	bool EarlyAbortDraw() const override { return m_wTextLines.empty(); }
	void PrefetchDrawData() const override;
	void DrawPrimitives() override;
	void SetHorizAlign( HorizAlign ha ) override;
	void SetVertAlign( VertAlign va ) override;
	using Actor::SetHorizAlign;
	using Actor::SetVertAlign;
	void PushSelf( lua_State *L ) override;
	void LoadFromNode( const CStdString &sDir, const XmlNode *pNode ) override;

	bool LoadFromFont( const CStdString &sFontPath );
	bool LoadFromTextureAndChars( const CStdString &sTexturePath, const CStdString &sChars );
	virtual void SetText( const CStdString &sText, const CStdString &sAlternateText = "", int iWrapWidthPixels = -1 );
	void SetWrapWidthPixels( int iPixels );
	void SetMaxWidth( float fWidth );
	void SetMaxHeight( float fHeight );
	void CropLinesToWidth( int iPixels );
	void CropToWidth( int iPixels ) { CropLinesToWidth( iPixels ); }
	CStdString GetText() const { return m_sText; }
	bool StringWillUseAlternate( const CStdString &sText, const CStdString &sAlternateText ) const;

	void SetRainbow( bool b ) { m_bRainbow = b; }
	bool GetRainbow() const { return m_bRainbow; }
	Font *GetFont() const { return m_pFont; }
	int GetWrapWidthPixels() const { return m_iWrapWidthPixels; }
	const std::vector<CStdStringW> &GetLines() const { return m_wTextLines; }
	const std::vector<int> &GetLineWidths() const { return m_iLineWidths; }
	int GetNumGlyphs() const { return (int) m_aTextures.size(); }
	const VertexArray &GetVertices() const { return m_aVertices; }
	// Times the quads were laid out; layout is skipped when nothing changed.
	int GetLayoutCount() const { return m_iLayoutCount; }

protected:
	// Takes the text (or its alternate) and wrap width, clearing the lines;
	// false when both are as they were, so nothing needs laying out.
	bool TakeText( const CStdString &sText, const CStdString &sAlternateText, int iWrapWidthPixels );
	void BuildChars();
	void UpdateBaseZoom();
	// One colour per glyph (all four corners) before the diffuse pass; the
	// plain text takes the diffuse corners instead.
	virtual void SetGlyphColors( const TweenState &state );
	// Draws the glyphs of the given vertex array (m_aVertices or its shadow
	// copy). bHeld is that array's "colours known" flag: a fade changes
	// its alphas.
	void DrawGlyphRange( const TweenState &state, VertexArray &aVertices, bool &bHeld );
	void CheckFont() const;

	// What a draw reads comes first, next to the actor's own fields (see
	// Actor::PrefetchForDraw).
	std::vector<CStdStringW> m_wTextLines;
	VertexArray m_aVertices;
	TextureArray m_aTextures;
	// The shadow's own copy of the glyphs, made with them.
	VertexArray m_aShadowVertices;
	// What colours the vertex arrays hold, so a draw that would write the
	// colours they already hold writes none: a screen of many texts would
	// otherwise rewrite every vertex every frame, twice with a shadow.
	// m_bHeldCorners: every glyph of m_aVertices holds m_HeldCorners (in
	// the order UL, LL, LR, UR); whatever else writes m_aVertices' colours
	// clears it. m_bHeldShadow: every shadow vertex holds m_HeldShadow.
	PackedColor m_HeldCorners[4];
	PackedColor m_HeldShadow;
	bool m_bHeldCorners = false;
	bool m_bHeldShadow = false;
	bool m_bRainbow = false;

	Font *m_pFont = nullptr;
	CStdString m_sText;
	std::vector<int> m_iLineWidths;
	int m_iWrapWidthPixels = -1;
	float m_fMaxWidth = 0, m_fMaxHeight = 0;
	int m_iLayoutCount = 0;
};

#endif
