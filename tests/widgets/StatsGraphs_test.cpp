/*
 * Checks the statistics graphs by what they draw and where they are heading. A test makes songs,
 * charts or a life record in memory, hands them to a widget, moves time on by hand with Update,
 * and then reads recorded vertices, the current tween state or the end state that Dest gives. The
 * size of an Update step decides whether a morph is caught midway or finished. Many expected
 * numbers follow from the sizes of the images the fixture writes, so changing those moves the
 * results here.
 */
#include "core/global.h"
#include "StatsWidgetTestSupport.h"
#include "core/RageLog.h"
#include "gamestate/PlayerStageStats.h"
#include "gamestate/StageStats.h"
#include "widgets/ComboGraph.h"
#include "widgets/DualScrollBar.h"
#include "widgets/GraphDisplay.h"
#include "widgets/GrooveGraph.h"
#include "widgets/GrooveRadar.h"
#include "widgets/SnapDisplay.h"
#include <cmath>

namespace
{
struct StatsGraphsTest: StatsWidgetFixture
{
	typedef RageDisplay_Recording::Draw Draw;
	// Empties the recording first, so the result holds this actor's draws alone, in drawing order.
	// It is returned by value and survives the next Clear.
	std::vector<Draw> DrawsOf( Actor &a )
	{
		m_Display->Clear();
		a.Draw();
		return m_Display->Draws();
	}
	static float Dist( const RageVector2 &v ) { return std::sqrt( v.x * v.x + v.y * v.y ); }
	// Vertex 2 is the tip of a mountain's fan, whose first vertex is the left corner. The draw
	// needs at least three vertices.
	static float TopY( const Draw &d ) { return d.aVertices[2].p.y; }
};

// StageFixture statistics over songs of the given lengths, with the life record
// and judgments stamped through the scoring operations.
struct StageFixture
{
	// Must stay ahead of pss: members are initialised in declaration order, and pss binds to a
	// player inside ss. What is stamped through pss is therefore part of the stage passed as ss. A
	// copied fixture would keep its reference on the original's statistics.
	StageStats ss;
	PlayerStageStats &pss = ss.m_player[PLAYER_1];
};
}

TEST_F( StatsGraphsTest, RadarRimPointsSitAtTheValuePlusAFloor )
{
	GrooveRadar radar;
	GrooveRadar::GrooveRadarValueMap &map = radar.GetValueMap();
	EXPECT_FLOAT_EQ( map.GetRadius(), 110 );
	Song *pSong = MakeSong();
	map.ShowSteps( PLAYER_1, AddSteps( pSong, DIFFICULTY_EASY, { 0, 0, 0, 0, 0 } ) );
	// Zero values still give a rim, 0.07 × 110 = 7.7 from the centre. Index 5 is one past the five
	// values and has to work too, since the closed outline has six points.
	for( int i = 0; i < 6; ++i )
		EXPECT_NEAR( Dist( map.GetRimPoint( PLAYER_1, i ) ), 0.07f * 110, 0.05f ) << i;

	// A value of 1 (Stream, straight up); an unknown value (-1) stays on its
	// own side at the floor instead of crossing the centre.
	map.ShowSteps( PLAYER_2, AddSteps( pSong, DIFFICULTY_HARD, { 1, -1, 0, 0, 0 } ) );
	// A value of 1 lies at (1 + 0.07) × 110 = 117.7, negative because y grows downward.
	const RageVector2 top = map.GetRimPoint( PLAYER_2, 0 );
	EXPECT_NEAR( top.x, 0, 0.1f );
	EXPECT_NEAR( top.y, -117.7f, 0.1f );
	const RageVector2 voltage = map.GetRimPoint( PLAYER_2, 1 );
	EXPECT_NEAR( Dist( voltage ), 0.07f * 110, 0.05f );
	EXPECT_LT( voltage.x, 0 ); // upper left
	EXPECT_LT( voltage.y, 0 );
}

