/*
 * Checks three things about a player's options record: text parses into it, its text form parses
 * back to the same values, and Approach moves one record towards another. Parse feeds text to a
 * fresh record, and the tests compare fields, GetString output or whole records. The note skin
 * lookup is one function shared by all records, so each test that sets it puts nullptr back before
 * it ends. Equality leaves out splines and columns, so the tests check those arrays apart.
 */
#include "core/global.h"
#include "TestSupport.h"
#include "gamestate/PlayerOptions.h"
#include <gtest/gtest.h>

typedef PlayerOptions PO;

namespace
{
// Starts from a default record, so whatever the text does not set keeps its default. That is why
// comparing the result with PO() means "this text set nothing".
PO Parse( const char *sz )
{
	PO po;
	po.FromString( sz );
	return po;
}
// The only skin that exists is "metal", in any letter case.
bool NoteSkinFixture( const CStdString &s ) { return s.CompareNoCase( "metal" ) == 0; }
}

TEST( ModifierStrings, Table )
{
	LogCapture log;
	EXPECT_EQ( Parse( "2x" ).m_fScrollSpeed, 2 );
	// A percent level does not scale an x speed: the result is 2, not 1.
	EXPECT_EQ( Parse( "50% 2x" ).m_fScrollSpeed, 2 );
	// Without a digit before the point the item is no speed, and the record stays at its defaults.
	EXPECT_TRUE( Parse( ".5x" ) == PO() );
	// Items apply from left to right: 1.5x switches constant scroll off again, but the tempo 300
	// from c300 stays stored.
	PO c = Parse( "c300, 1.5x" );
	EXPECT_EQ( c.m_fConstantScroll, 0 );
	EXPECT_EQ( c.m_fScrollSpeed, 1.5f );
	EXPECT_EQ( c.m_fConstantScrollTempo, 300 );
	// A turn is either on or off, and the level must be above 50% to switch it on.
	EXPECT_FALSE( Parse( "50% mirror" ).m_bTurns[PO::Mirror] );
	EXPECT_TRUE( Parse( "51% mirror" ).m_bTurns[PO::Mirror] );
	// The * number goes to the speed field and the percent to the level field of the same effect.
	PO d = Parse( "*2 50% drunk" );
	EXPECT_EQ( d.m_fEffects[PO::Drunk], 0.5f );
	EXPECT_EQ( d.m_SpeedfEffects[PO::Drunk], 2 );
	// The level must stand before the name. Behind it, the whole item sets nothing.
	EXPECT_TRUE( Parse( "drunk 50%" ) == PO() );
	// The digit is the array index itself, counted from 0. Girth is stored as the negative of the
	// tiny field, so a full level becomes -1.
	EXPECT_EQ( Parse( "holdgirth3" ).m_fColumns[PO::HoldTiny][3], -1 );
	// With no column digit the value reaches columns the text does not name, here column 5.
	EXPECT_EQ( Parse( "wireframegirth" ).m_fColumns[PO::WireframeWidth][5], 1 );
	EXPECT_EQ( Parse( "curvedholds" ).m_fEffects[PO::StraightHolds], -1 );

	// Columns, points and numbers out of range set nothing.
	for( const char *sz: { "movex9", "reverse-1", "spline0x40", "spline8x0", "spline99999999999x0", "c1e999", "fadetop|1|nan|0", "1e30% tipsy", "-3e9% drunk" } )
	{
		// The arrays are compared byte by byte because == ignores splines and columns and would
		// pass even if one of them had been written.
		PO po = Parse( sz );
		PO def;
		EXPECT_EQ( memcmp( po.m_fSplines, def.m_fSplines, sizeof( po.m_fSplines ) ), 0 ) << sz;
		EXPECT_EQ( memcmp( po.m_fColumns, def.m_fColumns, sizeof( po.m_fColumns ) ), 0 ) << sz;
		EXPECT_TRUE( po == def ) << sz;
	}

	// Each colour is stored as one minus its number: 1 gives 0, 0.5 gives 0.5 and 0 gives 1.
	PO f = Parse( "fadetop|1|0.5|0" );
	EXPECT_EQ( f.m_fAppearances[PO::HiddenRed], 0 );
	EXPECT_EQ( f.m_fAppearances[PO::HiddenGreen], 0.5f );
	EXPECT_EQ( f.m_fAppearances[PO::HiddenBlue], 1 );
	EXPECT_EQ( f.m_SpeedfAppearances[PO::HiddenRed], 100000 );

	// A spline entry lies at its first number times 80 plus its last: spline1rotz3 is entry 83 and
	// spline2rotz4 is entry 164. The reset names point 2, so entry 83 must survive it.
	PO s = Parse( "spline1rotz3, spline2rotz4" );
	s.FromString( "spline2rotzreset" );
	EXPECT_EQ( s.m_fSplines[PO::SplineRotZ][1 * 80 + 3], 1 );
	EXPECT_EQ( s.m_fSplines[PO::SplineRotZ][2 * 80 + 4], 0 );
	EXPECT_EQ( s.m_SpeedfSplines[PO::SplineRotZ][2 * 80 + 4], 100000 );

	// The empty item after the last comma must change nothing.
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
	// The name is stored in lower case, however the text spells it.
	EXPECT_EQ( Parse( "Metal" ).m_sNoteSkin, "metal" );
	EXPECT_EQ( Parse( "metal, no noteskin" ).m_sNoteSkin, "default" );
	// With no lookup set, no skin can be confirmed, so "metal" falls back to "default".
	PO::SetNoteSkinExistsFn( nullptr );
	EXPECT_EQ( Parse( "metal" ).m_sNoteSkin, "default" );
}

