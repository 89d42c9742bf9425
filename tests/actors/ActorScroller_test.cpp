/*
 * Drives a scroller through time and checks it through its getters and through where its children
 * land on the recording display. The fixture holds one scroller and fills it with small named
 * quads; tests load it with a pace, a window size and a Lua transform before they choose items,
 * then step or draw it. Since the transform places an item by its offset or its index, the centre
 * of a drawn quad tells which item was shown. The time steps are binary fractions, so positions
 * can be compared exactly.
 */
#include "core/global.h"
#include "ActorFileTestSupport.h"
#include "actors/ActorScroller.h"
#include "actors/ActorScrollerAutoDeleteChildren.h"
#include "config/XmlFile.h"
#include "core/RageUtil.h"
#include <cmath>
#include <set>

namespace
{
struct ActorScrollerTest: ActorFileFixture
{
	ActorScrollerAutoDeleteChildren m_Scroller;
	void AddChildren( int n )
	{
		for( int i = 0; i < n; ++i )
			m_Scroller.AddChild( new TestQuad( 10, 10, ssprintf( "c%d", i ) ) );
	}
	// Puts every drawn item at y = offset and names it in draw order.
	std::string DrawnItems()
	{
		std::string s;
		m_Display->Clear();
		m_Scroller.Draw();
		// Corners 0 and 1 are top left and bottom left, so their mean y is the quad's centre.
		// Adding 0.0f turns a rounded -0 into 0, as %g would print "-0".
		for( const auto &d: m_Display->Draws() )
			s += ssprintf( "%s%g", s.empty() ? "" : " ", std::round( ( d.aScreen[0].y + d.aScreen[1].y ) / 2 ) + 0.0f );
		return s;
	}
	static constexpr const char *Y_TRANSFORM = "function(self,offset,itemIndex,numItems) self:y(offset) end";
};
}

TEST_F( ActorScrollerTest, MovesAtItsPaceWithPausesAndCatchUp )
{
	AddChildren( 10 );
	m_Scroller.Load( 0.5f, 7, false, Y_TRANSFORM, false );
	m_Scroller.SetDestinationItem( 3 );
	// 23 steps of 1/16 s are 1.4375 s, which at 0.5 s an item reaches 2.875; the 24th step lands
	// on 3.
	Step( m_Scroller, 23 );
	EXPECT_LT( m_Scroller.GetCurrentItem(), 3 );
	Step( m_Scroller, 1 );
	EXPECT_EQ( m_Scroller.GetCurrentItem(), 3 ); // after 1.5 s

	// A pause of 1 s at each whole item passed.
	m_Scroller.SetCurrentAndDestinationItem( 0 );
	m_Scroller.SetSecondsPauseBetweenItems( 1 );
	m_Scroller.SetDestinationItem( 2 );
	Step( m_Scroller, 8 + 16 + 8 );
	EXPECT_EQ( m_Scroller.GetCurrentItem(), 2 ) << "0.5 + 1 + 0.5 s";

	// Four away with fast catch-up: the first step is 16 times the normal.
	m_Scroller.SetSecondsPauseBetweenItems( 0 );
	m_Scroller.SetFastCatchup( true );
	// A countdown left from the pauses above would hold the scroller still during the one update
	// measured below.
	m_Scroller.SetPauseCountdownSeconds( 0 );
	m_Scroller.SetCurrentAndDestinationItem( 0 );
	m_Scroller.SetDestinationItem( 4 );
	// At the normal pace 1/64 s is 1/32 of an item; 16 times that is 0.5.
	m_Scroller.Update( 1.0f / 64 );
	EXPECT_FLOAT_EQ( m_Scroller.GetCurrentItem(), 16 * ( 1.0f / 64 ) / 0.5f );
}