TEST_F( StatsGraphsTest, RadarMorphsFromWhatItShows )
{
	GrooveRadar radar;
	GrooveRadar::GrooveRadarValueMap &map = radar.GetValueMap();
	Song *pSong = MakeSong();
	Steps *a = AddSteps( pSong, DIFFICULTY_EASY, { 0 } ), *b = AddSteps( pSong, DIFFICULTY_MEDIUM, { 1 } ), *c = AddSteps( pSong, DIFFICULTY_HARD, { 0.5f } );
	// Turns the rim point back into the value: y = -117.7 gives 1.07 - 0.07 = 1. Using y alone is
	// enough because Stream's point stays on the vertical axis.
	const auto StreamDist = [&]() { return -map.GetRimPoint( PLAYER_1, 0 ).y / 110 - 0.07f; };

	map.ShowSteps( PLAYER_1, a );
	EXPECT_TRUE( map.IsShown( PLAYER_1 ) );
	EXPECT_EQ( map.GetPercentTowardNew( PLAYER_1 ), 1 ); // the first steps show at once
	map.ShowSteps( PLAYER_1, b );
	// The second call starts a morph but moves nothing yet; 0.125 s then covers half of it, so the
	// whole takes a quarter second.
	EXPECT_NEAR( StreamDist(), 0, 1e-4 );
	radar.Update( 0.125f ); // half-way to 1
	EXPECT_NEAR( StreamDist(), 0.5f, 1e-3 );
	map.ShowSteps( PLAYER_1, c ); // from the mid-way shape
	// Start and target are both 0.5 here, so the value holds through the next update. A morph that
	// began at b's value would read 1 at this point.
	EXPECT_NEAR( StreamDist(), 0.5f, 1e-3 );
	radar.Update( 1 );
	EXPECT_NEAR( StreamDist(), 0.5f, 1e-3 );

	// Hidden, then shown: at once, no morph.
	map.ShowSteps( PLAYER_1, nullptr );
	EXPECT_FALSE( map.IsShown( PLAYER_1 ) );
	map.ShowSteps( PLAYER_1, b );
	EXPECT_EQ( map.GetPercentTowardNew( PLAYER_1 ), 1 );
	EXPECT_NEAR( StreamDist(), 1, 1e-3 );
}

TEST_F( StatsGraphsTest, RadarDrawsFanThenOutlinePerVisiblePlayer )
{
	GrooveRadar radar;
	Song *pSong = MakeSong();
	// Setting player 2 first shows that the drawing order follows the player number, not the order
	// of the calls.
	radar.SetFromSteps( PLAYER_2, AddSteps( pSong, DIFFICULTY_EASY, { 1, 0, 0, 0, 0 } ) );
	radar.SetFromSteps( PLAYER_1, AddSteps( pSong, DIFFICULTY_HARD, { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f } ) );
	std::vector<Draw> v = DrawsOf( radar.GetValueMap() );
	std::vector<Draw> prims;
	for( const Draw &d: v )
		if( d.kind == RageDisplay_Recording::DRAW_FAN || d.kind == RageDisplay_Recording::DRAW_LINE_STRIP )
			prims.push_back( d );
	ASSERT_EQ( prims.size(), 4u );
	for( int p = 0; p < 2; ++p )
	{
		const Draw &fan = prims[p * 2], &strip = prims[p * 2 + 1];
		ASSERT_EQ( fan.kind, RageDisplay_Recording::DRAW_FAN );
		// Centre, five rim points and the first rim point again: 1 + 5 + 1 = 7. The outline has no
		// centre, hence 6.
		ASSERT_EQ( fan.aVertices.size(), 7u );
		EXPECT_EQ( fan.aVertices[0].p.x, 0 );
		EXPECT_EQ( fan.aVertices[0].p.y, 0 );
		for( const RageColorVertex &x: fan.aVertices )
			EXPECT_EQ( x.c.a, 128 ) << "half alpha";
		ASSERT_EQ( strip.kind, RageDisplay_Recording::DRAW_LINE_STRIP );
		ASSERT_EQ( strip.aVertices.size(), 6u );
		EXPECT_EQ( strip.state.fLineWidth, 2 );
		EXPECT_EQ( strip.aVertices[0].c.a, 255 );
		EXPECT_NEAR( strip.aVertices[0].p.y, strip.aVertices[5].p.y, 1e-3 ); // closed
		EXPECT_NEAR( strip.aVertices[0].p.x, 0, 0.1f ); // Stream straight up
	}
	// Player 1 (red) first, player 2 (blue) over it.
	EXPECT_EQ( prims[1].aVertices[0].c.r, 255 );
	EXPECT_EQ( prims[3].aVertices[0].c.b, 255 );
	// Player 1's Stream of 0.5 would stop at 0.57 × 110 = 62.7, so this also ties the blue outline
	// to player 2's values.
	EXPECT_NEAR( prims[3].aVertices[0].p.y, -117.7f, 0.1f );
}

