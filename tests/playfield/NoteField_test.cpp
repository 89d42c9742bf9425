#include "core/global.h"
#include "PlayfieldTestSupport.h"
#include "../support/ScopedDisplay.h"
#include "../support/ImageCompare.h"
#include "actors/Sprite.h"
#include "charts/NoteData.h"
#include "charts/TapNote.h"
#include "core/RageMath.h"
#include "display/RageTextureManager.h"
#include "files/RageFileManager.h"
#include "playfield/NoteDisplay.h"
#include "playfield/NoteField.h"
#include "playfield/ReceptorArrowRow.h"
#include "songs/BackgroundChange.h"
#include "songs/Song.h"
#include "themes/CurrentGame.h"
#include "themes/NoteSkinManager.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
typedef RageDisplay_Recording::Draw Draw;
typedef RageDisplay_Recording::RenderState RenderState;

RageVector2 Centre( const RageVector2 *p )
{
	return RageVector2( ( p[0].x + p[1].x + p[2].x + p[3].x ) / 4, ( p[0].y + p[1].y + p[2].y + p[3].y ) / 4 );
}

// One quad as it reaches the screen, whether drawn alone, in a strip (pair
// i and i+1, in the order that keeps the strip's triangles) or batched.
struct ScreenQuad
{
	RageVector2 p[4];
	RageVector2 uv[4]; // through the texture matrix
	PackedColor c[4];
	RenderState state;
	bool Overlaps( const ScreenQuad &o ) const
	{
		float a[4] = { 1e30f, 1e30f, -1e30f, -1e30f }, b[4] = { 1e30f, 1e30f, -1e30f, -1e30f };
		for( int i = 0; i < 4; ++i )
		{
			a[0] = std::min( a[0], p[i].x ), a[1] = std::min( a[1], p[i].y ), a[2] = std::max( a[2], p[i].x ), a[3] = std::max( a[3], p[i].y );
			b[0] = std::min( b[0], o.p[i].x ), b[1] = std::min( b[1], o.p[i].y ), b[2] = std::max( b[2], o.p[i].x ), b[3] = std::max( b[3], o.p[i].y );
		}
		return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
	}
	bool operator==( const ScreenQuad &o ) const
	{
		const RenderState &a = state, &b = o.state;
		if( memcmp( a.aTextures, b.aTextures, sizeof( a.aTextures ) ) != 0 || a.blend != b.blend ||
			a.textureMode != b.textureMode || a.zTest != b.zTest || a.bZWrite != b.bZWrite || a.fZBias != b.fZBias ||
			a.cull != b.cull || a.bAlphaTest != b.bAlphaTest || a.bTextureWrapping != b.bTextureWrapping ||
			a.bTextureFiltering != b.bTextureFiltering || a.polygon != b.polygon || a.iShader != b.iShader )
			return false;
		for( int i = 0; i < 4; ++i )
			if( fabsf( p[i].x - o.p[i].x ) > 1e-3f || fabsf( p[i].y - o.p[i].y ) > 1e-3f ||
				fabsf( uv[i].x - o.uv[i].x ) > 1e-5f || fabsf( uv[i].y - o.uv[i].y ) > 1e-5f ||
				memcmp( &c[i], &o.c[i], sizeof( c[i] ) ) != 0 )
				return false;
		return true;
	}
};

std::vector<ScreenQuad> ScreenQuads( const std::vector<Draw> &draws )
{
	std::vector<ScreenQuad> v;
	for( const Draw &d: draws )
	{
		auto Add = [&]( std::initializer_list<size_t> idx ) {
			ScreenQuad q;
			int k = 0;
			for( size_t i: idx )
			{
				q.p[k] = d.aScreen[i];
				RageVector3 t( d.aVertices[i].t.x, d.aVertices[i].t.y, 0 ), t2;
				RageVec3TransformCoord( &t2, &t, &d.texture );
				q.uv[k] = RageVector2( t2.x, t2.y );
				q.c[k++] = d.aVertices[i].c;
			}
			q.state = d.state;
			v.push_back( q );
		};
		if( d.kind == RageDisplay_Recording::DRAW_QUADS )
			for( size_t i = 0; i + 3 < d.aScreen.size(); i += 4 )
				Add( { i, i + 1, i + 2, i + 3 } );
		else if( d.kind == RageDisplay_Recording::DRAW_QUAD_STRIP )
			for( size_t i = 0; i + 3 < d.aScreen.size(); i += 2 )
				Add( { i + 2, i, i + 1, i + 3 } );
	}
	return v;
}

// The same quads, and every overlapping pair in the same order.
::testing::AssertionResult SamePicture( const std::vector<ScreenQuad> &a, const std::vector<ScreenQuad> &b )
{
	if( a.size() != b.size() )
		return ::testing::AssertionFailure() << a.size() << " quads against " << b.size();
	std::vector<int> where( a.size(), -1 );
	std::vector<bool> used( b.size(), false );
	for( size_t i = 0; i < a.size(); ++i )
	{
		for( size_t j = 0; j < b.size() && where[i] == -1; ++j )
			if( !used[j] && a[i] == b[j] )
				where[i] = (int) j, used[j] = true;
		if( where[i] == -1 )
			return ::testing::AssertionFailure() << "quad " << i << " at (" << Centre( a[i].p ).x << ", "
				<< Centre( a[i].p ).y << ") is missing";
	}
	for( size_t i = 0; i < a.size(); ++i )
		for( size_t j = i + 1; j < a.size(); ++j )
			if( a[i].Overlaps( a[j] ) && where[i] > where[j] )
				return ::testing::AssertionFailure() << "overlapping quads " << i << " and " << j << " swapped";
	return ::testing::AssertionSuccess();
}
}

