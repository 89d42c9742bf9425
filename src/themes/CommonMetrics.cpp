/*
 * Defines the metrics many screens share and turns the list-valued ones from text into vectors.
 * Each list class reads its text through ThemeMetric, then parses it into m_v, which GetValue
 * hands out by reference. The two difficulty lists depend on the theme alone and change only in
 * Read; the steps type list also depends on the current game, so its GetValue may build it again.
 * An unknown name is fatal in the difficulty lists but is skipped in the steps type list.
 */
#include "core/global.h"
#include "themes/CommonMetrics.h"
#include "themes/CurrentGame.h"
#include "charts/GameManager.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include <algorithm>

ThemeMetric<CStdString> CommonMetrics::INITIAL_SCREEN( "Common", "InitialScreen", true );
ThemeMetric<CStdString> CommonMetrics::FIRST_ATTRACT_SCREEN( "Common", "FirstAttractScreen" );
ThemeMetric<CStdString> CommonMetrics::DEFAULT_MODIFIERS( "Common", "DefaultModifiers" );
ThemeMetric<CStdString> CommonMetrics::DEFAULT_CPU_MODIFIERS( "Common", "DefaultCpuModifiers" );
// Players count from 0 here and from 1 in the theme: index 0 reads ColorP1, index 1 reads ColorP2.
ThemeMetric1D<RageColor> CommonMetrics::PLAYER_COLOR( "Common", []( size_t i ) { return ssprintf( "ColorP%d", (int) i + 1 ); }, 2 );
ThemeMetric<CStdString> CommonMetrics::WINDOW_TITLE( "Common", "WindowTitle" );
ThemeMetricEnum<EditMode> CommonMetrics::EDIT_MODE( "Common", "EditMode" );
ThemeMetric<int> CommonMetrics::MAX_COURSE_ENTRIES_BEFORE_VARIOUS( "Common", "MaxCourseEntriesBeforeShowVarious" );
ThemeMetric<float> CommonMetrics::TICK_EARLY_SECONDS( "ScreenGameplay", "TickEarlySeconds" );
ThemeMetricDifficultiesToShow CommonMetrics::DIFFICULTIES_TO_SHOW( "Common", "DifficultiesToShow" );
ThemeMetricCourseDifficultiesToShow CommonMetrics::COURSE_DIFFICULTIES_TO_SHOW( "Common", "CourseDifficultiesToShow" );
// The metric's text lists what to hide; the value this object gives is what is left to show.
ThemeMetricStepsTypesToShow CommonMetrics::STEPS_TYPES_TO_SHOW( "Common", "StepsTypesToHide" );

namespace
{
bool EndsWith( const CStdString &s, const char *szEnd )
{
	const CStdString sEnd = szEnd;
	// The size test comes first: with a shorter s the subtraction would wrap round to a huge
	// unsigned position.
	return s.size() >= sEnd.size() && s.compare( s.size() - sEnd.size(), sEnd.size(), sEnd ) == 0;
}

// The pieces of a difficulty list, each of which must name a value. A theme
// without the metric at all (test and partial themes) shows nothing; one
// that sets it must name something.
template<class E>
void ParseList( const CStdString &sGroup, const CStdString &sName, const CStdString &sValue, std::vector<E> &out,
	E (*pfnParse)( const CStdString & ), E invalid, const char *szEnumName )
{
	out.clear();
	if( !THEME->HasMetric( sGroup, sName ) )
	{
		if( LOG )
			LOG->Trace( "The theme has no metric %s::%s; showing none.", sGroup.c_str(), sName.c_str() );
		return;
	}
	std::vector<CStdString> asPieces;
	// Empty pieces are dropped, so a value of "," alone names nothing and is fatal below.
	SplitString( sValue, ",", asPieces, true );
	if( asPieces.empty() )
		RageFatalError( "The metric \"%s::%s\" must name at least one %s.", sGroup.c_str(), sName.c_str(), szEnumName );
	for( const CStdString &sPiece: asPieces )
	{
		const E e = pfnParse( sPiece );
		if( e == invalid )
			RageFatalError( "Unknown %s \"%s\" in %s", szEnumName, sPiece.c_str(), sName.c_str() );
		out.push_back( e );
	}
}
}

