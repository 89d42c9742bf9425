// Every record of every one of the wheel's lists, under several settings,
// against a digest of what they held before the list building was made
// faster: a change of order, section, colour, flag or entry anywhere shows.
// TREVALION_WHEEL_DUMP=<file> writes the dump itself, and
// TREVALION_WHEEL_DUMP_GROUPS=<n> sets the library's size (groups of 100),
// for comparing two builds on a larger library by hand.
#include "core/global.h"
#include "../support/MusicWheelWorld.h"
#include "gamestate/GameCommand.h"
#include "charts/Steps.h"
#include "gamestate/HighScore.h"
#include "gamestate/Profile.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "songs/SongUtil.h"
#include "songs/Trail.h"
#include "widgets/MusicWheel.h"
#include <gtest/gtest.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
int NumGroups()
{
	const char *p = getenv( "TREVALION_WHEEL_DUMP_GROUPS" );
	return p ? atoi( p ) : 5;
}

// Besides the plain groups: songs a roulette-only, a hidden one, titles and
// artists that sort as numbers and symbols, a subtitle, an empty genre, a
// random display BPM and a BPM change.
void WriteOddSongs()
{
	const char *const HEADERS[] = {
		"#TITLE:1st;\n#ARTIST:.dot;\n#GENRE:;\n#BPMS:0=150;\n",
		"#TITLE:#hash;\n#SUBTITLE:(remix);\n#ARTIST:~tilde;\n#BPMS:0=150;\n#DISPLAYBPM:*;\n",
		"#TITLE:Roulette only;\n#ARTIST:Artist 1;\n#SELECTABLE:ROULETTE;\n#BPMS:0=120,4=240;\n",
		"#TITLE:Hidden;\n#ARTIST:Artist 2;\n#SELECTABLE:NO;\n#BPMS:0=120;\n",
		"#TITLE:.Dotted;\n#TITLETRANSLIT:Zed;\n#ARTIST:b;\n#ARTISTTRANSLIT:A;\n#GENRE:Genre 3;\n#BPMS:0=199.5;\n#DISPLAYBPM:100:300;\n",
	};
	for( int i = 0; i < 5; ++i )
	{
		const CStdString sDir = ssprintf( "/Songs/Odd/O%d/", i );
		MusicWheelWorld::Write( sDir + "m.wav", MusicWheelWorld::TinyWav() );
		MusicWheelWorld::Write( sDir + "s.jx", CStdString( HEADERS[i] ) + "#MUSIC:m.wav;\n"
			"#NOTES:dance-single::Medium:4::\n1000\n0100\n0010\n0001\n;\n"
			"#NOTES:dance-single::Challenge:12::\n1111\n0000\n1111\n0000\n;\n" );
	}
}

void WriteLibrary()
{
	PREFSMAN->m_bAutogenGroupCourses.Set( false );
	for( int g = 0; g < NumGroups(); ++g )
		MusicWheelWorld::WriteGroup( ssprintf( "G%03d", g ), 100, g < 2 );
	WriteOddSongs();
	MusicWheelWorld::WriteCourses( "G000", 20, 100 );
}

std::string DumpRecord( const WheelItemData &d )
{
	std::string s = ssprintf( "%d|%s|%s|%s|%g,%g,%g,%g|%d,%d,%d,%d|%s|", (int) d.m_Type,
		d.m_pSong ? d.m_pSong->GetSongDir().c_str() : "", d.m_pCourse ? d.m_pCourse->m_sFilePath.c_str() : "", d.m_sText.c_str(),
		d.m_color.r, d.m_color.g, d.m_color.b, d.m_color.a, (int) d.m_Flags.bHasBeginnerOr1Meter, d.m_Flags.iPlayersBestNumber,
		(int) d.m_Flags.bEdits, d.m_Flags.iStagesForSong, d.GetLabel().c_str() );
	if( d.m_pAction )
		s += ssprintf( "%d:%s:%d", d.m_pAction->m_iIndex, d.m_pAction->m_sName.c_str(), (int) d.m_pAction->IsPlayable() );
	return s + "\n";
}

struct Setting
{
	const char *szName;
	int iUsesSections;
	bool bPreferredGroups, bByTaps, bMoveRandomToEnd, bOneGroup;
	int iCourseOrder;
};

