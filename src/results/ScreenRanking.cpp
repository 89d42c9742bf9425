/*
 * Shows the machine's high scores as a run of pages and then leaves for the next screen. Init
 * builds the actors once, hidden, and queues the pages: categories, single courses, the song list,
 * then a course list, going through the steps types within each group. Two messages drive the
 * rest: SM_ShowNextPage shows the front page and takes it off the queue, SM_HidePage runs the Off
 * commands and asks for the next page. The pages share their actors, so ShowPage has to settle the
 * visibility of each one. With manual scrolling no hide message is posted, and the first page
 * stays up.
 */
#include "core/global.h"
#include "results/ScreenRanking.h"
#include "actors/ActorUtil.h"
#include "charts/GameManager.h"
#include "config/PrefsManager.h"
#include "core/EnumHelper.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "engine/ScreenElement.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "gamestate/HighScore.h"
#include "gamestate/HighScoreList.h"
#include "gamestate/Profile.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/UnlockManager.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "songs/SongUtil.h"
#include "charts/Steps.h"
#include "themes/ScreenDimensions.h"
#include "themes/ThemeManager.h"
#include "widgets/PercentageDisplay.h"
#include <algorithm>

REGISTER_SCREEN_CLASS( ScreenRanking );

AutoScreenMessage( SM_ShowNextPage );
AutoScreenMessage( SM_HidePage );
static const ScreenMessage SM_GoToNextScreen = SM_ToNextScreen;

static const char *const RankingPageTypeNames[] = {
	"Category", "Course", "AllSteps", "NonstopCourses", "OniCourses", "SurvivalCourses",
};
// The result becomes part of a graphic's name in ShowPage, so changing a string here changes which
// theme file is looked up. NUM_PAGE_TYPES + 1 gives an empty string, while NUM_PAGE_TYPES itself
// fails the assertion.
CStdString RankingPageTypeToString( RankingPageType t )
{
	if( (int) t == NUM_PAGE_TYPES + 1 )
		return CStdString();
	ASSERT_M( t < NUM_PAGE_TYPES, "Assertion 'x < NUM_PAGE_TYPES' failed" );
	return RankingPageTypeNames[t];
}

// The frame, title and score cells are members of the row and also its children by plain pointer.
// A destructor's body runs before the members are destroyed, so the child list is emptied while
// they still exist.
ScreenRanking::ScoreRowItem::~ScoreRowItem()
{
	RemoveAllChildren();
}

ScreenRanking::ScreenRanking( const CStdString &sName ): ScreenAttract( sName ),
	STEPS_TYPES_TO_SHOW( sName, "StepsTypesToHide" ),
	DIFFICULTIES_TO_SHOW( sName, "DifficultiesToShow" ),
	COURSE_DIFFICULTIES_TO_SHOW( sName, "CourseDifficultiesToShow" )
{
}

ScreenRanking::~ScreenRanking()
{
	// The rows go before the scroller and the screen that show them.
	m_ListScoreRowItems.RemoveAllChildren();
	RemoveAllChildren();
}

float ScreenRanking::F( const char *szMetric ) const { return THEME->GetMetricF( GetName(), szMetric ); }
bool ScreenRanking::B( const char *szMetric ) const { return THEME->GetMetricB( GetName(), szMetric ); }

// Five colours; a steps type past the fifth takes them again.
RageColor ScreenRanking::StepsTypeColor( int iColorIndex ) const
{
	// Index 4 reads StepsTypeColor5 and index 5 reads StepsTypeColor1 again.
	return THEME->GetMetricC( GetName(), ssprintf( "StepsTypeColor%d", iColorIndex % 5 + 1 ) );
}

