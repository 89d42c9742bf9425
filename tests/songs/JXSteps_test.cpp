/*
 * Checks how charts pass through the JX loader and writer, within song files and as separate edit
 * files. A fixture with many kinds of notes is loaded, written and loaded again, and both the
 * songs and the texts must match. Other tests settle which charts are left out when writing, which
 * faulty ones are dropped or mended when reading, and how an edit finds its song by group and
 * folder name.
 */
#include "core/global.h"
#include "charts/NoteData.h"
#include "songs/formats/NotesLoaderJX.h"
#include "songs/formats/NotesWriterJX.h"
#include "core/RageUtil.h"
#include "songs/Song.h"
#include "SongTest.h"
#include "songs/SongUtil.h"
#include "charts/Steps.h"

class JXStepsTest: public SongTest { };

TEST_F( JXStepsTest, FixtureChartsRoundTrip )
{
	Song first;
	ASSERT_TRUE( JXLoader::LoadFromJXFile( Fixture( "full.jx" ), first ) );
	const std::vector<Steps *> &v = first.GetAllSteps();
	ASSERT_EQ( v.size(), 4u );
	// A colon also separates the fields of #NOTES, so this description shows that one inside a
	// field survives.
	EXPECT_EQ( v[1]->GetDescription(), "Lite: v2" );
	EXPECT_EQ( v[2]->m_StepsType, STEPS_TYPE_DANCE_DOUBLE );
	EXPECT_EQ( v[3]->GetDifficulty(), DIFFICULTY_EDIT );
	EXPECT_FLOAT_EQ( v[0]->GetRadarValues()[RADAR_STREAM], 0.5f );

	NoteData nd;
	v[0]->GetNoteData( nd );
	// Notes are addressed by track and row, with 192 rows to a measure. Row 2 * 192 + 96 is the
	// middle of the third measure.
	const TapNote &attack = nd.GetTapNote( 0, 2 * 192 + 96 );
	EXPECT_EQ( attack.type, TapNote::attack );
	EXPECT_EQ( attack.sAttackModifiers, "2x,drunk" );
	EXPECT_FLOAT_EQ( attack.fAttackDurationSeconds, 2.5f );
	EXPECT_EQ( nd.GetTapNote( 0, 2 * 192 ).iKeysoundIndex, 0 );
	EXPECT_TRUE( nd.GetTapNote( 3, 2 * 192 + 144 ).bKeysound );
	EXPECT_EQ( nd.GetTapNote( 1, 2 * 192 + 48 ).type, TapNote::autoKeysound );
	// A duration of 48 rows is a quarter of a measure.
	EXPECT_EQ( nd.GetTapNote( 0, 192 ).iDuration, 48 );
	EXPECT_EQ( nd.GetTapNote( 1, 192 + 96 ).subType, TapNote::hold_head_roll );
	// A 48th is 192 / 48 = 4 rows, so row 20 is the fifth one. It is no multiple of 12, 8 or 6, so
	// a grid of 16ths, 24ths or 32nds could not hold it.
	EXPECT_EQ( nd.GetTapNote( 1, 3 * 192 + 20 ).type, TapNote::tap ); // a 48th

	const CStdString sText = NotesWriterJX::GetJXText( first, false );
	Song second;
	ASSERT_TRUE( JXLoader::LoadFromJXFile( Write( "copy.jx", sText ), second ) );
	// An empty string means no difference was found. Comparing the texts as well shows that
	// writing is stable after one pass.
	EXPECT_EQ( SongUtil::GetFirstDifference( first, second ), "" );
	EXPECT_EQ( NotesWriterJX::GetJXText( second, false ), sText );
}

TEST_F( JXStepsTest, GeneratedAndProfileChartsAreNotWritten )
{
	Song song;
	Steps *pReal = new Steps;
	pReal->m_StepsType = STEPS_TYPE_DANCE_SINGLE;
	pReal->SetDifficulty( DIFFICULTY_HARD );
	pReal->SetNoteText( "1000\n0000\n0000\n0000\n" );
	song.AddSteps( pReal );
	Steps *pGenerated = new Steps;
	// This chart is derived from pReal and has no notes of its own to store.
	pGenerated->AutogenFrom( pReal, STEPS_TYPE_DANCE_DOUBLE );
	song.AddSteps( pGenerated );
	Steps *pEdit = new Steps;
	pEdit->m_StepsType = STEPS_TYPE_DANCE_SINGLE;
	pEdit->SetDifficulty( DIFFICULTY_EDIT );
	// An edit from a profile belongs to that profile's files, so the song file must not take it
	// in.
	pEdit->SetLoadedFromProfile( PROFILE_SLOT_PLAYER_1 );
	song.AddSteps( pEdit );

	for( bool bCache : { false, true } )
	{
		const CStdString sText = NotesWriterJX::GetJXText( song, bCache );
		std::vector<CStdString> asParts;
		SplitString( sText, "#NOTES:", asParts, false );
		// Splitting gives one piece more than there are #NOTES tags, so two pieces mean that just
		// the Hard chart was written, with or without the cache block.
		EXPECT_EQ( asParts.size(), 2u ) << bCache;
		EXPECT_NE( sText.find( "dance-single:\n     :\n     Hard:" ), CStdString::npos );
		// The charts come after the cache block.
		if( bCache )
			EXPECT_LT( sText.find( "// end cache tags" ), sText.find( "#NOTES:" ) );
	}
}