const Setting SETTINGS[] = {
	{ "defaults", 1, false, false, false, false, 0 },
	{ "no sections, by taps", 0, true, true, false, false, 1 },
	{ "sections in A-Z only", 2, true, false, true, false, 4 },
	{ "one group", 1, false, false, true, true, 3 },
	{ "preferred with groups", 1, true, true, true, false, 2 },
};

uint64_t Fnv( uint64_t h, const std::string &s )
{
	for( unsigned char c: s )
		h = ( h ^ c ) * 1099511628211ull;
	return h;
}
}

TEST( MusicWheelLists, EveryListOfEverySettingAsBefore )
{
	MusicWheelWorld world( WriteLibrary, "[MusicWheel]\nShowRoulette=1\nShowRandom=1\nShowPortal=1\nNumSectionColors=3\n"
		"SectionColor1=1,0,0,1\nSectionColor2=0,1,0,1\nSectionColor3=0,0,1,1\nMostPlayedSongsToShow=7\n" );
	// Machine scores for the popularity and grade lists: unequal play
	// counts, and a few grades.
	std::vector<Song *> apSongs;
	SONGMAN->GetSongs( apSongs );
	Profile *pMachine = PROFILEMAN->GetMachineProfile();
	for( size_t i = 0; i < apSongs.size(); i += 37 )
	{
		const Steps *pSteps = apSongs[i]->GetAllSteps()[0];
		HighScore hs;
		hs.m_Grade = (Grade) ( i % 7 );
		int iIndex;
		pMachine->AddStepsHighScore( apSongs[i], pSteps, hs, iIndex );
		for( size_t n = 0; n < i % 5; ++n )
			pMachine->IncrementStepsPlayCount( apSongs[i], pSteps );
	}

	const char *szDump = getenv( "TREVALION_WHEEL_DUMP" );
	FILE *pDump = szDump ? fopen( szDump, "w" ) : nullptr;
	uint64_t h = 1469598103934665603ull;
	for( const Setting &s: SETTINGS )
	{
		PREFSMAN->m_MusicWheelUsesSections.Set( (PrefsManager::MusicWheelUsesSections) s.iUsesSections );
		PREFSMAN->m_bPreferredSortUsesGroups.Set( s.bPreferredGroups );
		PREFSMAN->m_bSubSortByNumSteps.Set( s.bByTaps );
		PREFSMAN->m_bMoveRandomToEnd.Set( s.bMoveRandomToEnd );
		PREFSMAN->m_CourseSortOrder.Set( (PrefsManager::CourseSortOrders) s.iCourseOrder );
		GAMESTATE->m_sPreferredSongGroup = s.bOneGroup ? CStdString( "G001" ) : GROUP_ALL_MUSIC;
		GAMESTATE->m_PreferredSortOrder = SORT_GROUP;
		GAMESTATE->m_SortOrder = SORT_GROUP;
		MusicWheel w;
		w.Load( "MusicWheel" );
		std::string sDump = ssprintf( "== %s\n", s.szName );
		for( int so = 0; so < NUM_SORT_ORDERS; ++so )
		{
			sDump += ssprintf( "-- %s\n", SortOrderToString( (SortOrder) so ).c_str() );
			for( const WheelItemData &d: w.GetSortList( (SortOrder) so ) )
				sDump += DumpRecord( d );
		}
		h = Fnv( h, sDump );
		if( pDump )
			fputs( sDump.c_str(), pDump );
	}
	if( pDump )
		fclose( pDump );
	// The top-grades sort names its sections with the default theme's grade
	// names ("AAAA x 1", "-" for no grade).
	if( NumGroups() == 5 )
		EXPECT_EQ( ssprintf( "%016llx", (unsigned long long) h ), "a521ed40debf0a7e" );
}