void ScreenRanking::Init()
{
	ScreenAttract::Init();
	m_bManualScrolling = B( "ManualScroling" );

	m_Banner.SetName( "Banner" );
	m_Banner.SetVisible( false );
	AddChild( &m_Banner );
	m_sprBannerFrame.SetName( "BannerFrame" );
	m_sprBannerFrame.SetVisible( false );
	AddChild( &m_sprBannerFrame );
	struct { BitmapText *p; const char *szName, *szFont; } aTexts[] = {
		{ &m_textCategory, "Category", "category" },
		{ &m_textCourseTitle, "CourseTitle", "course title" },
		{ &m_textStepsType, "StepsType", "steps type" },
	};
	for( auto &t: aTexts )
	{
		t.p->SetName( t.szName );
		t.p->LoadFromFont( THEME->GetPath( EC_FONTS, GetName(), t.szFont ) );
		t.p->SetShadowLength( 0 );
		t.p->SetVisible( false );
		AddChild( t.p );
	}

	for( int i = 0; i < NUM_RANKING_LINES; ++i )
	{
		m_sprBullets[i].SetName( ssprintf( "Bullet%d", i + 1 ) );
		// One graphic holds a frame for each line, as the 1xN in its name tells the sprite. Line i
		// stays on frame i because its animation is switched off.
		m_sprBullets[i].Load( THEME->GetPath( EC_GRAPHICS, GetName(), ssprintf( "bullets 1x%d", NUM_RANKING_LINES ) ) );
		m_sprBullets[i].SetState( i );
		m_sprBullets[i].EnableAnimation( false );
		m_sprBullets[i].SetVisible( false );
		AddChild( &m_sprBullets[i] );
		struct { BitmapText *p; const char *szName, *szFont; } aLine[] = {
			{ &m_textNames[i], "Name", "name" }, { &m_textScores[i], "Score", "score" },
			{ &m_textPoints[i], "Points", "points" }, { &m_textTime[i], "Time", "time" },
		};
		for( auto &t: aLine )
		{
			t.p->SetName( ssprintf( "%s%d", t.szName, i + 1 ) );
			t.p->LoadFromFont( THEME->GetPath( EC_FONTS, GetName(), t.szFont ) );
			t.p->SetVisible( false );
			AddChild( t.p );
		}
	}
	// An empty preference is filled from the theme and keeps that value, so the theme's list is
	// not consulted again while the preference holds something.
	if( PREFSMAN->m_sCoursesToShowRanking.Get().empty() )
		PREFSMAN->m_sCoursesToShowRanking.Set( THEME->GetMetric( GetName(), "CoursesToShow" ) );

	const std::vector<StepsType> &vStepsTypes = STEPS_TYPES_TO_SHOW.GetValue();
	// Two steps types with three categories would queue six pages, the first type's three before
	// the second's. The position of the steps type in the list, not its enum value, picks the
	// page's colour.
	if( B( "ShowCategories" ) )
		for( size_t s = 0; s < vStepsTypes.size(); ++s )
			for( int c = 0; c < NUM_RANKING_CATEGORIES; ++c )
			{
				RankingPage page;
				page.type = PAGE_TYPE_CATEGORY;
				page.colorIndex = (int) s;
				page.st = vStepsTypes[s];
				page.category = c;
				m_vPagesToShow.push_back( page );
			}

	std::vector<CStdString> vsCourses;
	SplitString( PREFSMAN->m_sCoursesToShowRanking.Get(), ",", vsCourses, true );
	std::vector<Course *> vAllCourses;
	SONGMAN->GetAllCourses( vAllCourses, true );
	for( size_t s = 0; s < vStepsTypes.size(); ++s )
		for( const CStdString &sCourse: vsCourses )
		{
			// Courses are matched by file path without regard to case. A path that matches no
			// course, or a course without a regular trail for this steps type, adds no page, so a
			// stale entry in the preference does no harm.
			auto it = std::find_if( vAllCourses.begin(), vAllCourses.end(), [&]( const Course *p ) { return p->m_sFilePath.CompareNoCase( sCourse ) == 0; } );
			if( it == vAllCourses.end() )
				continue;
			Trail *pTrail = ( *it )->GetTrail( vStepsTypes[s], COURSE_DIFFICULTY_REGULAR );
			if( pTrail == nullptr )
				continue;
			RankingPage page;
			page.type = PAGE_TYPE_TRAIL;
			page.colorIndex = (int) s;
			page.st = vStepsTypes[s];
			page.pCourse = *it;
			page.pTrail = pTrail;
			m_vPagesToShow.push_back( page );
		}

	// Only the difficulties the theme lists get a loaded sprite and become children of the screen.
	// ShowPage checks the same list before it touches one.
	for( Difficulty dc: DIFFICULTIES_TO_SHOW.GetValue() )
	{
		Sprite &spr = m_sprDifficulty[dc];
		spr.Load( THEME->GetPath( EC_GRAPHICS, GetName(), "difficulty " + DifficultyToString( dc ) ) );
		spr.SetName( ssprintf( "Difficulty%d", (int) dc + 1 ) );
		spr.SetVisible( false );
		AddChild( &spr );
	}
	for( CourseDifficulty cd: COURSE_DIFFICULTIES_TO_SHOW.GetValue() )
	{
		Sprite &spr = m_sprCourseDifficulty[cd];
		spr.Load( THEME->GetPath( EC_GRAPHICS, GetName(), "CourseDifficulty " + CourseDifficultyToString( cd ) ) );
		spr.SetName( "CourseDifficulty" + CourseDifficultyToString( cd ) );
		spr.SetVisible( false );
		AddChild( &spr );
	}

	const bool bSteps = B( "ShowStepsScores" ), bNonstop = B( "ShowNonstopCourseScores" ), bOni = B( "ShowOniCourseScores" ),
		bSurvival = B( "ShowSurvivalCourseScores" );
	// Any three of the four lists may be switched on together; all four stop the program here.
	if( bSteps && bNonstop && bOni && bSurvival )
		FAIL_M( "Assertion '!SHOW_STEPS_SCORES || !SHOW_NONSTOP_COURSE_SCORES || !SHOW_ONI_COURSE_SCORES || !SHOW_SURVIVAL_COURSE_SCORES' failed" );

	// The song list and a course list both on get a row list each, shown on
	// their own pages from the one scroller.
	m_ListScoreRowItems.SetName( "ListScoreRowItems" );
	auto AddListPages = [&]( RankingPageType pt, size_t iRowsBefore ) {
		// The row count from before the call shows whether this list added any rows. Without new
		// rows there are no pages, so an empty list never takes up screen time.
		if( m_vScoreRowItem.size() == iRowsBefore )
			return;
		for( size_t s = 0; s < vStepsTypes.size(); ++s )
		{
			RankingPage page;
			page.type = pt;
			page.colorIndex = (int) s;
			page.st = vStepsTypes[s];
			m_vPagesToShow.push_back( page );
		}
	};
	if( bSteps || bNonstop || bOni || bSurvival )
		AddChild( &m_ListScoreRowItems );
	if( bSteps )
	{
		const size_t iBefore = m_vScoreRowItem.size();
		AddSongRows();
		AddListPages( PAGE_TYPE_ALL_STEPS, iBefore );
	}
	if( bNonstop || bOni || bSurvival )
	{
		// One course type is listed at most: the first one switched on in the order nonstop, oni,
		// survival. With oni and survival both on, only the oni courses get rows. The page type
		// below has to follow the same order, or the heading would not match the rows.
		const CourseType ct = bNonstop ? COURSE_TYPE_NONSTOP : bOni ? COURSE_TYPE_ONI : COURSE_TYPE_SURVIVAL;
		const size_t iBefore = m_vScoreRowItem.size();
		AddCourseRows( ct );
		AddListPages( bNonstop ? PAGE_TYPE_NONSTOP_COURSES : bOni ? PAGE_TYPE_ONI_COURSES : PAGE_TYPE_SURVIVAL_COURSES, iBefore );
	}

	PostScreenMessage( SM_ShowNextPage, 0.5f );
}

