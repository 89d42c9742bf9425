#include "core/global.h"
#include "songs/CatalogXml.h"
#include "arch/LoadingWindow/LoadingWindow.h"
#include "charts/GameManager.h"
#include "charts/Grade.h"
#include "charts/Steps.h"
#include "charts/Style.h"
#include "charts/StyleKey.h"
#include "config/XmlFile.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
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

const char *const CatalogXml::CATALOG_XML = "Catalog.xml";
const char *const CatalogXml::CATALOG_XSL = "Catalog.xsl";
const char *const CatalogXml::CATALOG_XML_FILE = "Data/Catalog.xml";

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

static void AddType( XmlNode *pParent, const char *szName, const CStdString &sName, const CStdString &sDisplay )
{
	XmlNode *p = pParent->AppendChild( szName, sName );
	p->AppendAttr( "DisplayAs", sDisplay );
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

	XmlNode xml( "Catalog" );

	{
		XmlNode *pTotals = xml.AppendChild( "Totals" );
		XmlNode *pSongsByGroup = pTotals->AppendChild( "NumSongsByGroup" );
		XmlNode *pStepsByGroup = pTotals->AppendChild( "NumStepsByGroup" );
		int iTotalSongs = 0, iTotalSteps = 0;
		std::vector<CStdString> asGroups;
		SONGMAN->GetSongGroupNames( asGroups );
		for( const CStdString &sGroup: asGroups )
		{
			std::vector<Song *> apSongs;
			SONGMAN->GetSongs( apSongs, sGroup );
			XmlNode *pStepsGroup = pStepsByGroup->AppendChild( "Group" );
			pStepsGroup->AppendAttr( "Name", sGroup );
			int iNum = 0;
			for( StepsType st: vStepsTypes )
			{
				int aiCounts[NUM_DIFFICULTIES] = {};
				for( const Song *pSong: apSongs )
				{
					if( !SongCounts( pSong ) )
						continue;
					++iNum;
					for( Difficulty dc: vDifficulties )
						if( ShownSteps( pSong, st, dc ) )
						{
							++iTotalSteps;
							++aiCounts[dc];
						}
				}
				XmlNode *pType = pStepsGroup->AppendChild( "StepsType" );
				pType->AppendAttr( "StepsType", GameManager::StepsTypeToString( st ) );
				for( int d = 0; d < NUM_DIFFICULTIES; ++d )
					pType->AppendChild( DifficultyToString( (Difficulty) d ), aiCounts[d] );
			}
			iTotalSongs += iNum;
			XmlNode *pSongGroup = pSongsByGroup->AppendChild( "Group" );
			pSongGroup->AppendAttr( "Name", sGroup );
			pSongGroup->AppendAttr( "Num", iNum );
		}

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
		pTotals->AppendChild( "TotalSongs", iTotalSongs );
		pTotals->AppendChild( "TotalSteps", iTotalSteps );
		pTotals->AppendChild( "TotalCourses", iTotalCourses );
		pTotals->AppendChild( "NumUnlockedSongs", iUnlockedSongs );
		pTotals->AppendChild( "NumUnlockedSteps", iUnlockedSteps );
		pTotals->AppendChild( "NumUnlockedCourses", iUnlockedCourses );
	}

	{
		XmlNode *pSongs = xml.AppendChild( "Songs" );
		for( const Song *pSong: SONGMAN->GetAllSongs() )
		{
			if( !SongCounts( pSong ) )
				continue;
			SongKey key;
			key.FromSong( pSong );
			XmlNode *pSongNode = pSongs->AppendChild( key.CreateNode() );
			pSongNode->AppendChild( "MainTitle", pSong->GetDisplayMainTitle() );
			pSongNode->AppendChild( "SubTitle", pSong->GetDisplaySubTitle() );
			for( StepsType st: vStepsTypes )
				for( Difficulty dc: vDifficulties )
				{
					const Steps *pSteps = ShownSteps( pSong, st, dc );
					if( pSteps == nullptr )
						continue;
					StepsKey sk;
					sk.FromSteps( pSteps );
					XmlNode *pStepsNode = pSongNode->AppendChild( sk.CreateNode() );
					pStepsNode->AppendChild( "Meter", pSteps->GetMeter() );
					pStepsNode->AppendChild( pSteps->GetRadarValues().CreateNode() );
				}
		}
	}

	{
		XmlNode *pCourses = xml.AppendChild( "Courses" );
		std::vector<Course *> apCourses;
		SONGMAN->GetAllCourses( apCourses, false );
		for( Course *pCourse: apCourses )
		{
			if( !CourseCounts( pCourse ) )
				continue;
			CourseKey key;
			key.FromCourse( pCourse );
			XmlNode *pCourseNode = pCourses->AppendChild( key.CreateNode() );
			pCourseNode->AppendChild( "MainTitle", pCourse->GetDisplayMainTitle() );
			pCourseNode->AppendChild( "SubTitle", pCourse->GetDisplaySubTitle() );
			pCourseNode->AppendChild( "HasMods", pCourse->HasModifiers() ? 1 : 0 );
			for( StepsType st: vStepsTypes )
				for( CourseDifficulty cd: vCourseDifficulties )
				{
					const Trail *pTrail = pCourse->GetTrail( st, cd );
					if( pTrail == nullptr || pTrail->m_vEntries.empty() )
						continue;
					TrailKey tk;
					tk.FromTrail( pTrail );
					XmlNode *pTrailNode = pCourseNode->AppendChild( tk.CreateNode() );
					pTrailNode->AppendChild( "Meter", pTrail->GetMeter() );
					pTrailNode->AppendChild( pTrail->GetRadarValues().CreateNode() );
				}
		}
	}

	{
		XmlNode *pTypes = xml.AppendChild( "Types" );
		XmlNode *p = pTypes->AppendChild( "Difficulty" );
		for( Difficulty dc: vDifficulties )
			AddType( p, "Difficulty", DifficultyToString( dc ), DifficultyToThemedString( dc ) );
		p = pTypes->AppendChild( "CourseDifficulty" );
		for( CourseDifficulty cd: vCourseDifficulties )
			AddType( p, "CourseDifficulty", CourseDifficultyToString( cd ), CourseDifficultyToThemedString( cd ) );
		p = pTypes->AppendChild( "StepsType" );
		for( StepsType st: vStepsTypes )
			AddType( p, "StepsType", GameManager::StepsTypeToString( st ), GameManager::StepsTypeToThemedString( st ) );
		p = pTypes->AppendChild( "PlayMode" );
		for( int pm = 0; pm < NUM_PLAY_MODES; ++pm )
		{
			const CStdString sName = PlayModeToString( (PlayMode) pm );
			if( MetricTrue( "ShowPlayMode" + sName ) )
				AddType( p, "PlayMode", sName, PlayModeToThemedString( (PlayMode) pm ) );
		}
		p = pTypes->AppendChild( "Style" );
		std::vector<const Style *> apStyles;
		GameManager::GetStylesForGame( SongServices::GetCurrentGame(), apStyles );
		for( const Style *pStyle: apStyles )
		{
			CStdString sStyle = pStyle->m_szName;
			Capitalize( sStyle );
			if( !MetricTrue( "ShowStyle" + sStyle ) )
				continue;
			StyleKey sk;
			sk.FromStyle( pStyle );
			XmlNode *pNode = p->AppendChild( sk.CreateNode() );
			pNode->AppendAttr( "DisplayAs", GameManager::StyleToThemedString( pStyle ) );
		}
		p = pTypes->AppendChild( "Meter" );
		for( int i = 1; i <= 30; ++i )
			AddType( p, "Meter", ssprintf( "Meter%d", i ), ssprintf( "%d", i ) );
		p = pTypes->AppendChild( "Grade" );
		for( int g = 0;; ++g )
		{
			CStdString sTiers;
			const int iTiers = SongServices::GetMetric( "PlayerStageStats", "NumGradeTiersUsed", sTiers ) ? atoi( sTiers.c_str() ) : 0;
			if( g >= iTiers || g >= NUM_GRADE_TIERS )
				break;
			AddType( p, "Grade", GradeToString( (Grade) g ), GradeToThemedString( (Grade) g ) );
		}
		p = pTypes->AppendChild( "TapNoteScore" );
		for( int i = 0; i < NUM_TAP_NOTE_SCORES; ++i )
			AddType( p, "TapNoteScore", TapNoteScoreToString( (TapNoteScore) i ), TapNoteScoreToThemedString( (TapNoteScore) i ) );
		p = pTypes->AppendChild( "HoldNoteScore" );
		for( int i = 0; i < NUM_HOLD_NOTE_SCORES; ++i )
			AddType( p, "HoldNoteScore", HoldNoteScoreToString( (HoldNoteScore) i ), HoldNoteScoreToThemedString( (HoldNoteScore) i ) );
		p = pTypes->AppendChild( "RadarValue" );
		for( int i = 0; i < NUM_RADAR_CATEGORIES; ++i )
			AddType( p, "RadarValue", RadarCategoryToString( (RadarCategory) i ), RadarCategoryToThemedString( (RadarCategory) i ) );
		p = pTypes->AppendChild( "Modifier" );
		std::vector<CStdString> asModifiers;
		SongServices::GetModifierNames( asModifiers );
		for( const CStdString &sMod: asModifiers )
		{
			std::vector<CStdString> asThemed;
			SongServices::GetThemedMods( sMod, asThemed );
			if( !asThemed.empty() )
				AddType( p, "Modifier", sMod, JoinStrings( " ", asThemed ) );
		}
	}

	for( const char *szName: { "InternetRankingHomeUrl", "InternetRankingUploadUrl", "InternetRankingViewGuidUrl",
			 "ProductTitle", "FooterText", "FooterLink" } )
	{
		CStdString s;
		SongServices::GetMetric( METRICS, szName, s );
		xml.AppendChild( szName, s );
	}

	XmlWriteOptions opts;
	opts.m_bWriteLineBreaks = true;
	opts.m_bWriteEntityRefs = true;
	opts.m_bWriteTabs = false;
	opts.m_sStylesheet = CATALOG_XSL;
	const bool bSaved = xml.SaveToFile( CATALOG_XML_FILE, opts );
	if( LOG )
		LOG->Trace( "Done." );
	return bSaved;
}
