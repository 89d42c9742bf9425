/*
 * Checks how a folder turns into a background animation: which layers come out, in what order, of
 * which type, and how they then move. Each test writes small images and usually a BGAnimation.ini
 * into the fixture's virtual files, calls Load, and inspects the resulting children. Folders
 * without an ini take the other path, where words in the image file names choose the layer type
 * and effects. Files have to be written before Load, and a test that rewrites the ini loads a new
 * animation to see the change. Motion is driven either by the delta passed to Update or by a fake
 * program clock that the test sets by hand.
 */
#include "core/global.h"
#include "ActorFileTestSupport.h"
#include "actors/BGAnimation.h"
#include "actors/BGAnimationLayer.h"
#include "core/RageUtil.h"
#include "themes/ScreenDimensions.h"
#include <cmath>

namespace
{
struct BGAnimationTest: ActorFileFixture
{
	float m_fClock = 0;
	// SetProgramTimeFn is given a plain function with no object to carry, so Clock reaches the
	// running fixture through this static pointer. It is set before the clock is installed, since
	// Clock dereferences it unchecked.
	static BGAnimationTest *s_pThis;
	static float Clock() { return s_pThis->m_fClock; }
	BGAnimationTest()
	{
		s_pThis = this;
		Actor::SetProgramTimeFn( &Clock );
	}
	// Without the reset, actors made later would ask Clock for the time through a fixture that is
	// already destroyed.
	~BGAnimationTest() override { Actor::SetProgramTimeFn( nullptr ); }

	std::unique_ptr<BGAnimation> Load( const CStdString &sDir )
	{
		std::unique_ptr<BGAnimation> p( new BGAnimation );
		p->LoadFromAniDir( sDir );
		return p;
	}
	// Gives null when the child is not a layer; tests that dereference the result at once rely on
	// the ini or file names having made one there.
	static BGAnimationLayer *Layer( const BGAnimation &a, int i ) { return dynamic_cast<BGAnimationLayer *>( a.GetChildAt( i ) ); }
	// The names of each layer's first child, joined.
	static std::string LayerNames( const BGAnimation &a )
	{
		std::string s;
		for( Actor *p: a.GetChildren() )
		{
			const BGAnimationLayer *pLayer = dynamic_cast<BGAnimationLayer *>( p );
			// Children that are not layers, such as the dummy that LengthSeconds adds, leave no
			// mark in the result.
			if( pLayer == nullptr )
				continue;
			Actor *pChild = pLayer->GetChildAt( 0 );
			s += ( s.empty() ? "" : " " ) + ( pChild ? std::string( pChild->GetName() ) : std::string( "-" ) );
		}
		return s;
	}
	static std::string TextureNames( const BGAnimation &a )
	{
		std::string s;
		for( Actor *p: a.GetChildren() )
		{
			// The static_cast takes every child to be an ActorFrame, so use this only where the
			// animation holds nothing but layers. A first child that is not a sprite shows as "-".
			const Sprite *pSprite = dynamic_cast<Sprite *>( static_cast<ActorFrame *>( p )->GetChildAt( 0 ) );
			s += ( s.empty() ? "" : " " ) + ( pSprite ? std::string( Basename( pSprite->GetTexturePath() ) ) : std::string( "-" ) );
		}
		return s;
	}
};
BGAnimationTest *BGAnimationTest::s_pThis = nullptr;

// Builds one ini section that shows a.png under the given name. Sections are joined by plain
// concatenation, so sExtra must end in a newline of its own.
std::string SpriteLayer( const std::string &sSection, const std::string &sName, const std::string &sExtra = "" )
{
	return "[" + sSection + "]\nFile=a.png\nName=" + sName + "\n" + sExtra;
}
}