TEST_F( StatsGraphsTest, RadarTweensStaggerLabelsAndSpinTheMap )
{
	GrooveRadar radar;
	for( int i = 0; i < 5; ++i )
		EXPECT_EQ( Dest( radar.GetLabel( i ) ).pos.y, -10 * ( i + 1 ) );
	radar.PlayTweenOn();
	for( int i = 0; i < 5; ++i )
		// The pause of i x 0.1 s, then the 0.2-s fade in.
		EXPECT_NEAR( radar.GetLabel( i ).GetTweenTimeLeft(), 0.1f * i + 0.2f, 1e-4 ) << i;
	const GrooveRadar::GrooveRadarValueMap &map = radar.GetValueMap();
	EXPECT_NEAR( map.GetTweenTimeLeft(), 0.6f, 1e-4 );
	// A step of zero spends no time but brings the start of the tween into the current state: half
	// size, rotation 720. Dest gives the other end.
	radar.Update( 0 );
	EXPECT_EQ( map.GetCurrentState().scale.x, 0.5f );
	EXPECT_EQ( map.GetCurrentState().rotation.z, 720 );
	EXPECT_EQ( Dest( map ).scale.x, 1 );
	EXPECT_EQ( Dest( map ).rotation.z, 0 );

	radar.PlayTweenOff();
	EXPECT_EQ( Dest( map ).scale.x, 0 );
	EXPECT_EQ( Dest( radar.GetLabel( 0 ) ).diffuse[0].a, 0 );
	// On its way in, label 3 had 0.5 s left. A reading of 0.2 s shows that the way out has no
	// stagger and is not queued behind the unfinished way in.
	EXPECT_NEAR( radar.GetLabel( 3 ).GetTweenTimeLeft(), 0.2f, 1e-4 );
}

TEST_F( StatsGraphsTest, MountainsStackSixTrianglesAndMorph )
{
	GrooveGraph graph;
	EXPECT_FALSE( graph.IsMountainShown( RADAR_CHAOS ) );
	EXPECT_TRUE( graph.IsMountainShown( RADAR_STREAM ) );
	EXPECT_EQ( Dest( graph.GetMountain( RADAR_STREAM ) ).pos.x, -80 );

	Song *pSong = MakeSong();
	AddSteps( pSong, DIFFICULTY_BEGINNER, { 0.2f } );
	AddSteps( pSong, DIFFICULTY_HARD, { 0.8f } );
	graph.ShowSong( pSong );
	graph.Update( 1 );
	// DrawsOf needs a non-const actor while the getter returns a const reference. The graph itself
	// is not const, so the cast is allowed.
	GrooveGraph::Mountain &m = const_cast<GrooveGraph::Mountain &>( graph.GetMountain( RADAR_STREAM ) );
	std::vector<Draw> v = DrawsOf( m );
	ASSERT_EQ( v.size(), 7u );
	// Edit first, at the back: the song has none, so it points down by the height.
	const float tops[] = { 50, 50, -40, 50, 50, -10 }; // Edit ... Beginner
	// With a height of 50 the tip lies at -50 × value: Hard's 0.8 gives -40, Beginner's 0.2 gives
	// -10, and a difficulty without a chart counts as -1, which gives 50.
	for( int i = 0; i < 6; ++i )
	{
		ASSERT_EQ( v[i].kind, RageDisplay_Recording::DRAW_FAN );
		EXPECT_NEAR( TopY( v[i] ), tops[i], 1e-3 ) << i;
		EXPECT_EQ( v[i].aVertices[0].p.x, -10 );
	}
	EXPECT_EQ( v[6].kind, RageDisplay_Recording::DRAW_LINE_STRIP );
	EXPECT_EQ( v[6].aVertices[0].c.g, 255 ); // Beginner's colour (0, 1, 1)

	// No song: every triangle points down. A second change within the
	// quarter second starts from the first change's target.
	graph.ShowSong( nullptr );
	graph.Update( 0.125f );
	EXPECT_NEAR( m.GetValue( DIFFICULTY_HARD ), ( 0.8f - 1 ) / 2, 1e-4 );
	graph.ShowSong( pSong );
	// The value jumps from -0.1 to -1, the target of the morph that was cut short. The radar
	// differs: it goes on from the shape it shows.
	EXPECT_NEAR( m.GetValue( DIFFICULTY_HARD ), -1, 1e-4 );
	graph.Update( 0.25f );
	EXPECT_NEAR( m.GetValue( DIFFICULTY_HARD ), 0.8f, 1e-4 );
}

