#include "core/global.h"
#include "songs/CatalogXml.h"
#include "arch/LoadingWindow/LoadingWindow.h"
#include "charts/GameManager.h"
#include "charts/Grade.h"
#include "charts/Steps.h"
#include "charts/Style.h"
#include "charts/StyleKey.h"
#include "config/XmlFile.h"
#include "config/XmlWriter.h"
#include "core/RageLog.h"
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
#include <cstdlib>
#include <functional>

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

static void WriteTotals( XmlSink &sink, const std::vector<StepsType> &vStepsTypes, const std::vector<Difficulty> &vDifficulties )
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
		std::vector<Song *> apSongs;
		SONGMAN->GetSongs( apSongs, sGroup );
		// Asked once a song, not once for each steps type.
		apSongs.erase( std::remove_if( apSongs.begin(), apSongs.end(), []( const Song *p ) { return !SongCounts( p ); } ), apSongs.end() );
		sink.StartElement( "Group" );
		sink.Attr( "Name", sGroup );
		int iNum = 0;
		for( StepsType st: vStepsTypes )
		{
			int aiCounts[NUM_DIFFICULTIES] = {};
			for( const Song *pSong: apSongs )
			{
				++iNum;
				for( Difficulty dc: vDifficulties )
					if( ShownSteps( pSong, st, dc ) )
					{
						++iTotalSteps;
						++aiCounts[dc];
					}
			}
			sink.StartElement( "StepsType" );
			sink.Attr( "StepsType", GameManager::StepsTypeToString( st ) );
			for( int d = 0; d < NUM_DIFFICULTIES; ++d )
				sink.Element( DifficultyToString( (Difficulty) d ), aiCounts[d] );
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

// Each chart shown (a song's steps, a course's trails) by steps type and
// difficulty: its key, meter and radar values.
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

// After each song or course: what is written so far goes to the file once
// there is enough of it.
typedef std::function<void()> Spill;

static void WriteSongs( XmlSink &sink, const std::vector<StepsType> &vStepsTypes, const std::vector<Difficulty> &vDifficulties, const Spill &fnSpill )
{
	sink.StartElement( "Songs" );
	for( const Song *pSong: SONGMAN->GetAllSongs() )
	{
		if( !SongCounts( pSong ) )
			continue;
		SongKey key;
		key.FromSong( pSong );
		// Its children in the name order the writer keeps, so it sorts none.
		key.StartXml( sink );
		sink.Element( "MainTitle", pSong->GetDisplayMainTitle() );
		WriteCharts<StepsKey, Steps>( sink, vStepsTypes, vDifficulties, [&]( StepsType st, Difficulty dc ) { return ShownSteps( pSong, st, dc ); },
			[]( StepsKey &key, const Steps *p ) { key.FromSteps( p ); } );
		sink.Element( "SubTitle", pSong->GetDisplaySubTitle() );
		sink.EndElement();
		fnSpill();
	}
	sink.EndElement();
}

static void WriteCourses( XmlSink &sink, const std::vector<StepsType> &vStepsTypes, const std::vector<CourseDifficulty> &vCourseDifficulties, const Spill &fnSpill )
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
		fnSpill();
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

// The whole catalog into the sink; fnSpill may take what is written so far.
static void WriteCatalog( XmlSink &sink, const std::vector<StepsType> &vStepsTypes, const std::vector<Difficulty> &vDifficulties,
	const std::vector<CourseDifficulty> &vCourseDifficulties, const Spill &fnSpill )
{
	// The catalog's parts in the name order the writer keeps, so that none
	// of it has to move once written.
	sink.StartElement( "Catalog" );
	WriteCourses( sink, vStepsTypes, vCourseDifficulties, fnSpill );
	for( const char *szName: { "FooterLink", "FooterText", "InternetRankingHomeUrl", "InternetRankingUploadUrl", "InternetRankingViewGuidUrl",
			 "ProductTitle" } )
	{
		CStdString s;
		SongServices::GetMetric( METRICS, szName, s );
		sink.Element( szName, s );
	}
	WriteSongs( sink, vStepsTypes, vDifficulties, fnSpill );
	WriteTotals( sink, vStepsTypes, vDifficulties );
	WriteTypes( sink, vStepsTypes, vDifficulties, vCourseDifficulties );
	sink.EndElement();
}

// "<digest> <bytes>": what the catalog last written held, and its size.
static CStdString DigestLine( const CStdString &sDigest, int64_t iBytes )
{
	return ssprintf( "%s %lld\n", sDigest.c_str(), (long long) iBytes );
}

bool CatalogXml::Save( LoadingWindow *window )
{
	ASSERT( SONGMAN != nullptr );
	if( window )
		window->SetText( "Saving Catalog.xml ..." );
	if( LOG )
		LOG->Trace( "Writing %s ...", CATALOG_XML_FILE );

	std::vector<StepsType> vStepsTypes;
	std::vector<Difficulty> vDifficulties;
	std::vector<CourseDifficulty> vCourseDifficulties;
	GetStepsTypesToShow( vStepsTypes );
	GetDifficultiesToShow( vDifficulties );
	GetCourseDifficultiesToShow( vCourseDifficulties );

	XmlWriteOptions opts;
	opts.m_bWriteLineBreaks = true;
	opts.m_bWriteEntityRefs = true;
	opts.m_bWriteTabs = false;
	opts.m_sStylesheet = CATALOG_XSL;

	// The same content gives the same file: a catalog that holds it already
	// (its digest and size kept beside it) is left as it is.
	XmlDigest digest;
	digest.Add( opts.m_sStylesheet );
	digest.Add( "lines entities 1" );
	WriteCatalog( digest, vStepsTypes, vDifficulties, vCourseDifficulties, [] {} );
	const CStdString sDigest = digest.Final();
	CStdString sKept;
	if( GetFileContents( CATALOG_DIGEST_FILE, sKept ) && DoesFileExist( CATALOG_XML_FILE ) &&
		sKept == DigestLine( sDigest, FILEMAN->GetFileSizeInBytes( CATALOG_XML_FILE ) ) )
	{
		if( LOG )
			LOG->Trace( "%s holds the catalog already.", CATALOG_XML_FILE );
		return true;
	}

	int64_t iWritten = 0;
	const bool bSaved = SaveXmlToFile( CATALOG_XML_FILE, [&]( RageFileBasic &f ) {
		// Written as it is gathered and out to the file in pieces: a large
		// library's catalog is never held whole.
		XmlWriter writer( opts );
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
		WriteCatalog( writer, vStepsTypes, vDifficulties, vCourseDifficulties, fnSpill );
		Put( writer.Finish() );
		return bOK;
	} );
	// After the catalog: a digest without its file is never left.
	CStdString sError;
	if( bSaved && !WriteFileSafely( CATALOG_DIGEST_FILE, DigestLine( sDigest, iWritten ), sError ) && LOG )
		LOG->Warn( "Writing %s failed: %s", CATALOG_DIGEST_FILE, sError.c_str() );
	if( LOG )
		LOG->Trace( "Done." );
	return bSaved;
}