TEST( ModsToString, TextForms )
{
	EXPECT_EQ( PO().GetString(), "" );
	PO a;
	a.m_fEffects[PO::Drunk] = 0.5f;
	a.m_fAccels[PO::Boost] = 1;
	// Accelerations come before effects, and a level of 100% is left unwritten.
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
	// Set by hand so that the flag is equal on both sides and cannot make the two texts differ.
	back.m_bViewSet = true;
	PO::SetNoteSkinExistsFn( nullptr );
	EXPECT_EQ( back.GetString(), all.GetString() );
	EXPECT_EQ( back.m_fColumns[PO::MoveX][2], 0.5f );
	EXPECT_EQ( back.m_fGlobalModTimeOffset, 0.3f );
	EXPECT_EQ( back.m_fEffects[PO::ConfusionOffsetX], 0.25f );
}

namespace
{
// The same field in another record of the same type.
float &Same( PO &other, const PO &r, const float *p )
{
	// Takes the byte offset of p inside r and applies it to other, so p must point into r itself.
	return *(float *) ((char *) &other + ((const char *) p - (const char *) &r));
}

// Each field alone at each level: what GetMods writes for it reads back into
// the same record. Fields it does not write are skipped.
void ExpectEachReadsBack( PO &r, float *p, std::initializer_list<float> levels, int *piWords )
{
	for( float f: levels )
	{
		// The old value goes back after each level, so that r differs from its start in one field
		// at a time.
		const float fOld = *p;
		*p = f;
		const CStdString s = r.GetString();
		if( !s.empty() )
		{
			// Counts the fields really tested, so the caller can tell a pass from a run where
			// every field was skipped.
			++*piWords;
			const PO back = Parse( s.c_str() );
			EXPECT_TRUE( back == r ) << s;
			EXPECT_EQ( back.GetString(), s );
			// Compares the field itself, since == would not notice a lost column value.
			EXPECT_EQ( Same( const_cast<PO &>( back ), r, p ), f ) << s;
		}
		*p = fOld;
	}
}
}

