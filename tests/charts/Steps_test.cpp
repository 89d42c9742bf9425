/*
 * Checks the chart object that wraps notes with a type, difficulty, meter and description, and the
 * sorting, lookup keys and attacks used with it. Notes go in as cells or as text and come back as
 * either; the hash is taken from the text without blanks and tells apart charts that agree in
 * their other fields. A chart may give up its text and read it again from its file, so the file
 * must still hold it. Two tests touch state shared by the whole program, a key cache and a
 * modifier check, and clear it before they end.
 */
#include "core/global.h"
#include "charts/Attack.h"
#include "charts/GameManager.h"
#include "charts/NoteData.h"
#include "charts/NoteDataUtil.h"
#include "charts/RadarValues.h"
#include "core/RageUtil.h"
#include "songs/Song.h"
#include "charts/Steps.h"
#include "songs/StepsKey.h"
#include "charts/StepsUtil.h"
#include "config/XmlFile.h"
#include "ChartFixtures.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <memory>

namespace
{
// The chart is allocated with new and left to the caller, which puts it in a unique_ptr or adds it
// to a Song. Radar values are not worked out here.
Steps *MakeSteps( StepsType st, Difficulty dc, int iMeter, const CStdString &sDescription, const NoteData &nd )
{
	Steps *pSteps = new Steps;
	pSteps->m_StepsType = st;
	pSteps->SetDifficulty( dc );
	pSteps->SetMeter( iMeter );
	pSteps->SetDescription( sDescription );
	pSteps->SetNoteData( nd );
	return pSteps;
}

NoteData OneTap( int iTracks, int iTrack, int iRow )
{
	NoteData nd;
	nd.SetNumTracks( iTracks );
	nd.SetTapNote( iTrack, iRow, TAP_ORIGINAL_TAP );
	return nd;
}

// Writes one chart entry with a fixed meter of 5 and eleven zero radar values. Charts looked up in
// such a file keep the default meter of 0 and are still found, so the meter takes no part in the
// match.
CStdString NotesValue( const char *szType, const char *szDescription, const char *szDifficulty, const CStdString &sText )
{
	return ssprintf( "#NOTES:\n     %s:\n     %s:\n     %s:\n     5:\n     0.000,0.000,0.000,0.000,0.000,0.000,0.000,0.000,0.000,0.000,0.000:\n%s;\n",
		szType, szDescription, szDifficulty, sText.c_str() );
}
}

TEST( Steps, NewChartDefaults )
{
	Steps steps;
	EXPECT_EQ( steps.m_StepsType, 29 );
	EXPECT_EQ( steps.GetDifficulty(), 7 );
	EXPECT_EQ( steps.GetMeter(), 0 );
	EXPECT_EQ( steps.GetLoadedFromProfileSlot(), 4 );
	EXPECT_EQ( steps.GetDescription(), "" );
	EXPECT_FALSE( steps.IsAutogen() );
	EXPECT_EQ( steps.GetOriginal(), &steps );

	steps.SetDifficulty( DIFFICULTY_EDIT );
	EXPECT_FALSE( steps.IsPlayerEdit() );
	steps.SetLoadedFromProfile( PROFILE_SLOT_PLAYER_2 );
	EXPECT_TRUE( steps.IsPlayerEdit() );
	steps.SetLoadedFromProfile( PROFILE_SLOT_MACHINE );
	EXPECT_FALSE( steps.IsPlayerEdit() );
}