namespace
{
// Life record and judgments at these seconds; each song 60 s.
void Judge( PlayerStageStats &pss, float fSecond, float fLife, TapNoteScore tns )
{
	// SetLifeRecordAt takes the life before the second, the reverse of this helper. Both are
	// floats, so the compiler would accept them swapped.
	pss.SetLifeRecordAt( fLife, fSecond, tns );
}
}

TEST_F( StatsGraphsTest, LifeGraphColoursTheFullComboStretches )
{
	StageFixture st;
	st.ss.vpPlayedSongs.push_back( MakeSong( 60 ) );
	for( int i = 0; i <= 60; ++i )
		Judge( st.pss, float( i ), 0.5f, TNS_MARVELOUS );

	GraphDisplay g;
	g.Load( THEME->GetPathG( "LifeGraph p1" ), 0.3f, THEME->GetPathG( "JustBarely" ), true,
		THEME->GetPathG( "LifeGraph FFC p1" ), THEME->GetPathG( "LifeGraph FEC p1" ), THEME->GetPathG( "LifeGraph FGC p1" ) );
	ASSERT_TRUE( g.IsColorized() );
	g.ShowLifeRecord( st.ss, st.pss, THEME->GetPathG( "SongBoundary" ) );
	// Point 199 is the last of the graph, so the run lasts to the end and each segment belongs to
	// the best stretch.
	EXPECT_EQ( g.GetFullComboIndex( 2 ), 199 );
	for( int i = 0; i < GraphDisplay::NUM_SEGMENTS; ++i )
		EXPECT_EQ( g.GetSegmentArray( i ), GraphDisplay::ARRAY_FFC ) << i;

	// A Great at 30 %, nothing worse.
	StageFixture great;
	great.ss.vpPlayedSongs.push_back( MakeSong( 60 ) );
	for( int i = 0; i <= 60; ++i )
		Judge( great.pss, float( i ), 0.5f, i == 18 ? TNS_GREAT : TNS_MARVELOUS );
	g.Load( THEME->GetPathG( "LifeGraph p1" ), 0.3f, THEME->GetPathG( "JustBarely" ), true,
		THEME->GetPathG( "LifeGraph FFC p1" ), THEME->GetPathG( "LifeGraph FEC p1" ), THEME->GetPathG( "LifeGraph FGC p1" ) );
	g.ShowLifeRecord( great.ss, great.pss, THEME->GetPathG( "SongBoundary" ) );
	g.Update( 1 );
	// The Great falls at 18 of 60 s. 0.3 × 199 = 59.7, so point 60 is the first past it: segments
	// 0 to 59 keep the better colour and the rest take the Great's.
	for( int i = 0; i < GraphDisplay::NUM_SEGMENTS; ++i )
		EXPECT_EQ( g.GetSegmentArray( i ), i < 60 ? GraphDisplay::ARRAY_FFC : GraphDisplay::ARRAY_FGC ) << i;
	const std::vector<RageSpriteVertex> &plain = g.GetArray( GraphDisplay::ARRAY_PLAIN );
	// 199 segments of 4 vertices make 796. The array keeps its full size even when it shows
	// nothing: its quads collapse onto y 4, the bottom of an 8-high graph centred on 0.
	ASSERT_EQ( plain.size(), 796u );
	for( const RageSpriteVertex &v: plain )
		ASSERT_EQ( v.p.y, 4 ) << "zero height on the bottom edge";

	// The draws: the three colour arrays with their textures, then the plain one.
	std::vector<Draw> v = DrawsOf( g );
	std::vector<Draw> quads;
	for( const Draw &d: v )
		if( d.aVertices.size() == 796 )
			quads.push_back( d );
	ASSERT_EQ( quads.size(), 4u );
	EXPECT_NE( quads[0].state.aTextures[0], quads[3].state.aTextures[0] );
	// The texture shows through: x maps across the texture's frame.
	EXPECT_NEAR( quads[0].aVertices[0].t.x, 0, 1e-4 );
}