// The shipped default skin, a field at (320, 240) with reverse offset 256
// and draw range -128 to 400, at song beat 0.  Drawn one by one unless a
// test turns batching on.
struct NoteFieldTest: NoteSkinFixture, testing::Test
{
	std::unique_ptr<NoteField> m_pField;
	NoteData m_Notes;
	bool m_bBatching = false;

	NoteFieldTest(): NoteSkinFixture( "EditMode=2\n" )
	{
		m_pGS->m_MasterPlayerNumber = PLAYER_1;
		ps().m_BeatToNoteSkin.clear();
		ps().m_BeatToNoteSkin[-1000] = "default";
		m_Notes.SetNumTracks( 4 );
	}
	~NoteFieldTest() override { m_pField.reset(); }
	void Tap( int c, float b, TapNote tn = TAP_ORIGINAL_TAP ) { m_Notes.SetTapNote( c, BeatToNoteRow( b ), tn ); }
	void Hold( int c, float b1, float b2, TapNote tn = TAP_ORIGINAL_HOLD_HEAD )
	{
		m_Notes.AddHoldNote( c, BeatToNoteRow( b1 ), BeatToNoteRow( b2 ), tn );
	}
	void FixtureChart()
	{
		Tap( 0, 1 ); Tap( 1, 1.5f ); Tap( 2, 2 );
		Tap( 1, 4 ); Tap( 2, 4 );
		Tap( 2, 3, TAP_ORIGINAL_MINE );
		Hold( 0, 2, 4 );
		Hold( 3, 2.5f, 5, TAP_ORIGINAL_ROLL_HEAD );
	}
	void MakeField()
	{
		m_pField.reset( new NoteField );
		m_pField->SetXY( 320, 240 );
		m_pField->Init( p(), 256 );
		m_pField->Load( &m_Notes, -128, 400 );
		m_pField->SetBatching( m_bBatching );
	}
	void Frame( float fDelta = 1 / 60.f )
	{
		m_pField->Update( fDelta );
		m_Display->Clear();
		m_pField->Draw();
	}
	std::vector<const Draw *> Kind( RageDisplay_Recording::DrawKind k ) const
	{
		std::vector<const Draw *> v;
		for( const auto &d: m_Display->Draws() )
			if( d.kind == k )
				v.push_back( &d );
		return v;
	}
	// The screen rows of the quad-strip pairs drawn in one pass, the cap
	// (drawn first) left out unless asked for.
	std::vector<float> StripRows( bool bGlow = false, bool bWithCap = false ) const
	{
		std::vector<float> v;
		bool bFirst = true;
		for( const Draw *d: Kind( RageDisplay_Recording::DRAW_QUAD_STRIP ) )
			if( ( d->state.textureMode == RageDisplay_Recording::TEXMODE_GLOW ) == bGlow )
			{
				if( !bWithCap && bFirst && !d->state.bTextureWrapping )
					continue;
				bFirst = false;
				for( size_t i = 0; i + 1 < d->aScreen.size(); i += 2 )
					v.push_back( d->aScreen[i].y );
			}
		return v;
	}
	// Quads (not a strip's) centred there.
	int QuadsAt( float x, float y ) const
	{
		int n = 0;
		for( const auto &d: m_Display->Draws() )
			if( d.kind == RageDisplay_Recording::DRAW_QUADS )
				for( size_t i = 0; i + 3 < d.aScreen.size(); i += 4 )
				{
					const RageVector2 c = Centre( &d.aScreen[i] );
					if( fabsf( c.x - x ) < 0.5f && fabsf( c.y - y ) < 0.5f )
						++n;
				}
		return n;
	}
	bool HasQuadAt( float x, float y ) const { return QuadsAt( x, y ) > 0; }
	// The frame's quads drawn one by one, then batched.
	void BothWays( std::vector<ScreenQuad> &off, std::vector<ScreenQuad> &on )
	{
		m_pField->SetBatching( false );
		Frame( 0 );
		off = ScreenQuads( m_Display->Draws() );
		m_pField->SetBatching( true );
		Frame( 0 );
		on = ScreenQuads( m_Display->Draws() );
	}
};

TEST_F( NoteFieldTest, ShippedSkinLoadsAndPlacesReceptorsAndNotes )
{
	FixtureChart();
	MakeField();
	EXPECT_FALSE( m_Log.Has( "could not be found" ) ) << m_Log.Text();
	EXPECT_FALSE( m_Log.Has( "Could not read metric" ) ) << m_Log.Text();
	Frame();
	for( float x: { 224.f, 288.f, 352.f, 416.f } )
		EXPECT_TRUE( HasQuadAt( x, 112 ) ) << "receptor at " << x;
	EXPECT_TRUE( HasQuadAt( 224, 176 ) );
	EXPECT_FALSE( HasQuadAt( 224, 176 + 64 / 16.f ) );
	EXPECT_FALSE( HasQuadAt( 224, 304 ) );

	Mods( "reverse" );
	Frame();
	for( float x: { 224.f, 288.f, 352.f, 416.f } )
		EXPECT_TRUE( HasQuadAt( x, 368 ) ) << "reversed receptor at " << x;
	EXPECT_TRUE( HasQuadAt( 224, 304 ) );
}

TEST_F( NoteFieldTest, ChartShiftedBySixteenthMisses )
{
	Tap( 0, 1 + 1 / 16.f );
	MakeField();
	Frame();
	EXPECT_FALSE( HasQuadAt( 224, 176 ) );
	EXPECT_TRUE( HasQuadAt( 224, 180 ) );
}

