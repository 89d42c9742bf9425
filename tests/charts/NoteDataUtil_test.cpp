#include "core/global.h"
#include "charts/NoteData.h"
#include "charts/NoteDataUtil.h"
#include "charts/NoteDataWithScoring.h"
#include "charts/RadarValues.h"
#include "config/XmlFile.h"
#include "ChartFixtures.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <vector>

// A chart on every grid, with holds, rolls, mines, attacks and keysounds.
static NoteData MakeRichChart()
{
	NoteData nd;
	nd.SetNumTracks( 4 );
	static const int aRowsPerNote[] = { 48, 24, 16, 12, 8, 6, 4, 3, 1 };
	int iRow = 0;
	for( int iStep : aRowsPerNote )
	{
		iRow += iStep;
		nd.SetTapNote( 0, iRow, TAP_ORIGINAL_TAP );
	}
	nd.AddHoldNote( 1, 0, 96, TAP_ORIGINAL_HOLD_HEAD );
	nd.AddHoldNote( 2, 200, 500, TAP_ORIGINAL_ROLL_HEAD ); // across a measure line
	nd.SetTapNote( 3, 384, TAP_ORIGINAL_MINE );
	TapNote attack = TAP_ORIGINAL_ATTACK;
	attack.sAttackModifiers = "2x, drunk";
	attack.fAttackDurationSeconds = 4.5f;
	nd.SetTapNote( 3, 600, attack );
	TapNote sound = TAP_ORIGINAL_TAP;
	sound.bKeysound = true;
	sound.iKeysoundIndex = 12;
	nd.SetTapNote( 1, 192 * 5, sound );
	nd.SetTapNote( 0, 192 * 5 + 7, TAP_ORIGINAL_AUTO_KEYSOUND );
	return nd;
}

TEST( NoteText, RoundTripKeepsEveryNote )
{
	const NoteData nd = MakeRichChart();
	const CStdString sText = NoteDataUtil::GetNoteText( nd );
	NoteData back;
	NoteDataUtil::LoadFromNoteText( back, sText, 4 );
	EXPECT_EQ( back, nd ) << sText;
	EXPECT_EQ( NoteDataUtil::GetNoteText( back ), sText );
	EXPECT_EQ( back.GetTapNote( 3, 600 ).sAttackModifiers, "2x, drunk" );

	NoteData indented;
	NoteDataUtil::LoadFromNoteText( indented, "\n\t  " + sText, 4 );
	EXPECT_EQ( indented, nd );
}

// Plain lines (one code a track and a line feed) take a quicker road than
// lines with blanks, extra columns or bracketed cells; every layout of the
// same notes reads alike, a hold opened on one road ending on the other too.
TEST( NoteText, EveryLayoutOfTheSameNotesReadsAlike )
{
	const CStdString sPlain =
		"2000\n0m00\n3000\n0001\n,\n"
		"0400\n0000\n0000\n0000\n0000\n0000\n0000\n0000\n,\n"
		"0300\n1000\n";
	NoteData expected;
	expected.SetNumTracks( 4 );
	expected.AddHoldNote( 0, 0, 96, TAP_ORIGINAL_HOLD_HEAD );
	expected.SetTapNote( 1, 48, TAP_ORIGINAL_MINE );
	expected.SetTapNote( 3, 144, TAP_ORIGINAL_TAP );
	expected.AddHoldNote( 1, 192, 384, TAP_ORIGINAL_ROLL_HEAD );
	expected.SetTapNote( 0, 480, TAP_ORIGINAL_TAP );

	auto Replace = []( CStdString s, const CStdString &sFrom, const CStdString &sTo ) { s.Replace( sFrom, sTo ); return s; };
	const struct { const char *szName; CStdString sText; } aCases[] = {
		{ "plain", sPlain },
		{ "CR LF", Replace( sPlain, "\n", "\r\n" ) },
		{ "blank lines", Replace( sPlain, "\n", "\n\n" ) },
		{ "blanks around lines", "  " + Replace( sPlain, "\n", " \t\n  " ) },
		{ "no last line feed", sPlain.substr( 0, sPlain.size() - 1 ) },
		{ "upper case", Replace( sPlain, "m", "M" ) },
		{ "extra column", Replace( sPlain, "0001\n", "00010\n" ) },
		{ "roll ends on a blank-led line", Replace( sPlain, "0300", " 0300" ) },
		{ "roll starts on a blank-ended line", Replace( sPlain, "0400", "0400 " ) },
		// A keysound on an empty cell is dropped; the measure takes the long road.
		{ "bracketed cell", Replace( sPlain, "0001\n", "00[2]01\n" ) },
	};
	for( const auto &c : aCases )
	{
		NoteData nd;
		NoteDataUtil::LoadFromNoteText( nd, c.sText, 4 );
		EXPECT_EQ( nd, expected ) << c.szName;
	}
}