// A list row with its parts hidden until a list page shows them.
ScreenRanking::ScoreRowItem *ScreenRanking::AddRow( const char *szFrame, const char *szFrameName, const char *szTitleName, const char *szTitleFont,
	const char *szCellName, const char *szCellFont, const std::vector<int> &viCells )
{
	// Each row is a heap object of its own because the scroller and the row's child list keep
	// plain pointers. The row must not move when m_vScoreRowItem grows.
	auto pRow = std::make_unique<ScoreRowItem>();
	pRow->m_sprFrame.Load( THEME->GetPath( EC_GRAPHICS, GetName(), szFrame ) );
	pRow->m_sprFrame.SetName( szFrameName );
	pRow->m_sprFrame.SetVisible( false );
	pRow->AddChild( &pRow->m_sprFrame );
	pRow->m_textTitle.SetName( szTitleName );
	pRow->m_textTitle.LoadFromFont( THEME->GetPath( EC_FONTS, GetName(), szTitleFont ) );
	pRow->m_textTitle.SetVisible( false );
	pRow->AddChild( &pRow->m_textTitle );
	// Cells are indexed by difficulty number, not by position in viCells. A number left out of
	// viCells has a cell with no font that is not a child of the row.
	for( int i: viCells )
	{
		BitmapText &t = pRow->m_textScore[i];
		t.SetName( szCellName );
		t.LoadFromFont( THEME->GetPath( EC_FONTS, GetName(), szCellFont ) );
		t.SetVisible( false );
		pRow->AddChild( &t );
	}
	m_vScoreRowItem.push_back( std::move( pRow ) );
	// The vector now owns the row. The pointer is for the caller to set m_pSong or m_pCourse, and
	// ShowList uses whichever is set to tell song rows from course rows.
	return m_vScoreRowItem.back().get();
}