TEST_F( NoteFieldTest, HoldBodyRowsFollowTheStep )
{
	Hold( 0, 1, 5 );
	MakeField();
	Frame();
	// Body every 16 px from 176 to 432, then the bottom cap below it.
	std::vector<float> rows = StripRows();
	ASSERT_EQ( rows.size(), 17u );
	for( int i = 0; i < 17; ++i )
		EXPECT_NEAR( rows[i], 176 + 16 * i, 1e-3f );
	// One bottom cap, under the body's end.
	const auto strips = Kind( RageDisplay_Recording::DRAW_QUAD_STRIP );
	ASSERT_EQ( strips.size(), 2u );
	EXPECT_FALSE( strips[0]->state.bTextureWrapping );
	EXPECT_NEAR( strips[0]->aScreen[0].y, 432, 1e-3f );
	// Full visibility: the glow pass has nothing to show.
	EXPECT_TRUE( StripRows( true ).empty() );

	Mods( "0.5x bumpy" );
	po().m_fScrollSpeed = 1;
	Frame();
	rows = StripRows();
	ASSERT_GE( rows.size(), 3u );
	EXPECT_NEAR( rows[1] - rows[0], 4, 0.01f );

	// Granulate sets the step, still times 4 without depth.
	Mods( "50% granulate" );
	Frame();
	rows = StripRows();
	ASSERT_GE( rows.size(), 3u );
	EXPECT_NEAR( rows[2] - rows[1], 2, 0.01f );
}

TEST_F( NoteFieldTest, LongBodyIsBatchedWithoutGapOrDoubledRow )
{
	Hold( 0, 1, 5 );
	MakeField();
	po().m_fAppearances[PlayerOptions::Granulate] = 0.1f;
	Frame();
	std::vector<const Draw *> strips = Kind( RageDisplay_Recording::DRAW_QUAD_STRIP );
	ASSERT_GE( strips.size(), 2u );
	EXPECT_LE( strips[0]->aVertices.size(), 512u );
	// Consecutive batches of the body share one row.
	std::vector<const Draw *> body;
	for( const Draw *d: strips )
		if( d->state.bTextureWrapping && d->state.textureMode == RageDisplay_Recording::TEXMODE_MODULATE )
			body.push_back( d );
	ASSERT_GE( body.size(), 2u );
	for( size_t i = 0; i + 1 < body.size(); ++i )
	{
		EXPECT_LE( body[i]->aVertices.size(), 512u );
		EXPECT_FLOAT_EQ( body[i]->aScreen.back().y, body[i + 1]->aScreen[1].y );
		EXPECT_LT( body[i + 1]->aScreen[2].y, body[i + 1]->aScreen[3].y + 1 );
	}
}

TEST_F( NoteFieldTest, ActiveAndPartlyHeldHolds )
{
	TapNote tn = TAP_ORIGINAL_HOLD_HEAD;
	tn.HoldResult.bActive = tn.HoldResult.bHeld = true;
	Hold( 0, 1, 5, tn );
	MakeField();
	Frame();
	// The head on the receptor, with the half-size flash of the held hold
	// centred there too (three quads), none at its beat.
	EXPECT_EQ( QuadsAt( 224, 112 ), 3 );
	EXPECT_FALSE( HasQuadAt( 224, 176 ) );
	EXPECT_FALSE( HasQuadAt( 224, 240 ) );

	// Released after being held to beat 2: the body starts there.
	tn.HoldResult.bActive = tn.HoldResult.bHeld = false;
	tn.HoldResult.iLastHeldRow = BeatToNoteRow( 2 );
	m_Notes.ClearAll();
	Hold( 0, 1, 5, tn );
	Frame();
	std::vector<float> rows = StripRows();
	ASSERT_FALSE( rows.empty() ) << m_Display->Draws().size();
	EXPECT_NEAR( rows.front(), 240, 1e-3f );
	// The head moves with the body's start; the empty tail sits at the end.
	EXPECT_TRUE( HasQuadAt( 224, 240 ) );
	EXPECT_FALSE( HasQuadAt( 224, 176 ) );
	EXPECT_EQ( QuadsAt( 224, 112 ), 1 );
	EXPECT_TRUE( HasQuadAt( 224, 432 ) );
}

// The default skin flips under Reverse: the head stays at the hold's start
// (next to the receptors), the top cap closes the far end above the body.
TEST_F( NoteFieldTest, ReverseFlipsHeadAndCap )
{
	Hold( 0, 1, 5 );
	MakeField();
	Mods( "reverse" );
	Frame();
	EXPECT_TRUE( HasQuadAt( 224, 304 ) );
	EXPECT_TRUE( HasQuadAt( 224, 48 ) ); // the tail
	const auto strips = Kind( RageDisplay_Recording::DRAW_QUAD_STRIP );
	ASSERT_EQ( strips.size(), 2u );
	EXPECT_TRUE( strips[0]->state.bTextureWrapping );
	EXPECT_NEAR( strips[0]->aScreen.front().y, 48, 1e-3f );
	EXPECT_NEAR( strips[0]->aScreen.back().y, 304, 1e-3f );
	// The cap ends where the body begins.
	EXPECT_FALSE( strips[1]->state.bTextureWrapping );
	EXPECT_NEAR( strips[1]->aScreen.back().y, 48, 1e-3f );
	EXPECT_LT( strips[1]->aScreen.front().y, 48 );
	// Anchored at the top: the body's top row starts a texture repeat.
	const float v = strips[0]->aVertices.front().t.y;
	EXPECT_NEAR( v - floorf( v ), 0, 1e-4f );
}

// Boomerang: a hold whose start has not reached the turn while its end has
// ends at the turn's offset (270 px), not where its end beat would lie.
TEST_F( NoteFieldTest, BoomerangHoldEndsAtThePeak )
{
	Hold( 0, 4, 8 );
	MakeField();
	Mods( "boomerang" );
	Frame();
	EXPECT_TRUE( HasQuadAt( 224, 112 + 270 ) ) << "the tail at the peak";
	EXPECT_FALSE( HasQuadAt( 224, 112 + 221.87f ) ) << "not at the end beat's offset";
}