ThemeMetricDifficultiesToShow::ThemeMetricDifficultiesToShow( const CStdString &sGroup, const CStdString &sName ):
	ThemeMetric<CStdString>( sGroup, sName )
{
	ASSERT( EndsWith( sName, "ToShow" ) );
	// The base's constructor read the text without parsing it.
	if( IsLoaded() )
		Read();
}

void ThemeMetricDifficultiesToShow::Read()
{
	// The base fills m_currentValue, so it must run before the parse.
	ThemeMetric<CStdString>::Read();
	if( IsLoaded() )
		ParseList( m_sGroup, m_sName, m_currentValue, m_v, &StringToDifficulty, DIFFICULTY_INVALID, "Difficulty" );
}

const std::vector<Difficulty> &ThemeMetricDifficultiesToShow::GetValue() const
{
	ThemeMetric<CStdString>::GetValue();
	return m_v;
}

ThemeMetricCourseDifficultiesToShow::ThemeMetricCourseDifficultiesToShow( const CStdString &sGroup, const CStdString &sName ):
	ThemeMetric<CStdString>( sGroup, sName )
{
	ASSERT( EndsWith( sName, "ToShow" ) );
	// A virtual call made in the base's constructor cannot reach this class's Read, so a metric
	// already loaded is parsed here.
	if( IsLoaded() )
		Read();
}

void ThemeMetricCourseDifficultiesToShow::Read()
{
	ThemeMetric<CStdString>::Read();
	if( IsLoaded() )
		ParseList( m_sGroup, m_sName, m_currentValue, m_v, &StringToCourseDifficulty, COURSE_DIFFICULTY_INVALID, "CourseDifficulty" );
}

const std::vector<CourseDifficulty> &ThemeMetricCourseDifficultiesToShow::GetValue() const
{
	ThemeMetric<CStdString>::GetValue();
	return m_v;
}

ThemeMetricStepsTypesToShow::ThemeMetricStepsTypesToShow( const CStdString &sGroup, const CStdString &sName ):
	ThemeMetric<CStdString>( sGroup, sName )
{
	ASSERT( EndsWith( sName, "ToHide" ) );
	if( IsLoaded() )
		Read();
}

void ThemeMetricStepsTypesToShow::Read()
{
	ThemeMetric<CStdString>::Read();
	if( IsLoaded() )
		Build();
}

// An empty list hides nothing: it is how a theme says it hides no steps
// type, so it is no theme error that should stop the game.
void ThemeMetricStepsTypesToShow::Build() const
{
	// Noted before the null test, so that having no game is remembered as well and GetValue builds
	// again only once a game appears.
	m_pGame = CurrentGame::Get();
	m_v.clear();
	if( m_pGame == nullptr )
		return;
	GameManager::GetStepsTypesForGame( m_pGame, m_v );

	std::vector<CStdString> asPieces;
	SplitString( m_currentValue, ",", asPieces, true );
	for( const CStdString &sPiece: asPieces )
	{
		const StepsType st = GameManager::StringToStepsTypeOrInvalid( sPiece );
		if( st == STEPS_TYPE_INVALID )
		{
			if( LOG )
				LOG->Warn( "Invalid StepsType value '%s' in '%s'", sPiece.c_str(), m_currentValue.c_str() );
			continue;
		}
		// remove shifts the kept types forward and erase cuts off the tail. Naming a type a second
		// time, or one the current game does not have, changes nothing.
		m_v.erase( std::remove( m_v.begin(), m_v.end(), st ), m_v.end() );
	}
}

const std::vector<StepsType> &ThemeMetricStepsTypesToShow::GetValue() const
{
	ThemeMetric<CStdString>::GetValue();
	// m_pGame is the game m_v was built for. A rebuild refills the same vector, so references
	// handed out earlier see the new contents, and iterators into it must not be kept across
	// calls.
	if( CurrentGame::Get() != m_pGame )
		Build();
	return m_v;
}

CStdString CommonMetrics::LocalizeOptionItem( const CStdString &s, bool bOptional )
{
	if( bOptional && !THEME->HasMetric( "OptionNames", s ) )
		return s;
	return THEME->GetMetric( "OptionNames", s );
}
