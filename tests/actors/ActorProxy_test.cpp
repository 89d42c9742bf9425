// Proxies drawing their targets, and frames drawing into render targets.
#include "ActorFileTestSupport.h"
#include "actors/ActorFrameTexture.h"
#include "actors/ActorProxy.h"
#include "display/RageTextureRenderTarget.h"

namespace
{
typedef RageDisplay_Recording Rec;

// The mean of a draw's screen vertices; with four corners each one adds a quarter of itself.
RageVector2 Centre( const Rec::Draw &d )
{
	RageVector2 c( 0, 0 );
	for( const RageVector2 &v : d.aScreen )
		c += v * ( 1.0f / d.aScreen.size() );
	return c;
}

struct ProxyTest: ActorFileFixture
{
	// Makes an actor reachable from scripts under a global name. lua_setglobal pops what PushSelf
	// pushed, so the stack is level again when the state is released.
	void SetGlobal( const char *szName, Actor &a )
	{
		lua_State *L = LUA->Get();
		a.PushSelf( L );
		lua_setglobal( L, szName );
		LUA->Release( L );
	}
};

TEST_F( ProxyTest, HiddenTargetDrawsOnceInTheProxysTransform )
{
	ActorFrame parent;
	TestQuad target( 20, 20 ), reference( 20, 20 );
	ActorProxy proxy;
	target.SetX( 100 );
	target.SetVisible( false );
	proxy.SetY( 50 );
	// Stands where the target should appear through the proxy: the target's own x of 100 joined
	// with the proxy's y of 50.
	reference.SetXY( 100, 50 );
	parent.AddChild( &target );
	parent.AddChild( &proxy );
	proxy.SetTarget( &target );

	m_Display->Clear();
	reference.Draw();
	const RageVector2 vWant = Centre( m_Display->Draws()[0] );

	m_Display->Clear();
	parent.Draw();
	// The hidden target adds no draw of its own, so the single draw is the proxy's.
	ASSERT_EQ( m_Display->Draws().size(), 1u );
	const RageVector2 vGot = Centre( m_Display->Draws()[0] );
	EXPECT_FLOAT_EQ( vGot.x, vWant.x );
	EXPECT_FLOAT_EQ( vGot.y, vWant.y );
	// Drawing through the proxy must not leave the target visible.
	EXPECT_FALSE( target.GetVisible() );
}

TEST_F( ProxyTest, LuaTargetsRecursionAndDestroyedTargets )
{
	ActorProxy proxy, other;
	TestQuad quad;
	Sprite sprite;
	SetGlobal( "p", proxy );
	SetGlobal( "q", other );
	SetGlobal( "s", sprite );
	SetGlobal( "a", quad );

	EXPECT_EQ( Eval( "return p:GetTarget()" ), "nil" );
	// The first target stays: the sprite, nil and the number that follow are passed over without
	// replacing it or raising an error.
	EXPECT_EQ( Eval( "p:SetTarget(a) p:SetTarget(s) p:SetTarget(nil) p:SetTarget(3) return p:GetTarget() == a" ), "true" );
	EXPECT_EQ( proxy.GetTarget(), &quad );

	// Itself, and a ring of two: nothing drawn, nothing fails.
	Eval( "q:SetTarget(q)" );
	EXPECT_TRUE( DrawDump( other ).empty() );
	Eval( "q:SetTarget(p) p:SetTarget(q)" );
	EXPECT_TRUE( DrawDump( proxy ).empty() );

	{
		// Dies at the end of this block while two proxies still point at it; both must forget it,
		// or their next draw would use a destroyed actor.
		TestQuad doomed;
		proxy.SetTarget( &doomed );
		other.SetTarget( &doomed );
		EXPECT_FALSE( DrawDump( proxy ).empty() );
	}
	EXPECT_EQ( proxy.GetTarget(), nullptr );
	EXPECT_EQ( other.GetTarget(), nullptr );
	EXPECT_TRUE( DrawDump( proxy ).empty() );
	EXPECT_EQ( Eval( "return p:GetTarget()" ), "nil" );
}

TEST_F( ProxyTest, FrameTextureNamesAndCreateFailures )
{
	ActorFrameTexture a, b;
	int iA = 0, iB = 0;
	ASSERT_EQ( sscanf( a.GetTextureName().c_str(), "ActorFrameTexture %d", &iA ), 1 );
	ASSERT_EQ( sscanf( b.GetTextureName().c_str(), "ActorFrameTexture %d", &iB ), 1 );
	// Names are numbered as the frames are made. Earlier tests in the process may have used some
	// numbers, so only the step of one is checked.
	EXPECT_EQ( iB, iA + 1 );

	// Just under the least size of 1: Create logs the refusal and leaves the frame without a
	// texture, which scripts see as nil.
	a.SetWidth( 0.9f );
	a.SetHeight( 100 );
	a.Create();
	EXPECT_TRUE( m_Log.Has( "ActorFrameTexture: Cannot have width or height less than 1" ) );
	SetGlobal( "f", a );
	EXPECT_EQ( Eval( "return f:GetTexture()" ), "nil" );
	EXPECT_NE( Eval( "f:EnableFloat(1)" ).find( "error" ), std::string::npos );

	ActorFrameTexture huge;
	// One more than the display's largest texture, the smallest width that must be refused.
	huge.SetWidth( float( m_Display->GetMaxTextureSize() + 1 ) );
	huge.SetHeight( 10 );
	huge.Create();
	EXPECT_EQ( huge.GetTexture(), nullptr );
	EXPECT_TRUE( m_Log.Has( "Cannot have width or height greater than" ) );

	ActorFrameTexture one, two;
	TestQuad child;
	two.AddChild( &child );
	one.SetWidth( 64 ); one.SetHeight( 32 );
	two.SetWidth( 64 ); two.SetHeight( 32 );
	// Both may carry the same name until Create, where the first one takes it and the second is
	// left without a texture.
	one.SetTextureName( "shared" );
	two.SetTextureName( "shared" );
	one.Create();
	two.Create();
	EXPECT_NE( one.GetTexture(), nullptr );
	EXPECT_EQ( two.GetTexture(), nullptr );
	EXPECT_TRUE( m_Log.Has( "ActorFrameTexture: Texture Name already in use." ) );
	// Its child is visible, but without a target to draw into the frame draws nothing at all.
	EXPECT_TRUE( DrawDump( two ).empty() );
	one.Create();
	EXPECT_TRUE( m_Log.Has( "Can't Create an already created ActorFrameTexture" ) );
}

TEST_F( ProxyTest, FrameTextureDrawsIntoItsTargetAndSpritesShowIt )
{
	ActorFrameTexture frame;
	TestQuad child;
	frame.AddChild( &child );
	frame.SetWidth( 64 );
	frame.SetHeight( 32 );
	frame.SetTextureName( "aft" );
	WriteImage( "aft", 8, 8 ); // a file of that name: what a load finds before Create

	Sprite before;
	before.Load( RageTextureID( "/aft" ) );
	ASSERT_NE( before.GetTexture(), nullptr );

	frame.Create();
	frame.EnableDepthBuffer( true ); // too late: the target exists
	// Unlike the depth buffer, this can be switched after Create: the two draws below see it on
	// and then off.
	frame.EnablePreserveTexture( true );
	RageTextureRenderTarget *pTarget = frame.GetTexture();
	ASSERT_NE( pTarget, nullptr );
	// A sprite loaded earlier keeps the file's texture; creating the target does not replace it.
	EXPECT_NE( before.GetTexture(), pTarget );

	m_Display->Clear();
	frame.Draw();
	ASSERT_EQ( m_Display->Draws().size(), 1u );
	EXPECT_EQ( m_Display->Draws()[0].state.iRenderTarget, pTarget->GetTextureHandle() );
	EXPECT_TRUE( m_Display->Draws()[0].state.bPreserveTarget );
	// The child was drawn with the frame's target bound, and afterwards the display is back on
	// target 0, so later actors do not draw into the texture.
	EXPECT_EQ( m_Display->GetState().iRenderTarget, 0u );
	EXPECT_EQ( m_Display->GetTexture( pTarget->GetTextureHandle() )->iWidth, 64 );

	frame.EnablePreserveTexture( false );
	m_Display->Clear();
	frame.Draw();
	EXPECT_FALSE( m_Display->Draws()[0].state.bPreserveTarget );

	Sprite after;
	// The same name now leads to the frame's target, although the file still exists.
	after.Load( RageTextureID( "aft" ) );
	EXPECT_EQ( after.GetTexture(), pTarget );
	after.UnloadTexture();
	before.UnloadTexture();
}

TEST_F( ProxyTest, ActorFilesMakeProxiesAndFrameTextures )
{
	std::unique_ptr<Actor> p = MakeXml( "x/default.xml",
		"<ActorFrame><children><ActorProxy Name='p'/><ActorFrameTexture Name='f'><children><Actor/></children></ActorFrameTexture></children></ActorFrame>" );
	ActorFrame *pFrame = dynamic_cast<ActorFrame *>( p.get() );
	ASSERT_NE( pFrame, nullptr );
	EXPECT_NE( dynamic_cast<ActorProxy *>( pFrame->GetChild( "p" ) ), nullptr );
	ActorFrameTexture *pAft = dynamic_cast<ActorFrameTexture *>( pFrame->GetChild( "f" ) );
	ASSERT_NE( pAft, nullptr );
	// Children built from an actor file have no other owner, so the frame texture has to delete
	// them.
	EXPECT_TRUE( pAft->GetDeletesChildren() );
}
}