// StraightHolds: the body is a straight band at the head's x however Drunk
// bends the notes.
TEST_F( NoteFieldTest, StraightHoldsIgnoreDrunk )
{
	Hold( 0, 1, 5 );
	MakeField();
	Mods( "drunk" );
	Frame();
	auto Xs = [&] {
		std::vector<float> v;
		for( const Draw *d: Kind( RageDisplay_Recording::DRAW_QUAD_STRIP ) )
			if( d->state.bTextureWrapping )
				for( size_t i = 0; i + 1 < d->aScreen.size(); i += 2 )
					v.push_back( ( d->aScreen[i].x + d->aScreen[i + 1].x ) / 2 );
		return v;
	};
	std::vector<float> bent = Xs();
	ASSERT_GE( bent.size(), 3u );
	EXPECT_GT( *std::max_element( bent.begin(), bent.end() ) - *std::min_element( bent.begin(), bent.end() ), 1 );
	Mods( "drunk, straightholds" );
	Frame();
	std::vector<float> straight = Xs();
	ASSERT_GE( straight.size(), 3u );
	for( float x: straight )
		EXPECT_NEAR( x, straight.front(), 1e-3f );
	EXPECT_NEAR( straight.front(), bent.front(), 1e-3f );
}

// Half stealth: the notes fade and glow; the glow pass carries a white body
// while the head's diffuse pass colour is kept apart from its glow.
TEST_F( NoteFieldTest, StealthGlowPassIsWhite )
{
	Hold( 0, 1, 5 );
	MakeField();
	Mods( "50% stealth" );
	Frame();
	int iGlowRows = 0;
	for( const Draw *d: Kind( RageDisplay_Recording::DRAW_QUAD_STRIP ) )
		if( d->state.textureMode == RageDisplay_Recording::TEXMODE_GLOW )
			for( const RageColorVertex &v: d->aVertices )
			{
				++iGlowRows;
				EXPECT_EQ( v.c.r, 255 );
				EXPECT_EQ( v.c.g, 255 );
				EXPECT_EQ( v.c.b, 255 );
			}
	EXPECT_GT( iGlowRows, 0 );
}

TEST_F( NoteFieldTest, HoldCullModes )
{
	Hold( 0, 1, 5 );
	MakeField();
	struct { float f; CullMode c; } cases[] = { { 0, CULL_NONE }, { 0.5f, CULL_FRONT }, { 2, CULL_BACK } };
	for( auto &k: cases )
	{
		po().m_fEffects[PlayerOptions::HoldCull] = k.f;
		Frame();
		auto strips = Kind( RageDisplay_Recording::DRAW_QUAD_STRIP );
		ASSERT_FALSE( strips.empty() );
		EXPECT_EQ( strips[0]->state.cull, k.c ) << k.f;
	}
}

TEST_F( NoteFieldTest, DrawRangeFromOptions )
{
	MakeField();
	float f1, f2;
	struct { const char *mods; float first, last; } cases[] = {
		{ "", -128, 400 }, { "-100% drawsize", -128, 0 }, { "mini", -256, 800 }, { "centered,boomerang", -368, 400 },
	};
	for( auto &k: cases )
	{
		Mods( k.mods );
		m_pField->GetPixelRange( f1, f2 );
		EXPECT_EQ( f1, k.first ) << k.mods;
		EXPECT_EQ( f2, k.last ) << k.mods;
	}
	// A song attack's absurd level saturates instead of overflowing.
	Mods( "" );
	po().m_fEffects[PlayerOptions::Mini] = 1e30f;
	m_pField->GetPixelRange( f1, f2 );
	EXPECT_EQ( f1, (float) INT_MIN );
	EXPECT_EQ( f2, (float) INT_MAX );
	po().m_fEffects[PlayerOptions::Mini] = NAN;
	m_pField->GetPixelRange( f1, f2 );
	EXPECT_EQ( f1, 0 );
}

TEST_F( NoteFieldTest, FieldHideDrawsNothingAndFailFadeRuns )
{
	FixtureChart();
	MakeField();
	po().m_fFieldTransforms[PlayerOptions::FieldHide] = 0.5f;
	Frame();
	EXPECT_TRUE( m_Display->Draws().empty() );
	po().m_fFieldTransforms[PlayerOptions::FieldHide] = 0;
	m_pField->FadeToFail();
	for( int i = 0; i < 45; ++i )
		m_pField->Update( 1 / 60.f );
	EXPECT_NEAR( m_pField->m_fFadeToFailPercent, 0.5f, 1e-3f );
	// The receptors fade with the field, a frame behind (the rows update
	// before the fade advances).
	auto ReceptorAlpha = [&] {
		m_Display->Clear();
		m_pField->Draw();
		int a = -1;
		for( const auto &d: m_Display->Draws() )
			if( d.kind == RageDisplay_Recording::DRAW_QUADS && d.aScreen.size() == 4 &&
				fabsf( Centre( &d.aScreen[0] ).x - 224 ) < 0.5f && fabsf( Centre( &d.aScreen[0] ).y - 112 ) < 0.5f &&
				d.state.textureMode == RageDisplay_Recording::TEXMODE_MODULATE )
				a = std::max( a, (int) d.aVertices[0].c.a );
		return a;
	};
	EXPECT_NEAR( ReceptorAlpha(), 128, 3 );
	m_pField->FadeToFail();
	for( int i = 0; i < 60; ++i )
		m_pField->Update( 1 / 60.f );
	EXPECT_EQ( m_pField->m_fFadeToFailPercent, 1 );
	EXPECT_EQ( ReceptorAlpha(), -1 ) << "faded out: not drawn";
}