TEST_F( BGAnimationTest, LayerSectionsSortByNumberAndConditionsGate )
{
	WriteImage( "bg/a.png", 4, 4 );
	// Written out of order on purpose: text order would put Layer10 before Layer2, number order
	// gives 1, 2, 10. The lower-case section must not add a layer called "lower".
	Write( "bg/BGAnimation.ini", SpriteLayer( "Layer10", "L10" ) + SpriteLayer( "Layer2", "L2" ) + SpriteLayer( "Layer1", "L1" ) + SpriteLayer( "layer1", "lower" ) );
	EXPECT_EQ( LayerNames( *Load( "/bg" ) ), "L1 L2 L10" );

	// "Cond" counts only without "Condition".
	struct { const char *szHeader; const char *szExpected; } aCases[] = {
		{ "[BGAnimation]\nCond=false\n", "" },
		{ "[BGAnimation]\nCond=false\nCondition=true\n", "L1" },
		{ "[BGAnimation]\nCondition=1 == 2\n", "" },
	};
	for( const auto &c: aCases )
	{
		// The same file is replaced for each case, and a false condition must leave the animation
		// without its layer, so the joined names are empty.
		Write( "bg/BGAnimation.ini", std::string( c.szHeader ) + SpriteLayer( "Layer1", "L1" ) );
		EXPECT_EQ( LayerNames( *Load( "/bg" ) ), c.szExpected ) << c.szHeader;
	}

	// Unnumbered sections come last, with a warning.
	LogCapture log;
	Write( "bg/BGAnimation.ini", SpriteLayer( "LayerX", "X" ) + SpriteLayer( "Layer3", "L3" ) );
	EXPECT_EQ( LayerNames( *Load( "/bg" ) ), "L3 X" );
	EXPECT_TRUE( log.Has( "[LayerX] has no layer number" ) );
}

TEST_F( BGAnimationTest, ScrollerSectionMergesUnderTheBGAnimationSection )
{
	// There is no [BGAnimation] section here, so the 4 seconds can only have come from [Scroller].
	Write( "bg/BGAnimation.ini", "[Scroller]\nUseScroller=1\nSecondsPerItem=4\nNumItemsToDraw=3\nItemPaddingStart=0\nItemPaddingEnd=0\nTransformFunction=function(self,offset) self:x(offset) end\n" );
	auto p = Load( "/bg" );
	EXPECT_TRUE( p->IsLoaded() );
	EXPECT_EQ( p->GetSecondsPerItem(), 4 );

	// Both sections give SecondsPerItem: the 2 from [BGAnimation] must win over the 4, whatever
	// [Scroller] adds besides.
	Write( "bg/BGAnimation.ini", "[BGAnimation]\nSecondsPerItem=2\n[Scroller]\nUseScroller=1\nSecondsPerItem=4\n" );
	p = Load( "/bg" );
	EXPECT_EQ( p->GetSecondsPerItem(), 2 );

	// Without "UseScroller" it stays a plain frame.
	Write( "bg/BGAnimation.ini", "[BGAnimation]\nSecondsPerItem=2\n" );
	EXPECT_FALSE( Load( "/bg" )->IsLoaded() );
}

TEST_F( BGAnimationTest, LengthSecondsOutlastsTheLayers )
{
	WriteImage( "bg/a.png", 4, 4 );
	// The layer's own tween lasts 1 second, so a length of 3 needs something else to hold the
	// time: an invisible second child.
	Write( "bg/BGAnimation.ini", "[BGAnimation]\nLengthSeconds=3\n" + SpriteLayer( "Layer1", "L1", "OnCommand=linear,1;x,10\n" ) );
	auto p = Load( "/bg" );
	ASSERT_EQ( p->GetNumChildren(), 2 );
	EXPECT_EQ( p->GetChildAt( 1 )->GetName(), "BGAnimation dummy" );
	EXPECT_FALSE( p->GetChildAt( 1 )->GetVisible() );
	p->PlayCommand( "On" );
	EXPECT_NEAR( p->GetTweenTimeLeft(), 3, 1e-4 );
	// Sixteen steps make one second. The layer's tween is over by then, so the 2 seconds left are
	// the dummy's alone.
	Step( *p, 16 );
	EXPECT_NEAR( p->GetTweenTimeLeft(), 2, 1e-4 );
}

