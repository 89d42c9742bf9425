// Song-record behaviour the other song tests leave out: the Lua views timed
// by a song, the chart-key cache across songs, re-reading a file into a
// song, and the record's failed assertions.
#include "core/global.h"
#include "songs/formats/NotesLoaderJX.h"
#include "config/PrefsManager.h"
#include "songs/Song.h"
#include "SongTest.h"
#include "songs/SongUtil.h"
#include "charts/Steps.h"
#include "songs/StepsKey.h"
#include <new>

namespace
{
Steps *HardChart( const char *szNotes )
{
	Steps *pSteps = new Steps;
	pSteps->m_StepsType = STEPS_TYPE_DANCE_SINGLE;
	pSteps->SetDifficulty( DIFFICULTY_HARD );
	pSteps->SetNoteText( szNotes );
	return pSteps;
}
}

class SongAcceptanceTest: public SongTest { };

TEST_F( SongAcceptanceTest, LuaViewsTimedByASongAddTheOffsets )
{
	struct ScopedPrefs
	{
		PrefsManager m_Prefs;
		ScopedPrefs() { PREFSMAN = &m_Prefs; }
		~ScopedPrefs() { PREFSMAN = nullptr; }
	} prefs;
	Song song;
	song.m_Timing.AddBPMSegment( BPMSegment( 0, 120 ) );
	NoteData nd;
	nd.SetNumTracks( 4 );
	nd.AddHoldNote( 1, 192, 288, TAP_ORIGINAL_HOLD_HEAD ); // beat 4 for 2 beats: 2 s for 1 s

	const struct { float fGlobal; bool bPelko; const char *szText; float fTime; } aCases[] = {
		{ 0, false, "t = {\n\t{2.000,1,2,length=1.000},\n}", 2.0f },
		// Song time takes the global offset off; the scripts get it back.
		{ 0.1f, false, "t = {\n\t{2.000,1,2,length=1.000},\n}", 2.0f },
		{ 0, true, "t = {\n\t{2.009,1,2,length=1.000},\n}", 2.009f },
	};
	for( const auto &c : aCases )
	{
		PREFSMAN->m_fGlobalOffsetSeconds.Set( c.fGlobal );
		PREFSMAN->m_bSyncToPelkoHardware.Set( c.bPelko );
		EXPECT_EQ( SongUtil::NotesToLuaText( nd, "t", -1, -1, &song ), c.szText ) << c.fGlobal << " " << c.bPelko;
		std::vector<NoteData::NoteRecord> a;
		SongUtil::ListNotesInRange( nd, -1, -1, true, song, a );
		ASSERT_EQ( a.size(), 1u );
		EXPECT_FLOAT_EQ( a[0].fTime, c.fTime );
		EXPECT_FLOAT_EQ( a[0].fLength, 2 ); // lengths stay in beats
	}
	// Beats without a song, whatever the preferences say.
	EXPECT_EQ( SongUtil::NotesToLuaText( nd, "t", -1, -1, nullptr ), "t = {\n\t{4.000,1,2,length=2.000},\n}" );
	std::vector<NoteData::NoteRecord> a;
	SongUtil::ListNotesInRange( nd, -1, -1, false, song, a );
	EXPECT_FLOAT_EQ( a[0].fTime, 4 );
}

TEST_F( SongAcceptanceTest, AChartKeyNeverFindsTheChartsOfAFreedSong )
{
	// Two songs, one after the other, at one address.
	alignas( Song ) unsigned char storage[sizeof( Song )];
	Song *pFirst = new( storage ) Song;
	pFirst->AddSteps( HardChart( "1000\n0000\n0000\n0000\n" ) );
	StepsKey key;
	key.FromSteps( pFirst->GetAllSteps()[0] );
	ASSERT_EQ( key.ToSteps( pFirst ), pFirst->GetAllSteps()[0] ); // now cached
	pFirst->~Song();

	Song *pSecond = new( storage ) Song;
	Steps *pSteps = HardChart( "0100\n0000\n0000\n0000\n" );
	pSecond->AddSteps( pSteps );
	EXPECT_EQ( key.ToSteps( pSecond ), pSteps );
	pSecond->~Song();
}

TEST_F( SongAcceptanceTest, ReadingAFileAgainDoesNotDoubleItsChangeLists )
{
	const CStdString sFile = Write( "again.jx", "#FGCHANGES:16=flash=1,16=flash2=2;\n#BETTERBGCHANGES:4=better.png=1;\n" );
	Song song;
	ASSERT_TRUE( JXLoader::LoadFromJXFile( sFile, song ) );
	ASSERT_TRUE( JXLoader::LoadFromJXFile( sFile, song ) );
	EXPECT_EQ( song.GetForegroundChanges().size(), 2u );
	EXPECT_EQ( song.GetBetterBackgroundChanges().size(), 1u );
}

TEST( SongDeathTest, BrokenInvariantsFailWithTheirTexts )
{
	Song song;
	EXPECT_DEATH( song.GetSongFilePath(), "m_sSongFileName.length\\(\\) != 0" );
	EXPECT_DEATH( song.GetClosestSteps( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_INVALID ), "dc != DIFFICULTY_INVALID" );
	EXPECT_DEATH( song.AddBackgroundChange( (BackgroundLayer) 2, BackgroundChange( 0, "a.png" ) ),
		"iLayer >= 0 && iLayer < NUM_BackgroundLayer" );
	song.m_sSongDir = "Title";
	EXPECT_DEATH( song.Matches( "", "x" ), "bits.size\\(\\) >= 2" );
	Steps *pUntyped = new Steps; // type 29, the "any type" value
	EXPECT_DEATH( song.AddSteps( pUntyped ), "29" );
	delete pUntyped;
}