TEST_F( NoteFieldTest, EarlyBeatsBadColumnsAndAttackTexts )
{
	TapNote attack = TAP_ORIGINAL_ATTACK;
	attack.sAttackModifiers = "../x";
	Tap( 1, 1, attack );
	attack.sAttackModifiers = "1.5x";
	Tap( 2, 1.5f, attack );
	MakeField();
	m_pGS->m_fSongBeat = -5000;
	EXPECT_NE( m_pField->GetNoteDisplaySetAtBeat(), nullptr );
	m_pGS->m_fSongBeat = 0;

	m_pField->Step( 9, TNS_PERFECT );
	m_pField->DidTapNote( -1, TNS_PERFECT, false );
	EXPECT_TRUE( m_Log.Has( "column 9 is not one of the field's 4" ) );
	EXPECT_TRUE( m_Log.Has( "column -1" ) );

	for( int i = 0; i < 60; ++i )
		Frame();
	// Each text is looked up once while the field lives; one that could
	// leave the graphics folder is never looked up, only reported; both draw
	// as the missing graphic.
	EXPECT_EQ( m_Log.Count( "no graphic for the attack \"1.5x\"" ), 1 ) << m_Log.Text();
	EXPECT_EQ( m_Log.Count( "no graphic for the attack \"../x\"" ), 1 ) << m_Log.Text();
	EXPECT_TRUE( HasQuadAt( 352, 208 ) );
	EXPECT_TRUE( HasQuadAt( 288, 176 ) );
}

TEST_F( NoteFieldTest, DisplaysShareActorsByNoteSkinAndPath )
{
	NOTESKIN->SetCurrentNoteSkin( "default" );
	const CStdString sPath = NOTESKIN->GetPath( "Left", "tap mine" );
	const int iBefore = NoteDisplay::GetSharedRefCount( "default", sPath );
	{
		NoteDisplay a, b;
		a.Load( 0, p(), 256 );
		b.Load( 1, p(), 256 );
		// Every column shares the one mine.
		EXPECT_EQ( NoteDisplay::GetSharedRefCount( "default", sPath ), iBefore + 2 );
		{
			NoteDisplay c;
			c.Load( 0, p(), 256 );
			EXPECT_EQ( NoteDisplay::GetSharedRefCount( "default", sPath ), iBefore + 3 );
		}
		EXPECT_EQ( NoteDisplay::GetSharedRefCount( "default", sPath ), iBefore + 2 );
		// Note colours: a row fitting no note type draws with the 64th.
		EXPECT_EQ( a.GetTapActor( 1 / 48.f ), a.GetTapActor( 1 / 16.f ) );
		EXPECT_NE( a.GetTapActor( 1 ), a.GetTapActor( 1 / 16.f ) );
	}
	NOTESKIN->SetCurrentNoteSkin( "" );
	EXPECT_EQ( NoteDisplay::GetSharedRefCount( "default", sPath ), iBefore );
}

TEST_F( NoteFieldTest, SpiralHoldsEndAndZeroLengthHolds )
{
	Hold( 0, 1, 5 );
	TapNote zero = TAP_ORIGINAL_HOLD_HEAD;
	zero.iDuration = 0;
	m_Notes.SetTapNote( 1, BeatToNoteRow( 2 ), zero );
	MakeField();
	for( const char *m: { "spiralholds", "-100% spiralholds", "spiralholds,1e30% longholds" } )
	{
		Mods( m );
		Frame();
		EXPECT_FALSE( Kind( RageDisplay_Recording::DRAW_QUAD_STRIP ).empty() ) << m;
	}
	// Spiral bodies step in beats: the 16-px step over 32 (half a beat, 32
	// px at this speed), or over 128 with a negative spiral.
	for( const auto &k: { std::make_pair( "spiralholds", 32.f ), std::make_pair( "-100% spiralholds", 8.f ) } )
	{
		Mods( k.first );
		Frame();
		const std::vector<float> rows = StripRows();
		ASSERT_GE( rows.size(), 3u ) << k.first;
		EXPECT_NEAR( rows[2] - rows[1], k.second, 0.01f ) << k.first;
	}
	Mods( "spiralholds" );
	NOTESKIN->SetCurrentNoteSkin( "default" );
	NoteDisplay d;
	d.Load( 1, p(), 256 );
	NOTESKIN->SetCurrentNoteSkin( "" );
	EXPECT_EQ( d.SpiralEndBeat( zero, BeatToNoteRow( 2 ) ), 2 );
}

// Batching changes the number of draws, never the picture: the fixture chart
// under modifiers that bend, cull, fade and spiral the notes.
TEST_F( NoteFieldTest, BatchingKeepsEveryQuadAndTheOrderOfOverlaps )
{
	FixtureChart();
	Hold( 1, 5, 9 );
	MakeField();
	const char *cases[] = { "", "reverse", "0.5x bumpy", "drunk,straightholds", "50% stealth", "spiralholds",
		"-100% spiralholds", "boomerang", "mini,tornado", "50% holdcull", "dizzy,flip", "3x,beat" };
	for( const char *m: cases )
	{
		Mods( m );
		std::vector<ScreenQuad> off, on;
		BothWays( off, on );
		ASSERT_FALSE( off.empty() ) << m;
		EXPECT_TRUE( SamePicture( off, on ) ) << m;
		EXPECT_LT( m_pField->GetNumBatchedDraws(), (int) m_Display->Draws().size() + 1 ) << m;
		EXPECT_LE( m_Display->Draws().size(), 24u ) << m;
	}
	// A 600-row body: strips of at most 512 vertices one by one, one run
	// batched, with no gap and no doubled quad either way.
	Mods( "" );
	po().m_fAppearances[PlayerOptions::Granulate] = 0.02f;
	std::vector<ScreenQuad> off, on;
	BothWays( off, on );
	EXPECT_TRUE( SamePicture( off, on ) );
}