TEST_F( BGAnimationTest, LooseFilesSortWithoutCaseAndSkipUnderscores )
{
	WriteImage( "loose/b.png", 4, 4 );
	WriteImage( "loose/A.png", 4, 4 );
	WriteImage( "loose/_hidden.png", 4, 4 );
	// The content is no movie, yet the file must still get its layer, with the path kept on the
	// sprite; notes.txt must get none.
	Write( "loose/clip.avi", "not a movie" );
	Write( "loose/notes.txt", "x" );
	auto p = Load( "/loose" );
	EXPECT_EQ( TextureNames( *p ), "A.png b.png clip.avi" );

	// A missing folder warns and gives nothing.
	LogCapture log;
	// Load still returns an animation here, only one without children.
	EXPECT_EQ( Load( "/nowhere" )->GetNumChildren(), 0 );
	EXPECT_TRUE( log.Has( "isn't a directory" ) );
}

TEST_F( BGAnimationTest, ImportsExpandInPlaceOnceEach )
{
	WriteImage( "a/a.png", 4, 4 );
	WriteImage( "b/a.png", 8, 8 );
	WriteImage( "c/a.png", 16, 16 );
	Write( "a/BGAnimation.ini", SpriteLayer( "Layer1", "A1" ) + "[Layer2]\nImport=../b\n" + SpriteLayer( "Layer3", "A3" ) );
	// b sits in the middle of a's layers and itself ends with an import of c, so the expansion is
	// depth first: A1, then B1 and C1, then A3.
	Write( "b/BGAnimation.ini", "[BGAnimation]\nLengthSeconds=9\n" + SpriteLayer( "Layer1", "B1" ) + "[Layer2]\nImport=../c\n" );
	Write( "c/BGAnimation.ini", SpriteLayer( "Layer1", "C1" ) );
	auto p = Load( "/a" );
	EXPECT_EQ( LayerNames( *p ), "A1 B1 C1 A3" );
	// Each relative to its own folder; the imported settings do not apply.
	EXPECT_EQ( Layer( *p, 1 )->GetChildAt( 0 )->GetUnzoomedWidth(), 8 );
	EXPECT_EQ( Layer( *p, 2 )->GetChildAt( 0 )->GetUnzoomedWidth(), 16 );
	// Had b's LengthSeconds=9 been applied, a dummy would be the fifth child.
	EXPECT_EQ( p->GetNumChildren(), 4 );

	// A ring: A's and B's layers once, one warning.
	Write( "b/BGAnimation.ini", SpriteLayer( "Layer1", "B1" ) + "[Layer2]\nImport=../a\n" );
	LogCapture log;
	// Loading goes a, b, then a again, and that second visit is refused while a is still open. The
	// load carries on, so A3 after the import is not lost.
	EXPECT_EQ( LayerNames( *Load( "/a" ) ), "A1 B1 A3" );
	EXPECT_EQ( log.Count( "already being imported" ), 1 );

	// An import of no folder warns and adds nothing; a false condition skips.
	Write( "a/BGAnimation.ini", "[Layer1]\nImport=../missing\n[Layer2]\nImport=../c\nCondition=false\n" );
	// Nothing may come from either section: the first folder does not exist, and the second, which
	// does, is shut off by its condition.
	EXPECT_EQ( Load( "/a" )->GetNumChildren(), 0 );
	EXPECT_TRUE( log.Has( "isn't a directory" ) );
}