namespace
{
// A library of a few thousand songs with courses of every kind: fixed songs,
// a group's random song, any song in a meter range, a group no song is in,
// the most played, shuffled ones.
const int BIG_GROUPS = 30;
void WriteBigLibrary()
{
	PREFSMAN->m_bAutogenGroupCourses.Set( false );
	for( int g = 0; g < BIG_GROUPS; ++g )
		MusicWheelWorld::WriteGroup( ssprintf( "B%03d", g ), 100, g % 5 == 0 );
	MusicWheelWorld::WriteCourses( "B007", 10, 100 );
	for( int c = 0; c < 12; ++c )
	{
		CStdString s = ssprintf( "#COURSE:Random %02d;\n%s%s", c, c % 3 ? "" : "#LIVES:4;\n", c % 4 == 1 ? "#REPEAT:YES;\n" : "" );
		s += ssprintf( "#SONG:B%03d/*:Hard;\n#SONG:*:%d..%d;\n#SONG:BEST%d:Easy;\n", ( c * 7 ) % BIG_GROUPS, 1 + c % 5, 4 + c % 5, 1 + c % 3 );
		if( c % 4 == 2 )
			s += "#SONG:Nowhere/*:Hard;\n";
		s += c % 2 ? "#SONG:*:Easy;\n" : "#SONG:*:Hard;\n";
		MusicWheelWorld::Write( ssprintf( "/Courses/Random/R%02d.crs", c ), s );
	}
}
}

// Slow: loads 3 000 songs. Every sort order's list (and each course's
// regular trail) over a larger library, a digest each, as they were before
// course trails and per-song facts were kept between lists.
TEST( MusicWheelLists, EverySortOfALargeLibraryAsBefore )
{
	MusicWheelWorld world( WriteBigLibrary, "[MusicWheel]\nShowRoulette=1\nShowRandom=1\nMostPlayedSongsToShow=7\n" );
	std::vector<Song *> apSongs;
	SONGMAN->GetSongs( apSongs );
	ASSERT_EQ( apSongs.size(), (size_t) BIG_GROUPS * 100 );
	Profile *pMachine = PROFILEMAN->GetMachineProfile();
	for( size_t i = 0; i < apSongs.size(); i += 53 )
	{
		const Steps *pSteps = apSongs[i]->GetAllSteps()[0];
		for( size_t n = 0; n < 1 + i % 4; ++n )
			pMachine->IncrementStepsPlayCount( apSongs[i], pSteps );
	}
	GAMESTATE->m_iStageSeed = 1234;
	GAMESTATE->m_sPreferredSongGroup = GROUP_ALL_MUSIC;
	GAMESTATE->m_PreferredSortOrder = SORT_GROUP;
	GAMESTATE->m_SortOrder = SORT_GROUP;
	MusicWheel w;
	w.Load( "MusicWheel" );
	static const char *const EXPECTED[NUM_SORT_ORDERS] = {
		"675e2b0ac5dc4d7d", // Preferred
		"917aac5a4d61582c", // Group
		"99d36e3652db7fe7", // Title
		"450aae9861b87ada", // Bpm
		"487ea07db343c86e", // Popularity
		"ec8237ed4e2697af", // TopGrades: sections named by the theme's grade names
		"60922e90693be695", // Artist
		"4c2666e29d646c3d", // Genre
		"a297c09ce559249d", // SongLength
		"6946b76cf22c890a", // EasyMeter
		"57455086ae5fed2d", // MediumMeter
		"32424e94eb396a3a", // HardMeter
		"21dc8384d4f6f075", // ChallengeMeter
		"1574cb9bb9ae484a", // ModeMenu
		"4354e0cd5851db8a", // AllCourses
		"91fa050d4607180c", // Nonstop
		"817d33a3f3d39fca", // Oni
		"8618836a4284b503", // Endless
		"791222b84e3d1b1c", // Roulette
	};
	const char *szDump = getenv( "TREVALION_WHEEL_DUMP" );
	FILE *pDump = szDump ? fopen( szDump, "w" ) : nullptr;
	for( int so = 0; so < NUM_SORT_ORDERS; ++so )
	{
		std::string sDump = ssprintf( "-- %s\n", SortOrderToString( (SortOrder) so ).c_str() );
		for( const WheelItemData &d: w.GetSortList( (SortOrder) so ) )
		{
			sDump += DumpRecord( d );
			if( d.m_pCourse == nullptr )
				continue;
			const Trail *pTrail = d.m_pCourse->GetTrail( STEPS_TYPE_DANCE_SINGLE );
			for( const TrailEntry &e: pTrail ? pTrail->m_vEntries : std::vector<TrailEntry>() )
				sDump += ssprintf( "  %s %d %d\n", e.m_pSong->GetSongDir().c_str(), (int) e.m_pSteps->GetDifficulty(), e.m_pSteps->GetMeter() );
		}
		if( pDump )
			fputs( sDump.c_str(), pDump );
		const std::string sDigest = ssprintf( "%016llx", (unsigned long long) Fnv( 1469598103934665603ull, sDump ) );
		EXPECT_EQ( sDigest, EXPECTED[so] ) << SortOrderToString( (SortOrder) so );
	}
	if( pDump )
		fclose( pDump );
}

