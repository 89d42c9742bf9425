/*
 * Checks the GMD writer in its three forms, the GMD reader, and the choice of reader for a song
 * folder. One song built by MakeSong goes through each written form and is loaded again, or its
 * text is inspected directly. The folder tests write small or empty files, flush the directory
 * cache and then ask NotesLoader::MakeLoader, so what counts there is the file extensions and not
 * what the files hold.
 */
#include "core/global.h"
#include "FormatsTest.h"
#include "charts/GameManager.h"
#include "songs/formats/NotesLoaderBMS.h"
#include "songs/formats/NotesLoaderDWI.h"
#include "songs/formats/NotesLoaderGMD.h"
#include "songs/formats/NotesLoaderJX.h"
#include "songs/formats/NotesLoaderKSF.h"
#include "songs/formats/NotesWriterGMD.h"
#include <gtest/gtest.h>
#include <memory>
#include <typeinfo>

class GMDTest: public FormatsTest
{
protected:
	// A song with tempo changes, a stop, a keysound whose name holds a comma
	// and a chart of taps, a hold, a mine and an attack whose modifiers hold
	// a blank and a comma.
	static void MakeSong( Song &song )
	{
		song.m_sMainTitle = "Segments";
		song.m_vsKeysoundFile = { "kick,1.wav" };
		song.m_Timing.SetBPMAtBeat( 0, 140 );
		song.m_Timing.SetBPMAtBeat( 8, 70 );
		song.m_Timing.SetStopAtBeat( 2, 0.75f );
		song.m_Timing.m_fBeat0OffsetInSeconds = 0.25f;
		NoteData nd;
		nd.SetNumTracks( 4 );
		nd.SetTapNote( 0, 0, TAP_ORIGINAL_TAP );
		nd.SetTapNote( 3, 12, TAP_ORIGINAL_MINE );
		// Starts in measure 0 and ends in measure 1 at row 240, so its two ends are written in
		// different measures.
		nd.AddHoldNote( 1, 48, 240, TAP_ORIGINAL_HOLD_HEAD );
		TapNote attack = TAP_ORIGINAL_ATTACK;
		attack.sAttackModifiers = "1.5x, drunk";
		attack.fAttackDurationSeconds = 10;
		// Row 400 is 16 rows into measure 2, which makes that measure need twelve lines of 16 rows
		// each.
		nd.SetTapNote( 2, 400, attack );
		Steps *p = new Steps;
		p->m_StepsType = STEPS_TYPE_DANCE_SINGLE;
		p->SetDifficulty( DIFFICULTY_HARD );
		p->SetMeter( 9 );
		p->SetNoteData( nd );
		song.AddSteps( p );
	}
};

TEST_F( GMDTest, EachFormWritesAndReadsBack )
{
	Song song;
	MakeSong( song );
	// One loader must read all three forms. The skeleton carries the header and timing but no
	// charts, so its loop pass stops before the note comparison.
	const struct { bool (*fnWrite)( const CStdString &, const Song & ); bool bCharts; } aForms[] = {
		{ NotesWriterGMD::Write, true }, { NotesWriterGMD::WriteSegmented, true }, { NotesWriterGMD::WriteSkeleton, false },
	};
	for( const auto &form : aForms )
	{
		const CStdString sPath = m_Dir.VPath( "song.gmd" );
		ASSERT_TRUE( form.fnWrite( sPath, song ) );
		Song back;
		ASSERT_TRUE( GMDLoader::LoadFromGMDFile( sPath, back ) );
		EXPECT_EQ( back.m_sMainTitle, "Segments" );
		EXPECT_EQ( back.m_vsKeysoundFile, song.m_vsKeysoundFile );
		EXPECT_EQ( back.m_Timing, song.m_Timing );
		if( !form.bCharts )
		{
			EXPECT_TRUE( back.GetAllSteps().empty() );
			continue;
		}
		ASSERT_EQ( back.GetAllSteps().size(), 1u ) << m_Dir.ReadFile( "song.gmd" );
		NoteData a, b;
		song.GetAllSteps()[0]->GetNoteData( a );
		back.GetAllSteps()[0]->GetNoteData( b );
		// Whole NoteData is compared instead of DumpSteps text, because the dump shows an attack
		// only as "?" and would miss a lost modifier or duration.
		EXPECT_TRUE( a == b ) << m_Dir.ReadFile( "song.gmd" );
		EXPECT_EQ( back.GetAllSteps()[0]->GetMeter(), 9 );
	}
	// A form that reads back correctly but makes the loader complain still fails here.
	EXPECT_FALSE( LogHas( "WARNING" ) ) << Log();
}