void ScreenRanking::AddSongRows()
{
	std::vector<Song *> vSongs;
	for( Song *pSong: SONGMAN->GetAllSongs() )
		if( !( UNLOCKMAN && UNLOCKMAN->SongIsLocked( pSong ) ) && pSong->IsShownInList() )
			vSongs.push_back( pSong );
	if( B( "ShowOnlyMostRecentScores" ) )
	{
		SongUtil::SortSongPointerArrayByTitle( vSongs );
		SongUtil::SortSongPointerArrayByLastPlayed( vSongs );
		const int iMax = THEME->GetMetricI( GetName(), "NumMostRecentScoresToShow" );
		// The max turns a negative limit into an empty list; passed straight to resize, it would
		// become a huge unsigned size.
		if( (int) vSongs.size() > iMax )
			vSongs.resize( std::max( iMax, 0 ) );
	}
	std::vector<int> viCells;
	for( int d = 0; d < NUM_DIFFICULTIES; ++d )
		viCells.push_back( d );
	for( Song *pSong: vSongs )
		AddRow( "song frame", "SongFrame", "SongTitle", "song title", "StepsScore", "steps score", viCells )->m_pSong = pSong;
}

void ScreenRanking::AddCourseRows( CourseType ct )
{
	std::vector<Course *> vCourses;
	SONGMAN->GetCoursesOfType( ct, vCourses, false );
	vCourses.erase( std::remove_if( vCourses.begin(), vCourses.end(), []( const Course *p ) {
		return p->m_bAutogen || ( UNLOCKMAN && UNLOCKMAN->CourseIsLocked( p ) ) || p->GetPlayMode() == PLAY_MODE_ENDLESS;
	} ), vCourses.end() );
	if( B( "ShowOnlyMostRecentScores" ) )
	{
		// Both sorts are stable, so the title order made here survives among courses with the same
		// last-played key.
		std::stable_sort( vCourses.begin(), vCourses.end(), []( const Course *a, const Course *b ) {
			return a->GetDisplayFullTitle().CompareNoCase( b->GetDisplayFullTitle() ) < 0;
		} );
		const Profile *pMachine = PROFILEMAN->GetMachineProfile();
		// The keys are compared as text and sorted in descending order. A course with no plays on
		// the machine profile gets "0" in place of a date.
		auto LastPlayed = [pMachine]( const Course *p ) {
			return pMachine->GetCourseNumTimesPlayed( p ) > 0 ? pMachine->GetCourseLastPlayedDateTime( p ).GetString() : CStdString( "0" );
		};
		std::stable_sort( vCourses.begin(), vCourses.end(), [&]( const Course *a, const Course *b ) { return LastPlayed( b ) < LastPlayed( a ); } );
		const int iMax = THEME->GetMetricI( GetName(), "NumMostRecentScoresToShow" );
		if( (int) vCourses.size() > iMax )
			vCourses.resize( std::max( iMax, 0 ) );
	}
	LOG->Trace( "rankings: adding %u courses", (unsigned) vCourses.size() );
	std::vector<int> viCells;
	for( CourseDifficulty cd: COURSE_DIFFICULTIES_TO_SHOW.GetValue() )
		viCells.push_back( cd );
	for( Course *pCourse: vCourses )
		AddRow( "course frame", "CourseListFrame", "CourseListTitle", "course list title", "CourseListScore", "course list score", viCells )->m_pCourse = pCourse;
}

void ScreenRanking::Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI )
{
	LOG->Trace( "ScreenRanking::Input()" );
	// Manual scrolling goes round ScreenAttract's own input handling and straight to Screen.
	if( m_bManualScrolling )
		Screen::Input( DeviceI, type, GameI, MenuI, StyleI );
	else
		ScreenAttract::Input( DeviceI, type, GameI, MenuI, StyleI );
}

void ScreenRanking::HandleScreenMessage( ScreenMessage sm )
{
	if( sm == SM_ShowNextPage )
	{
		// The queue is used up, so this request for a page ends the screen. The check is needed
		// because a player may already have started the exit with start or back.
		if( m_vPagesToShow.empty() )
		{
			if( !IsTransitioning() )
				StartTransitioning( SM_GoToNextScreen );
		}
		else
		{
			// ShowPage gets a reference to the front page, so the page may leave the queue only
			// afterwards. ShowPage keeps its own copy in m_ShownPage.
			const float fSeconds = ShowPage( m_vPagesToShow.front() );
			SortByDrawOrder();
			m_vPagesToShow.pop_front();
			// A fade longer than the page hides it at once.
			if( !m_bManualScrolling )
				PostScreenMessage( SM_HidePage, std::max( 0.0f, fSeconds - F( "PageFadeSeconds" ) ) );
		}
	}
	else if( sm == SM_HidePage )
	{
		// The fade is taken out of the page's time, not added to it. With 8 seconds per page and a
		// fade of 1, the hide comes after 7 seconds and the next page 1 second later.
		HidePage();
		PostScreenMessage( SM_ShowNextPage, std::max( 0.0f, F( "PageFadeSeconds" ) ) );
	}
	ScreenAttract::HandleScreenMessage( sm );
}

