#include "core/global.h"
#include "songs/CatalogXml.h"
#include "arch/LoadingWindow/LoadingWindow.h"
#include "charts/GameManager.h"
#include "charts/Grade.h"
#include "charts/RadarValues.h"
#include "charts/Steps.h"
#include "charts/Style.h"
#include "charts/StyleKey.h"
#include "config/XmlFile.h"
#include "config/XmlTape.h"
#include "config/XmlWriter.h"
#include "core/RageLog.h"
#include "core/RageThreads.h"
#include "core/RageUtil.h"
#include "crypto/XmlDigest.h"
#include "files/RageFileBasic.h"
#include "files/RageFileHelpers.h"
#include "files/RageFileManager.h"
#include "songs/Course.h"
#include "songs/CourseKey.h"
#include "songs/Song.h"
#include "songs/SongKey.h"
#include "songs/SongManager.h"
#include "songs/SongServices.h"
#include "songs/StepsKey.h"
#include "songs/TrailKey.h"
#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

const char *const CatalogXml::CATALOG_XML = "Catalog.xml";
const char *const CatalogXml::CATALOG_XSL = "Catalog.xsl";
const char *const CatalogXml::CATALOG_XML_FILE = "Data/Catalog.xml";
const char *const CatalogXml::CATALOG_DIGEST_FILE = "Data/Catalog.xml.digest";

static const char *const METRICS = "CatalogXml";

static bool GetList( const char *szName, std::vector<CStdString> &out )
{
	CStdString s;
	if( !SongServices::GetMetric( "Common", szName, s ) )
		return false;
	SplitString( s, ",", out, true );
	for( CStdString &sPart: out )
	{
		TrimLeft( sPart );
		TrimRight( sPart );
	}
	return true;
}

static bool MetricTrue( const CStdString &sName )
{
	CStdString s;
	if( !SongServices::GetMetric( METRICS, sName, s ) )
		return false;
	return s.CompareNoCase( "true" ) == 0 || atoi( s.c_str() ) != 0;
}

void CatalogXml::GetStepsTypesToShow( std::vector<StepsType> &out )
{
	out.clear();
	GameManager::GetStepsTypesForGame( SongServices::GetCurrentGame(), out );
	std::vector<CStdString> asHide;
	GetList( "StepsTypesToHide", asHide );
	for( const CStdString &s: asHide )
	{
		const StepsType st = GameManager::StringToStepsTypeOrInvalid( s );
		out.erase( std::remove( out.begin(), out.end(), st ), out.end() );
	}
}

void CatalogXml::GetDifficultiesToShow( std::vector<Difficulty> &out )
{
	out.clear();
	std::vector<CStdString> as;
	if( !GetList( "DifficultiesToShow", as ) )
	{
		for( int d = 0; d < NUM_DIFFICULTIES; ++d )
			out.push_back( (Difficulty) d );
		return;
	}
	for( const CStdString &s: as )
	{
		const Difficulty dc = StringToDifficulty( s );
		if( dc != DIFFICULTY_INVALID )
			out.push_back( dc );
	}
}

void CatalogXml::GetCourseDifficultiesToShow( std::vector<CourseDifficulty> &out )
{
	out.clear();
	std::vector<CStdString> as;
	if( !GetList( "CourseDifficultiesToShow", as ) )
	{
		for( int d = 0; d < NUM_COURSE_DIFFICULTIES; ++d )
			out.push_back( (CourseDifficulty) d );
		return;
	}
	for( const CStdString &s: as )
	{
		const CourseDifficulty cd = StringToCourseDifficulty( s );
		if( cd != COURSE_DIFFICULTY_INVALID )
			out.push_back( cd );
	}
}

static bool SongCounts( const Song *pSong )
{
	return !pSong->HasOnlyBeginnerSteps() && !SongServices::IsSongLocked( pSong );
}

// The chart the catalog shows for the type and difficulty: the first real
// one that is not locked.
static Steps *ShownSteps( const Song *pSong, StepsType st, Difficulty dc )
{
	Steps *pSteps = pSong->GetStepsByDifficulty( st, dc, false );
	if( pSteps == nullptr || Song::IsStepsLocked( pSong, pSteps ) )
		return nullptr;
	return pSteps;
}

