// Sprites (loading, states, animation, scrolling, clipping), their drawing
// on the recording display, quads and polygons.
#include "ActorFileTestSupport.h"
#include "actors/Polygon.h"
#include "actors/Quad.h"
#include "display/RageTexture.h"

namespace
{
typedef RageDisplay_Recording Rec;

// Keeps one sprite and two images: a strip whose "4x1" in the name splits 64 pixels into four
// frames of 16, and a plain image of 100x50.
struct SpriteTest: ActorFileFixture
{
	Sprite m_Sprite;
	SpriteTest()
	{
		WriteImage( "t/a 4x1.png", 64, 16 );
		WriteImage( "t/solid.png", 100, 50 );
	}
	// Gives the texture back while the base fixture and its display still stand.
	~SpriteTest() override { m_Sprite.UnloadTexture(); }
	void Load( const CStdString &sPath ) { m_Sprite.Load( RageTextureID( sPath ) ); }
	// Returns the display's own list, so a caller that draws again must copy it first.
	const std::vector<Rec::Draw> &DrawSprite()
	{
		m_Display->Clear();
		m_Sprite.Draw();
		return m_Display->Draws();
	}
	static float Alpha( const Rec::Draw &d, int i ) { return d.aVertices[i].c.a / 255.0f; }
};

TEST_F( SpriteTest, BlankTexturesHideAndSpriteFilesGiveStates )
{
	WriteImage( "t/_blank.png", 4, 4 );
	Load( "/t/_blank.png" );
	EXPECT_FALSE( m_Sprite.GetVisible() );
	// State 9 doesn't exist, but a sprite hidden for its blank texture gets no message about it.
	m_Sprite.SetState( 9 );
	EXPECT_FALSE( m_Log.Has( "tried to set state index" ) );

	// Frame0000 has no delay, so the file defines no state and the sprite falls back to the
	// texture's own four frames at 0.1 s each.
	Write( "t/a.sprite", "[Sprite]\nTexture=a 4x1.png\nFrame0000=2\n" );
	Sprite s;
	s.Load( RageTextureID( "/t/a.sprite" ) );
	ASSERT_EQ( s.GetNumStates(), 4 );
	EXPECT_FLOAT_EQ( s.GetStates()[0].fDelay, 0.1f );
	EXPECT_FLOAT_EQ( s.GetUnzoomedWidth(), 16 );

	// The strip's last frame is 3. Loading into the same sprite also replaces the four states from
	// before.
	Write( "t/b.sprite", "[Sprite]\nTexture=a 4x1.png\nFrame0000=7\nDelay0000=0.5\n" );
	s.Load( RageTextureID( "/t/b.sprite" ) );
	ASSERT_EQ( s.GetNumStates(), 1 );
	EXPECT_EQ( s.GetStates()[0].iFrameIndex, 3 ); // clamped, with a message
	EXPECT_TRUE( m_Log.Has( "[SPRITE_INVALID_FRAME]" ) );

	Write( "t/c.sprite", "[Other]\nTexture=a 4x1.png\n" );
	Sprite c;
	c.Load( RageTextureID( "/t/c.sprite" ) );
	EXPECT_EQ( c.GetTexture(), nullptr );
	EXPECT_TRUE( m_Log.Has( "has no section [Sprite]" ) );

	Sprite u; // capitals: not a sprite file
	Write( "t/X.SPRITE", "[Sprite]\nTexture=a 4x1.png\n" );
	u.Load( RageTextureID( "/t/X.SPRITE" ) );
	EXPECT_FALSE( m_Log.Has( "Sprite::LoadFromSpriteFile(/t/X.SPRITE)" ) );
	u.UnloadTexture();
	s.UnloadTexture();
}

TEST_F( SpriteTest, AnimationAdvancesWrapsAndSettles )
{
	Load( "/t/a 4x1.png" );
	// The music clock gives the negative effect deltas of a rewind.
	m_Sprite.SetEffectClock( CLOCK_BGM_TIME );
	// Four states of 0.1 s each: 0.25 s is two full states and 0.05 s into the third. Update gets
	// 0 because the time comes from the music clock.
	Actor::SetMusicTime( 0.25f, 0 );
	m_Sprite.Update( 0 );
	EXPECT_EQ( m_Sprite.GetState(), 2 );
	EXPECT_NEAR( m_Sprite.GetSecondsIntoState(), 0.05f, 1e-5 );

	// Exactly 0.1 s still counts as the end of state 0, not the start of state 1.
	m_Sprite.SetSecondsIntoAnimation( 0.1f );
	EXPECT_EQ( m_Sprite.GetState(), 0 );
	// The clock falls from 0.25 to 0.1, a step of -0.15. From 0.1 s that leads to -0.05, which
	// wraps back to state 3 with 0.05 s gone.
	Actor::SetMusicTime( 0.1f, 0 );
	m_Sprite.Update( 0 );
	EXPECT_EQ( m_Sprite.GetState(), 3 );
	EXPECT_NEAR( m_Sprite.GetSecondsIntoState(), 0.05f, 1e-5 );

	// Neither delay is positive, so no amount of time can be used up by stepping through the
	// states; an update must still end, in either direction.
	Write( "t/z.sprite", "[Sprite]\nTexture=a 4x1.png\nFrame0000=0\nDelay0000=0\nFrame0001=1\nDelay0001=-3\n" );
	Sprite z;
	z.Load( RageTextureID( "/t/z.sprite" ) );
	z.Update( 5 );
	z.Update( -5 );
	EXPECT_EQ( z.GetState(), 0 );
	z.UnloadTexture();
}

TEST_F( SpriteTest, ScrollingCoordinatesStaySmall )
{
	Load( "/t/solid.png" );
	m_Sprite.SetTexCoordVelocity( 1, 0 );
	// 24 steps of 1/16 s at a speed of 1 add up to 1.5. The whole part is dropped, which leaves
	// 0.5 and keeps the coordinates precise however long a sprite scrolls.
	for( int i = 0; i < 24; ++i )
		m_Sprite.Update( 1.0f / 16 );
	float c[8];
	m_Sprite.GetTextureCorners( c );
	EXPECT_NEAR( c[0], 0.5f, 1e-4 );
}

TEST_F( SpriteTest, ScaleToClippedCropsTheLongerSide )
{
	Load( "/t/solid.png" ); // 100x50: wider than a square clip
	m_Sprite.SetXY( 7, 8 );
	// To cover 40x40 the image shrinks to 80x40, and half of its width is cut: a quarter on the
	// left and a quarter on the right.
	m_Sprite.ScaleToClipped( 40, 40 );
	float c[8];
	m_Sprite.GetTextureCorners( c );
	// A texture can be larger than the image in it, so the quarters are taken from the image's
	// share of the texture. Corners run top left, bottom left, bottom right, top right, as u and v
	// pairs: c[0] is the left u and c[4] the right.
	const float fImageU = 100.0f / m_Sprite.GetTexture()->GetTextureWidth();
	EXPECT_NEAR( c[0], fImageU * 0.25f, 1e-4 );
	EXPECT_NEAR( c[4], fImageU * 0.75f, 1e-4 );
	// Clipping sets the size and leaves zoom and position as they were.
	EXPECT_EQ( m_Sprite.GetUnzoomedWidth(), 40 );
	EXPECT_EQ( m_Sprite.GetZoomX(), 1 );
	EXPECT_EQ( m_Sprite.GetX(), 7 );
	EXPECT_EQ( m_Sprite.GetY(), 8 );

	WriteImage( "t/tall.png", 50, 100 );
	Sprite t;
	t.Load( RageTextureID( "/t/tall.png" ) );
	// 40x80 after scaling, so this time a quarter goes from the top and a quarter from the bottom.
	t.ScaleToClipped( 40, 40 );
	t.GetTextureCorners( c );
	const float fImageV = 100.0f / t.GetTexture()->GetTextureHeight();
	EXPECT_NEAR( c[1], fImageV * 0.25f, 1e-4 );
	EXPECT_NEAR( c[3], fImageV * 0.75f, 1e-4 );

	WriteImage( "t/banner.png", 128, 128 );
	t.Load( RageTextureID( "/t/banner.png" ) );
	// -1 isn't taken as a size: the banner keeps 256x64 for its square image, with corners set
	// slightly inside the edges.
	t.ScaleToClipped( -1, -1 );
	EXPECT_EQ( t.GetUnzoomedWidth(), 256 );
	EXPECT_EQ( t.GetUnzoomedHeight(), 64 );
	t.GetTextureCorners( c );
	EXPECT_NEAR( c[0], 0.02f, 1e-5 );
	EXPECT_NEAR( c[7], 0.02f, 1e-5 );
	t.UnloadTexture();
}

TEST_F( SpriteTest, FadesCropsAndGlow )
{
	Load( "/t/solid.png" );
	// Index 0 is the left side and 2 the right. The crops leave 0.4 of the width for fades of 0.3
	// + 0.3, so each gets 0.2, or 20 pixels. A fade cut short doesn't reach full strength: it
	// stops at 0.2 / 0.3, two thirds.
	m_Sprite.SetCrop( 0, 0.3f ); m_Sprite.SetCrop( 2, 0.3f );
	m_Sprite.SetFade( 0, 0.3f ); m_Sprite.SetFade( 2, 0.3f );
	std::vector<Rec::Draw> draws = DrawSprite(); // inside (nothing: crop 0.6 + 0.6), left, right
	ASSERT_EQ( draws.size(), 2u );
	EXPECT_NEAR( draws[0].aVertices[2].p.x - draws[0].aVertices[0].p.x, 100 * 0.2f, 1e-3 );
	EXPECT_EQ( Alpha( draws[0], 0 ), 0 );
	EXPECT_NEAR( Alpha( draws[0], 2 ), 2.0f / 3, 0.01 );

	m_Sprite.SetFade( 0, 0 ); m_Sprite.SetFade( 2, 0 );
	// The crops meet in the middle and nothing is left to draw.
	m_Sprite.SetCrop( 0, 0.5f ); m_Sprite.SetCrop( 2, 0.5f );
	EXPECT_TRUE( DrawSprite().empty() );

	m_Sprite.SetCrop( 0, 0 ); m_Sprite.SetCrop( 2, 0 );
	// The glow pass needs an alpha above 0.0001; the diffuse pass is the first draw in both
	// counts.
	m_Sprite.SetGlow( RageColor( 1, 1, 1, 0.0001f ) );
	EXPECT_EQ( DrawSprite().size(), 1u );
	m_Sprite.SetGlow( RageColor( 1, 1, 1, 0.0002f ) );
	EXPECT_EQ( DrawSprite().size(), 2u );

	m_Sprite.SetGlow( RageColor( 1, 1, 1, 0.5f ) );
	m_Sprite.SetShadowLength( 5 );
	// The shadow goes with the diffuse pass, so an invisible diffuse colour drops both and leaves
	// the glow alone.
	m_Sprite.SetDiffuseAlpha( 0 );
	draws = DrawSprite();
	ASSERT_EQ( draws.size(), 1u );
	EXPECT_EQ( draws[0].state.textureMode, Rec::TEXMODE_GLOW );
}

TEST_F( SpriteTest, ShadowAlignmentAndCropGeometry )
{
	Load( "/t/solid.png" );
	m_Sprite.SetShadowLength( 5 );
	m_Sprite.SetDiffuseAlpha( 0.8f );
	std::vector<Rec::Draw> draws = DrawSprite();
	ASSERT_EQ( draws.size(), 2u );
	// The shadow is drawn first, so that it lies underneath: black, at half the sprite's alpha
	// (0.8 gives 0.4), and moved by 5 in x and y.
	EXPECT_EQ( draws[0].aVertices[0].c.r, 0 );
	EXPECT_NEAR( Alpha( draws[0], 0 ), 0.4f, 0.01 );
	EXPECT_NEAR( draws[0].aScreen[0].x - draws[1].aScreen[0].x, 5, 1e-3 );
	EXPECT_NEAR( draws[0].aScreen[0].y - draws[1].aScreen[0].y, 5, 1e-3 );

	// Alignment is the fraction of the size that lies left of and above the origin: 0 puts the top
	// left corner there, 0.5 the centre.
	struct Case { float fAlign, fLeft, fRight, fTop, fBottom; };
	for( const Case &c: { Case{ 0, 0, 100, 0, 50 }, Case{ 0.5f, -50, 50, -25, 25 } } )
	{
		Sprite s;
		s.Load( RageTextureID( "/t/solid.png" ) );
		s.SetHorizAlignFraction( c.fAlign );
		s.SetVertAlignFraction( c.fAlign );
		m_Display->Clear();
		s.Draw();
		const Rec::Draw &d = m_Display->Draws().at( 0 );
		EXPECT_EQ( d.aVertices[0].p.x, c.fLeft );
		EXPECT_EQ( d.aVertices[2].p.x, c.fRight );
		EXPECT_EQ( d.aVertices[0].p.y, c.fTop );
		EXPECT_EQ( d.aVertices[2].p.y, c.fBottom );
		s.UnloadTexture();
	}

	Sprite s;
	s.Load( RageTextureID( "/t/solid.png" ) );
	const float fFull[8] = { 0, 0, 0, 1, 1, 1, 1, 0 };
	s.SetCustomTextureCorners( fFull );
	// A left crop has to move the edge and its texture coordinate together: a quarter of 100 moves
	// x from -50 to -25 and u from 0 to 0.25.
	s.SetCrop( 0, 0.25f );
	m_Display->Clear();
	s.Draw();
	EXPECT_FLOAT_EQ( m_Display->Draws().at( 0 ).aVertices[0].t.x, 0.25f );
	EXPECT_FLOAT_EQ( m_Display->Draws().at( 0 ).aVertices[0].p.x, -25 );
	s.UnloadTexture();
}

TEST_F( SpriteTest, QuadsDrawWithoutTextureAndSpritesDoNot )
{
	Quad q;
	q.SetWidth( 100 );
	q.SetHeight( 50 );
	m_Display->Clear();
	q.Draw();
	ASSERT_EQ( m_Display->Draws().size(), 1u );
	EXPECT_EQ( m_Display->Draws()[0].aVertices[2].t, RageVector2( 1, 1 ) );
	// The fixture's sprite has no texture loaded, and unlike a quad it then draws nothing.
	EXPECT_TRUE( DrawSprite().empty() );
}

TEST_F( SpriteTest, LuaTexturesPassBetweenSprites )
{
	Load( "/t/solid.png" );
	Sprite other;
	lua_State *L = LUA->Get();
	other.PushSelf( L );
	lua_setglobal( L, "b" );
	LUA->Release( L );
	// EvalOn makes the actor available to Lua as "a". The texture is handed over by reference, so
	// both sprites share it and its count rises to 2.
	EXPECT_EQ( EvalOn( m_Sprite, "local t = a:GetTexture(); b:SetTexture(t); return tostring(t:GetImageWidth()) .. ' ' .. t:GetPath()" ), "100 /t/solid.png" );
	EXPECT_EQ( other.GetTexture(), m_Sprite.GetTexture() );
	EXPECT_EQ( m_Sprite.GetTexture()->GetRefCount(), 2 );
	// An actor isn't a texture; passing one leaves the current texture in place.
	EXPECT_EQ( EvalOn( m_Sprite, "a:SetTexture(a); return a:GetTexture() ~= nil" ), "true" );
	other.UnloadTexture();
}

struct PolygonTest: ActorFileFixture
{
	Polygon m_Poly;
	// The polygon is the global "a" in these scripts.
	std::string Lua( const std::string &s ) { return EvalOn( m_Poly, s ); }
};

TEST_F( PolygonTest, RunsSplitsAndModes )
{
	m_Poly.SetNumVertices( 6 );
	m_Poly.SetGlow( RageColor( 1, 1, 1, 0.5f ) );
	m_Display->Clear();
	m_Poly.Draw();
	// One run of six vertices, drawn once for the diffuse colour and once for the glow.
	ASSERT_EQ( m_Display->Draws().size(), 2u );
	EXPECT_EQ( m_Display->Draws()[0].kind, Rec::DRAW_TRIANGLES );
	EXPECT_EQ( m_Display->Draws()[0].aVertices.size(), 6u );

	// The split makes two runs of three. A run gets both its passes before the next one begins, so
	// diffuse and glow alternate.
	m_Poly.AddDrawSplit( 3 );
	m_Display->Clear();
	m_Poly.Draw();
	const auto &d = m_Display->Draws();
	ASSERT_EQ( d.size(), 4u );
	for( int i = 0; i < 4; ++i )
		EXPECT_EQ( d[i].aVertices.size(), 3u );
	EXPECT_EQ( d[0].state.textureMode, Rec::TEXMODE_MODULATE );
	EXPECT_EQ( d[1].state.textureMode, Rec::TEXMODE_GLOW );

	Polygon one;
	// One vertex can't form a triangle, which brings a system message instead of a draw.
	one.SetNumVertices( 1 );
	m_Display->Clear();
	one.Draw();
	EXPECT_TRUE( m_Display->Draws().empty() );
	EXPECT_EQ( SystemMessages(), std::vector<CStdString>{ "Hey! A polygon has a weird split or start point" } );

	Polygon quads;
	// Five vertices make one whole quad; the odd one is left out.
	quads.SetNumVertices( 5 );
	quads.SetDrawMode( DrawMode_Quads );
	m_Display->Clear();
	quads.Draw();
	ASSERT_EQ( m_Display->Draws().size(), 1u );
	EXPECT_EQ( m_Display->Draws()[0].kind, Rec::DRAW_QUADS );
	EXPECT_EQ( m_Display->Draws()[0].aVertices.size(), 4u );
}

TEST_F( PolygonTest, LuaMethods )
{
	m_Poly.SetNumVertices( 6 );
	// Mode names are matched without case and with surrounding white space trimmed; Lua turns the
	// escape into a line break. An unknown name leaves the mode as it was.
	Lua( "a:SetDrawMode('FAN\\n')" );
	EXPECT_EQ( m_Poly.GetDrawMode(), DrawMode_Fan );
	Lua( "a:SetDrawMode('fans')" );
	EXPECT_EQ( m_Poly.GetDrawMode(), DrawMode_Fan );
	// Red 2 is clamped to 1 before it becomes a byte.
	EXPECT_EQ( Lua( "a:SetVertexColor(0,2,0,0,1); local r,g,b,al = a:GetVertexColor(0); return r..','..g..','..b..','..al" ), "255,0,0,255" );
	Lua( "a:SetVertexAlpha(0,0.5)" );
	EXPECT_EQ( m_Poly.GetVertex( 0 ).c.r, 255 );
	// 0.5 * 255 = 127.5 is rounded up here.
	EXPECT_EQ( m_Poly.GetVertex( 0 ).c.a, 128 );
	// Only vertices 0 to 5 exist. The setter and the getter each report it, and the getter returns
	// no values at all.
	EXPECT_EQ( Lua( "a:SetVertexPosition(9,1,2,3); return select('#', a:GetVertexPosition(9))" ), "0" );
	EXPECT_EQ( SystemMessages(), ( std::vector<CStdString>{ "Invalid DrawMode 'fans'", "Vertex 9 does not exist", "Vertex 9 does not exist" } ) );

	Lua( "a:SetVertexPosition(1,4,5,6); a:SetNumVertices(6)" );
	EXPECT_EQ( m_Poly.GetVertex( 1 ).p.x, 4 ); // same count: untouched
	// The count is capped, which keeps a script from asking for a huge buffer.
	Lua( "a:SetNumVertices(1e9)" );
	EXPECT_EQ( m_Poly.GetNumVertices(), Polygon::MAX_VERTICES );
	EXPECT_TRUE( m_Log.Has( "A polygon asked for" ) );
}

TEST_F( PolygonTest, NodeAttributesAndDiffuseScaling )
{
	Write( "t/p.xml", "<Polygon Vertices='4' DrawMode=' quads ' InitCommand='diffusealpha,0.5'/>" );
	std::unique_ptr<Actor> p = Make( "/t/p.xml" );
	Polygon *pPoly = dynamic_cast<Polygon *>( p.get() );
	ASSERT_TRUE( pPoly );
	EXPECT_EQ( pPoly->GetDrawMode(), DrawMode_Quads );
	m_Display->Clear();
	p->Draw();
	ASSERT_EQ( m_Display->Draws().size(), 1u );
	// The diffuse alpha scales only the drawn vertices, and 127.5 is cut to 127 here; the
	// polygon's own vertex keeps 255.
	EXPECT_EQ( m_Display->Draws()[0].aVertices[0].c.a, 127 );
	EXPECT_EQ( pPoly->GetVertex( 0 ).c.a, 255 );
}
}