// A tap half a beat past its receptor at full life is half as bright;
// ArrowCull turns the note actor's culling; a valid arrow shader gets the
// note's uniforms, with the note's Y position as fYOffset.
TEST_F( NoteFieldTest, PassedNotesArrowCullAndArrowShader )
{
	Tap( 0, 1 );
	MakeField();
	auto TapDraw = [&]( float x, float y ) -> const Draw * {
		for( const auto &d: m_Display->Draws() )
			if( d.kind == RageDisplay_Recording::DRAW_QUADS && d.aScreen.size() == 4 )
			{
				const RageVector2 c = Centre( &d.aScreen[0] );
				if( fabsf( c.x - x ) < 0.5f && fabsf( c.y - y ) < 0.5f )
					return &d;
			}
		return nullptr;
	};
	m_pGS->m_fSongBeat = m_pGS->m_fSongBeatVisible = 1.5f;
	Frame( 0 );
	const Draw *d = TapDraw( 224, 112 - 32 );
	ASSERT_NE( d, nullptr );
	EXPECT_NEAR( d->aVertices[0].c.r, 128, 1 );
	EXPECT_EQ( d->aVertices[0].c.a, 255 );
	m_pGS->m_fSongBeat = m_pGS->m_fSongBeatVisible = 0;

	const struct { float fCull; CullMode expected; } culls[] = { { 1, CULL_BACK }, { 2, CULL_FRONT }, { 3, CULL_NONE } };
	for( const auto &c: culls )
	{
		po().m_fEffects[PlayerOptions::ArrowCull] = c.fCull;
		Frame( 0 );
		d = TapDraw( 224, 176 );
		ASSERT_NE( d, nullptr ) << c.fCull;
		EXPECT_EQ( d->state.cull, c.expected ) << c.fCull;
	}
	po().m_fEffects[PlayerOptions::ArrowCull] = 0;

	RageShaderProgram *pProgram = m_Display->CreateShaderProgram( "void main() {}", "vs", "void main() {}", "fs" );
	auto *pShader = dynamic_cast<RageDisplay_Recording::Shader *>( pProgram );
	ASSERT_NE( pShader, nullptr );
	ASSERT_TRUE( pShader->IsCompiled() );
	ps().m_pArrowShader = pProgram;
	ps().m_mp = 3;
	Frame( 0 );
	d = TapDraw( 224, 176 );
	ASSERT_NE( d, nullptr );
	EXPECT_EQ( d->state.iShader, pShader->m_iNumber );
	const std::map<CStdString, float> expected = { { "iCol", 0 }, { "iPlayfield", 3 }, { "isReceptor", 0 }, { "isHold", 0 },
		{ "fYOffset", 176 - 240 }, { "fNoteBeat", 1 } };
	for( const auto &e: expected )
	{
		ASSERT_EQ( pShader->m_Uniforms.count( e.first ), 1u ) << e.first;
		EXPECT_FLOAT_EQ( pShader->m_Uniforms[e.first][0], e.second ) << e.first;
	}
	ps().m_pArrowShader = nullptr;
	m_pField.reset();
	m_Display->ShaderRelease( pProgram );
}

// Editor marks: texts go one by one, bars and highlights batch.
TEST_F( NoteFieldTest, EditMarksTextsAndSelection )
{
	Song song;
	song.m_Timing.AddBPMSegment( BPMSegment( 0, 120 ) );
	song.m_Timing.AddStopSegment( StopSegment( BeatToNoteRow( 4 ), 0.5f ) );
	song.AddBackgroundChange( BACKGROUND_LAYER_1, BackgroundChange( 4, "bg.png", "", 2 ) );
	song.AddBackgroundChange( BACKGROUND_LAYER_2, BackgroundChange( 4, "" ) );
	m_pGS->m_pCurSong.Set( &song );
	m_pGS->m_bEditing = m_pGS->m_bEditorShowMarks = true;
	Write( "Themes/default/Graphics/NoteField bars.png" );
	FILEMAN->Mount( "dir", TREVALION_SOURCE_DIR "/Themes/default/Fonts", "/Themes/default/Fonts" );
	THEME->ReloadMetrics();
	FixtureChart();
	MakeField();
	m_pField->m_iSelectionBeginRow = 48;
	m_pField->m_iSelectionEndRow = 96;
	std::vector<ScreenQuad> off, on;
	BothWays( off, on );
	EXPECT_TRUE( SamePicture( off, on ) );
	// Quads of one colour: their right or left edge on screen.
	auto Edge = [&]( PackedColor c, bool bRight ) {
		float f = bRight ? -1e9f : 1e9f;
		for( const ScreenQuad &q: on )
			if( q.c[0] == c )
				for( const RageVector2 &p: q.p )
					f = bRight ? std::max( f, p.x ) : std::min( f, p.x );
		return f;
	};
	// Tempo right-aligned at field x -188, stop at -138, the background
	// change (editor mode 2) left-aligned at 128, in green.
	EXPECT_NEAR( Edge( RageColor( 1, 0, 0, 1 ), true ), 320 - 188, 3 );
	EXPECT_NEAR( Edge( RageColor( 0.8f, 0.8f, 0, 1 ), true ), 320 - 138, 3 );
	EXPECT_NEAR( Edge( RageColor( 0, 1, 0, 1 ), false ), 320 + 128, 3 );
	// The selection from row 48 to 96 is highlighted.
	bool bSelection = false;
	for( const ScreenQuad &q: on )
		bSelection |= q.c[0] == PackedColor( RageColor( 1, 0, 0, 0.3f ) );
	EXPECT_TRUE( bSelection );
	// Measure numbers ("1" at beat 0, "2" at beat 4) end at field x -128.
	auto WhiteTextEndsAt = [&]( float y ) {
		for( const ScreenQuad &q: on )
			if( q.c[0] == PackedColor( RageColor( 1, 1, 1, 1 ) ) && fabsf( Centre( q.p ).y - y ) < 12 )
			{
				const float r = std::max( std::max( q.p[0].x, q.p[1].x ), std::max( q.p[2].x, q.p[3].x ) );
				if( fabsf( r - ( 320 - 128 ) ) < 3 )
					return true;
			}
		return false;
	};
	EXPECT_TRUE( WhiteTextEndsAt( 112 ) );
	EXPECT_TRUE( WhiteTextEndsAt( 368 ) );
	// Notes on selected rows glow: the tap on the begin row 48, not the one
	// on the end row 96.
	auto GlowsAt = [&]( float x, float y ) {
		for( const ScreenQuad &q: on )
			if( q.state.textureMode == RageDisplay_Recording::TEXMODE_GLOW && fabsf( Centre( q.p ).x - x ) < 0.5f &&
				fabsf( Centre( q.p ).y - y ) < 0.5f )
				return true;
		return false;
	};
	EXPECT_TRUE( GlowsAt( 224, 176 ) );
	EXPECT_FALSE( GlowsAt( 352, 240 ) );
	m_pGS->m_pCurSong.Set( nullptr );
}