TEST_F( BGAnimationTest, LayerTypesAndVelocities )
{
	WriteImage( "bg/a.png", 32, 32 );
	Write( "bg/BGAnimation.ini",
		"[Layer1]\nType=Particles\nFile=a.png\nNumParticles=3\n"
		"[Layer2]\nType=3\nFile=a.png\n"
		"[Layer3]\nType=1\nFile=a.png\n"
		"[Layer4]\nType=7\nFile=a.png\nTexCoordVelocityX=1\nStretchTexCoordVelocityX=2\n"
		"[Layer5]\nType=1\nStretch=0\nFile=a.png\n" );
	auto p = Load( "/bg" );
	ASSERT_EQ( p->GetNumChildren(), 5 );
	EXPECT_EQ( Layer( *p, 0 )->GetType(), BGAnimationLayer::TYPE_PARTICLES );
	EXPECT_EQ( Layer( *p, 0 )->GetNumChildren(), 3 );
	EXPECT_EQ( Layer( *p, 1 )->GetType(), BGAnimationLayer::TYPE_TILES );
	// A 32 px tile needs 20 columns and 15 rows for 640 x 480; with two more each way that is 22 *
	// 17 = 374 tiles.
	EXPECT_EQ( Layer( *p, 1 )->GetNumChildren(), ( 640 / 32 + 2 ) * ( 480 / 32 + 2 ) );
	EXPECT_EQ( Layer( *p, 2 )->GetType(), BGAnimationLayer::TYPE_SPRITE );
	EXPECT_EQ( Layer( *p, 2 )->GetChildAt( 0 )->GetZoomedWidth(), 640 ); // stretched
	EXPECT_EQ( Layer( *p, 3 )->GetType(), BGAnimationLayer::TYPE_SPRITE );
	// Type 7 also gives a sprite layer, but one left at the image's own 32 px.
	EXPECT_EQ( Layer( *p, 3 )->GetChildAt( 0 )->GetZoomedWidth(), 32 );
	// The layer sets both velocity keys, and the stretch one (2) wins over the plain one (1).
	EXPECT_EQ( Layer( *p, 3 )->GetTexCoordVelocityX(), 2 );
	// Type 1 stretches even when the layer says Stretch=0.
	EXPECT_EQ( Layer( *p, 4 )->GetChildAt( 0 )->GetZoomedWidth(), 640 );
}

TEST_F( BGAnimationTest, ParticleFileNameFillsTheScreenAndFalls )
{
	// The particle counts below are worked out for this screen size, so a different one stops the
	// test here.
	ASSERT_EQ( ScreenDimensions::GetScreenWidth(), 640 );
	WriteImage( "snow/snow_particlesfloatdown.png", 32, 32 );
	auto p = Load( "/snow" );
	BGAnimationLayer *pLayer = Layer( *p, 0 );
	ASSERT_TRUE( pLayer );
	EXPECT_EQ( pLayer->GetType(), BGAnimationLayer::TYPE_PARTICLES );
	// 307200 is the screen's area and 1024 the image's, which gives 300; the cell limit of 374 is
	// higher and does not bite.
	ASSERT_EQ( pLayer->GetNumChildren(), 300 ); // min(307200 / 1024, 22 * 17)
	Actor *pFirst = pLayer->GetChildAt( 0 ), *pLast = pLayer->GetChildAt( 299 );
	EXPECT_FLOAT_EQ( pFirst->GetZoom(), 0.7f );
	// Zoom grows evenly with the index, by 0.6 / 300 a particle: the first has 0.7, the last
	// 1.298.
	EXPECT_NEAR( pLast->GetZoom(), 0.7f + 299 * 0.6f / 300, 1e-5 );
	const float fY = pFirst->GetY();
	// Speed scales with zoom, so the first particle falls at 210 a second and covers 13.125 in the
	// 0.0625 second update.
	EXPECT_EQ( pLayer->GetParticleVelocities()[0].y, 300 * 0.7f );
	p->Update( 0.0625f );
	EXPECT_NEAR( pFirst->GetY() - fY, 300 * 0.7f * 0.0625f, 1e-3 );
}

TEST_F( BGAnimationTest, TileFileNameScrollsByTheProgramClock )
{
	WriteImage( "clouds/clouds_tilescrollleft_cyclealpha.png", 64, 32 );
	auto p = Load( "/clouds" );
	BGAnimationLayer *pLayer = Layer( *p, 0 );
	ASSERT_TRUE( pLayer );
	ASSERT_EQ( pLayer->GetType(), BGAnimationLayer::TYPE_TILES );
	EXPECT_EQ( pLayer->GetTileVelocityX(), -300 );
	const int iWide = pLayer->GetNumTilesWide();
	EXPECT_EQ( iWide, 640 / 64 + 2 );
	const float fGridW = iWide * 64.0f;
	Actor *pTile = pLayer->GetChildAt( 3 );
	// Both updates pass a delta of 0, so any movement between them has to come from the clock.
	m_fClock = 0;
	p->Update( 0 );
	const float fX0 = pTile->GetX();
	m_fClock = 1;
	p->Update( 0 );
	// A tile that leaves the grid comes back one grid width (12 * 64 = 768) further on. The
	// difference is then 300 or 300 - 768 = -468; adding 768 and taking the remainder gives 300 in
	// both cases.
	float fMoved = std::fmod( fX0 - pTile->GetX() + fGridW, fGridW );
	EXPECT_NEAR( fMoved, std::fmod( 300.0f, fGridW ), 1e-3 );
	EXPECT_EQ( pTile->GetEffect(), diffuse_shift );
	EXPECT_EQ( pTile->GetEffectPeriod(), 2 );
}