TEST_F( ActorScrollerTest, DrawsTheWindowAroundTheCurrentItem )
{
	AddChildren( 10 );
	m_Scroller.Load( 1, 7, false, Y_TRANSFORM, false );
	m_Scroller.SetCurrentAndDestinationItem( 10 );
	// Items 7-9 at offsets -3 to -1; 10-13 are past the children.
	EXPECT_EQ( DrawnItems(), "-3 -2 -1" );
	m_Scroller.SetCurrentAndDestinationItem( 5 );
	EXPECT_EQ( DrawnItems(), "-3 -2 -1 0 1 2 3" );
	// The 10 children plus the window of 7, at 1 s an item.
	EXPECT_EQ( m_Scroller.GetFullScrollSeconds(), 17 );

	// Looping: 7 children, 5 to draw; wraps 6 -> 0, child 6 never drawn.
	ActorScrollerAutoDeleteChildren loop;
	for( int i = 0; i < 7; ++i )
		loop.AddChild( new TestQuad( 10, 10, ssprintf( "c%d", i ) ) );
	loop.Load( 1, 5, false, "function(self,offset,itemIndex) self:x(itemIndex) end", false );
	loop.SetLoop( true );
	loop.SetCurrentAndDestinationItem( 5.5f );
	loop.SetDestinationItem( 7 );
	// 5.5 plus 0.75 is 6.25, which wraps at 6 to 0.25; a loop over all 7 children would stay at
	// 6.25.
	loop.Update( 0.75f );
	EXPECT_FLOAT_EQ( loop.GetCurrentItem(), 0.25f );
	std::set<float> seen;
	// Half steps from 0 to 5.5 go once round the loop, on items and between them. The transform
	// sets x to the index, so the centres collected are the indices drawn.
	for( int i = 0; i < 12; ++i )
	{
		loop.SetCurrentAndDestinationItem( i * 0.5f );
		m_Display->Clear();
		loop.Draw();
		for( const auto &d: m_Display->Draws() )
			seen.insert( std::round( ( d.aScreen[0].x + d.aScreen[2].x ) / 2 ) );
	}
	EXPECT_EQ( seen, std::set<float>( { 0, 1, 2, 3, 4, 5 } ) );
}

TEST_F( ActorScrollerTest, VerticalListsAndNodes )
{
	AddChildren( 3 );
	m_Scroller.LoadVerticalList( 5, 100, 20, false, 1, 0 );
	// The list starts 5 / 2 + 1 before item 0 and ends as far past the 3 children.
	EXPECT_EQ( m_Scroller.GetCurrentItem(), -3.5f );
	EXPECT_EQ( m_Scroller.GetDestinationItem(), 6.5f );
	EXPECT_TRUE( m_Scroller.GetMask().GetVisible() );
	m_Scroller.LoadRows( 1e9f, 0, 1, false, 0, -1 ); // clamped
	EXPECT_EQ( m_Scroller.GetNumItemsToDraw(), 10000 );
	EXPECT_EQ( m_Scroller.GetSecondsPerItem(), 0.01f );

	// From a node: UseScroller, ItemPaddingEnd 2, no children.
	auto p = MakeXml( "s.xml", "<ActorScroller UseScroller='1' SecondsPerItem='1' NumItemsToDraw='3' ItemPaddingStart='0' "
		"ItemPaddingEnd='2' TransformFunction='function(self,o) self:y(o) end' QuantizePixels='1'/>" );
	ActorScroller *pScroller = dynamic_cast<ActorScroller *>( p.get() );
	ASSERT_TRUE( pScroller );
	// 0 children - 1 + the end padding of 2.
	EXPECT_EQ( pScroller->GetDestinationItem(), 1 );
	EXPECT_TRUE( pScroller->GetQuantizePixels() );
}

TEST_F( ActorScrollerTest, BadNodesAndLoopsFailSoftly )
{
	// Missing keys: one warning each; no transform leaves items unplaced, reported once.
	LogCapture log;
	XmlNode node( "ActorScroller" );
	node.AppendAttr( "UseScroller", "1" );
	// Present but far too large: this key is clamped and gives no missing-value warning.
	node.AppendAttr( "NumItemsToDraw", "1e9" );
	AddChildren( 2 );
	m_Scroller.GetChildAt( 0 )->SetY( 77 );
	m_Scroller.LoadFromNode( "/dir/", &node );
	EXPECT_EQ( m_Scroller.GetNumItemsToDraw(), ActorScroller::MAX_ITEMS_TO_DRAW );
	for( const char *szKey: { "SecondsPerItem", "ItemPaddingStart", "ItemPaddingEnd", "TransformFunction" } )
		EXPECT_EQ( log.Count( ssprintf( "Animation in '/dir/' is missing the value Scroller::%s\n", szKey ) ), 1 ) << szKey;
	EXPECT_EQ( log.Count( "missing the value Scroller::NumItemsToDraw" ), 0 );
	// Drawn twice, so that a message repeated on each draw would be counted twice below.
	DrawnItems();
	DrawnItems();
	EXPECT_EQ( m_Scroller.GetChildAt( 0 )->GetY(), 77 );
	EXPECT_EQ( log.Count( "where they stand\n" ), 1 );

	// Looping with one child does not divide by zero.
	ActorScrollerAutoDeleteChildren one;
	one.AddChild( new TestQuad );
	one.Load( 1, 5, false, Y_TRANSFORM, false );
	// The loop leaves out the last child, so with a single child its length would be 0.
	one.SetLoop( true );
	m_Display->Clear();
	one.Draw();
	EXPECT_EQ( m_Display->Draws().size(), 1u );
}