// The event type is not looked at in these four, so each event that arrives moves the list by one
// row.
void ScreenRanking::MenuUp( PlayerNumber pn, InputEventType type ) { ScrollList( -1 ); }
void ScreenRanking::MenuLeft( PlayerNumber pn, InputEventType type ) { ScrollList( -1 ); }
void ScreenRanking::MenuDown( PlayerNumber pn, InputEventType type ) { ScrollList( +1 ); }
void ScreenRanking::MenuRight( PlayerNumber pn, InputEventType type ) { ScrollList( +1 ); }

void ScreenRanking::MenuStart( PlayerNumber pn )
{
	if( !IsTransitioning() )
		StartTransitioning( SM_GoToNextScreen );
}

void ScreenRanking::MenuBack( PlayerNumber pn )
{
	if( !IsTransitioning() )
		StartTransitioning( SM_GoToNextScreen );
}

void ScreenRanking::ScrollList( int iDir )
{
	// The scroller's position is the item in the middle of the window, so half a window is kept
	// free at both ends. With 5 rows shown and 20 in the list the position stays between 2 and 17,
	// which shows rows 0 to 4 at one end and 15 to 19 at the other.
	const float fHalf = ( THEME->GetMetricI( GetName(), "SongScoreRowsToShow" ) - 1 ) * 0.5f;
	float fNew = m_ListScoreRowItems.GetDestinationItem() + iDir;
	const float fUpper = m_iListRows - fHalf - 1, fLower = fHalf;
	if( fNew > fUpper )
		fNew = fUpper;
	else if( fNew < fLower )
		fNew = fLower;
	if( fNew != m_ListScoreRowItems.GetDestinationItem() )
		m_ListScoreRowItems.SetDestinationItem( fNew );
}

// Shown: the state reset (visible again), placed and its On command run;
// otherwise hidden.
void ScreenRanking::ShowElement( Actor &a, bool bShow, bool bFromMetrics )
{
	if( !bShow )
	{
		a.SetVisible( false );
		return;
	}
	a.InitState();
	a.SetVisible( true );
	// Callers that pass false set the position themselves afterwards, computed from the line or
	// the difficulty column.
	if( bFromMetrics )
		ActorUtil::SetXYFromMetrics( &a, GetName() );
	ActorUtil::RunOnCommand( a, GetName() );
}