TEST( Steps, AutogenShowsTheParentWidened )
{
	std::unique_ptr<Steps> pParent( MakeSteps( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_HARD, 9, "parent", OneTap( 4, 3, 48 ) ) );
	pParent->CalculateRadarValues( 60 );
	Steps gen;
	// gen answers from the parent by pointer, so pParent is declared first and destroyed last. Its
	// own radar values and hash stay unknown and 0, even after CalculateRadarValues; callers go
	// through GetOriginal for them.
	gen.AutogenFrom( pParent.get(), STEPS_TYPE_DANCE_DOUBLE );
	EXPECT_TRUE( gen.IsAutogen() );
	EXPECT_EQ( gen.GetOriginal(), pParent.get() );
	EXPECT_EQ( gen.GetMeter(), 9 );
	EXPECT_EQ( gen.GetDifficulty(), DIFFICULTY_HARD );
	EXPECT_EQ( gen.GetDescription(), "parent" );
	RadarValues unknown;
	unknown.MakeUnknown();
	EXPECT_EQ( gen.GetRadarValues(), unknown );
	gen.CalculateRadarValues( 60 );
	EXPECT_EQ( gen.GetRadarValues(), unknown );
	EXPECT_EQ( gen.GetOriginal()->GetRadarValues()[RADAR_TAPS], 1 );
	EXPECT_EQ( gen.GetHash(), 0u );

	// Widened, not doubled: the parent's Right is played once, on the first
	// pad in the first measure (each measure moves on to the next pad).
	NoteData nd;
	gen.GetNoteData( nd );
	ASSERT_EQ( nd.GetNumTracks(), 8 );
	EXPECT_EQ( nd.GetTapNote( 3, 48 ).type, TapNote::tap );
	EXPECT_EQ( nd.GetNumNonEmptyCells(), 1 );

	// Setting a field makes the copy its own chart; the parent keeps its values.
	gen.SetMeter( 3 );
	EXPECT_FALSE( gen.IsAutogen() );
	EXPECT_EQ( gen.GetMeter(), 3 );
	EXPECT_EQ( pParent->GetMeter(), 9 );
	EXPECT_EQ( gen.GetDescription(), "parent" );
}

TEST( Steps, NoteTextRoundTripAndHash )
{
	NoteData rich = MakeFixtureF();
	TapNote attack = TAP_ORIGINAL_ATTACK;
	attack.sAttackModifiers = "2x";
	attack.fAttackDurationSeconds = 3;
	// Row 7 fits no grid coarser than single rows, and the attack, roll and keysound carry data
	// beyond a cell's type, so the text has to keep all of it for back to equal rich.
	rich.SetTapNote( 2, 7, attack );
	rich.AddHoldNote( 3, 300, 400, TAP_ORIGINAL_ROLL_HEAD );
	TapNote sound = TAP_ORIGINAL_TAP;
	sound.bKeysound = true;
	sound.iKeysoundIndex = 4;
	rich.SetTapNote( 1, 500, sound );

	std::unique_ptr<Steps> pSteps( MakeSteps( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_HARD, 5, "", rich ) );
	const CStdString sText = pSteps->GetNoteText();
	Steps fromText;
	fromText.m_StepsType = STEPS_TYPE_DANCE_SINGLE;
	fromText.SetNoteText( sText );
	NoteData back;
	fromText.GetNoteData( back );
	EXPECT_EQ( back, rich );
	EXPECT_EQ( fromText.GetHash(), pSteps->GetHash() );

	Steps indented;
	indented.m_StepsType = STEPS_TYPE_DANCE_SINGLE;
	indented.SetNoteText( "\r\n\t  " + sText );
	EXPECT_EQ( indented.GetHash(), pSteps->GetHash() );
	indented.SetNoteText( "0001\n" + sText );
	EXPECT_NE( indented.GetHash(), pSteps->GetHash() );
}

