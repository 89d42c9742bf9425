/*
 * Checks how a frame hands time, commands, messages, drawing state and shaders to its children,
 * and in what order it draws and updates them. The first group works on a small frame of quads:
 * calls come from C++ or as Lua through EvalOn, Step moves time on, and DrawDump records draws
 * whose vertices and state are then compared. The second group builds a tree of 4 000 leaves that
 * note their visits in a shared log, which shows whether updates over the flattened tree visit the
 * same actors in the same order as plain ones.
 */
#include "ActorTestSupport.h"
#include "actors/ActorFrameAutoDeleteChildren.h"
#include "actors/ActorLuaArgs.h"
#include "config/XmlFile.h"
#include <algorithm>
#include <functional>
#include <memory>
#include <set>

namespace
{
struct ActorFrameTest: ActorFixture
{
	ActorFrame m_Frame;
	TestQuad m_A{ 10, 10, "a" }, m_B{ 10, 10, "b" }, m_C{ 10, 10, "c" }, m_D{ 10, 10, "d" };

	void AddAll()
	{
		for( Actor *p: { &m_A, &m_B, &m_C, &m_D } )
			m_Frame.AddChild( p );
	}
	// Joins the one-letter names in the children's current order, so a whole order is compared as
	// one string.
	std::string ChildNames() const
	{
		std::string s;
		for( const Actor *p: m_Frame.GetChildren() )
			s += p->GetName();
		return s;
	}
};

TEST_F( ActorFrameTest, UpdateRateScalesTheChildrensTime )
{
	AddAll();
	m_A.RunCommands( CStdString( "linear,1;x,100" ) );
	m_Frame.SetUpdateRate( 2 );
	// A step is a sixteenth of a second (4 of them add up to 0.25 in the update function test).
	// Eight make half a second, which rate 2 doubles to the full second the tween needs.
	Step( m_Frame, 8 );
	EXPECT_EQ( 100, m_A.GetX() );

	m_B.RunCommands( CStdString( "linear,1;x,100" ) );
	m_Frame.SetUpdateRate( 0 );
	// A full second passes for the frame, but at rate 0 none of it reaches b: its tween has not
	// begun to move and still has its whole second left.
	Step( m_Frame, 16 );
	EXPECT_EQ( 0, m_B.GetX() );
	EXPECT_EQ( 1, m_Frame.GetTweenTimeLeft() );
}

TEST_F( ActorFrameTest, CommandsPropagateOrPlayOnTheTree )
{
	AddAll();
	m_Frame.RunCommands( CStdString( "x,10" ) );
	EXPECT_EQ( 10, m_Frame.GetX() );
	EXPECT_EQ( 0, m_A.GetX() );
	// With propagation on, a command goes to the children instead of the frame, whose x stays at
	// 10.
	EXPECT_EQ( "nil", EvalOn( m_Frame, "a:propagate(1) a:cmd('x,20')" ) );
	EXPECT_EQ( 10, m_Frame.GetX() );
	EXPECT_EQ( 20, m_A.GetX() );
	EXPECT_EQ( 20, m_D.GetX() );

	// With propagation off, a played command runs on the frame itself. "On" also goes down through
	// the inner frame to its leaf, while "Init" stops short of the leaf.
	m_Frame.SetPropagateCommands( false );
	ActorFrame inner;
	TestQuad leaf;
	inner.AddChild( &leaf );
	m_Frame.AddChild( &inner );
	for( Actor *p: std::initializer_list<Actor *>{ &m_Frame, &inner, &leaf } )
	{
		p->AddCommand( "On", apActorCommands( new ActorCommands( "addy,1" ) ) );
		p->AddCommand( "Init", apActorCommands( new ActorCommands( "addz,1" ) ) );
	}
	m_Frame.PlayCommand( "On" );
	m_Frame.PlayCommand( "Init" );
	EXPECT_EQ( 1, m_Frame.GetY() );
	EXPECT_EQ( 1, inner.GetY() );
	EXPECT_EQ( 1, leaf.GetY() );
	EXPECT_EQ( 1, m_Frame.GetZ() );
	EXPECT_EQ( 0, leaf.GetZ() );
	// The inner frame is a local and dies before the fixture's frame, so it is taken out first.
	m_Frame.RemoveChild( &inner );
}

TEST_F( ActorFrameTest, DrawOrderDepthSortAndChildLookUp )
{
	AddAll();
	// In the order added: a 5, b 1, c 5, d 0. Sorted, d and b lead, and a stays ahead of c because
	// equal orders keep the order they had.
	const int aOrders[] = { 5, 1, 5, 0 };
	int i = 0;
	for( Actor *p: m_Frame.GetChildren() )
		p->SetDrawOrder( aOrders[i++] );
	m_Frame.SortByDrawOrder();
	EXPECT_EQ( "dbac", ChildNames() );

	m_Frame.RemoveAllChildren();
	m_A.SetZ( 10 );
	m_B.SetZ( -10 );
	m_B.SetDiffuse( RageColor( 0, 0, 1, 1 ) );
	m_Frame.AddChild( &m_A );
	m_Frame.AddChild( &m_B );
	m_Frame.SetDrawByZPosition( true );
	DrawDump( m_Frame );
	ASSERT_EQ( 2u, m_Display->Draws().size() );
	EXPECT_EQ( 255, m_Display->Draws()[0].aVertices[0].c.b ); // b, at -10, first
	// Sorting by z serves the drawing alone; the list of children keeps the order they were added
	// in.
	EXPECT_EQ( "ab", ChildNames() );

	// Indexes start at 0, so with two children 2 is already past the end. An index out of range
	// gives nil, and so does a name in the wrong case.
	EXPECT_EQ( "nil", EvalOn( m_Frame, "return a:GetChildAt(-1)" ) );
	EXPECT_EQ( "nil", EvalOn( m_Frame, "return a:GetChildAt(2)" ) );
	EXPECT_EQ( "a", EvalOn( m_Frame, "return a:GetChildAt(0):GetName()" ) );
	EXPECT_EQ( "b", EvalOn( m_Frame, "return a:GetChild('b'):GetName()" ) );
	EXPECT_EQ( "nil", EvalOn( m_Frame, "return a:GetChild('B')" ) );
	// The setter wants a boolean: the number 1 raises a Lua error, while false is accepted.
	EXPECT_NE( std::string::npos, EvalOn( m_Frame, "a:SetDrawByZPosition(1)" ).find( "error: " ) );
	EXPECT_EQ( "nil", EvalOn( m_Frame, "a:SetDrawByZPosition(false)" ) );
}

TEST_F( ActorFrameTest, OwnCameraDrawsInAPerspectiveInsideACameraPush )
{
	m_Frame.AddChild( &m_A );
	m_A.SetXY( 100, 50 );
	m_A.SetZ( 20 );
	// A copy, not a reference, so that the comparison after the draw proves the frame put the
	// projection back as it was.
	const RageMatrix projection = *DISPLAY->GetProjectionTop();
	m_Frame.SetFOV( 90 );
	DrawDump( m_Frame );
	const std::vector<RageVector2> aFrame = m_Display->Draws()[0].aScreen;
	EXPECT_EQ( 0, memcmp( &projection, DISPLAY->GetProjectionTop(), sizeof( projection ) ) );

	// The same draw by hand in the camera the frame must load.
	m_Display->Clear();
	DISPLAY->CameraPushMatrix();
	DISPLAY->LoadMenuPerspective( 90, 640, 480, 320, 240, 1000 );
	// Drawing the child without its frame gives the same vertices because the frame itself stands
	// at the origin, unscaled.
	m_A.Draw();
	DISPLAY->CameraPopMatrix();
	EXPECT_EQ( aFrame, m_Display->Draws()[0].aScreen );

	// A negative field of view gives up the frame's own camera. The child stands off centre at z
	// 20, so its vertices land elsewhere without that perspective.
	m_Frame.SetFOV( -1 );
	DrawDump( m_Frame );
	EXPECT_NE( aFrame, m_Display->Draws()[0].aScreen );
}

// A child's zoom and rotation act about its own place: the frame's move is
// not zoomed with it, while the frame's own zoom scales the child's place.
TEST_F( ActorFrameTest, ZoomedAndTurnedChildKeepsItsPlaceInAMovedFrame )
{
	m_Frame.AddChild( &m_A );
	// The quad is 10 wide. First case: centre 200 + 20 = 220, size 10 * 0.5 = 5, and a quarter
	// turn leaves a square's extent alone. Second case: centre 100 + 2 * 10 = 120, size 10 * 0.5 *
	// 2 = 10.
	const struct { float fFrameX, fFrameY, fFrameZoom, fChildX, fChildZoom, fTurn, fCentreX, fCentreY, fSize; } cases[] = {
		{ 200, 100, 1, 20, 0.5f, 90, 220, 100, 5 },
		{ 100, 300, 2, 10, 0.5f, 0, 120, 300, 10 },
	};
	for( const auto &c: cases )
	{
		m_Frame.SetXY( c.fFrameX, c.fFrameY );
		m_Frame.SetZoom( c.fFrameZoom );
		m_A.SetXY( c.fChildX, 0 );
		m_A.SetZoom( c.fChildZoom );
		m_A.SetRotationZ( c.fTurn );
		DrawDump( m_Frame );
		const std::vector<RageVector2> &v = m_Display->Draws()[0].aScreen;
		ASSERT_EQ( v.size(), 4u );
		// The bounds start inverted, so the first vertex replaces them all. Comparing the box
		// rather than single vertices keeps the check free of the vertex order, which a turn
		// changes.
		float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
		for( const RageVector2 &p: v )
		{
			x0 = std::min( x0, p.x ), x1 = std::max( x1, p.x );
			y0 = std::min( y0, p.y ), y1 = std::max( y1, p.y );
		}
		EXPECT_NEAR( ( x0 + x1 ) / 2, c.fCentreX, 1e-3 ) << c.fFrameZoom;
		EXPECT_NEAR( ( y0 + y1 ) / 2, c.fCentreY, 1e-3 ) << c.fFrameZoom;
		EXPECT_NEAR( x1 - x0, c.fSize, 1e-3 ) << c.fFrameZoom;
		EXPECT_NEAR( y1 - y0, c.fSize, 1e-3 ) << c.fFrameZoom;
	}
}

TEST_F( ActorFrameTest, MessagesReachChildrenThroughTheirFrame )
{
	AddAll();
	m_Frame.AddCommand( "FooMessage", apActorCommands( new ActorCommands( "%function(self) end" ) ) );
	m_A.AddCommand( "FooMessage", apActorCommands( new ActorCommands(
		"%function(self, parent) gCalls = (gCalls or '') .. (parent and parent:GetName() or 'nil') .. ';' end" ) ) );
	m_Frame.SetName( "frame" );
	MESSAGEMAN->Broadcast( "Foo" );
	const std::string s = Eval( "return gCalls" );
	// The child hears the message twice: from the broadcast, with no parent, and from its frame,
	// which passes itself along. Which of the two comes first is left open.
	EXPECT_TRUE( s == "nil;frame;" || s == "frame;nil;" ) << s;
}

TEST_F( ActorFrameTest, UpdateFunctionsAndForwardedStates )
{
	AddAll();
	EXPECT_EQ( "nil", EvalOn( m_Frame, "a:SetUpdateFunction(function(self, dt) gTotal = (gTotal or 0) + dt end)" ) );
	Step( m_Frame, 4 );
	EXPECT_EQ( "0.25", Eval( "return gTotal" ) );
	EXPECT_NE( std::string::npos, EvalOn( m_Frame, "a:SetUpdateFunction(5)" ).find( "error: " ) );
	EXPECT_EQ( "nil", EvalOn( m_Frame, "a:SetUpdateFunction(function() error('broken') end)" ) );
	// Three updates with a failing function leave a single log entry, so the error is not repeated
	// for each update.
	Step( m_Frame, 3 );
	EXPECT_EQ( 1, m_Log.Count( "Error running m_UpdateFunction" ) );

	m_Frame.SetDiffuseAlpha( 0.5f );
	m_Frame.SetZWrite( true );
	// Alpha and z-write set on the frame are forwarded to the children.
	EXPECT_EQ( 0.5f, m_C.GetCurrentState().diffuse[2].a );
	EXPECT_TRUE( m_C.GetZWrite() );
	m_B.RunCommands( CStdString( "sleep,2" ) );
	m_Frame.SetHibernate( 1 );
	// The frame's time left takes in its children's: 1 second of its own hibernation and the 2
	// seconds b sleeps.
	EXPECT_EQ( 3, m_Frame.GetTweenTimeLeft() );
}

TEST_F( ActorFrameTest, FrameShaderWinsOverTheChildrens )
{
	AddAll();
	// Shaders are numbered as they are created, so the frame's is 1 and the child's is 2.
	RageShaderProgram *pFrame = DISPLAY->CreateShaderProgram( "", "", "f", "frame.frag" );
	RageShaderProgram *pChild = DISPLAY->CreateShaderProgram( "", "", "f", "child.frag" );
	m_A.SetShaderProgram( pChild );
	lua_State *L = LUA->Get();
	ActorLuaArgs::PushShader( L, pFrame );
	lua_setglobal( L, "gShader" );
	LUA->Release( L );
	EXPECT_EQ( "nil", EvalOn( m_Frame, "a:SetShader(gShader)" ) );
	// Once the test drops its own references, a shader lives only while an actor holds it. Number
	// 1 must still serve all four draws, and number 2 must be gone.
	DISPLAY->ShaderRelease( pFrame );
	DISPLAY->ShaderRelease( pChild );
	DrawDump( m_Frame );
	ASSERT_EQ( 4u, m_Display->Draws().size() );
	for( const auto &d: m_Display->Draws() )
		EXPECT_EQ( 1, d.state.iShader );
	EXPECT_EQ( nullptr, m_Display->GetShader( 2 ) ); // the child's own was released
}

TEST_F( ActorFrameTest, ChildrenLoadOnlyIntoOwningFrames )
{
	XmlNode node( "ActorFrame" );
	node.AppendAttr( "FOV", "45" );
	// A Lua expression: it falls back to 7 where the screen's global is not defined.
	node.AppendAttr( "VanishX", "SCREEN_CENTER_X or 7" );
	XmlNode *pChildren = node.AppendChild( "children" );
	pChildren->AppendChild( "Actor" )->AppendAttr( "Name", "x" );
	// The loader returns a child from the heap that someone has to delete. That is why a plain
	// frame, which does not delete its children, refuses to load them.
	ActorFrame::SetLoadChildFn( []( const CStdString &sDir, const XmlNode *p ) -> Actor * {
		Actor *pActor = new TestQuad;
		pActor->LoadFromNode( sDir, p );
		return pActor;
	} );
	// The plain frame still takes its own attributes, here the field of view; only the loading of
	// children is refused.
	m_Frame.LoadFromNode( "", &node );
	m_Frame.LoadChildrenFromNode( "", &node );
	EXPECT_TRUE( m_Log.Has( "shouldn't be called unless children are going to be deleted" ) );
	EXPECT_EQ( 0, m_Frame.GetNumChildren() );
	EXPECT_EQ( 45, m_Frame.GetFOV() );

	ActorFrameAutoDeleteChildren owner;
	owner.LoadFromNode( "", &node );
	owner.LoadChildrenFromNode( "", &node );
	// The loader is static, shared by every frame, so it is taken back before other tests run.
	ActorFrame::SetLoadChildFn( nullptr );
	ASSERT_EQ( 1, owner.GetNumChildren() );
	EXPECT_EQ( "x", owner.GetChildAt( 0 )->GetName() );
}

// The walk over a large tree: visit logs of leaves that note their order
// and whether a walk over the flattened tree ran them.
struct WalkLog
{
	std::vector<int> viUpdated, viDrawn;
	// Counts the leaf updates made from inside the walk; an update outside it adds nothing.
	int iInWalk = 0;
};

class LoggingLeaf: public Actor
{
public:
	LoggingLeaf( WalkLog &log, int iId ): m_Log( log ), m_iId( iId ) { SetWidth( 1 ); SetHeight( 1 ); }
	void UpdateInternal( float fDeltaTime ) override
	{
		Actor::UpdateInternal( fDeltaTime );
		m_Log.viUpdated.push_back( m_iId );
		m_Log.iInWalk += ActorFrame::IsInWalk();
		if( m_OnUpdate )
			m_OnUpdate();
	}
	void DrawPrimitives() override { m_Log.viDrawn.push_back( m_iId ); }
	// Runs after the leaf has logged itself, so a leaf that changes the tree still counts as
	// visited.
	std::function<void()> m_OnUpdate;

private:
	WalkLog &m_Log;
	const int m_iId;
};

struct ActorFrameWalkTest: ActorFixture
{
	// Frames of ten, three levels: 4 000 leaves (ids in tree order) under
	// 440 frames, a tree large enough for the walk.
	static constexpr int LEAVES = 4000;
	WalkLog m_Log;
	ActorFrame m_Root;
	// Frames only point at the children added to them; this list and the next own the actors.
	std::vector<std::unique_ptr<ActorFrame>> m_vFrames;
	std::vector<std::unique_ptr<LoggingLeaf>> m_vLeaves;