float ScreenRanking::ShowPage( const RankingPage &page )
{
	SCREENMAN->ZeroNextUpdate();
	m_ShownPage = page;
	m_bPageShown = true;

	const bool bCategory = page.type == PAGE_TYPE_CATEGORY, bCourse = page.type == PAGE_TYPE_TRAIL;
	// Whatever is not a category, a single course or the song list counts as a course list, so a
	// new page type would land there unless it is added here.
	const bool bAllSteps = page.type == PAGE_TYPE_ALL_STEPS, bCourseList = !bCategory && !bCourse && !bAllSteps;
	// The course is read only on a single-course page, since Init sets pCourse on no other kind.
	const bool bOni = bCourse && page.pCourse->GetPlayMode() == PLAY_MODE_ONI;

	ShowElement( m_Banner, bCourse, true );
	ShowElement( m_sprBannerFrame, bCourse, true );
	ShowElement( m_textCourseTitle, bCourse, true );
	ShowElement( m_textCategory, bCategory, true );
	ShowElement( m_textStepsType, true, true );

	// The screen holds the old heading by plain pointer, so it has to be removed as a child before
	// the reset destroys it.
	if( m_pPageType )
		RemoveChild( m_pPageType.get() );
	m_pPageType.reset( ScreenElement::Load( EC_GRAPHICS, GetName(), "PageType " + RankingPageTypeToString( page.type ), "PageType" ) );
	m_pPageType->SetName( "PageType" );
	AddChild( m_pPageType.get() );
	ActorUtil::SetXYFromMetrics( m_pPageType.get(), GetName() );
	ActorUtil::RunOnCommand( *m_pPageType, GetName() );

	// Lines show either scores or points with times, never both. Oni courses take the second form,
	// and on a list page both flags are false, which hides all the columns.
	ShowLines( page, ( bCategory || bCourse ) && !bOni, bOni );

	for( int d = 0; d < NUM_DIFFICULTIES; ++d )
	{
		const std::vector<Difficulty> &v = DIFFICULTIES_TO_SHOW.GetValue();
		if( std::find( v.begin(), v.end(), (Difficulty) d ) == v.end() )
			continue;
		ShowElement( m_sprDifficulty[d], bAllSteps, false );
		// The column follows the difficulty's number, so leaving one out keeps its gap. With a
		// start of 100 and a spacing of 50, difficulty 3 sits at 250 whether or not the lower ones
		// are shown.
		if( bAllSteps )
			m_sprDifficulty[d].SetXY( F( "DifficultyStartX" ) + F( "ColSpacingX" ) * d, F( "DifficultyY" ) );
	}
	for( int d = 0; d < NUM_COURSE_DIFFICULTIES; ++d )
	{
		const std::vector<CourseDifficulty> &v = COURSE_DIFFICULTIES_TO_SHOW.GetValue();
		if( std::find( v.begin(), v.end(), (CourseDifficulty) d ) == v.end() )
			continue;
		ShowElement( m_sprCourseDifficulty[d], bCourseList, false );
		if( bCourseList )
			m_sprCourseDifficulty[d].SetXY( F( "CourseDifficultyStartX" ) + F( "ColSpacingX" ) * d, F( "CourseDifficultyY" ) );
	}
	ShowElement( m_ListScoreRowItems, bAllSteps || bCourseList, true );

	m_textStepsType.SetText( GameManager::StepsTypeToThemedString( page.st ) );
	const Profile *pMachine = PROFILEMAN->GetMachineProfile();
	if( bCategory )
	{
		// Category 0 reads "Type A" and category 2 reads "Type C".
		m_textCategory.SetText( ssprintf( "Type %c", 'A' + page.category ) );
		const HighScoreList &hsl = pMachine->GetCategoryHighScoreList( page.st, (RankingCategory) page.category );
		// Lines past the end of the stored scores get a default HighScore, which ShowHighScoreLine
		// recognises as empty. With three stored scores the line at index 3 is the first of these.
		for( int i = 0; i < NUM_RANKING_LINES; ++i )
			ShowHighScoreLine( i, i < (int) hsl.vHighScores.size() ? hsl.vHighScores[i] : HighScore(), false );
		m_fShownPageSeconds = F( "SecondsPerPage" );
	}
	else if( bCourse )
	{
		m_textCourseTitle.SetText( page.pCourse->GetDisplayFullTitle() );
		m_Banner.LoadFromCourse( page.pCourse );
		const HighScoreList &hsl = pMachine->GetCourseHighScoreList( page.pCourse, page.pTrail );
		for( int i = 0; i < NUM_RANKING_LINES; ++i )
			ShowHighScoreLine( i, i < (int) hsl.vHighScores.size() ? hsl.vHighScores[i] : HighScore(), bOni );
		m_fShownPageSeconds = F( "SecondsPerPage" );
	}
	else
	{
		ShowList( page );
		// A list page lasts as long as its own rows plus one window of rows take to pass. With 5
		// rows shown, 20 in the list and half a second per row that is 12.5 seconds. ShowList has
		// to run first because it counts m_iListRows.
		m_fShownPageSeconds = ( THEME->GetMetricI( GetName(), "SongScoreRowsToShow" ) + m_iListRows ) * F( "SongScoreSecondsPerRow" );
	}
	return m_fShownPageSeconds;
}

void ScreenRanking::ShowLines( const RankingPage &page, bool bScores, bool bPointsAndTimes )
{
	const bool bLines = page.type == PAGE_TYPE_CATEGORY || page.type == PAGE_TYPE_TRAIL;
	const RageColor c = StepsTypeColor( page.colorIndex );
	const float fSpacingX = F( "RowSpacingX" ), fSpacingY = F( "RowSpacingY" );
	for( int i = 0; i < NUM_RANKING_LINES; ++i )
	{
		struct { Actor *p; bool bShow; const char *szColumn; } aColumns[] = {
			{ &m_sprBullets[i], bLines, "Bullet" }, { &m_textNames[i], bLines, "Name" }, { &m_textScores[i], bScores, "Score" },
			{ &m_textPoints[i], bPointsAndTimes, "Points" }, { &m_textTime[i], bPointsAndTimes, "Time" },
		};
		for( auto &col: aColumns )
		{
			ShowElement( *col.p, col.bShow, false );
			if( !col.bShow )
				continue;
			// Each line is shifted by one spacing from the column's start. With a start of 100 and
			// a vertical spacing of 40, the line at index 2 is at 180.
			col.p->SetXY( F( ssprintf( "%sStartX", col.szColumn ).c_str() ) + i * fSpacingX, F( ssprintf( "%sStartY", col.szColumn ).c_str() ) + i * fSpacingY );
			// Bullets keep the colours of their graphic; the text columns take the colour of the
			// steps type.
			if( col.p != &m_sprBullets[i] )
				col.p->SetDiffuse( c );
		}
		// Done after the On command, so the bullet ends up on its own frame whatever the reset or
		// the command did.
		m_sprBullets[i].SetState( i );
		m_sprBullets[i].EnableAnimation( false );
	}
}