// The hash skips every blank wherever it falls, the blocks of text read at
// once included: texts of every length up to a few blocks and a long one,
// blanks dense, sparse and absent, bytes above 127 and NULs among them.
TEST( Steps, TheHashIsTheCRCOfTheTextWithoutBlanks )
{
	// The first five are the plain note characters drawn by CHARS[Next() % 5]; then the six
	// blanks; then bytes to keep, with 0x08 and 0x0E sitting just outside the blank range 0x09 to
	// 0x0D.
	static const char CHARS[] = { '0', '1', '2', 'M', ',', '\n', '\r', ' ', '\t', '\v', '\f', '\xC3', '\xA9', '\0', '\x08', '\x0E' };
	unsigned uSeed = 93;
	// The fixed seed gives the same texts on every run, so a failure can be repeated. The shift
	// drops the low bits, which repeat soonest in such a generator.
	auto Next = [&] { uSeed = uSeed * 1103515245u + 12345u; return uSeed >> 16; };
	std::vector<std::string> asTexts;
	// 71 lengths times 4 spacings give 284 texts. 0 means no blanks, 1 draws from all of CHARS, 3
	// and 5 put a newline at each index divisible by them.
	for( size_t iLen = 0; iLen <= 70; ++iLen )
		for( int iBlankEvery: { 0, 1, 3, 5 } )
		{
			std::string s;
			for( size_t i = 0; i < iLen; ++i )
				s += iBlankEvery == 1 ? CHARS[Next() % sizeof(CHARS)] :
					(iBlankEvery != 0 && i % iBlankEvery == 0) ? '\n' : CHARS[Next() % 5];
			asTexts.push_back( s );
		}
	asTexts.push_back( std::string( 9000, '1' ) );
	std::string sRows;
	while( sRows.size() < 20000 )
		sRows += "0100\n0010\r\n,  \n";
	asTexts.push_back( sRows );
	for( const std::string &s: asTexts )
	{
		std::string sKept;
		for( char c: s )
			if( !(c == ' ' || (c >= '\t' && c <= '\r')) )
				sKept += c;
		Steps steps;
		steps.m_StepsType = STEPS_TYPE_DANCE_SINGLE;
		steps.SetNoteText( CStdString( s ) );
		EXPECT_EQ( steps.GetHash(), GetCRC32( 0, sKept.data(), sKept.size() ) ) << s.size();
	}
}

// Radar values as charts write them: eleven fields, blanks around each.
TEST( RadarValues, FromStringTakesExactlyElevenFiniteFields )
{
	const std::string sLong = "0.5" + std::string( 80, '0' );
	const struct { std::string sText; bool bOK; float fFirst, fLast; } aCases[] = {
		{ "0.430,0.438,0.000,0.120,0.000,164.000,0.000,10.000,0.000,0.000,0.25", true, 0.43f, 0.25f },
		{ " 1 ,\t2,3,4,5,6,7,8,9,10,\n11\r\n", true, 1, 11 },
		{ sLong + ",1,1,1,1,1,1,1,1,1," + sLong, true, 0.5f, 0.5f },
		{ "1,1,1,1,1,1,1,1,1,1", false, 0, 0 },
		{ "1,1,1,1,1,1,1,1,1,1,1,1", false, 0, 0 },
		{ "1,1,1,1,1,1,1,1,1,1,1,", false, 0, 0 },
		{ "1,1,1,1,,1,1,1,1,1,1", false, 0, 0 },
		{ "1,1,1,1, ,1,1,1,1,1,1", false, 0, 0 },
		{ "1,1,1,1,1x,1,1,1,1,1,1", false, 0, 0 },
		{ "1,1,1,1,1,1,1,1,1,1,nan", false, 0, 0 },
		{ "", false, 0, 0 },
	};
	for( const auto &c: aCases )
	{
		RadarValues rv;
		// A refused string must leave the first field at 0 even where its first number reads as 1,
		// so nothing of it shows through there.
		rv.Zero();
		EXPECT_EQ( rv.FromString( c.sText ), c.bOK ) << c.sText;
		EXPECT_FLOAT_EQ( rv[(RadarCategory) 0], c.fFirst ) << c.sText;
		EXPECT_FLOAT_EQ( rv[(RadarCategory) (NUM_RADAR_CATEGORIES - 1)], c.fLast ) << c.sText;
	}
}