// A library loads with the songs' own charts only; a steps type's generated
// charts appear when that type is first asked for (here by a doubles
// player's wheel, and by a chart query), the same as the own type's charts
// they come from, and no other type's are made.
TEST( MusicWheelLists, GeneratedChartsOfATypeAppearWhenItIsAskedFor )
{
	MusicWheelWorld world( [] { MusicWheelWorld::WriteGroup( "G", 12, true ); } );
	std::vector<Song *> apSongs;
	SONGMAN->GetSongs( apSongs );
	ASSERT_EQ( apSongs.size(), 12u );
	for( const Song *p: apSongs )
		for( const Steps *pSteps: p->GetAllSteps() )
			EXPECT_FALSE( pSteps->IsAutogen() ) << p->GetSongDir() << " " << pSteps->m_StepsType;

	const auto SongsOf = []( const MusicWheel &w ) {
		std::vector<const Song *> v;
		for( const WheelItemData &d: w.GetSortList( SORT_TITLE ) )
			if( d.m_Type == TYPE_SONG )
				v.push_back( d.m_pSong );
		return v;
	};
	MusicWheel wSingle;
	wSingle.Load( "MusicWheel" );
	Style doubles = world.m_Style;
	doubles.m_StepsType = STEPS_TYPE_DANCE_DOUBLE;
	doubles.m_iColsPerPlayer = 8;
	GAMESTATE->m_pCurStyle.Set( &doubles );
	MusicWheel wDouble;
	wDouble.Load( "MusicWheel" );
	EXPECT_EQ( SongsOf( wDouble ), SongsOf( wSingle ) );
	EXPECT_FALSE( SongsOf( wDouble ).empty() );

	for( Song *p: apSongs )
	{
		const std::vector<Steps *> vSingle = p->GetStepsByStepsType( STEPS_TYPE_DANCE_SINGLE );
		const std::vector<Steps *> vDouble = p->GetStepsByStepsType( STEPS_TYPE_DANCE_DOUBLE );
		ASSERT_EQ( vDouble.size(), vSingle.size() ) << p->GetSongDir();
		for( size_t i = 0; i < vDouble.size(); ++i )
		{
			EXPECT_TRUE( vDouble[i]->IsAutogen() );
			EXPECT_EQ( vDouble[i]->GetOriginal(), vSingle[i] );
			EXPECT_EQ( vDouble[i]->GetDifficulty(), vSingle[i]->GetDifficulty() );
			EXPECT_EQ( vDouble[i]->GetMeter(), vSingle[i]->GetMeter() );
		}
		for( const Steps *pSteps: p->GetAllSteps() )
			EXPECT_TRUE( pSteps->m_StepsType == STEPS_TYPE_DANCE_SINGLE || pSteps->m_StepsType == STEPS_TYPE_DANCE_DOUBLE )
				<< pSteps->m_StepsType;
	}
	const Steps *pPump = apSongs[3]->GetStepsByDifficulty( STEPS_TYPE_PUMP_SINGLE, DIFFICULTY_HARD );
	ASSERT_NE( pPump, nullptr );
	EXPECT_EQ( pPump->GetOriginal(), apSongs[3]->GetStepsByDifficulty( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_HARD ) );
	// A doubles player's Hard charts count on the profile's "possible" list.
	EXPECT_EQ( PROFILEMAN->GetMachineProfile()->GetSongsPossible( STEPS_TYPE_DANCE_DOUBLE, DIFFICULTY_HARD ), 11.0f );

	// Starting over (the preference changed) forgets what was made.
	SONGMAN->RegenerateAutogenSteps();
	for( const Steps *pSteps: apSongs[3]->GetAllSteps() )
		EXPECT_FALSE( pSteps->IsAutogen() );
	GAMESTATE->m_pCurStyle.Set( &world.m_Style );
}