// A life of NaN in the record (a timed meter fed a NaN gain) is drawn as no
// life, not carried into the vertices.
TEST_F( StatsGraphsTest, LifeGraphDrawsANaNLifeAsNone )
{
	StageFixture st;
	st.ss.vpPlayedSongs.push_back( MakeSong( 60 ) );
	// Point 100 falls at 100 / 199 × 60 = 30.15 s, just after the NaN at 30 s; point 50 falls at
	// 15.08 s, well clear of it.
	for( int i = 0; i <= 60; ++i )
		Judge( st.pss, float( i ), i == 30 ? NAN : 0.5f, TNS_MARVELOUS );
	GraphDisplay g;
	g.Load( THEME->GetPathG( "LifeGraph p1" ), 0.25f, THEME->GetPathG( "JustBarely" ), false, "", "", "" );
	g.ShowLifeRecord( st.ss, st.pss, THEME->GetPathG( "SongBoundary" ) );
	g.Update( 1 );
	// Comparisons with NaN are false, so asking for both bounds to hold rejects NaN as well.
	// Asking that neither bound is broken would let it pass.
	for( int i = 0; i < GraphDisplay::VALUE_RESOLUTION; ++i )
		EXPECT_TRUE( g.GetValues()[i] >= 0 && g.GetValues()[i] <= 1 ) << i << " " << g.GetValues()[i];
	EXPECT_EQ( g.GetValues()[100], 0 );
	EXPECT_FLOAT_EQ( g.GetValues()[50], 0.5f );
	for( const RageSpriteVertex &v: g.GetArray( GraphDisplay::ARRAY_PLAIN ) )
		ASSERT_TRUE( std::isfinite( v.p.y ) );
}