TEST( NoteText, MeasuresUseTheFewestLines )
{
	NoteData nd;
	nd.SetNumTracks( 2 );
	nd.SetTapNote( 0, 0, TAP_ORIGINAL_TAP );
	nd.SetTapNote( 1, 192 + 24, TAP_ORIGINAL_MINE );
	EXPECT_EQ( NoteDataUtil::GetNoteText( nd ), "10\n00\n00\n00\n,\n00\n0M\n00\n00\n00\n00\n00\n00\n" );
}

TEST( NoteText, MalformedPartsAreSkipped )
{
	NoteData nd;
	// A hold end without a hold, a hold never ended, an unknown code and a
	// measure of 5 lines (not a whole fraction of 192 rows).
	NoteDataUtil::LoadFromNoteText( nd, "3020\n0000\n1X00\n0000\n,\n1000\n0000\n0000\n0000\n0000", 4 );
	EXPECT_EQ( nd.GetNumTracks(), 4 );
	EXPECT_EQ( nd.GetTapNote( 0, 0 ).type, TapNote::empty );
	EXPECT_EQ( nd.GetTapNote( 2, 0 ).type, TapNote::empty );
	EXPECT_EQ( nd.GetTapNote( 0, 96 ).type, TapNote::tap );
	EXPECT_EQ( nd.GetTapNote( 1, 96 ).type, TapNote::empty );
	EXPECT_EQ( nd.GetTapNote( 0, 192 ).type, TapNote::tap ); // line 0 of 5 is still on a row
	EXPECT_EQ( nd.GetNumTapNotes(), 2 );

	// An attack that would never end (NaN or infinite seconds) lasts none.
	NoteDataUtil::LoadFromNoteText( nd, "A{drunk:nan}A{tipsy:inf}A{2x:-INF}A{boost:1.5}", 4 );
	for( int t = 0; t < 3; ++t )
	{
		EXPECT_EQ( nd.GetTapNote( t, 0 ).type, TapNote::attack ) << t;
		EXPECT_EQ( nd.GetTapNote( t, 0 ).fAttackDurationSeconds, 0 ) << t;
	}
	EXPECT_FLOAT_EQ( nd.GetTapNote( 3, 0 ).fAttackDurationSeconds, 1.5f );
}

// A row whose keysound "[" never closes is dropped whole, and named by
// FindMalformedRow; the rows around it read, and so does a cell whose
// braces its note kind ignores, as a plain note that outlives its row.
TEST( NoteText, ARowWithAnUnclosedKeysoundIsRefusedWhole )
{
	const struct { const char *szText, *szMalformed; std::vector<std::pair<int, int>> aTaps; } aCases[] = {
		{ "1[0\n0100\n0010\n0001\n,\n0000\n1000\n0000\n0000\n", "1[0", { { 0, 240 }, { 1, 48 }, { 2, 96 }, { 3, 144 } } },
		{ "1[2\n,\n0000\n", "1[2", {} },
		{ "1[2]00[0\n0001\n", "1[2]00[0", { { 3, 96 } } },
		{ "1{drunk:2}000\n,\n0100\n", "", { { 0, 0 }, { 1, 192 } } },
		{ "0010\n,\n1[]000\n", "", { { 0, 192 }, { 2, 0 } } },
	};
	for( const auto &c : aCases )
	{
		NoteData nd;
		NoteDataUtil::LoadFromNoteText( nd, c.szText, 4 );
		std::vector<std::pair<int, int>> aRead;
		for( int t = 0; t < 4; ++t )
			for( auto it = nd.begin( t ); it != nd.end( t ); ++it )
			{
				EXPECT_EQ( it->second.type, TapNote::tap ) << c.szText;
				aRead.push_back( { t, it->first } );
			}
		EXPECT_EQ( aRead, c.aTaps ) << c.szText;
		EXPECT_EQ( NoteDataUtil::FindMalformedRow( c.szText ), c.szMalformed ) << c.szText;
	}
}