static bool CourseCounts( const Course *pCourse )
{
	return !pCourse->m_bAutogen && pCourse->EveryEntryIsFixed() && !SongServices::IsCourseLocked( pCourse );
}

static void AddType( XmlSink &sink, const char *szName, const CStdString &sName, const CStdString &sDisplay )
{
	sink.StartElement( szName );
	sink.Attr( "DisplayAs", sDisplay );
	sink.Text( sName );
	sink.EndElement();
}

// A group's counted songs and, by shown steps type, its counted charts of
// each difficulty: gathered with the songs, in the same pass.
struct GroupCounts
{
	int iSongs = 0;
	std::vector<std::array<int, NUM_DIFFICULTIES>> vCharts;
};
typedef std::unordered_map<std::string, GroupCounts> CountsByGroup;

static void WriteTotals( XmlSink &sink, const std::vector<StepsType> &vStepsTypes, const CountsByGroup &counts )
{
	sink.StartElement( "Totals" );
	int iTotalSongs = 0, iTotalSteps = 0;
	std::vector<CStdString> asGroups;
	SONGMAN->GetSongGroupNames( asGroups );
	// The writer puts children in name order: the steps come out after
	// the songs they are counted with.
	std::vector<int> aiSongsInGroup;
	sink.StartElement( "NumStepsByGroup" );
	for( const CStdString &sGroup: asGroups )
	{
		const auto it = counts.find( sGroup );
		const GroupCounts *pCounts = it == counts.end() ? nullptr : &it->second;
		sink.StartElement( "Group" );
		sink.Attr( "Name", sGroup );
		// A song counts once for each steps type shown.
		int iNum = 0;
		for( size_t i = 0; i < vStepsTypes.size(); ++i )
		{
			std::array<int, NUM_DIFFICULTIES> aiCounts = {};
			if( pCounts )
			{
				iNum += pCounts->iSongs;
				aiCounts = pCounts->vCharts[i];
			}
			sink.StartElement( "StepsType" );
			sink.Attr( "StepsType", GameManager::StepsTypeToString( vStepsTypes[i] ) );
			for( int d = 0; d < NUM_DIFFICULTIES; ++d )
			{
				iTotalSteps += aiCounts[d];
				sink.Element( DifficultyToString( (Difficulty) d ), aiCounts[d] );
			}
			sink.EndElement();
		}
		sink.EndElement();
		iTotalSongs += iNum;
		aiSongsInGroup.push_back( iNum );
	}
	sink.EndElement();

	sink.StartElement( "NumSongsByGroup" );
	for( size_t i = 0; i < asGroups.size(); ++i )
	{
		sink.StartElement( "Group" );
		sink.Attr( "Name", asGroups[i] );
		sink.Attr( "Num", aiSongsInGroup[i] );
		sink.EndElement();
	}
	sink.EndElement();

	std::vector<Course *> apCourses;
	SONGMAN->GetAllCourses( apCourses, false );
	int iTotalCourses = 0;
	for( const Course *p: apCourses )
		if( CourseCounts( p ) )
			++iTotalCourses;

	int iUnlockedSongs = 0, iUnlockedSteps = 0, iUnlockedCourses = 0;
	std::vector<SongServices::UnlockEntryInfo> entries;
	SongServices::GetUnlockEntries( entries );
	for( const auto &e: entries )
	{
		if( e.bLocked )
			continue;
		switch( e.kind )
		{
		case SongServices::UNLOCK_SONG: ++iUnlockedSongs; break;
		case SongServices::UNLOCK_STEPS: ++iUnlockedSteps; break;
		case SongServices::UNLOCK_COURSE: ++iUnlockedCourses; break;
		default: break;
		}
	}
	sink.Element( "TotalSongs", iTotalSongs );
	sink.Element( "TotalSteps", iTotalSteps );
	sink.Element( "TotalCourses", iTotalCourses );
	sink.Element( "NumUnlockedSongs", iUnlockedSongs );
	sink.Element( "NumUnlockedSteps", iUnlockedSteps );
	sink.Element( "NumUnlockedCourses", iUnlockedCourses );
	sink.EndElement();
}