namespace
{
// Records where the note display puts an animation, in its one-second cycle.
struct AnimationProbe: Actor
{
	float m_fSeconds = -1;
	float GetAnimationLengthSeconds() const override { return 1; }
	void SetSecondsIntoAnimation( float f ) override { m_fSeconds = f; }
};

// Fixture skins beside the shipped one, each falling back to it: their own
// pictures are sized so a quad's width tells which drew it.
struct FixtureSkinTest: NoteFieldTest
{
	void Skin( const std::string &sName, const std::string &sNoteDisplayMetrics, std::initializer_list<std::pair<const char *, int>> pictures )
	{
		Write( "NoteSkins/dance/" + sName + "/metrics.ini", "[Global]\nFallbackNoteSkin=default\n[NoteDisplay]\n" + sNoteDisplayMetrics );
		for( const auto &pic: pictures )
			ImageCompare::SavePNG( m_Root.HostPath( "NoteSkins/dance/" + sName + "/" + pic.first ), ImageCompare::Image( pic.second, pic.second, 0xFFFFFFFF ) );
		FILEMAN->FlushDirCache();
		m_pSkins->LoadSkinsForGame( Dance() );
	}
	// The width of the quad centred there, -1 for none.
	float QuadWidthAt( float x, float y, bool *pbLighting = nullptr ) const
	{
		for( const auto &d: m_Display->Draws() )
			if( d.kind == RageDisplay_Recording::DRAW_QUADS )
				for( size_t i = 0; i + 3 < d.aScreen.size(); i += 4 )
				{
					const RageVector2 c = Centre( &d.aScreen[i] );
					if( fabsf( c.x - x ) < 0.5f && fabsf( c.y - y ) < 0.5f )
					{
						if( pbLighting )
							*pbLighting = d.state.bLighting;
						float l = d.aScreen[i].x, r = l;
						for( size_t k = i; k < i + 4; ++k )
							l = std::min( l, d.aScreen[k].x ), r = std::max( r, d.aScreen[k].x );
						return r - l;
					}
				}
		return -1;
	}
};
}

// Vivid animations are offset by the note's place within its beat: a
// quarter cycle for a 16th or 12th, half for an 8th, nothing for a 4th; a
// one-beat cycle leaves it alone, and a song beat before 0 still gives a
// position inside the cycle.
TEST_F( NoteFieldTest, VividAnimationsFollowTheNotesPlaceInItsBeat )
{
	const struct { float fSongBeat, fNoteBeat, fLength; bool bVivid; float fSeconds; } cases[] = {
		{ 0, 3, 4, true, 0 },
		{ 0, 3.25f, 4, true, 0.25f },
		{ 0, 3 + 1 / 3.f, 4, true, 0.25f },
		{ 0, 3.5f, 4, true, 0.5f },
		{ 1, 3.5f, 4, true, 0.75f },
		{ 0.5f, 3.25f, 1, true, 0.5f },
		{ 0.5f, 3.25f, 1, false, 0.5f },
		{ -1, 3, 4, false, 0.75f },
		{ -1, 3.5f, 4, true, 0.25f },
	};
	for( const auto &c: cases )
	{
		m_pGS->m_fSongBeat = c.fSongBeat;
		AnimationProbe probe;
		NoteDisplay::SetActiveFrame( c.fNoteBeat, probe, c.fLength, c.bVivid );
		EXPECT_NEAR( probe.m_fSeconds, c.fSeconds, 1e-5 ) << c.fSongBeat << " " << c.fNoteBeat << " " << c.fLength << " " << c.bVivid;
	}
	m_pGS->m_fSongBeat = 0;
}

// A tap on the row where a roll starts draws as an inactive hold head (not
// a roll head) with the hold head's lighting, when the skin asks for it.
TEST_F( FixtureSkinTest, TapsOnAHoldsStartRowDrawAsHoldHeads )
{
	Skin( "heads", "DrawHoldHeadForTapsOnSameRow=1\nHoldHeadUseLighting=1\n",
		{ { "Down hold head inactive.png", 24 }, { "Down roll head inactive.png", 40 } } );
	ps().m_BeatToNoteSkin.clear();
	ps().m_BeatToNoteSkin[-1000] = "heads";
	Tap( 1, 1 );
	Hold( 0, 1, 3, TAP_ORIGINAL_ROLL_HEAD );
	Tap( 1, 2 );
	MakeField();
	Frame();
	bool bLighting = false;
	EXPECT_NEAR( QuadWidthAt( 288, 176, &bLighting ), 24, 1e-3 ) << "the hold head's picture";
	EXPECT_TRUE( bLighting );
	EXPECT_NEAR( QuadWidthAt( 288, 240, &bLighting ), 64, 1e-3 ) << "a tap on a row of its own";
	EXPECT_FALSE( bLighting );
}