void ScreenRanking::ShowHighScoreLine( int i, const HighScore &hsIn, bool bOni )
{
	// Only the copy gets the placeholder name. The glow test below needs the record as it was
	// passed in.
	HighScore hs = hsIn;
	// A record counts as empty only when name, score and date are all unset, so a dated score of
	// zero still shows as a real one.
	const bool bEmpty = hs.m_sName.empty() && hs.m_iScore == 0 && hs.m_DateTime == DateTime();
	if( bEmpty )
		hs.m_sName = THEME->GetMetric( GetName(), "NoScoreName" );
	m_textNames[i].SetText( hs.GetDisplayName() );
	if( bOni )
	{
		// Values are padded with zeros, here to four digits and for ordinary scores to nine: 87
		// points read 0087. A longer number is printed in full.
		m_textPoints[i].SetText( ssprintf( "%04d", hs.m_iScore ) );
		m_textTime[i].SetText( SecondsToMMSSMsMs( hs.m_fSurviveSeconds ) );
		m_textScores[i].SetText( "" );
	}
	else
	{
		m_textScores[i].SetText( ssprintf( "%09d", hs.m_iScore ) );
		m_textPoints[i].SetText( "" );
		m_textTime[i].SetText( "" );
	}
	// This game's own records glow.
	for( BitmapText *p: { &m_textNames[i], &m_textScores[i] } )
	{
		// The same texts serve every page, so a line that glowed on an earlier page has to be
		// stopped explicitly. Empty lines never glow.
		if( !bEmpty && GAMESTATE->IsFilledHighScore( hsIn ) )
			p->SetEffectGlowBlink( 0.1f, RageColor( 1, 1, 1, 0.2f ), RageColor( 1, 1, 1, 0.8f ) );
		else
			p->StopEffect();
	}
}

// Builds the two lines of a list cell, the name above the percentage. A null pTop means there is
// no record, and the placeholder name goes with the percentage of a default HighScore. The
// optional time adds the life left to the time survived, so 90 seconds survived with 5.5 left
// count as 95.5.
CStdString ScreenRanking::ListCellText( const HighScore *pTop ) const
{
	HighScore hs;
	if( pTop )
		hs = *pTop;
	else
		hs.m_sName = THEME->GetMetric( GetName(), "NoScoreName" );
	CStdString s = hs.GetDisplayName() + "\n" + FormatPercentScore( hs.m_fPercentDP );
	if( B( "ShowSurvivalTime" ) )
		s += "   " + SecondsToMSSMsMs( hs.m_fSurviveSeconds + hs.m_fLifeRemainingSeconds );
	return s;
}