// Each chart shown (a course's trails) by steps type and difficulty: its
// key, meter and radar values.
template<class Key, class Chart, class Diff, class Find, class Load>
static void WriteCharts( XmlSink &sink, const std::vector<StepsType> &vStepsTypes, const std::vector<Diff> &vDifficulties, Find fnFind, Load fnLoad )
{
	for( StepsType st: vStepsTypes )
		for( Diff dc: vDifficulties )
		{
			const Chart *pChart = fnFind( st, dc );
			if( pChart == nullptr )
				continue;
			Key key;
			fnLoad( key, pChart );
			key.StartXml( sink );
			sink.Element( "Meter", pChart->GetMeter() );
			pChart->GetRadarValues().WriteXml( sink );
			sink.EndElement();
		}
}

// What the catalog's writer holds before it is written out: a large
// library's catalog is never held whole.
static const size_t SPILL_BYTES = 64 * 1024;

// After each song: what is written so far goes to the file once there is
// enough of it.
typedef std::function<void()> Spill;

// A counted song's part of the catalog, gathered from the library: it is
// written later, on another thread, when the song may have changed.
struct GatheredChart
{
	StepsType st;
	Difficulty dc;
	int iDescription; // Edit charts: an index into the descriptions
	unsigned uHash;
	int iMeter;
	RadarValues radar;
};
struct GatheredSong
{
	SongKey key;
	CStdString sMainTitle, sSubTitle;
	size_t iEndChart; // its charts end here, after the last song's
};

// The whole catalog as gathered: the library's songs, and the calls of the
// rest (which is small) around them.
struct CatalogXml::Gathered
{
	XmlWriteOptions opts;
	XmlTape before; // the root opened, the courses, the metrics
	std::vector<GatheredSong> vSongs;
	std::vector<GatheredChart> vCharts;
	std::vector<CStdString> vDescriptions;
	XmlTape after; // the totals, the types, the root closed
};

static void GatherSongs( CatalogXml::Gathered &g, CountsByGroup &counts, const std::vector<StepsType> &vStepsTypes,
	const std::vector<Difficulty> &vDifficulties )
{
	GroupCounts *pCounts = nullptr;
	const CStdString *psGroup = nullptr;
	for( const Song *pSong: SONGMAN->GetAllSongs() )
	{
		if( !SongCounts( pSong ) )
			continue;
		// A group's songs mostly come together.
		if( psGroup == nullptr || *psGroup != pSong->m_sGroupName )
		{
			psGroup = &pSong->m_sGroupName;
			pCounts = &counts[pSong->m_sGroupName];
			pCounts->vCharts.resize( vStepsTypes.size() );
		}
		++pCounts->iSongs;
		GatheredSong song;
		song.key.FromSong( pSong );
		song.sMainTitle = pSong->GetDisplayMainTitle();
		song.sSubTitle = pSong->GetDisplaySubTitle();
		for( size_t i = 0; i < vStepsTypes.size(); ++i )
			for( Difficulty dc: vDifficulties )
			{
				const Steps *pSteps = ShownSteps( pSong, vStepsTypes[i], dc );
				if( pSteps == nullptr )
					continue;
				++pCounts->vCharts[i][dc];
				StepsKey key;
				key.FromSteps( pSteps );
				int iDescription = -1;
				if( key.m_Difficulty == DIFFICULTY_EDIT )
				{
					iDescription = (int) g.vDescriptions.size();
					g.vDescriptions.push_back( key.m_sDescription );
				}
				g.vCharts.push_back( { key.m_StepsType, key.m_Difficulty, iDescription, key.m_uHash, pSteps->GetMeter(), pSteps->GetRadarValues() } );
			}
		song.iEndChart = g.vCharts.size();
		g.vSongs.push_back( std::move( song ) );
	}
}