TEST_F( JXStepsTest, BadChartsAreSkippedOrMended )
{
	// An unknown steps type drops the whole chart. The second chart has a bad difficulty, meter
	// and radar row, yet it is kept, with Edit as its difficulty.
	const CStdString sFile = Write( "charts.jx",
		"#NOTES:bogus-type::Hard:5::1000;\n"
		"#NOTES:dance-single::Impossible:x:1,2:1000\n0000\n0000\n0000\n;\n" );
	Song song;
	ASSERT_TRUE( JXLoader::LoadFromJXFile( sFile, song ) );
	ASSERT_EQ( song.GetAllSteps().size(), 1u );
	EXPECT_EQ( song.GetAllSteps()[0]->GetDifficulty(), DIFFICULTY_EDIT );
	for( const char *sz : { "unknown steps type \"bogus-type\"", "unknown difficulty", "invalid meter", "invalid radar values" } )
		EXPECT_TRUE( LogHas( sz ) ) << sz;
	// Warnings name the file and the tag, so a bad chart can be traced.
	EXPECT_TRUE( LogHas( sFile + ": #NOTES: " ) );
}

TEST_F( JXStepsTest, EditsJoinTheSongTheyName )
{
	Song song;
	// The edit's "Group/Title" is matched against the group and the last folder of this path.
	song.m_sSongDir = "/Songs/Group/Title/";
	song.m_sGroupName = "Group";
	std::vector<Song *> apSongs = { &song };

	// The chart is never added to the song directly, so the one found there later must have come
	// from the edit file.
	Steps chart;
	chart.m_StepsType = STEPS_TYPE_DANCE_SINGLE;
	chart.SetDifficulty( DIFFICULTY_EDIT );
	chart.SetDescription( "Mine" );
	chart.SetNoteText( "1000\n0100\n0010\n0001\n" );
	ASSERT_TRUE( NotesWriterJX::WriteEditFile( m_Dir.VPath( "Edits/a.edit" ), song, chart ) );
	EXPECT_NE( m_Dir.ReadFile( "Edits/a.edit" ).find( "#SONG:Group/Title;" ), std::string::npos );

	ASSERT_TRUE( JXLoader::LoadEdit( m_Dir.VPath( "Edits/a.edit" ), PROFILE_SLOT_PLAYER_2, apSongs ) );
	ASSERT_EQ( song.GetAllSteps().size(), 1u );
	const Steps *pEdit = song.GetAllSteps()[0];
	// The slot comes from the caller of LoadEdit, not from the file.
	EXPECT_EQ( pEdit->GetLoadedFromProfileSlot(), PROFILE_SLOT_PLAYER_2 );
	EXPECT_EQ( pEdit->GetDescription(), "Mine" );
	// Equal hashes show that the notes came through the file unchanged.
	EXPECT_EQ( pEdit->GetHash(), chart.GetHash() );

	// Each text has one fault: an unknown song, a difficulty other than Edit, a song name without
	// its group, or no chart at all.
	const struct { const char *szText, *szWarning; } aBad[] = {
		{ "#SONG:Group/Other;\n#NOTES:dance-single:x:Edit:1::1000;", "no song \"Group/Other\"" },
		{ "#SONG:Group/Title;\n#NOTES:dance-single:x:Hard:1::1000;", "must have the difficulty Edit" },
		{ "#SONG:Title;\n#NOTES:dance-single:x:Edit:1::1000;", "is not \"group/song\"" },
		{ "#SONG:Group/Title;", "#NOTES: missing" },
	};
	for( const auto &c : aBad )
	{
		EXPECT_FALSE( JXLoader::LoadEdit( Write( "Edits/bad.edit", c.szText ), PROFILE_SLOT_PLAYER_1, apSongs ) ) << c.szText;
		EXPECT_TRUE( LogHas( c.szWarning ) ) << c.szWarning;
	}
	// Still the one chart from before, so no refused edit left anything in the song.
	EXPECT_EQ( song.GetAllSteps().size(), 1u );
}