// A chart long enough that its tracks are filled straight from the text
// rather than staged reads exactly as its short pieces do: every note kind,
// a hold across a measure line, a hold a note drops, a stray hold end and a
// hold never ended.
TEST( NoteText, ALongChartReadsAsItsPiecesDo )
{
	const CStdString sRich = NoteDataUtil::GetNoteText( MakeRichChart() );
	const CStdString sPiece = sRich + ",\n2000\n0000\n0000\n0000\n,\n1000\n0000\n0300\n0000\n,\n3000\n0000\n0000\n0000\n";
	NoteData piece;
	NoteDataUtil::LoadFromNoteText( piece, sPiece, 4 );
	int iPieceRows = 192; // measures end at ",\n" (the attack's text has a ", ")
	for( size_t i = sPiece.find( ",\n" ); i != CStdString::npos; i = sPiece.find( ",\n", i + 1 ) )
		iPieceRows += 192;

	const int iPieces = 300;
	CStdString sLong;
	NoteData expected;
	expected.SetNumTracks( 4 );
	for( int i = 0; i < iPieces; ++i )
	{
		sLong += (i ? ",\n" : "") + sPiece;
		expected.CopyRange( piece, 0, iPieceRows, i * iPieceRows );
	}
	sLong += ",\n0200\n";
	ASSERT_GT( std::count( sLong.begin(), sLong.end(), '\n' ), 100000 );

	NoteData nd;
	NoteDataUtil::LoadFromNoteText( nd, sLong, 4 );
	EXPECT_EQ( nd, expected );
	EXPECT_EQ( nd.GetTapNote( 3, 600 + 7 * iPieceRows ).sAttackModifiers, "2x, drunk" );
	EXPECT_EQ( NoteDataUtil::GetNoteText( nd ), NoteDataUtil::GetNoteText( expected ) );
}

TEST( RadarValues, TextFormAndXml )
{
	const CStdString s = "0.100,0.200,0.300,0.400,0.500,10.000,2.000,1.000,0.000,1.000,0.000";
	RadarValues rv;
	ASSERT_TRUE( rv.FromString( s ) );
	EXPECT_EQ( rv.ToString(), s );
	EXPECT_FLOAT_EQ( rv[RADAR_TAPS], 10 );

	RadarValues kept = rv;
	EXPECT_FALSE( kept.FromString( "1,2,3" ) );
	EXPECT_FALSE( kept.FromString( "0.1,0.2,0.3,0.4,0.5,10,2,1,0,1,x" ) );
	EXPECT_EQ( kept, rv );

	std::unique_ptr<XmlNode> pNode( rv.CreateNode() );
	EXPECT_EQ( pNode->m_sName, "RadarValues" );
	CStdString sValue;
	ASSERT_TRUE( pNode->GetChildValue( "Voltage", sValue ) );
	EXPECT_EQ( sValue, "0.200" );
	RadarValues loaded;
	loaded.LoadFromNode( pNode.get() );
	EXPECT_EQ( loaded, rv );

	RadarValues sum = rv;
	sum += rv;
	EXPECT_FLOAT_EQ( sum[RADAR_JUMPS], 4 );
	sum.MakeUnknown();
	EXPECT_FLOAT_EQ( sum[RADAR_ROLLS], -1 );
}

TEST( RadarValues, CountsAndBoundedShapes )
{
	const NoteData nd = MakeFixtureF();
	RadarValues rv;
	NoteDataUtil::CalculateRadarValues( nd, 2.5f, rv );
	EXPECT_FLOAT_EQ( rv[RADAR_TAPS], 4 ); // steps: rows with a tap or a hold head
	EXPECT_FLOAT_EQ( rv[RADAR_JUMPS], 3 );
	EXPECT_FLOAT_EQ( rv[RADAR_HOLDS], 1 );
	EXPECT_FLOAT_EQ( rv[RADAR_MINES], 1 );
	EXPECT_FLOAT_EQ( rv[RADAR_HANDS], 2 );
	EXPECT_FLOAT_EQ( rv[RADAR_ROLLS], 0 );
	EXPECT_FLOAT_EQ( rv[RADAR_STREAM], 8 / 2.5f / 9 );
	EXPECT_FLOAT_EQ( rv[RADAR_FREEZE], 96 / 240.0f );
	EXPECT_FLOAT_EQ( rv[RADAR_CHAOS], 0 ); // every note on the 4th grid

	// A dense chart saturates at 1; no music gives no shape.
	NoteData dense;
	dense.SetNumTracks( 4 );
	for( int r = 0; r < 192 * 8; r += 3 )
		dense.SetTapNote( r % 4, r, TAP_ORIGINAL_TAP );
	NoteDataUtil::CalculateRadarValues( dense, 10, rv );
	for( int rc = RADAR_STREAM; rc <= RADAR_CHAOS; ++rc )
		EXPECT_TRUE( rv[(RadarCategory) rc] >= 0 && rv[(RadarCategory) rc] <= 1 ) << rc;
	EXPECT_FLOAT_EQ( rv[RADAR_STREAM], 1 );
	NoteDataUtil::CalculateRadarValues( dense, 0, rv );
	EXPECT_FLOAT_EQ( rv[RADAR_STREAM], 0 );
	EXPECT_FLOAT_EQ( rv[RADAR_TAPS], 512 );
}