TEST_F( BGAnimationTest, EffectWordsAreSubstringsAndTheHighestWins )
{
	WriteImage( "center/x_tilestill.png", 64, 64 );
	WriteImage( "glad/gladden.png", 8, 8 );
	// The folder's name must not keep "tilestill" in the file name from making a tiles layer.
	EXPECT_EQ( Layer( *Load( "/center" ), 0 )->GetType(), BGAnimationLayer::TYPE_TILES );
	auto p = Load( "/glad" );
	EXPECT_EQ( Layer( *p, 0 )->GetType(), BGAnimationLayer::TYPE_SPRITE );
	// "gladden" contains "add", which is enough for additive blending, though the type stays a
	// plain sprite.
	EXPECT_EQ( Layer( *p, 0 )->GetChildAt( 0 )->GetBlendMode(), BLEND_ADD );
}

TEST_F( BGAnimationTest, ParticlesWrapOrBounceAtTheEdges )
{
	WriteImage( "bg/a.png", 20, 20 );
	for( bool bBounce: { false, true } )
	{
		// Equal minimum and maximum fix the velocity at -100, so the result can be worked out
		// exactly.
		Write( "bg/BGAnimation.ini", ssprintf( "[Layer1]\nType=particles\nFile=a.png\nNumParticles=1\nVelocityXMin=-100\nVelocityXMax=-100\nParticlesBounce=%d\n", bBounce ) );
		auto p = Load( "/bg" );
		BGAnimationLayer *pLayer = Layer( *p, 0 );
		Actor *pParticle = pLayer->GetChildAt( 0 );
		// The image is 20 wide, so its half width of 10 decides the edges. Bouncing, 12 - 6.25 =
		// 5.75 is below 10: the particle is put back at 10 and its velocity turns. Wrapping, -9 -
		// 6.25 = -15.25 is past -10: it reappears at 640 + 10.
		pParticle->SetXY( bBounce ? 12 : -9, 100 );
		p->Update( 0.0625f ); // 6.25 units left
		if( bBounce )
		{
			EXPECT_EQ( pParticle->GetX(), 10 ) << "stays on screen";
			EXPECT_EQ( pLayer->GetParticleVelocities()[0].x, 100 );
		}
		else
		{
			EXPECT_EQ( pParticle->GetX(), 650 ) << "just outside the right edge";
			EXPECT_EQ( pLayer->GetParticleVelocities()[0].x, -100 );
		}
	}
}