static void WriteSongs( XmlSink &sink, const CatalogXml::Gathered &g, const Spill &fnSpill )
{
	sink.StartElement( "Songs" );
	size_t iChart = 0;
	for( const GatheredSong &song: g.vSongs )
	{
		// Its children in the name order the writer keeps, so it sorts none.
		song.key.StartXml( sink );
		sink.Element( "MainTitle", song.sMainTitle );
		for( ; iChart < song.iEndChart; ++iChart )
		{
			const GatheredChart &chart = g.vCharts[iChart];
			StepsKey key;
			key.m_StepsType = chart.st;
			key.m_Difficulty = chart.dc;
			if( chart.iDescription >= 0 )
				key.m_sDescription = g.vDescriptions[chart.iDescription];
			key.m_uHash = chart.uHash;
			key.StartXml( sink );
			sink.Element( "Meter", chart.iMeter );
			chart.radar.WriteXml( sink );
			sink.EndElement();
		}
		sink.Element( "SubTitle", song.sSubTitle );
		sink.EndElement();
		fnSpill();
	}
	sink.EndElement();
}

static void WriteCourses( XmlSink &sink, const std::vector<StepsType> &vStepsTypes, const std::vector<CourseDifficulty> &vCourseDifficulties )
{
	sink.StartElement( "Courses" );
	std::vector<Course *> apCourses;
	SONGMAN->GetAllCourses( apCourses, false );
	for( Course *pCourse: apCourses )
	{
		if( !CourseCounts( pCourse ) )
			continue;
		CourseKey key;
		key.FromCourse( pCourse );
		key.StartXml( sink );
		sink.Element( "HasMods", pCourse->HasModifiers() ? 1 : 0 );
		sink.Element( "MainTitle", pCourse->GetDisplayMainTitle() );
		sink.Element( "SubTitle", pCourse->GetDisplaySubTitle() );
		WriteCharts<TrailKey, Trail>( sink, vStepsTypes, vCourseDifficulties,
			[&]( StepsType st, CourseDifficulty cd ) -> const Trail * {
				const Trail *pTrail = pCourse->GetTrail( st, cd );
				return pTrail != nullptr && !pTrail->m_vEntries.empty() ? pTrail : nullptr;
			},
			[]( TrailKey &key, const Trail *p ) { key.FromTrail( p ); } );
		sink.EndElement();
	}
	sink.EndElement();
}

// A list of names with their display texts, element and items named alike.
template<class Name, class Shown>
static void WriteTypeList( XmlSink &sink, const char *szName, int iCount, Name fnName, Shown fnShown )
{
	sink.StartElement( szName );
	for( int i = 0; i < iCount; ++i )
		AddType( sink, szName, fnName( i ), fnShown( i ) );
	sink.EndElement();
}