// A skin switch at beat 32: a note on the beat keeps the old skin, the next
// row takes the new one.
TEST_F( FixtureSkinTest, SkinSwitchByBeat )
{
	Skin( "other", "TapNoteAnimationIsNoteColor=0\n", { { "Down tap note.png", 16 } } );
	ps().m_BeatToNoteSkin[32] = "other";
	const float fNext = 32 + 1.f / ROWS_PER_BEAT;
	Tap( 1, 32 );
	Tap( 1, fNext );
	MakeField();
	m_pGS->m_fSongBeat = m_pGS->m_fSongBeatVisible = 31;
	Frame();
	EXPECT_NEAR( QuadWidthAt( 288, 112 + 64 ), 64, 1e-3 ) << "beat 32: the old skin";
	EXPECT_NEAR( QuadWidthAt( 288, 112 + 64 * ( fNext - 31 ) ), 16, 1e-3 ) << "just after: the new one";

	// A tween of the receptors goes on across the switch: the new skin's row
	// takes it over where the old one was (both run at twice the frame
	// time).
	NoteDisplaySet *pOld = m_pField->GetNoteDisplaySetAtBeat();
	pOld->m_ReceptorArrowRow->BeginTweening( 1 );
	pOld->m_ReceptorArrowRow->SetZoomX( 3 );
	m_pField->Update( 0.125f );
	EXPECT_NEAR( pOld->m_ReceptorArrowRow->GetCurrentState().scale.x, 1.5f, 1e-3 );
	m_pGS->m_fSongBeat = m_pGS->m_fSongBeatVisible = 33;
	m_pField->Update( 0.125f );
	NoteDisplaySet *pNew = m_pField->GetNoteDisplaySetAtBeat();
	ASSERT_NE( pNew, pOld );
	EXPECT_NEAR( pNew->m_ReceptorArrowRow->GetCurrentState().scale.x, 2, 1e-3 );
	m_pGS->m_fSongBeat = m_pGS->m_fSongBeatVisible = 0;
}

// Hold pieces read the metric slot after their own: the tail's animation
// length is "HoldTopCapAnimationLengthInBeats", so a tail of four
// quarter-second frames runs through them every 2 beats, not every 8.
TEST_F( FixtureSkinTest, TailsCycleByTheTopCapsAnimationLength )
{
	Write( "NoteSkins/dance/cycle/Down hold tail inactive.sprite",
		"[Sprite]\nTexture=tail 4x1.png\nFrame0000=0\nDelay0000=0.25\nFrame0001=1\nDelay0001=0.25\n"
		"Frame0002=2\nDelay0002=0.25\nFrame0003=3\nDelay0003=0.25\n" );
	Skin( "cycle", "HoldTopCapAnimationLengthInBeats=2\nHoldTailAnimationLengthInBeats=8\n", { { "tail 4x1.png", 64 } } );
	NOTESKIN->SetCurrentNoteSkin( "cycle" );
	{
		NoteDisplay d;
		d.Load( 1, p(), 256 );
		const struct { float fSongBeat; int iFrame; } cases[] = {
			{ 0.25f, 0 }, { 0.75f, 1 }, { 1.25f, 2 }, { 1.75f, 3 }, { 2.25f, 0 }, { 3.25f, 2 }, { -0.25f, 3 } };
		for( const auto &c: cases )
		{
			m_pGS->m_fSongBeat = c.fSongBeat;
			auto *pTail = dynamic_cast<Sprite *>( d.GetHoldActor( NotePart_HoldTail, hold, inactive, 4 ) );
			ASSERT_NE( pTail, nullptr );
			EXPECT_EQ( pTail->GetState(), c.iFrame ) << c.fSongBeat;
		}
	}
	NOTESKIN->SetCurrentNoteSkin( "" );
	m_pGS->m_fSongBeat = 0;
}

// Reverse without "FlipHeadAndTailWhenReverse": the head sits at the top
// end (the hold's last beat) and the bottom cap still caps the bottom end.
TEST_F( FixtureSkinTest, ReverseWithoutFlipKeepsHeadOnTop )
{
	Skin( "noflip", "FlipHeadAndTailWhenReverse=0\n", { { "Left hold head inactive.png", 24 } } );
	ps().m_BeatToNoteSkin.clear();
	ps().m_BeatToNoteSkin[-1000] = "noflip";
	Hold( 0, 1, 5 );
	MakeField();
	Mods( "reverse" );
	Frame();
	EXPECT_NEAR( QuadWidthAt( 224, 48 ), 24, 1e-3 ) << "the head at the top end";
	EXPECT_NEAR( QuadWidthAt( 224, 304 ), 64, 1e-3 ) << "the tail at the bottom end";
	const auto strips = Kind( RageDisplay_Recording::DRAW_QUAD_STRIP );
	ASSERT_EQ( strips.size(), 2u );
	// The cap first, below the body's bottom end.
	EXPECT_FALSE( strips[0]->state.bTextureWrapping );
	EXPECT_NEAR( strips[0]->aScreen.front().y, 304, 1e-3f );
	EXPECT_GT( strips[0]->aScreen.back().y, 304 );
	EXPECT_TRUE( strips[1]->state.bTextureWrapping );
	EXPECT_NEAR( strips[1]->aScreen.front().y, 48, 1e-3f );
	EXPECT_NEAR( strips[1]->aScreen.back().y, 304, 1e-3f );
}
