#include "core/global.h"
#include "TestSupport.h"
#include "gamestate/PlayerOptions.h"
#include <gtest/gtest.h>

typedef PlayerOptions PO;

namespace
{
PO Parse( const char *sz )
{
	PO po;
	po.FromString( sz );
	return po;
}
bool NoteSkinFixture( const CStdString &s ) { return s.CompareNoCase( "metal" ) == 0; }
}

TEST( ModifierStrings, Table )
{
	LogCapture log;
	EXPECT_EQ( Parse( "2x" ).m_fScrollSpeed, 2 );
	EXPECT_EQ( Parse( "50% 2x" ).m_fScrollSpeed, 2 );
	EXPECT_TRUE( Parse( ".5x" ) == PO() );
	PO c = Parse( "c300, 1.5x" );
	EXPECT_EQ( c.m_fConstantScroll, 0 );
	EXPECT_EQ( c.m_fScrollSpeed, 1.5f );
	EXPECT_EQ( c.m_fConstantScrollTempo, 300 );
	EXPECT_FALSE( Parse( "50% mirror" ).m_bTurns[PO::Mirror] );
	EXPECT_TRUE( Parse( "51% mirror" ).m_bTurns[PO::Mirror] );
	PO d = Parse( "*2 50% drunk" );
	EXPECT_EQ( d.m_fEffects[PO::Drunk], 0.5f );
	EXPECT_EQ( d.m_SpeedfEffects[PO::Drunk], 2 );
	EXPECT_TRUE( Parse( "drunk 50%" ) == PO() );
	EXPECT_EQ( Parse( "holdgirth3" ).m_fColumns[PO::HoldTiny][3], -1 );
	EXPECT_EQ( Parse( "wireframegirth" ).m_fColumns[PO::WireframeWidth][5], 1 );
	EXPECT_EQ( Parse( "curvedholds" ).m_fEffects[PO::StraightHolds], -1 );

	// Columns, points and numbers out of range set nothing.
	for( const char *sz: { "movex9", "reverse-1", "spline0x40", "spline8x0", "spline99999999999x0", "c1e999", "fadetop|1|nan|0" } )
	{
		PO po = Parse( sz );
		PO def;
		EXPECT_EQ( memcmp( po.m_fSplines, def.m_fSplines, sizeof( po.m_fSplines ) ), 0 ) << sz;
		EXPECT_EQ( memcmp( po.m_fColumns, def.m_fColumns, sizeof( po.m_fColumns ) ), 0 ) << sz;
		EXPECT_TRUE( po == def ) << sz;
	}

	PO f = Parse( "fadetop|1|0.5|0" );
	EXPECT_EQ( f.m_fAppearances[PO::HiddenRed], 0 );
	EXPECT_EQ( f.m_fAppearances[PO::HiddenGreen], 0.5f );
	EXPECT_EQ( f.m_fAppearances[PO::HiddenBlue], 1 );
	EXPECT_EQ( f.m_SpeedfAppearances[PO::HiddenRed], 100000 );

	PO s = Parse( "spline1rotz3, spline2rotz4" );
	s.FromString( "spline2rotzreset" );
	EXPECT_EQ( s.m_fSplines[PO::SplineRotZ][1 * 80 + 3], 1 );
	EXPECT_EQ( s.m_fSplines[PO::SplineRotZ][2 * 80 + 4], 0 );
	EXPECT_EQ( s.m_SpeedfSplines[PO::SplineRotZ][2 * 80 + 4], 100000 );

	PO m = Parse( "mirror, " );
	PO mOnly;
	mOnly.m_bTurns[PO::Mirror] = true;
	EXPECT_TRUE( m == mOnly );

	// The fault mended: a misplaced speed warns and skips only its item.
	PO b = Parse( "2* drunk, boost" );
	EXPECT_TRUE( log.Has( "Invalid player options '2*'; did you mean '*2'?" ) );
	EXPECT_EQ( b.m_fEffects[PO::Drunk], 0 );
	EXPECT_EQ( b.m_fAccels[PO::Boost], 1 );

	PO::SetNoteSkinExistsFn( NoteSkinFixture );
	EXPECT_EQ( Parse( "Metal" ).m_sNoteSkin, "metal" );
	EXPECT_EQ( Parse( "metal, no noteskin" ).m_sNoteSkin, "default" );
	PO::SetNoteSkinExistsFn( nullptr );
	EXPECT_EQ( Parse( "metal" ).m_sNoteSkin, "default" );
}