// Taps counts the steps a player is judged on, row by row, which is what the
// possible dance points are made of.
TEST( RadarValues, TapsCountTheJudgedRows )
{
	const struct { const char *szWhat; std::vector<std::pair<int, TapNote>> cells; int iTaps; } aCases[] = {
		{ "a jump is one step", { { 0, TAP_ORIGINAL_TAP }, { 1, TAP_ORIGINAL_TAP } }, 1 },
		{ "a hold head alone is a step", { { 0, TAP_ORIGINAL_HOLD_HEAD } }, 1 },
		{ "a roll head alone is a step", { { 0, TAP_ORIGINAL_ROLL_HEAD } }, 1 },
		{ "a tap beside a hold head is one step", { { 0, TAP_ORIGINAL_TAP }, { 2, TAP_ORIGINAL_HOLD_HEAD } }, 1 },
		{ "a hand of three is one step", { { 0, TAP_ORIGINAL_TAP }, { 1, TAP_ORIGINAL_TAP }, { 3, TAP_ORIGINAL_ROLL_HEAD } }, 1 },
		{ "a mine is no step", { { 0, TAP_ORIGINAL_MINE } }, 0 },
		{ "a mine beside a tap adds none", { { 0, TAP_ORIGINAL_MINE }, { 1, TAP_ORIGINAL_TAP } }, 1 },
	};
	for( const auto &c: aCases )
	{
		NoteData nd;
		nd.SetNumTracks( 4 );
		// The row twice, a beat apart.
		for( int iRow: { 0, 48 } )
			for( const auto &cell: c.cells )
			{
				if( cell.second.type == TapNote::hold_head )
					nd.AddHoldNote( cell.first, iRow, iRow + 24, cell.second );
				else
					nd.SetTapNote( cell.first, iRow, cell.second );
			}
		RadarValues rv;
		NoteDataUtil::CalculateRadarValues( nd, 10, rv );
		EXPECT_FLOAT_EQ( rv[RADAR_TAPS], 2 * c.iTaps ) << c.szWhat;
	}
}

TEST( RadarValues, Achieved )
{
	NoteData nd;
	nd.SetNumTracks( 4 );
	TapNote good = TAP_ORIGINAL_TAP, boo = TAP_ORIGINAL_TAP;
	good.result.tns = TNS_GOOD;
	boo.result.tns = TNS_BOO;
	nd.SetTapNote( 0, 0, good );
	nd.SetTapNote( 1, 0, good );
	nd.SetTapNote( 0, 48, good );
	nd.SetTapNote( 1, 48, boo );
	TapNote hold = TAP_ORIGINAL_HOLD_HEAD;
	hold.result.tns = TNS_PERFECT;
	hold.HoldResult.hns = HNS_OK;
	nd.AddHoldNote( 2, 96, 144, hold );
	TapNote mine = TAP_ORIGINAL_MINE;
	mine.result.tns = TNS_AVOID_MINE;
	nd.SetTapNote( 3, 96, mine );

	RadarValues possible, achieved;
	NoteDataUtil::CalculateRadarValues( nd, 4, possible );
	NoteDataWithScoring::CalculateAchievedRadarValues( nd, PLAYER_1, 4, achieved );
	EXPECT_FLOAT_EQ( achieved[RADAR_TAPS], 2 ); // the rows hit whole: the Good jump and the hold's head
	EXPECT_FLOAT_EQ( achieved[RADAR_JUMPS], 1 );
	EXPECT_FLOAT_EQ( achieved[RADAR_HOLDS], 1 );
	EXPECT_FLOAT_EQ( achieved[RADAR_MINES], 1 );
	EXPECT_FLOAT_EQ( achieved[RADAR_STREAM], possible[RADAR_STREAM] * 4 / 5 );
}