// The wheel builds its song orders from rank tables of its own; the
// library's sorts are the reference: its plain songs (the roulette's for
// the roulette; in title order) put in the sort's order, then stably by
// section when sections show (the BPM order keeps its own). The length order is not stable: songs of one
// length may come in any order, so there the lengths are compared.
TEST( MusicWheelLists, SongListsFollowTheLibrarySorts )
{
	MusicWheelWorld world( [] {
		for( const char *szGroup: { "G000", "G001" } )
			MusicWheelWorld::WriteGroup( szGroup, 40, false );
		WriteOddSongs();
		// Artists and genres apart only in letter case: one sort text and
		// section key, two section names; lengths apart from the rest.
		for( int i = 0; i < 3; ++i )
		{
			const CStdString sDir = ssprintf( "/Songs/Case/C%d/", i );
			std::string sWav = MusicWheelWorld::TinyWav();
			sWav += std::string( 1600 * ( 3 - i ), '\0' );
			const uint32_t iData = (uint32_t) sWav.size() - 44;
			for( int b = 0; b < 4; ++b )
			{
				sWav[4 + b] = char( ( ( iData + 36 ) >> ( 8 * b ) ) & 0xFF );
				sWav[40 + b] = char( ( iData >> ( 8 * b ) ) & 0xFF );
			}
			MusicWheelWorld::Write( sDir + "m.wav", sWav );
			MusicWheelWorld::Write( sDir + "s.jx", ssprintf( "#TITLE:Case %d;\n#ARTIST:%s;\n#GENRE:%s;\n#MUSIC:m.wav;\n#BPMS:0=120;\n"
				"#NOTES:dance-single::Easy:3::\n1000\n0100\n0010\n0001\n;\n", 2 - i, i % 2 ? "artist 5" : "ARTIST 5", i % 2 ? "genre 1" : "Genre 1" ) );
		}
	} );
	GAMESTATE->m_sPreferredSongGroup = GROUP_ALL_MUSIC;
	struct Case { SortOrder so; void (*pfnSort)( std::vector<Song *> & ); bool bRegroups; };
	const Case cases[] = {
		{ SORT_GROUP, SongUtil::SortSongPointerArrayByGroupAndTitle, true },
		{ SORT_BPM, SongUtil::SortSongPointerArrayByBPM, false },
		{ SORT_ARTIST, SongUtil::SortSongPointerArrayByArtist, true },
		{ SORT_GENRE, SongUtil::SortSongPointerArrayByGenre, true },
		{ SORT_SONG_LENGTH, SongUtil::SortSongPointerArrayByMusicLength, true },
		// The roulette: by the Easy meter, then stably by group.
		{ SORT_ROULETTE, []( std::vector<Song *> &v ) {
			SongUtil::SortSongPointerArrayByMeter( v, DIFFICULTY_EASY );
			std::stable_sort( v.begin(), v.end(), SongUtil::CompareSongPointersByGroup );
		}, false },
	};
	PREFSMAN->m_bPreferredSortUsesGroups.Set( true );
	const auto Lengths = []( const std::vector<Song *> &v ) {
		std::vector<float> out;
		for( const Song *p: v )
			out.push_back( p->m_fMusicLengthSeconds );
		return out;
	};
	for( int iUsesSections: { 0, 1 } )
	{
		PREFSMAN->m_MusicWheelUsesSections.Set( (PrefsManager::MusicWheelUsesSections) iUsesSections );
		MusicWheel w;
		w.Load( "MusicWheel" );
		for( const Case &c: cases )
		{
			std::vector<Song *> vWheel;
			for( const WheelItemData &d: w.GetSortList( c.so ) )
				if( d.m_Type == TYPE_SONG )
					vWheel.push_back( d.m_pSong );
			ASSERT_GT( vWheel.size(), 80u );
			std::vector<Song *> vLibrary = vWheel;
			SongUtil::SortSongPointerArrayByTitle( vLibrary );
			c.pfnSort( vLibrary );
			if( iUsesSections && c.bRegroups )
				SongUtil::SortSongPointerArrayBySectionName( vLibrary, c.so );
			if( c.so == SORT_SONG_LENGTH )
				EXPECT_TRUE( Lengths( vLibrary ) == Lengths( vWheel ) ) << "sections " << iUsesSections;
			else
				EXPECT_TRUE( vLibrary == vWheel ) << SortOrderToString( c.so ) << ", sections " << iUsesSections;
		}
	}
}