TEST( Steps, CompressedChartsAreReadAgainFromTheirFile )
{
	TestDir dir;
	NoteData a = OneTap( 4, 0, 0 ), b = OneTap( 4, 2, 96 );
	const CStdString sTextA = NoteDataUtil::GetNoteText( a ), sTextB = NoteDataUtil::GetNoteText( b );
	// Two Edit charts alike but for their notes: the hash tells them apart.
	dir.WriteFile( "song.jx", "#TITLE:x;\n" + NotesValue( "dance-single", "mine", "Edit", sTextA ) +
		NotesValue( "dance-single", "mine", "Edit", sTextB ) );

	Steps steps;
	steps.m_StepsType = STEPS_TYPE_DANCE_SINGLE;
	steps.SetDifficulty( DIFFICULTY_EDIT );
	steps.SetDescription( "mine" );
	steps.SetNoteText( sTextB );
	steps.SetFilename( dir.VPath( "song.jx" ) );
	// The file holds this chart's notes, so Compress may drop the text and GetNoteData reads it
	// back. Chart A comes first in the file with the same difficulty and description; getting b
	// shows that the hash chose.
	steps.Compress();
	NoteData back;
	steps.GetNoteData( back );
	EXPECT_EQ( back, b );
	steps.Compress();
	Steps reread;
	reread.m_StepsType = STEPS_TYPE_DANCE_SINGLE;
	reread.SetNoteText( steps.GetNoteText() );
	EXPECT_EQ( reread.GetHash(), steps.GetHash() );

	// The text went with compression: a file without the chart gives no notes.
	Steps gone = steps;
	// Chart A still matches by type, difficulty and description, yet its notes must not be taken
	// for the lost ones: the result is 4 empty tracks.
	dir.WriteFile( "song.jx", NotesValue( "dance-single", "mine", "Edit", sTextA ) );
	gone.GetNoteData( back );
	EXPECT_EQ( back.GetNumTracks(), 4 );
	EXPECT_TRUE( back.IsEmpty() );

	// Notes the file does not hold are kept through compression.
	Steps edited = reread;
	edited.SetFilename( dir.VPath( "song.jx" ) );
	edited.SetNoteData( OneTap( 4, 1, 48 ) );
	edited.Compress();
	edited.GetNoteData( back );
	EXPECT_EQ( back, OneTap( 4, 1, 48 ) );

	// A chart of another format keeps its text.
	Steps other;
	other.m_StepsType = STEPS_TYPE_DANCE_SINGLE;
	other.SetNoteText( sTextA );
	other.SetFilename( dir.VPath( "song.dwi" ) );
	other.Compress();
	other.GetNoteData( back );
	EXPECT_EQ( back, a );
}

TEST( Steps, LightsChartsKeepTheirNotesAndBlankChartsHaveTheirTracks )
{
	std::unique_ptr<Steps> pLights( MakeSteps( STEPS_TYPE_LIGHTS_CABINET, DIFFICULTY_MEDIUM, 1, "", OneTap( 8, 5, 0 ) ) );
	// The lights chart must hold on to its notes in memory, as this path has no file to read them
	// from again.
	pLights->SetFilename( "/nowhere/song.jx" );
	pLights->Compress();
	NoteData nd;
	pLights->GetNoteData( nd );
	EXPECT_EQ( nd, OneTap( 8, 5, 0 ) );

	Steps blank;
	blank.CreateBlank( STEPS_TYPE_PUMP_DOUBLE );
	blank.GetNoteData( nd );
	EXPECT_EQ( nd.GetNumTracks(), 10 );
	EXPECT_TRUE( nd.IsEmpty() );

	Steps copy;
	copy.CopyFrom( pLights.get(), STEPS_TYPE_DANCE_SINGLE, 30 );
	copy.GetNoteData( nd );
	EXPECT_EQ( nd.GetNumTracks(), 4 );
	EXPECT_EQ( nd.GetNumNonEmptyCells(), 1 );
	EXPECT_EQ( copy.GetRadarValues()[RADAR_TAPS], 1 );
}