	ActorFrameWalkTest()
	{
		// Each turn adds 11 frames, the outer one first, and 100 leaves. So m_vFrames[11 * a + 1 +
		// b] holds the ten leaves from 100 * a + 10 * b on: index 12 has leaves 100 to 109, index
		// 34 has 300 to 309.
		for( int a = 0; a < LEAVES / 100; ++a )
		{
			m_vFrames.emplace_back( new ActorFrame );
			ActorFrame *pA = m_vFrames.back().get();
			m_Root.AddChild( pA );
			for( int b = 0; b < 10; ++b )
			{
				m_vFrames.emplace_back( new ActorFrame );
				ActorFrame *pB = m_vFrames.back().get();
				pA->AddChild( pB );
				for( int c = 0; c < 10; ++c )
				{
					m_vLeaves.emplace_back( new LoggingLeaf( m_Log, (int) m_vLeaves.size() ) );
					pB->AddChild( m_vLeaves.back().get() );
				}
			}
		}
	}
	// One update; the ids updated, which must be each leaf once in order
	// but for those left out.
	void ExpectUpdateVisits( const std::set<int> &siLeftOut, const char *szWhen )
	{
		// Emptied here so that the log covers this update alone; the walk count stays readable for
		// the caller afterwards.
		m_Log.viUpdated.clear();
		m_Log.iInWalk = 0;
		m_Root.Update( 1 / 60.f );
		std::vector<int> viExpected;
		for( int i = 0; i < (int) m_vLeaves.size(); ++i )
			if( !siLeftOut.count( i ) )
				viExpected.push_back( i );
		EXPECT_EQ( m_Log.viUpdated, viExpected ) << szWhen;
	}
};

// The first update sees the tree, the second flattens and walks it; every
// leaf is updated once in tree order either way, draws too, and a frame
// that draws by z position keeps its own order inside the walk.
TEST_F( ActorFrameWalkTest, VisitsEveryActorOnceInOrder )
{
	ExpectUpdateVisits( {}, "first update" );
	EXPECT_EQ( m_Log.iInWalk, 0 );
	ExpectUpdateVisits( {}, "walked" );
	EXPECT_EQ( m_Log.iInWalk, LEAVES );
	EXPECT_FALSE( ActorFrame::IsInWalk() );

	ActorFrame &inner = *m_vFrames[1]; // leaves 0-9
	inner.SetDrawByZPosition( true );
	for( int i = 0; i < 10; ++i )
		m_vLeaves[i]->SetZ( float( -i ) ); // drawn 9 .. 0
	m_Root.Draw();
	// Leaf 9 has the lowest z, -9, and is drawn first. Only the first frame's ten leaves turn
	// round; the other frames keep tree order.
	std::vector<int> viExpected;
	for( int i = 9; i >= 0; --i )
		viExpected.push_back( i );
	for( int i = 10; i < LEAVES; ++i )
		viExpected.push_back( i );
	EXPECT_EQ( m_Log.viDrawn, viExpected );
}

// A hibernating frame's leaves wait while the walk goes on past them; a
// leaf that deletes a later leaf and moves another mid-walk ends the walk
// there, and the rest are still updated once, the deleted one not at all.
TEST_F( ActorFrameWalkTest, SkippedAndChangedSubtreesKeepTheVisitsRight )
{
	ExpectUpdateVisits( {}, "first update" );
	// Ten seconds far outlast the few updates of a sixtieth each below, so these leaves sleep to
	// the end of the test.
	m_vFrames[12]->SetHibernate( 10 ); // the second group of 100: leaves 100-109
	std::set<int> siLeftOut;
	for( int i = 100; i < 110; ++i )
		siLeftOut.insert( i );
	ExpectUpdateVisits( siLeftOut, "hibernating" );
	// Hibernation does not end the walk: it passes over the ten sleeping leaves and still runs the
	// other 3 990.
	EXPECT_EQ( m_Log.iInWalk, LEAVES - 10 );

	ActorFrame &owner = *m_vFrames[23]; // leaves 200-209
	m_vLeaves[150]->m_OnUpdate = [this, &owner] {
		m_vLeaves[150]->m_OnUpdate = nullptr;
		owner.RemoveChild( m_vLeaves[205].get() );
		m_vLeaves[205].reset();
		// Leaf 300 goes to the end of leaf 210's frame.
		m_vFrames[34]->RemoveChild( m_vLeaves[300].get() );
		m_vFrames[24]->AddChild( m_vLeaves[300].get() );
	};
	std::vector<int> viExpected;
	for( int i = 0; i < LEAVES; ++i )
	{
		if( siLeftOut.count( i ) || i == 205 || i == 300 )
			continue;
		viExpected.push_back( i );
		// Leaf 219 is the last of the ten in the frame that takes leaf 300, so the moved leaf
		// follows it, and it is updated there even in the pass that moved it.
		if( i == 219 )
			viExpected.push_back( 300 );
	}
	// Walked up to the change; the changed tree is walked again once it
	// stood still for an update.
	for( const char *szWhen: { "changed", "seen", "walked again" } )
	{
		m_Log.viUpdated.clear();
		m_Log.iInWalk = 0;
		m_Root.Update( 1 / 60.f );
		EXPECT_EQ( m_Log.viUpdated, viExpected ) << szWhen;
		// Only "changed" begins with a c. In that pass leaves 0 to 150 run inside the walk, less
		// the ten asleep; the rest are updated after the walk has ended.
		if( szWhen[0] == 'c' )
			EXPECT_EQ( m_Log.iInWalk, 151 - 10 );
	}
	// Left by the third pass: the whole tree is walked again, less the ten sleeping leaves and the
	// deleted one.
	EXPECT_EQ( m_Log.iInWalk, LEAVES - 10 - 1 );
}
}