TEST_F( StatsGraphsTest, LifeGraphMorphsMarksTheLeastLifeAndTheSongs )
{
	GraphDisplay g;
	const auto Load = [&]() {
		g.Load( THEME->GetPathG( "LifeGraph p1" ), 0.25f, THEME->GetPathG( "JustBarely" ), false, "", "", "" );
	};
	// The marker needs a lowest life above 0 and below 0.1 on a stage that was not failed: 0.05
	// gets it, while 0, 0.1 and a failed 0.05 do not.
	const struct { float fLowest; bool bFailed; bool bMarker; } cases[] = {
		{ 0.05f, false, true }, { 0, false, false }, { 0.1f, false, false }, { 0.05f, true, false } };
	for( const auto &c: cases )
	{
		StageFixture st;
		st.ss.vpPlayedSongs = { MakeSong( 60 ), MakeSong( 60 ), MakeSong( 60 ) };
		// Three songs make 180 s. The dip at 90 s shows at point 100, which falls at 100 / 199 ×
		// 180 = 90.45 s.
		for( int i = 0; i <= 180; ++i )
			Judge( st.pss, float( i ), i == 90 ? c.fLowest : 0.5f, TNS_MARVELOUS );
		st.pss.bFailed = c.bFailed;
		Load();
		// Load makes the graph flat again, although the previous case left its own record in it.
		EXPECT_FLOAT_EQ( g.GetValues()[100], 0.25f );
		g.ShowLifeRecord( st.ss, st.pss, THEME->GetPathG( "SongBoundary" ) );
		// After a failure the marker is missing from the children rather than hidden, so the child
		// list is searched and the pointer is not followed.
		if( !c.bFailed )
		{
			ASSERT_NE( g.GetJustBarely(), nullptr );
			EXPECT_EQ( g.GetJustBarely()->GetVisible(), c.bMarker ) << c.fLowest;
			if( c.bMarker )
				EXPECT_NEAR( Dest( g.GetJustBarely() ).pos.x, -4 + 8.0f * 100 / 199, 1e-3 );
		}
		else
			EXPECT_EQ( std::count( g.GetChildren().begin(), g.GetChildren().end(), g.GetJustBarely() ), 0 );
	}

	// The morph: from the flat start to the record in 1 s.
	EXPECT_FLOAT_EQ( g.GetValues()[10], 0.25f );
	// Goes on with the last case, whose record was shown without an Update. Point 10 falls at 9 s
	// with a life of 0.5, so half a second gives (0.25 + 0.5) / 2 = 0.375. That case's statistics
	// no longer exist here, so the graph has to hold its own copy of the values.
	g.Update( 0.5f );
	EXPECT_NEAR( g.GetValues()[10], 0.375f, 1e-4 );
	g.Update( 0.5f );
	EXPECT_NEAR( g.GetValues()[10], 0.5f, 1e-4 );
}

TEST_F( StatsGraphsTest, LifeGraphBoundariesFollowTheRate )
{
	for( float fRate: { 1.0f, 1.5f } )
	{
		// The rate shortens each song and the whole stage alike: at 1.5, 40 of 120 s is still a
		// third, so the expected places do not change.
		GAMESTATE->m_SongOptions.m_fMusicRate = fRate;
		StageFixture st;
		st.ss.vpPlayedSongs = { MakeSong( 60 ), MakeSong( 60 ), MakeSong( 60 ) };
		Judge( st.pss, 0, 0.5f, TNS_MARVELOUS );
		GraphDisplay g;
		g.Load( THEME->GetPathG( "LifeGraph p1" ), 0.5f, THEME->GetPathG( "JustBarely" ), false, "", "", "" );
		g.ShowLifeRecord( st.ss, st.pss, THEME->GetPathG( "SongBoundary" ) );
		ASSERT_EQ( g.GetSongBoundaries().size(), 2u ) << fRate;
		// The graph is 8 wide, centred: a third and two thirds of the way.
		EXPECT_NEAR( Dest( *g.GetSongBoundaries()[0] ).pos.x, -4 + 8 / 3.0f, 1e-4 ) << fRate;
		EXPECT_NEAR( Dest( *g.GetSongBoundaries()[1] ).pos.x, -4 + 16 / 3.0f, 1e-4 ) << fRate;
	}
	GAMESTATE->m_SongOptions.m_fMusicRate = 1;
}