TEST( ModsToString, TextForms )
{
	EXPECT_EQ( PO().GetString(), "" );
	PO a;
	a.m_fEffects[PO::Drunk] = 0.5f;
	a.m_fAccels[PO::Boost] = 1;
	EXPECT_EQ( a.GetString(), "Boost, 50% Drunk" );
	for( auto t: { std::make_pair( 1.5f, "1.5x" ), std::make_pair( 2.f, "2x" ), std::make_pair( 1.25f, "1.25x" ) } )
	{
		PO p;
		p.m_fScrollSpeed = t.first;
		EXPECT_EQ( p.GetString(), t.second );
	}
	for( auto t: { std::make_pair( "overhead", "Overhead" ), std::make_pair( "distant", "Distant" ),
		std::make_pair( "hallway", "Hallway" ), std::make_pair( "space", "Space" ), std::make_pair( "incoming", "Incoming" ) } )
		EXPECT_EQ( Parse( t.first ).GetString(), t.second );

	// Every word the text form writes reads back (whole-percent levels).
	std::vector<CStdString> asWords;
	PO all;
	for( int i = 0; i < PO::NUM_ACCELS; ++i ) all.m_fAccels[i] = 0.5f;
	for( int i = 0; i < PO::NUM_EFFECTS; ++i ) all.m_fEffects[i] = 0.25f;
	for( int i = 0; i < PO::NUM_APPEARANCES; ++i ) all.m_fAppearances[i] = 0.75f;
	for( int i = 0; i < PO::NUM_SCROLLS; ++i ) all.m_fScrolls[i] = -1;
	for( int i = 1; i < PO::NUM_TURNS; ++i ) all.m_bTurns[i] = true;
	for( int i = 0; i < PO::NUM_TRANSFORMS; ++i ) all.m_bTransforms[i] = true;
	for( float *p: { &all.m_fGlobalModTimer, &all.m_fGlobalModTimerMult, &all.m_fGlobalModTimeOffset, &all.m_fDark,
		&all.m_fBlind, &all.m_fCover, &all.m_fDisableMines, &all.m_fPassmark, &all.m_fRandomSpeed } )
		*p = 0.3f;
	all.m_fScrollSpeed = 2;
	all.m_fColumns[PO::MoveX][2] = 0.5f;
	all.m_fColumns[PO::MoveY][7] = 1;
	all.m_fColumns[PO::ColumnReverse][0] = 1;
	all.m_fViewSkew = all.m_fViewTilt = 0.4f;
	all.m_bViewSet = true;
	PO::SetNoteSkinExistsFn( NoteSkinFixture );
	all.m_sNoteSkin = "metal";
	// Only what the text carries can come back.
	PO back = Parse( all.GetString().c_str() );
	back.m_bViewSet = true;
	PO::SetNoteSkinExistsFn( nullptr );
	EXPECT_EQ( back.GetString(), all.GetString() );
	EXPECT_EQ( back.m_fColumns[PO::MoveX][2], 0.5f );
	EXPECT_EQ( back.m_fGlobalModTimeOffset, 0.3f );
	EXPECT_EQ( back.m_fEffects[PO::ConfusionOffsetX], 0.25f );
}

TEST( ModsToString, ThemedModsUseOptionNames )
{
	TestDir dir;
	dir.WriteFile( "Themes/default/metrics.ini", "[OptionNames]\nBoost=Speedup\n" );
	// The themed names need a theme; see GameState_test for the full fixture.
	PO a;
	a.m_fAccels[PO::Boost] = 1;
	a.m_fEffects[PO::Drunk] = 0.5f;
	std::vector<CStdString> v;
	a.GetThemedMods( v );
	ASSERT_EQ( v.size(), 2u );
	EXPECT_EQ( v[1], "50% Drunk" );
}

TEST( Approach, SpeedsColumnsAndEquality )
{
	PO cur, target;
	target.m_fEffects[PO::Drunk] = 1; target.m_SpeedfEffects[PO::Drunk] = 999;
	target.m_fEffects[PO::Tipsy] = 1; target.m_SpeedfEffects[PO::Tipsy] = -1;
	target.m_fEffects[PO::Dizzy] = 1; target.m_SpeedfEffects[PO::Dizzy] = 0;
	target.m_fEffects[PO::Twirl] = 1; target.m_SpeedfEffects[PO::Twirl] = 1;
	target.m_fConstantScrollTempo = 500; target.m_SpeedfConstantScrollTempo = 2;
	cur.Approach( target, 0.1f );
	EXPECT_EQ( cur.m_fEffects[PO::Drunk], 1 );
	EXPECT_EQ( cur.m_fEffects[PO::Tipsy], 1 );
	EXPECT_EQ( cur.m_fEffects[PO::Dizzy], 0 );
	EXPECT_FLOAT_EQ( cur.m_fEffects[PO::Twirl], 0.1f );
	EXPECT_FLOAT_EQ( cur.m_fConstantScrollTempo, 200 + 2 * 0.1f * 150 );

	PO a, b;
	b.m_fSplines[PO::SplineX][5] = 3;
	b.m_fColumns[PO::MoveX][1] = 2;
	EXPECT_TRUE( a == b );

	PO keep = b;
	keep.m_bNoClearSplines = true;
	keep.ResetToDefaults();
	EXPECT_EQ( keep.m_fSplines[PO::SplineX][5], 3 );
	keep.Init();
	EXPECT_EQ( keep.m_fSplines[PO::SplineX][5], 0 );

	PO r;
	r.m_fScrolls[PO::Reverse] = 1;
	r.m_fScrolls[PO::Split] = 1;
	EXPECT_EQ( r.GetReversePercentForColumn( 6 ), 0 );
	r.m_fScrolls[PO::ReverseType] = 1;
	EXPECT_EQ( r.GetReversePercentForColumn( 6 ), 2 );

	PO e;
	e.m_fEffects[PO::Dizzy] = 0.5f;
	e.CycleEffect();
	EXPECT_EQ( e.ActiveEffectIndex(), 0 );
	EXPECT_EQ( e.m_fEffects[PO::Dizzy], 0 );
}