TEST( ModsToString, EveryWordReadsBackAlone )
{
	// A full level, a part level, a negative one and one above 100%, as each takes a different
	// written form.
	const std::initializer_list<float> levels = { 1, 0.37f, -0.5f, 2 };
	int iWords = 0;
	PO r;
	for( int i = 0; i < PO::NUM_ACCELS; ++i ) ExpectEachReadsBack( r, &r.m_fAccels[i], levels, &iWords );
	for( int i = 0; i < PO::NUM_EFFECTS; ++i ) ExpectEachReadsBack( r, &r.m_fEffects[i], levels, &iWords );
	for( int i = 0; i < PO::NUM_APPEARANCES; ++i ) ExpectEachReadsBack( r, &r.m_fAppearances[i], levels, &iWords );
	for( int i = 0; i < PO::NUM_SCROLLS; ++i ) ExpectEachReadsBack( r, &r.m_fScrolls[i], levels, &iWords );
	for( int a: { PO::MoveX, PO::MoveY, PO::ColumnReverse } )
		for( int c = 0; c < PO::MAX_COLUMNS; ++c )
			ExpectEachReadsBack( r, &r.m_fColumns[a][c], levels, &iWords );
	for( float *p: { &r.m_fGlobalModTimer, &r.m_fGlobalModTimerMult, &r.m_fGlobalModTimeOffset, &r.m_fDark,
		&r.m_fBlind, &r.m_fCover, &r.m_fDisableMines, &r.m_fPassmark, &r.m_fRandomSpeed } )
		ExpectEachReadsBack( r, p, levels, &iWords );
	ExpectEachReadsBack( r, &r.m_fScrollSpeed, { 1.5f, 2, 1.25f, 0.5f, 8 }, &iWords );
	// If GetString returned nothing, all the loops above would skip their checks and still pass.
	// This lower bound, four levels for each of NUM_ACCELS + 60 fields, catches that.
	EXPECT_GT( iWords, 4 * (PO::NUM_ACCELS + 60) );

	for( int i = 1; i < PO::NUM_TURNS; ++i )
	{
		PO t;
		t.m_bTurns[i] = true;
		EXPECT_TRUE( Parse( t.GetString().c_str() ).m_bTurns[i] ) << t.GetString();
		// The whole record is compared, so a word that also switched on another turn would fail.
		EXPECT_TRUE( Parse( t.GetString().c_str() ) == t ) << t.GetString();
	}
	for( int i = 0; i < PO::NUM_TRANSFORMS; ++i )
	{
		PO t;
		t.m_bTransforms[i] = true;
		EXPECT_TRUE( Parse( t.GetString().c_str() ) == t ) << t.GetString();
	}

	// Tempos and views.
	PO c;
	c.m_fConstantScroll = 1;
	c.m_fConstantScrollTempo = 300;
	PO m;
	m.m_fMaxScrollTempo = 450;
	PO distant, hallway, space, incoming;
	distant.m_fViewTilt = 0.4f;
	hallway.m_fViewTilt = -0.6f;
	space.m_fViewTilt = space.m_fViewSkew = 0.7f;
	incoming.m_fViewSkew = 1;
	incoming.m_fViewTilt = -1;
	// Equal texts alone would not show a value that both writing and reading drop, so the tempo
	// and view fields are compared as well.
	for( const PO *p: { &c, &m, &distant, &hallway, &space, &incoming } )
	{
		const PO back = Parse( p->GetString().c_str() );
		EXPECT_EQ( back.GetString(), p->GetString() );
		EXPECT_EQ( back.m_fConstantScroll, p->m_fConstantScroll ) << p->GetString();
		EXPECT_EQ( back.m_fConstantScrollTempo, p->m_fConstantScrollTempo ) << p->GetString();
		EXPECT_EQ( back.m_fMaxScrollTempo, p->m_fMaxScrollTempo ) << p->GetString();
		EXPECT_FLOAT_EQ( back.m_fViewTilt, p->m_fViewTilt ) << p->GetString();
		EXPECT_FLOAT_EQ( back.m_fViewSkew, p->m_fViewSkew ) << p->GetString();
	}
	PO::SetNoteSkinExistsFn( NoteSkinFixture );
	PO n;
	n.m_sNoteSkin = "metal";
	EXPECT_EQ( Parse( n.GetString().c_str() ).m_sNoteSkin, "metal" );
	PO::SetNoteSkinExistsFn( nullptr );
}

TEST( Approach, SpeedsColumnsAndEquality )
{
	// One step covers speed times time. Over 0.1 seconds, 999 would overshoot and stops at the
	// target 1, and 1 gives 0.1. A speed of -1 jumps straight to the target, and 0 does not move.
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
	// Tempo steps are scaled by 150: from the default 200, speed 2 over 0.1 seconds adds 30 and
	// gives 230.
	EXPECT_FLOAT_EQ( cur.m_fConstantScrollTempo, 200 + 2 * 0.1f * 150 );

	PO a, b;
	// The records differ in a spline and a column, yet count as equal.
	b.m_fSplines[PO::SplineX][5] = 3;
	b.m_fColumns[PO::MoveX][1] = 2;
	EXPECT_TRUE( a == b );

	PO keep = b;
	// The flag protects splines from ResetToDefaults, but Init clears them all the same.
	keep.m_bNoClearSplines = true;
	keep.ResetToDefaults();
	EXPECT_EQ( keep.m_fSplines[PO::SplineX][5], 3 );
	keep.Init();
	EXPECT_EQ( keep.m_fSplines[PO::SplineX][5], 0 );

	PO r;
	// Reverse and Split add up to 2 for column 6. By default that comes out as 0, and with
	// ReverseType on it stays 2.
	r.m_fScrolls[PO::Reverse] = 1;
	r.m_fScrolls[PO::Split] = 1;
	EXPECT_EQ( r.GetReversePercentForColumn( 6 ), 0 );
	r.m_fScrolls[PO::ReverseType] = 1;
	EXPECT_EQ( r.GetReversePercentForColumn( 6 ), 2 );

	PO e;
	e.m_fEffects[PO::Dizzy] = 0.5f;
	// From Dizzy the cycle moves to effect 0 and must clear Dizzy, so that the two are not on
	// together.
	e.CycleEffect();
	EXPECT_EQ( e.ActiveEffectIndex(), 0 );
	EXPECT_EQ( e.m_fEffects[PO::Dizzy], 0 );
}

// A fractional tempo is written exactly, so it reads back as itself.
TEST( ModsToString, FractionalTemposReadBack )
{
	for( const char *sz: { "m0.5", "c150.25", "m450" } )
	{
		PlayerOptions po;
		po.FromString( sz );
		PlayerOptions back;
		back.FromString( po.GetString() );
		EXPECT_TRUE( back == po ) << sz << " -> " << po.GetString();
	}
}