TEST_F( GMDTest, SegmentedFormPutsEachMeasureOnOneLine )
{
	Song song;
	MakeSong( song );
	// In measure 0 the mine at row 12 calls for 16ths, so the line has sixteen groups of 12 rows:
	// the tap is in the first, the mine in the second, and the hold head at row 48 in the fifth.
	const CStdString sText = NotesWriterGMD::GetGMDText( song, NotesWriterGMD::FORM_SEGMENTED );
	// Measure 0: rows at 16ths (a mine on the second), measure 2: the attack.
	EXPECT_NE( sText.find( "\n1000 000M 0000 0000 0200 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000,\n" ), CStdString::npos ) << sText;
	// The comma among the modifiers stays bare, while the colon before the duration carries a
	// backslash.
	EXPECT_NE( sText.find( "0000 00A{1.5x, drunk\\:10.000}0" ), CStdString::npos ) << sText;
	// Values are rewritten with their escapes as they were, not escaped again.
	EXPECT_NE( sText.find( "#KEYSOUNDS:kick\\,1.wav;" ), CStdString::npos ) << sText;
	// The header is written as the normal form writes it.
	const CStdString sNormal = NotesWriterGMD::GetGMDText( song, NotesWriterGMD::FORM_NORMAL );
	// The normal form has a comment line before its chart, so its header is cut at the blank line
	// there, keeping one newline; the segmented form is cut at the #NOTES tag.
	EXPECT_EQ( sText.substr( 0, sText.find( "#NOTES" ) ), sNormal.substr( 0, sNormal.find( "\n\n//" ) + 1 ) );
}

TEST_F( GMDTest, ReaderChoiceFollowsTheFormatOrder )
{
	// The rows fix the precedence jx, dwi, bms, ksf, gmd. A folder with several formats gets the
	// first of them, and bme and bml count as bms. Without a chart file no loader is returned.
	const struct { std::vector<const char *> aFiles; const std::type_info *pType; } aCases[] = {
		{ { "a.jx", "a.dwi" }, &typeid( JXLoader ) },
		{ { "a.dwi" }, &typeid( DWILoader ) },
		{ { "a.dwi", "b.bms", "c.ksf", "d.gmd" }, &typeid( DWILoader ) },
		{ { "b.bme", "c.ksf" }, &typeid( BMSLoader ) },
		{ { "c.bml" }, &typeid( BMSLoader ) },
		{ { "c.ksf", "d.gmd" }, &typeid( KSFLoader ) },
		{ { "d.gmd" }, &typeid( GMDLoader ) },
		{ { "a.jx", "d.gmd" }, &typeid( JXLoader ) },
		{ { "music.ogg" }, nullptr },
	};
	// The folders are all made first and the listings cached while they were
	// being made are dropped: each Write flushes only its own folder.
	for( size_t i = 0; i < ARRAYLEN( aCases ); ++i )
		for( const char *szFile : aCases[i].aFiles )
			Write( ssprintf( "Songs/Group/Song%d/", (int) i ) + szFile, "" );
	FILEMAN->FlushDirCache( m_Dir.VPath() );
	int iFolder = 0;
	for( const auto &c : aCases )
	{
		// The counter must follow the table in the same order as the loop that made the folders,
		// or a case would look into another's folder.
		const std::string sDir = ssprintf( "Songs/Group/Song%d/", iFolder++ );
		std::unique_ptr<NotesLoader> pLoader( NotesLoader::MakeLoader( m_Dir.VPath( sDir ) ) );
		if( c.pType == nullptr )
			EXPECT_EQ( pLoader, nullptr ) << sDir;
		else
		{
			// The check must stop the test here: typeid on a null pointer's target throws.
			ASSERT_NE( pLoader, nullptr ) << sDir;
			// Applied to the object and not to the pointer, typeid gives the class that was really
			// created.
			EXPECT_EQ( typeid( *pLoader ), *c.pType ) << sDir;
		}
	}
}

TEST_F( GMDTest, SeveralFilesOfAOneFileFormatFailWithAWarningNamingTheFolder )
{
	for( const char *szExt : { "dwi", "gmd" } )
	{
		Write( ssprintf( "Songs/Group/Two%s/a.%s", szExt, szExt ), "#TITLE:a;" );
		Write( ssprintf( "Songs/Group/Two%s/b.%s", szExt, szExt ), "#TITLE:b;" );
	}
	FILEMAN->FlushDirCache( m_Dir.VPath() );
	for( const char *szExt : { "dwi", "gmd" } )
	{
		const std::string sDir = ssprintf( "Songs/Group/Two%s/", szExt );
		std::unique_ptr<NotesLoader> pLoader( NotesLoader::MakeLoader( m_Dir.VPath( sDir ) ) );
		// Two files of one format do not stop a loader from being chosen; the refusal comes only
		// when it loads the folder.
		ASSERT_NE( pLoader, nullptr );
		Song song;
		EXPECT_FALSE( pLoader->LoadFromDir( m_Dir.VPath( sDir ), song ) );
		EXPECT_TRUE( LogHas( "Song folder '" + m_Dir.VPath( sDir ) + "' holds 2 chart files" ) ) << Log();
	}
}