void ScreenRanking::ShowList( const RankingPage &page )
{
	const int iRows = THEME->GetMetricI( GetName(), "SongScoreRowsToShow" );
	const bool bSongs = page.type == PAGE_TYPE_ALL_STEPS;
	auto IsRowOfPage = [bSongs]( const ScoreRowItem &r ) { return bSongs ? r.m_pSong != nullptr : r.m_pCourse != nullptr; };
	// Song and course rows share one scroller, so its children are picked anew for each page. The
	// rows themselves stay in m_vScoreRowItem, which owns them.
	m_ListScoreRowItems.RemoveAllChildren();
	m_iListRows = 0;
	for( auto &pRow: m_vScoreRowItem )
		if( IsRowOfPage( *pRow ) )
		{
			m_ListScoreRowItems.AddChild( pRow.get() );
			++m_iListRows;
		}
	m_ListScoreRowItems.LoadRows( (float) iRows, ScreenDimensions::GetScreenWidth(), F( "RowSpacingY" ), false, F( "SongScoreSecondsPerRow" ), 0 );
	// Starts with the first row at the top of the window: 5 visible rows put the position at 2,
	// the lower limit in ScrollList.
	if( m_bManualScrolling )
		m_ListScoreRowItems.SetCurrentAndDestinationItem( ( iRows - 1 ) * 0.5f );

	const RageColor c = StepsTypeColor( page.colorIndex );
	const Profile *pMachine = PROFILEMAN->GetMachineProfile();
	auto Place = [&]( Actor &a, float fX, float fY ) {
		// The same rows come back for every steps type, so each part is reset before it is placed
		// and its On command runs.
		a.InitState();
		a.SetVisible( true );
		a.SetXY( fX, fY );
		a.SetUseZBuffer( true );
		ActorUtil::RunOnCommand( a, GetName() );
	};
	for( auto &pRow: m_vScoreRowItem )
	{
		if( !IsRowOfPage( *pRow ) )
			continue;
		Place( pRow->m_sprFrame, F( "SongFrameOffsetX" ), F( "SongFrameOffsetY" ) );
		Place( pRow->m_textTitle, F( "SongTitleOffsetX" ), F( "SongTitleOffsetY" ) );
		if( bSongs )
		{
			pRow->m_textTitle.SetText( pRow->m_pSong->GetDisplayFullTitle() );
			pRow->m_textTitle.SetDiffuse( SONGMAN->GetSongColor( pRow->m_pSong ) );
			for( Difficulty d: DIFFICULTIES_TO_SHOW.GetValue() )
			{
				BitmapText &t = pRow->m_textScore[d];
				Place( t, F( "StepsScoreOffsetStartX" ) + F( "ColSpacingX" ) * d, F( "StepsScoreOffsetY" ) );
				t.SetDiffuse( c );
				const Steps *pSteps = pRow->m_pSong->GetStepsByDifficulty( page.st, d, false );
				// Place has just made the cell visible. A song without steps of this type and
				// difficulty needs it hidden again, or the text of an earlier page would show.
				t.SetVisible( pSteps != nullptr );
				if( pSteps == nullptr )
					continue;
				const HighScoreList &hsl = pMachine->GetStepsHighScoreList( pRow->m_pSong, pSteps );
				// The top score is asked for only when the list holds one; otherwise the null
				// pointer selects the placeholder.
				t.SetText( ListCellText( hsl.vHighScores.empty() ? nullptr : &hsl.GetTopScore() ) );
			}
		}
		else
		{
			pRow->m_textTitle.SetText( pRow->m_pCourse->GetDisplayFullTitle() );
			pRow->m_textTitle.SetDiffuse( SONGMAN->GetCourseColor( pRow->m_pCourse ) );
			for( CourseDifficulty d: COURSE_DIFFICULTIES_TO_SHOW.GetValue() )
			{
				BitmapText &t = pRow->m_textScore[d];
				Place( t, F( "CourseListScoreOffsetStartX" ) + F( "ColSpacingX" ) * d, F( "CourseListScoreOffsetY" ) );
				t.SetDiffuse( c );
				const Trail *pTrail = pRow->m_pCourse->GetTrail( page.st, d );
				// As with songs, a cell without a trail is hidden and keeps its old text unseen.
				t.SetVisible( pTrail != nullptr );
				if( pTrail == nullptr )
					continue;
				const HighScoreList &hsl = pMachine->GetCourseHighScoreList( pRow->m_pCourse, pTrail );
				t.SetText( ListCellText( hsl.vHighScores.empty() ? nullptr : &hsl.GetTopScore() ) );
			}
		}
	}
}

// Starts the Off commands of the current page but makes nothing invisible itself. The actors keep
// their state until the next ShowPage resets or hides them, which leaves the fade time for the
// commands to play.
void ScreenRanking::HidePage()
{
	std::vector<Actor *> v = { &m_Banner, &m_sprBannerFrame, &m_textCategory, &m_textCourseTitle, &m_textStepsType };
	if( m_pPageType )
		v.push_back( m_pPageType.get() );
	for( int i = 0; i < NUM_RANKING_LINES; ++i )
		for( Actor *p: { (Actor *) &m_sprBullets[i], (Actor *) &m_textNames[i], (Actor *) &m_textScores[i], (Actor *) &m_textPoints[i], (Actor *) &m_textTime[i] } )
			v.push_back( p );
	// Difficulty sprites and the row list get their Off command only while visible, whereas the
	// banner, texts and lines above get it on every page, hidden or not.
	for( Sprite &s: m_sprDifficulty )
		if( s.GetVisible() )
			v.push_back( &s );
	for( Sprite &s: m_sprCourseDifficulty )
		if( s.GetVisible() )
			v.push_back( &s );
	if( m_ListScoreRowItems.GetVisible() )
		v.push_back( &m_ListScoreRowItems );
	for( Actor *p: v )
		ActorUtil::OffCommand( *p, GetName() );
}