static void WriteTypes( XmlSink &sink, const std::vector<StepsType> &vStepsTypes, const std::vector<Difficulty> &vDifficulties,
	const std::vector<CourseDifficulty> &vCourseDifficulties )
{
	sink.StartElement( "Types" );
	WriteTypeList( sink, "Difficulty", (int) vDifficulties.size(), [&]( int i ) { return DifficultyToString( vDifficulties[i] ); },
		[&]( int i ) { return DifficultyToThemedString( vDifficulties[i] ); } );
	WriteTypeList( sink, "CourseDifficulty", (int) vCourseDifficulties.size(),
		[&]( int i ) { return CourseDifficultyToString( vCourseDifficulties[i] ); },
		[&]( int i ) { return CourseDifficultyToThemedString( vCourseDifficulties[i] ); } );
	WriteTypeList( sink, "StepsType", (int) vStepsTypes.size(), [&]( int i ) { return GameManager::StepsTypeToString( vStepsTypes[i] ); },
		[&]( int i ) { return GameManager::StepsTypeToThemedString( vStepsTypes[i] ); } );

	sink.StartElement( "PlayMode" );
	for( int pm = 0; pm < NUM_PLAY_MODES; ++pm )
	{
		const CStdString sName = PlayModeToString( (PlayMode) pm );
		if( MetricTrue( "ShowPlayMode" + sName ) )
			AddType( sink, "PlayMode", sName, PlayModeToThemedString( (PlayMode) pm ) );
	}
	sink.EndElement();

	sink.StartElement( "Style" );
	std::vector<const Style *> apStyles;
	GameManager::GetStylesForGame( SongServices::GetCurrentGame(), apStyles );
	for( const Style *pStyle: apStyles )
	{
		if( !MetricTrue( "ShowStyle" + Capitalize( pStyle->m_szName ) ) )
			continue;
		StyleKey sk;
		sk.FromStyle( pStyle );
		sk.StartXml( sink );
		sink.Attr( "DisplayAs", GameManager::StyleToThemedString( pStyle ) );
		sink.EndElement();
	}
	sink.EndElement();

	WriteTypeList( sink, "Meter", 30, []( int i ) { return ssprintf( "Meter%d", i + 1 ); }, []( int i ) { return ssprintf( "%d", i + 1 ); } );
	CStdString sTiers;
	const int iTiers = SongServices::GetMetric( "PlayerStageStats", "NumGradeTiersUsed", sTiers ) ? atoi( sTiers.c_str() ) : 0;
	WriteTypeList( sink, "Grade", std::max( 0, std::min( iTiers, (int) NUM_GRADE_TIERS ) ), []( int i ) { return GradeToString( (Grade) i ); },
		[]( int i ) { return GradeToThemedString( (Grade) i ); } );
	WriteTypeList( sink, "TapNoteScore", NUM_TAP_NOTE_SCORES, []( int i ) { return TapNoteScoreToString( (TapNoteScore) i ); },
		[]( int i ) { return TapNoteScoreToThemedString( (TapNoteScore) i ); } );
	WriteTypeList( sink, "HoldNoteScore", NUM_HOLD_NOTE_SCORES, []( int i ) { return HoldNoteScoreToString( (HoldNoteScore) i ); },
		[]( int i ) { return HoldNoteScoreToThemedString( (HoldNoteScore) i ); } );
	WriteTypeList( sink, "RadarValue", NUM_RADAR_CATEGORIES, []( int i ) { return RadarCategoryToString( (RadarCategory) i ); },
		[]( int i ) { return RadarCategoryToThemedString( (RadarCategory) i ); } );

	sink.StartElement( "Modifier" );
	std::vector<CStdString> asModifiers;
	SongServices::GetModifierNames( asModifiers );
	for( const CStdString &sMod: asModifiers )
	{
		std::vector<CStdString> asThemed;
		SongServices::GetThemedMods( sMod, asThemed );
		if( !asThemed.empty() )
			AddType( sink, "Modifier", sMod, JoinStrings( " ", asThemed ) );
	}
	sink.EndElement();
	sink.EndElement();
}

// What the catalog holds, from the library, the theme and the locks.
static void Gather( CatalogXml::Gathered &g )
{
	std::vector<StepsType> vStepsTypes;
	std::vector<Difficulty> vDifficulties;
	std::vector<CourseDifficulty> vCourseDifficulties;
	CatalogXml::GetStepsTypesToShow( vStepsTypes );
	CatalogXml::GetDifficultiesToShow( vDifficulties );
	CatalogXml::GetCourseDifficultiesToShow( vCourseDifficulties );

	g.opts.m_bWriteLineBreaks = true;
	g.opts.m_bWriteEntityRefs = true;
	g.opts.m_bWriteTabs = false;
	g.opts.m_sStylesheet = CatalogXml::CATALOG_XSL;

	// The catalog's parts in the name order the writer keeps, so that none
	// of it has to move once written.
	g.before.StartElement( "Catalog" );
	WriteCourses( g.before, vStepsTypes, vCourseDifficulties );
	for( const char *szName: { "FooterLink", "FooterText", "InternetRankingHomeUrl", "InternetRankingUploadUrl", "InternetRankingViewGuidUrl",
			 "ProductTitle" } )
	{
		CStdString s;
		SongServices::GetMetric( METRICS, szName, s );
		g.before.Element( szName, s );
	}
	CountsByGroup counts;
	GatherSongs( g, counts, vStepsTypes, vDifficulties );
	WriteTotals( g.after, vStepsTypes, counts );
	WriteTypes( g.after, vStepsTypes, vDifficulties, vCourseDifficulties );
	g.after.EndElement();
}

// The whole catalog into the sink; fnSpill may take what is written so far.
static void WriteCatalog( XmlSink &sink, const CatalogXml::Gathered &g, const Spill &fnSpill )
{
	g.before.Replay( sink );
	fnSpill();
	WriteSongs( sink, g, fnSpill );
	g.after.Replay( sink );
}