TEST_F( BGAnimationTest, FileCountsAndSizesAreLimited )
{
	WriteImage( "bg/a.png", 32, 32 );
	Write( "bg/zero.png", "" ); // an image that does not load
	Write( "bg/BGAnimation.ini",
		"[Layer1]\nType=tiles\nFile=a.png\nTilesSpacingX=0\nTilesSpacingY=-5\n"
		"[Layer2]\nType=particles\nFile=a.png\nNumParticles=1000000000\nOverrideSpeed=5\nVelocityXMin=0\nVelocityXMax=0\n"
		"[Layer3]\nType=tiles\nFile=a.png\nTilesSpacingX=0.001\n" );
	LogCapture log;
	auto p = Load( "/bg" );
	// A spacing of 0 or less falls back to the image's own size, 32.
	EXPECT_EQ( Layer( *p, 0 )->GetTilesSpacingX(), 32 );
	EXPECT_EQ( Layer( *p, 0 )->GetTilesSpacingY(), 32 );
	EXPECT_TRUE( log.Has( "TilesSpacingX 0 is not above 0" ) );
	EXPECT_TRUE( log.Has( "TilesSpacingY -5 is not above 0" ) );
	EXPECT_EQ( Layer( *p, 1 )->GetNumChildren(), BGAnimationLayer::MAX_PARTICLES );
	EXPECT_TRUE( log.Has( "NumParticles 1000000000 is more than" ) );
	const RageVector3 v = Layer( *p, 1 )->GetParticleVelocities()[0];
	// NaN compares unequal to 0, so this also catches a speed override that divides by the zero
	// length.
	EXPECT_TRUE( v.x == 0 && v.y == 0 && v.z == 0 ) << "a zero velocity stays 0";
	// A spacing of 0.001 would ask for some 640,000 columns, hence the cap.
	EXPECT_EQ( Layer( *p, 2 )->GetNumTilesWide(), BGAnimationLayer::MAX_TILES_WIDE );
	EXPECT_TRUE( log.Has( "is more than 50 x 50" ) );
	p->Update( 0.0625f );

	// A 0 x 0 image in the file-name path fills the screen-cell cap.
	Write( "zero/x_particlesfloatup.png", "" );
	Write( "zero/y_tilestill.png", "" );
	auto pZero = Load( "/zero" );
	// An area of 0 cannot be divided into the screen's, so only the cell limit is left: 22 * 17 =
	// 374 particles.
	EXPECT_EQ( Layer( *pZero, 0 )->GetNumChildren(), 22 * 17 );
	EXPECT_LE( Layer( *pZero, 1 )->GetNumTilesWide(), 22 );
	pZero->Update( 0.0625f );
	// Nothing is asserted after this; updating and drawing layers with an empty image just has to
	// get through.
	pZero->Draw();
}

TEST_F( BGAnimationTest, StretchScrollLeftShiftsTheTextureHalfAWidthPerSecond )
{
	WriteImage( "scroll/s_stretchscrollleft.png", 64, 64 );
	auto p = Load( "/scroll" );
	Sprite *pSprite = dynamic_cast<Sprite *>( Layer( *p, 0 )->GetChildAt( 0 ) );
	ASSERT_TRUE( pSprite );
	EXPECT_EQ( pSprite->GetZoomedWidth(), 640 );
	float c0[8], c1[8];
	pSprite->GetTextureCorners( c0 );
	Step( *p, 16 );
	pSprite->GetTextureCorners( c1 );
	// Adding 1 and taking the remainder makes the check independent of whether the coordinates run
	// on or are brought back by a whole texture width.
	EXPECT_NEAR( std::fmod( c1[0] - c0[0] + 1, 1.0f ), 0.5f, 1e-4 );
	EXPECT_NEAR( c1[1], c0[1], 1e-6 );
	DrawDump( *p );
	ASSERT_FALSE( m_Display->Draws().empty() );
	// The shifted coordinates reach past the texture's edge, where only wrapping repeats the
	// image.
	EXPECT_TRUE( m_Display->Draws().back().state.bTextureWrapping );
}

TEST_F( BGAnimationTest, FoldersWithoutDefaultXmlBecomeBackgroundAnimations )
{
	WriteImage( "f/a.png", 4, 4 );
	auto p = Make( "/f" );
	BGAnimation *pAnim = dynamic_cast<BGAnimation *>( p.get() );
	ASSERT_TRUE( pAnim );
	EXPECT_EQ( pAnim->GetNumChildren(), 1 );

	// The class from an actor file: the node's children, no layers.
	auto pNode = MakeXml( "n.xml", "<BGAnimation><children><Actor Name='kid'/></children></BGAnimation>" );
	ASSERT_TRUE( dynamic_cast<BGAnimation *>( pNode.get() ) );
	// The child is found directly on the animation, with no layer between them.
	EXPECT_TRUE( static_cast<ActorFrame *>( pNode.get() )->GetChild( "kid" ) );
	// Lua sees the actor as "a"; the scroller's method must be there even though this node scrolls
	// nothing.
	EXPECT_EQ( EvalOn( *pNode, "return tostring(a.SetCurrentAndDestinationItem ~= nil)" ), "true" );
}