TEST( StepsUtil, SortStepsByDifficulty )
{
	const NoteData nd = OneTap( 4, 0, 0 );
	std::vector<std::unique_ptr<Steps>> apOwned;
	std::vector<Steps *> apSteps;
	static const struct { Difficulty dc; int iMeter; const char *szDescription; } aIn[] = {
		{ DIFFICULTY_HARD, 9, "" }, { DIFFICULTY_EASY, 3, "" }, { DIFFICULTY_HARD, 8, "" },
		{ DIFFICULTY_HARD, 8, "b" }, { DIFFICULTY_HARD, 8, "a" }, { DIFFICULTY_HARD, 8, "A" } };
	// Charts are owned in input order and sorted through plain pointers, so an expected index
	// names a row of aIn. Sharing one NoteData gives them equal radar values.
	for( const auto &in : aIn )
	{
		apOwned.emplace_back( MakeSteps( STEPS_TYPE_DANCE_SINGLE, in.dc, in.iMeter, in.szDescription, nd ) );
		apOwned.back()->CalculateRadarValues( 10 );
		apSteps.push_back( apOwned.back().get() );
	}
	StepsUtil::SortStepsByDifficulty( apSteps );
	// Meter 3 comes first, then the 8s by description, empty before a, A and b, and the 9 last;
	// meter outranks description, since the 9 has an empty one.
	const int aiExpected[] = { 1, 2, 4, 5, 3, 0 }; // "a" and "A" tie and keep their order
	for( int i = 0; i < 6; ++i )
		EXPECT_EQ( apSteps[i], apOwned[aiExpected[i]].get() ) << i;

	StepsUtil::SortStepsByDescription( apSteps );
	EXPECT_EQ( apSteps[3]->GetDescription(), "a" );
	EXPECT_EQ( apSteps[4]->GetDescription(), "A" );
	EXPECT_EQ( apSteps[5]->GetDescription(), "b" );
}

TEST( StepsUtil, ConvertTracksFoldsByPosition )
{
	NoteData dbl;
	dbl.SetNumTracks( 8 );
	dbl.SetTapNote( 0, 0, TAP_ORIGINAL_TAP );     // left pad's Left
	dbl.SetTapNote( 4, 48, TAP_ORIGINAL_TAP );    // right pad's Left
	dbl.AddHoldNote( 7, 96, 192, TAP_ORIGINAL_HOLD_HEAD );
	NoteData single;
	// Tracks 4 and 7 fold onto 0 and 3, so each arrow keeps its place on the pad. The three notes
	// start at different rows, so none meets another here.
	StepsUtil::ConvertTracks( dbl, STEPS_TYPE_DANCE_DOUBLE, STEPS_TYPE_DANCE_SINGLE, single );
	ASSERT_EQ( single.GetNumTracks(), 4 );
	EXPECT_EQ( single.GetTapNote( 0, 0 ).type, TapNote::tap );
	EXPECT_EQ( single.GetTapNote( 0, 48 ).type, TapNote::tap );
	EXPECT_EQ( single.GetTapNote( 3, 96 ).iDuration, 96 );
}