TEST_F( StatsGraphsTest, GraphsWithoutLengthStayFlat )
{
	for( float fRate: { 1.0f, 0.0f } )
	{
		GAMESTATE->m_SongOptions.m_fMusicRate = fRate;
		StageFixture st;
		// No chart length at rate 1; a length but rate 0.
		st.ss.vpPlayedSongs = { MakeSong( fRate == 0 ? 60.0f : 0.0f ), MakeSong( fRate == 0 ? 60.0f : 0.0f ) };
		// With a length, a life of 0.05 would show the marker and two songs would give a boundary.
		// Without one neither appears, and the points keep the 0.5 given to Load.
		Judge( st.pss, 0, 0.05f, TNS_MISS );
		GraphDisplay g;
		g.Load( THEME->GetPathG( "LifeGraph p1" ), 0.5f, THEME->GetPathG( "JustBarely" ), false, "", "", "" );
		g.ShowLifeRecord( st.ss, st.pss, THEME->GetPathG( "SongBoundary" ) );
		g.Update( 1 );
		EXPECT_TRUE( g.GetSongBoundaries().empty() );
		EXPECT_FALSE( g.GetJustBarely()->GetVisible() );
		for( int i = 0; i < GraphDisplay::VALUE_RESOLUTION; ++i )
			ASSERT_EQ( g.GetValues()[i], 0.5f ) << i;
		// Scaling by a zero length would give NaN or infinity, so positions and texture
		// coordinates have to be finite.
		for( const RageSpriteVertex &v: g.GetArray( GraphDisplay::ARRAY_PLAIN ) )
			ASSERT_TRUE( std::isfinite( v.p.x ) && std::isfinite( v.p.y ) && std::isfinite( v.t.x ) );

		st.pss.iCurCombo = 0;
		for( int i = 0; i < 10; ++i )
		{
			++st.pss.iCurCombo;
			st.pss.UpdateComboList( float( i ), false );
		}
		ComboGraph cg;
		cg.SetName( "ComboGraphP1" );
		cg.Load( "ComboGraphTest", "ComboGraph p1", st.ss, st.pss );
		EXPECT_TRUE( cg.GetBars().empty() );
	}
	GAMESTATE->m_SongOptions.m_fMusicRate = 1;
}

TEST_F( StatsGraphsTest, ComboGraphBarsGrowFromTheirMiddle )
{
	StageFixture st;
	st.ss.vpPlayedSongs = { MakeSong( 100 ) };
	// Combos of 4, 12 and 12 steps, one step a second.
	float fSec = 0;
	for( int iLen: { 4, 12, 12 } )
	{
		// Clearing the counter starts a new combo. After a run fSec is one past its last step and
		// then skips 10 s, so the runs cover 0 to 3, 14 to 25 and 36 to 47 s.
		st.pss.iCurCombo = 0;
		for( int i = 0; i < iLen; ++i, fSec += 1 )
		{
			++st.pss.iCurCombo;
			st.pss.UpdateComboList( fSec, false );
		}
		fSec += 10;
	}
	// The capture has to exist before Load, which writes the log lines checked at the end.
	LogCapture log;
	ComboGraph cg;
	cg.SetName( "ComboGraphP1" );
	cg.Load( "ComboGraphTest", "ComboGraph p1", st.ss, st.pss );
	// The run of 4 gets neither a bar nor a number. The two runs of 12 tie for the longest, so
	// both are maximum bars.
	ASSERT_EQ( cg.GetBars().size(), 2u );
	ASSERT_EQ( cg.GetNumbers().size(), 2u );
	for( int i = 0; i < 2; ++i )
	{
		EXPECT_TRUE( cg.IsMaxBar( i ) );
		EXPECT_EQ( static_cast<const BitmapText &>( *cg.GetNumbers()[i] ).GetText(), "12" );
		EXPECT_EQ( Dest( *cg.GetNumbers()[i] ).pos.y, -10 + 1 ); // "NumbersY", then its On command
	}
	// The second combo: 14 s to 25 s of 100.
	Actor &bar = *cg.GetBars()[0];
	// Crop 0 cuts from the left, crop 2 from the right. With 0.445 cut on each side, a strip 0.11
	// wide shows in the middle of the graph. After 0.5 s the cuts are 0.14 and 0.75: the same
	// width, now at the combo's own place.
	bar.Update( 0 );
	EXPECT_NEAR( bar.GetCurrentState().crop[0], 0.5f - 0.11f / 2, 1e-4 );
	EXPECT_NEAR( bar.GetCurrentState().crop[2], 0.5f - 0.11f / 2, 1e-4 );
	bar.Update( 0.5f );
	EXPECT_NEAR( bar.GetCurrentState().crop[0], 0.14f, 1e-4 );
	EXPECT_NEAR( bar.GetCurrentState().crop[2], 1 - 0.25f, 1e-4 );
	EXPECT_NEAR( Dest( *cg.GetNumbers()[0] ).pos.x, -50 + ( 0.14f + 0.055f ) * 100, 1e-3 );
	EXPECT_TRUE( log.Has( "combo 1 is 14.000000+11.000000" ) ) << log.Text();
	EXPECT_FALSE( log.Has( "combo 0 is" ) );
}