// "<digest> <bytes>": what the catalog last written held, and its size.
static CStdString DigestLine( const CStdString &sDigest, int64_t iBytes )
{
	return ssprintf( "%s %lld\n", sDigest.c_str(), (long long) iBytes );
}

// Off the thread that gathered it: the digest, and the file when what it
// holds changed.
static bool Write( const CatalogXml::Gathered &g )
{
	// The same content gives the same file: a catalog that holds it already
	// (its digest and size kept beside it) is left as it is.
	XmlDigest digest;
	digest.Add( g.opts.m_sStylesheet );
	digest.Add( "lines entities 1" );
	WriteCatalog( digest, g, [] {} );
	const CStdString sDigest = digest.Final();
	CStdString sKept;
	if( GetFileContents( CatalogXml::CATALOG_DIGEST_FILE, sKept ) && DoesFileExist( CatalogXml::CATALOG_XML_FILE ) &&
		sKept == DigestLine( sDigest, FILEMAN->GetFileSizeInBytes( CatalogXml::CATALOG_XML_FILE ) ) )
	{
		if( LOG )
			LOG->Trace( "%s holds the catalog already.", CatalogXml::CATALOG_XML_FILE );
		return true;
	}

	int64_t iWritten = 0;
	const bool bSaved = SaveXmlToFile( CatalogXml::CATALOG_XML_FILE, [&]( RageFileBasic &f ) {
		// Written as it is gathered and out to the file in pieces: a large
		// library's catalog is never held whole.
		XmlWriter writer( g.opts );
		bool bOK = true;
		// After a failed write the rest is still taken, and dropped.
		auto Put = [&]( const CStdString &s ) {
			bOK = bOK && f.Write( s.data(), s.size() ) == (int) s.size();
			iWritten += (int64_t) s.size();
		};
		const Spill fnSpill = [&] {
			if( writer.GetPendingSize() >= SPILL_BYTES )
				Put( writer.TakeSettled() );
		};
		WriteCatalog( writer, g, fnSpill );
		Put( writer.Finish() );
		return bOK;
	} );
	// After the catalog: a digest without its file is never left.
	CStdString sError;
	if( bSaved && !WriteFileSafely( CatalogXml::CATALOG_DIGEST_FILE, DigestLine( sDigest, iWritten ), sError ) && LOG )
		LOG->Warn( "Writing %s failed: %s", CatalogXml::CATALOG_DIGEST_FILE, sError.c_str() );
	if( LOG )
		LOG->Trace( "Done." );
	return bSaved;
}

namespace
{
// The save started last: its worker, what it writes and how it went.
// Readers may wait from any thread.
struct Saving
{
	std::mutex lock;
	RageThread thread;
	std::unique_ptr<CatalogXml::Gathered> pGathered;
	bool bSaved = true;
};
Saving g_Saving;

int WriteThread( void * )
{
	g_Saving.bSaved = Write( *g_Saving.pGathered );
	// Nothing holds it once written, whether or not anyone waits.
	g_Saving.pGathered.reset();
	return 0;
}
}

void CatalogXml::StartSave( LoadingWindow *window )
{
	ASSERT( SONGMAN != nullptr );
	WaitForSave();
	std::lock_guard<std::mutex> hold( g_Saving.lock );
	if( window )
		window->SetText( "Saving Catalog.xml ..." );
	if( LOG )
		LOG->Trace( "Writing %s ...", CATALOG_XML_FILE );
	g_Saving.pGathered = std::make_unique<Gathered>();
	Gather( *g_Saving.pGathered );
	g_Saving.thread.SetName( "Catalog writer" );
	g_Saving.thread.Create( WriteThread, nullptr );
}

bool CatalogXml::WaitForSave()
{
	std::lock_guard<std::mutex> hold( g_Saving.lock );
	if( !g_Saving.thread.IsCreated() )
		return g_Saving.bSaved;
	g_Saving.thread.Wait();
	return g_Saving.bSaved;
}

bool CatalogXml::Save( LoadingWindow *window )
{
	StartSave( window );
	return WaitForSave();
}