TEST( StepsKey, EditKeysAndXml )
{
	Song song;
	Steps *pHard = MakeSteps( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_HARD, 8, "", OneTap( 4, 0, 0 ) );
	// The two edits agree in everything but the note's track, so just the hash can tell their keys
	// apart.
	Steps *pEdit1 = MakeSteps( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_EDIT, 8, "same", OneTap( 4, 1, 0 ) );
	Steps *pEdit2 = MakeSteps( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_EDIT, 8, "same", OneTap( 4, 2, 0 ) );
	for( Steps *p : { pHard, pEdit1, pEdit2 } )
		song.AddSteps( p );

	StepsKey k1, k2, kHard;
	k1.FromSteps( pEdit1 );
	k2.FromSteps( pEdit2 );
	kHard.FromSteps( pHard );
	EXPECT_NE( k1, k2 );
	EXPECT_TRUE( k1 < k2 || k2 < k1 );
	EXPECT_EQ( k2.ToSteps( &song ), pEdit2 );
	EXPECT_EQ( kHard.ToSteps( &song ), pHard );
	EXPECT_EQ( kHard.m_sDescription, "" );

	for( const StepsKey &key : { k1, kHard } )
	{
		std::unique_ptr<XmlNode> pNode( key.CreateNode() );
		EXPECT_EQ( pNode->m_sName, "Steps" );
		EXPECT_EQ( pNode->GetAttr( "Hash" ) != nullptr, key.m_Difficulty == DIFFICULTY_EDIT );
		XmlNode read;
		ASSERT_TRUE( read.LoadFromString( pNode->GetXML() ) );
		StepsKey back;
		back.LoadFromNode( &read );
		EXPECT_EQ( back, key );
	}

	XmlNode bad( "Steps" );
	bad.AppendAttr( "StepsType", "nonsense" );
	bad.AppendAttr( "Difficulty", "Hard" );
	StepsKey invalid;
	invalid.LoadFromNode( &bad );
	EXPECT_FALSE( invalid.IsValid() );
	EXPECT_EQ( invalid.ToSteps( &song ), nullptr );
	// The cache is shared by all keys and would outlast this song, so it is emptied before the
	// song is destroyed.
	StepsKey::ClearCache();
}

TEST( Attack, DefaultsEqualityAndBeats )
{
	const Attack a;
	EXPECT_EQ( a.level, 0 );
	EXPECT_EQ( a.fStartSecond, -1 );
	EXPECT_EQ( a.fSecsRemaining, 0 );
	EXPECT_EQ( a.sModifiers, "" );
	EXPECT_FALSE( a.bOn );
	EXPECT_FALSE( a.bGlobal );
	EXPECT_TRUE( a.bShowInAttackList );
	EXPECT_EQ( a.iTargetSlot, -1 );

	const Attack b( ATTACK_LEVEL_2, 4, 2, "drunk", false, false, true, 1 );
	EXPECT_NE( a, b );
	Attack c = b;
	EXPECT_EQ( c, b );
	c.iTargetSlot = -1;
	EXPECT_NE( c, b );

	Song song;
	song.m_Timing.AddBPMSegment( BPMSegment( 0, 120 ) ); // two beats a second
	float fStart, fEnd;
	// Seconds 4 to 4 + 2 at two beats a second are beats 8 to 12. A start of -1 means from the
	// given beat: 20, plus 3 s or 6 beats, ends at 26.
	b.GetAttackBeats( song.m_Timing, 0, fStart, fEnd );
	EXPECT_FLOAT_EQ( fStart, 8 );
	EXPECT_FLOAT_EQ( fEnd, 12 );
	const Attack now( ATTACK_LEVEL_1, -1, 3, "tipsy", false, false );
	now.GetAttackBeats( song.m_Timing, 20, fStart, fEnd );
	EXPECT_FLOAT_EQ( fStart, 20 );
	EXPECT_FLOAT_EQ( fEnd, 26 );

	AttackArray aa;
	aa.push_back( b );
	EXPECT_FALSE( aa.ContainsTransformOrTurn() );
	// The check for transforms goes through a function set for the whole program, so it is taken
	// out again at the end, or later tests would still meet it.
	SetModifiersTransformTest( []( const CStdString &s ) { return s == "mirror"; } );
	EXPECT_FALSE( aa.ContainsTransformOrTurn() );
	aa.push_back( Attack( 0, 1, 1, "mirror", false, false ) );
	EXPECT_TRUE( aa.ContainsTransformOrTurn() );
	SetModifiersTransformTest( nullptr );
}