TEST_F( StatsGraphsTest, DualScrollBarShowsEachPlayersOuterHalf )
{
	DualScrollBar bar;
	// Height and time go in before Load, which places the thumbs: the -90 below is reached without
	// a MoveThumb.
	bar.SetBarHeight( 200 );
	bar.SetBarTime( 0.5f );
	bar.Load( "DualScrollBar" );
	EXPECT_EQ( bar.GetThumbUnder( PLAYER_1 ).GetName(), "ThumbP1" );
	// Over-halves drawn last: player 1's left half, player 2's right half.
	const std::vector<Actor *> &kids = bar.GetChildren();
	ASSERT_EQ( kids.size(), 4u );
	EXPECT_EQ( kids[2], &bar.GetThumbOver( PLAYER_1 ) );
	// A crop of 0.5 at index 2 removes the right half, at index 0 the left. Each thumb is thus
	// whole, half above and half below, and where the two meet each player's outer half stays in
	// view.
	EXPECT_EQ( Dest( bar.GetThumbOver( PLAYER_1 ) ).crop[2], 0.5f );
	EXPECT_EQ( Dest( bar.GetThumbOver( PLAYER_2 ) ).crop[0], 0.5f );
	EXPECT_EQ( Dest( bar.GetThumbUnder( PLAYER_1 ) ).crop[0], 0.5f );
	EXPECT_EQ( Dest( bar.GetThumbUnder( PLAYER_2 ) ).crop[2], 0.5f );

	// A thumb 20 high has to stay inside a bar of 200, so its centre travels from -(200 - 20) / 2
	// = -90 to 90.
	EXPECT_EQ( Dest( bar.GetThumbUnder( PLAYER_1 ) ).pos.y, -90 );
	bar.ShowPlayerThumb( PLAYER_2, false );
	bar.MoveThumb( PLAYER_2, 1 );
	EXPECT_FALSE( bar.GetThumbOver( PLAYER_2 ).GetVisible() );
	EXPECT_EQ( Dest( bar.GetThumbOver( PLAYER_2 ) ).pos.y, 90 );
	EXPECT_NEAR( bar.GetThumbOver( PLAYER_2 ).GetTweenTimeLeft(), 0.5f, 1e-5 );
}

TEST_F( StatsGraphsTest, SnapIconsSitBesideTheColumns )
{
	// The distances fit 64 × (columns / 2) + 32 with whole-number division: 4 and 5 columns both
	// give 160, 8 columns give 288.
	const struct { int iCols; float fX; } cases[] = { { 4, 160 }, { 5, 160 }, { 8, 288 } };
	for( const auto &c: cases )
	{
		// The game state's current style is this very object, so the change reaches the next Load.
		m_Style.m_iColsPerPlayer = c.iCols;
		SnapDisplay snap;
		snap.Load();
		EXPECT_EQ( Dest( snap.GetIcon( 0 ) ).pos.x, -c.fX ) << c.iCols;
		EXPECT_EQ( Dest( snap.GetIcon( 1 ) ).pos.x, c.fX ) << c.iCols;
	}
	// Used without Load, since stepping through the types and choosing a frame need no image.
	// PrevNoteType and NextNoteType return false at the ends and leave the type as it was.
	SnapDisplay snap;
	EXPECT_FALSE( snap.PrevNoteType() );
	EXPECT_EQ( snap.GetNoteType(), NOTE_TYPE_4TH );
	EXPECT_TRUE( snap.NextNoteType() );
	EXPECT_EQ( snap.GetIcon( 1 ).GetState(), 1 );
	EXPECT_TRUE( snap.SetNoteType( NOTE_TYPE_192ND ) );
	EXPECT_FALSE( snap.NextNoteType() );
	EXPECT_EQ( snap.GetNoteType(), NOTE_TYPE_192ND );
	// An invalid type is accepted and shown with frame 8, the last of the nine in the icon image.
	EXPECT_TRUE( snap.SetNoteType( NOTE_TYPE_INVALID ) );
	EXPECT_EQ( snap.GetIcon( 0 ).GetState(), 8 );
}
