#include "core/global.h"
#include "SelectMusicTestSupport.h"
#include "ScopedDisplay.h"
#include "charts/Steps.h"
#include "config/PrefsManager.h"
#include "gamestate/StatsManager.h"
#include "input/CodeDetector.h"
#include "songs/SongManager.h"
#include "songs/Trail.h"
#include "themes/ThemeManager.h"
#include "widgets/MusicWheel.h"
#include <sstream>

// Rows of the fixture library and the theme switches that change what the
// music selection shows or asks for.

namespace
{
// The screen is told its row changed, as the wheel tells it, after the
// test changed what the row offers (style, charts).
void Reselect( SelectMusic &s )
{
	s.Screen()->HandleScreenMessage( SM_SongChanged );
}
}

// A song without charts of the style: no index, no steps, a zero score in
// nine characters and a blank icon.
TEST( SelectMusicLibrary, SongWithoutChartsOfTheStyle )
{
	SelectMusic s( {}, false, PLAY_MODE_REGULAR, Library(), "double" );
	ASSERT_NE( s.Screen(), nullptr ) << s.h.Top();
	ASSERT_TRUE( SelectRow( s, "Double Only" ) );
	ASSERT_NE( GAMESTATE->m_pCurSteps[PLAYER_1].Get(), nullptr );
	GAMESTATE->m_pCurStyle.Set( StyleNamed( "single" ) );
	Reselect( s );
	EXPECT_EQ( s.Screen()->GetSelectedIndex( PLAYER_1 ), -1 );
	EXPECT_TRUE( s.Screen()->GetStepsList().empty() );
	EXPECT_EQ( GAMESTATE->m_pCurSteps[PLAYER_1].Get(), nullptr );
	EXPECT_EQ( s.Screen()->GetScoreText( PLAYER_1 ).GetText(), "        0" );
	EXPECT_TRUE( s.Screen()->GetDifficultyIcon( PLAYER_1 ).IsBlank() );
	s.h.Frames( 30 );
}

// Two charts as near to the preferred difficulty (a generated Medium beside
// the song's own): the earlier of the sorted list is preselected.
TEST( SelectMusicLibrary, GeneratedMediumBesideMediumPicksTheEarlier )
{
	SelectMusic s( {}, false, PLAY_MODE_REGULAR, Library() );
	ASSERT_NE( s.Screen(), nullptr );
	GAMESTATE->m_PreferredDifficulty[PLAYER_1].Set( DIFFICULTY_MEDIUM );
	ASSERT_TRUE( SelectRow( s, "Twin Medium" ) );
	Song *pSong = GAMESTATE->m_pCurSong.Get();
	Steps *pDouble = pSong->GetStepsByDifficulty( STEPS_TYPE_DANCE_DOUBLE, DIFFICULTY_MEDIUM );
	ASSERT_NE( pDouble, nullptr );
	Steps *pGenerated = new Steps;
	pGenerated->AutogenFrom( pDouble, STEPS_TYPE_DANCE_SINGLE );
	pSong->AddSteps( pGenerated );
	Reselect( s );

	const std::vector<Steps *> &v = s.Screen()->GetStepsList();
	ASSERT_EQ( v.size(), 2u );
	EXPECT_EQ( v[0]->GetDifficulty(), DIFFICULTY_MEDIUM );
	EXPECT_EQ( v[1]->GetDifficulty(), DIFFICULTY_MEDIUM );
	EXPECT_NE( v[0]->IsAutogen(), v[1]->IsAutogen() );
	EXPECT_EQ( s.Screen()->GetSelectedIndex( PLAYER_1 ), 0 );
	EXPECT_EQ( GAMESTATE->m_pCurSteps[PLAYER_1].Get(), v[0] );
}

// The long and the marathon balloons, each shown for its own kind of song.
TEST( SelectMusicLibrary, LongAndMarathonBalloons )
{
	SelectMusic s( {}, false, PLAY_MODE_REGULAR, Library() );
	ASSERT_NE( s.Screen(), nullptr );
	const struct { const char *szSong, *szSection; float fLong, fMarathon; } cases[] = {
		{ "Neon Stride", "Trevalion Demos", 0, 0 }, { "Long Song", "Fixtures", 1, 0 }, { "Marathon Song", "Fixtures", 0, 1 } };
	for( const auto &c: cases )
	{
		SCOPED_TRACE( c.szSong );
		ASSERT_TRUE( SelectRow( s, c.szSong, c.szSection ) );
		s.h.Frames( 5 );
		EXPECT_EQ( s.Screen()->GetBalloonLong().GetDiffuse().a, c.fLong );
		EXPECT_EQ( s.Screen()->GetBalloonMarathon().GetDiffuse().a, c.fMarathon );
	}
}

// A course of more entries than "MaxCourseEntriesBeforeShowVarious": various
// BPMs and artists, its entry count; the course music previews.
TEST( SelectMusicLibrary, CourseOfSixEntries )
{
	SelectMusic s( { "Common::MaxCourseEntriesBeforeShowVarious=5" }, false, PLAY_MODE_NONSTOP, Library() );
	ASSERT_NE( s.Screen(), nullptr );
	ASSERT_TRUE( SelectRow( s, "Six Stops" ) );
	Reselect( s ); // the BPM display cycles random numbers over its text later
	const ScreenSelectMusic &scr = *s.Screen();
	EXPECT_EQ( scr.GetBPMDisplay().GetText().GetText(), "Various" );
	EXPECT_EQ( scr.GetArtists(), std::vector<CStdString>{ "Various Artists" } );
	EXPECT_EQ( scr.GetNumSongs().GetText(), "6" );
	ASSERT_FALSE( scr.GetTrailList().empty() );
	EXPECT_GE( scr.GetSelectedIndex( PLAYER_1 ), 0 );
	EXPECT_EQ( scr.GetPreviewPath(), THEME->GetPathS( "ScreenSelectMusic course music", true ) );
}

// A course with no trail at the middle difficulty for the style shows no
// trail and still previews the course music.
TEST( SelectMusicLibrary, CourseWithoutAMiddleTrail )
{
	SelectMusic s( {}, false, PLAY_MODE_NONSTOP, Library() );
	ASSERT_NE( s.Screen(), nullptr );
	ASSERT_TRUE( SelectRow( s, "Single Only" ) );
	EXPECT_FALSE( s.Screen()->GetTrailList().empty() );
	GAMESTATE->m_pCurStyle.Set( StyleNamed( "double" ) );
	Reselect( s );
	EXPECT_EQ( s.Screen()->GetSelectedIndex( PLAYER_1 ), -1 );
	EXPECT_TRUE( s.Screen()->GetTrailList().empty() );
	EXPECT_EQ( GAMESTATE->m_pCurTrail[PLAYER_1].Get(), nullptr );
	EXPECT_EQ( s.Screen()->GetPreviewPath(), THEME->GetPathS( "ScreenSelectMusic course music", true ) );
	s.h.Frames( 60 );
	EXPECT_EQ( MusicRequests().back().find( "PlayMusic " + s.Screen()->GetPreviewPath() + " " ), 0u ) << MusicRequests().back();
}

// In the second extra stage the difficulty and sort codes are refused with
// the "locked" sound and change nothing.
TEST( SelectMusicLibrary, SecondExtraStageLocksTheCodes )
{
	MenuHarness h( Metrics( { "CodeDetector::Easier1=Up,Up", "CodeDetector::Harder1=Down,Down", "CodeDetector::NextSort1=Up,Down,Up,Down" } ),
		{ "EventMode=0" } );
	GAMESTATE->JoinPlayer( PLAYER_1 );
	GAMESTATE->m_PlayMode = PLAY_MODE_REGULAR;
	GAMESTATE->m_pCurStyle.Set( StyleNamed( "single" ) );
	GAMESTATE->m_iCurrentStageIndex = PREFSMAN->m_iSongsPerPlay + 1;
	h.Show( "ScreenSelectMusic" );
	ScreenSelectMusic *p = h.TopAs<ScreenSelectMusic>();
	ASSERT_NE( p, nullptr );
	ASSERT_TRUE( GAMESTATE->IsExtraStage2() );
	const SortOrder so = GAMESTATE->m_SortOrder;
	const PlayerNumber pn = PLAYER_1;
	h.Buttons( pn, { "Up", "Up" }, MENU_BUTTON_UP );
	h.Buttons( pn, { "Down", "Down" }, MENU_BUTTON_DOWN );
	h.Buttons( pn, { "Up", "Down", "Up", "Down" }, MENU_BUTTON_DOWN );
	h.Frames( 30 );
	EXPECT_EQ( p->GetSoundsPlayed(), ( std::vector<CStdString>{ "locked", "locked", "locked" } ) );
	EXPECT_EQ( GAMESTATE->m_SortOrder, so );
}

// With "PreviewMusicMode" 2 the screen's own music plays from Init and no
// preview replaces it.
TEST( SelectMusicLibrary, PreviewMusicModeTwoKeepsTheScreensMusic )
{
	SelectMusic s( { "ScreenSelectMusic::PreviewMusicMode=2" } );
	ASSERT_NE( s.Screen(), nullptr );
	const std::string sMusic = THEME->GetPathS( "ScreenSelectMusic music", true );
	ASSERT_NE( sMusic.find( "ScreenSelectMusic music" ), std::string::npos ) << sMusic;
	ASSERT_TRUE( SelectRow( s, "Neon Stride" ) );
	s.h.Frames( 120 );
	EXPECT_EQ( MusicRequests(), std::vector<std::string>{ "PlayMusic " + sMusic + " start 0.000 length -1.000 loop 0 fade 0.000 align 1" } );
}

// "ShowRadar" off: the radar still follows the chosen chart but draws
// nothing; on, the same screen draws more.
TEST( SelectMusicLibrary, HiddenRadarIsUpdatedButNotDrawn )
{
	size_t aDraws[2];
	for( const bool bShow: { false, true } )
	{
		SCOPED_TRACE( bShow ? "ShowRadar on" : "ShowRadar off" );
		SelectMusic s( { bShow ? "ScreenSelectMusic::ShowRadar=1" : "ScreenSelectMusic::ShowRadar=0" } );
		ASSERT_NE( s.Screen(), nullptr );
		ASSERT_TRUE( SelectRow( s, "Neon Stride" ) );
		s.h.Frames( 60 );
		EXPECT_TRUE( s.Screen()->GetRadar().GetValueMap().IsShown( PLAYER_1 ) );
		ScopedRecordingDisplay d;
		s.Screen()->Draw();
		aDraws[bShow] = d->Draws().size();
	}
	EXPECT_LT( aDraws[0], aDraws[1] );
}

// menutool on the music selection: the row, steps and score, the machine
// rank ("1st" for the song played most) and pending loads as they change,
// and each music request.
TEST( SelectMusicLibrary, MenuToolReportsTheSelection )
{
	TestDir home;
	home.WriteFile( "Data/MachineProfile/Stats.xml", "<Stats><SongScores><Song Dir=\"Songs/Trevalion Demos/Sunrise Walk/\">"
		"<Steps Difficulty=\"Hard\" StepsType=\"dance-single\"><HighScoreList><NumTimesPlayed>4</NumTimesPlayed>"
		"<HighScore><Name>ANN</Name><Score>1234</Score><Grade>Tier03</Grade></HighScore></HighScoreList></Steps></Song>"
		"</SongScores></Stats>" );
	setenv( "TREVALION_HOME", home.HostPath().c_str(), 1 );
	int iExit = -1;
	const std::string sOut = RunTool( "menutool", "run --screen ScreenSelectMusic --frames 120 --input '60 P1 Right' --input '61 P1 Right'", &iExit );
	EXPECT_EQ( iExit, 0 ) << sOut;
	for( const char *sz: {
		"0: music song \"Neon Stride\" P1 Hard 6 score \"        0\" rank \"2nd\" pending cdtitle 0 banner 1 preview 1\n",
		"29: sound PlayMusic /Songs/Trevalion Demos/Neon Stride/neon-stride.ogg start 10.000 length 12.000 loop 1 fade 0.000 align 1\n",
		"61: music song \"Sunrise Walk\" P1 Hard 5 score \"     1234\" rank \"1st\" pending cdtitle 0 banner 1 preview 1\n",
		"92: sound PlayMusic /Songs/Trevalion Demos/Sunrise Walk/sunrise-walk.ogg start 12.500 length 12.000 loop 1 fade 0.000 align 1\n" } )
		EXPECT_NE( sOut.find( sz ), std::string::npos ) << sz << "\n" << sOut;
}

// The first extra stage with "PickExtraStage": the choice records whether
// it is the theme's extra-stage song. Only that song keeps the second extra
// stage within reach: a perfect stage on another earns nothing more.
TEST( SelectMusicLibrary, FirstExtraStageRecordsThePick )
{
	// Without the metrics below the default theme's own extra-stage song
	// ("Shifting Gears") stands, so any demo song is a free pick.
	const struct { bool bThemeSong; const char *szChoose; bool bPicked; } cases[] = {
		{ true, "Sunrise Walk", true }, { true, "Neon Stride", false }, { false, "Sunrise Walk", false } };
	for( const auto &c: cases )
	{
		SCOPED_TRACE( ssprintf( "%s, %s", c.bThemeSong ? "metrics' song" : "default theme's song", c.szChoose ) );
		std::vector<std::string> asMetrics;
		if( c.bThemeSong )
			asMetrics = { "Preferences::ExtraStageSong=Trevalion Demos/Sunrise Walk", "Preferences::ExtraStageSteps=Hard" };
		MenuHarness h( Metrics( asMetrics ), { "EventMode=0", "PickExtraStage=1" } );
		GAMESTATE->JoinPlayer( PLAYER_1 );
		GAMESTATE->m_PlayMode = PLAY_MODE_REGULAR;
		GAMESTATE->m_pCurStyle.Set( StyleNamed( "single" ) );
		GAMESTATE->m_iCurrentStageIndex = PREFSMAN->m_iSongsPerPlay;
		h.Show( "ScreenSelectMusic" );
		ScreenSelectMusic *p = h.TopAs<ScreenSelectMusic>();
		ASSERT_NE( p, nullptr );
		ASSERT_TRUE( GAMESTATE->IsExtraStage() );
		for( int i = 0; i < 40 && !( p->GetWheel().GetSelectedSong() && p->GetWheel().GetSelectedSong()->GetDisplayMainTitle() == c.szChoose ); ++i )
		{
			h.Press( PLAYER_1, MENU_BUTTON_RIGHT );
			h.Press( PLAYER_1, MENU_BUTTON_RIGHT, IET_RELEASE );
			h.Frames( 20 );
		}
		ASSERT_NE( p->GetWheel().GetSelectedSong(), nullptr );
		h.Press( PLAYER_1, MENU_BUTTON_START );
		ASSERT_TRUE( p->IsChoiceMade() );
		EXPECT_EQ( p->PickedExtraStageSong(), c.bPicked );

		PlayerStageStats &pss = STATSMAN->m_CurStageStats.m_player[PLAYER_1];
		pss.iTapNoteScores[TNS_MARVELOUS] = 50;
		pss.iPossibleDancePoints = pss.iActualDancePoints = 100;
		ASSERT_EQ( pss.GetGrade(), GRADE_TIER01 );
		EXPECT_EQ( GAMESTATE->HasEarnedExtraStage(), c.bPicked );
	}
}

namespace
{
// The sorts whose lists the wheel built, in the order it built them.
std::vector<int> BuiltSorts( const MusicWheel &w )
{
	std::vector<int> v;
	std::istringstream words( w.GetBuildTimes() );
	for( std::string sWord; words >> sWord; )
		v.push_back( atoi( sWord.c_str() ) );
	return v;
}

std::string DumpList( const MusicWheel::RecordList &v )
{
	std::string s;
	for( const WheelItemData &d: v )
		s += ssprintf( "%d|%s|%s|%s|%g,%g,%g,%g|%d,%d,%d,%d|%s\n", (int) d.m_Type, d.m_pSong ? d.m_pSong->GetSongDir().c_str() : "",
			d.m_pCourse ? d.m_pCourse->m_sFilePath.c_str() : "", d.m_sText.c_str(), d.m_color.r, d.m_color.g, d.m_color.b, d.m_color.a,
			(int) d.m_Flags.bHasBeginnerOr1Meter, d.m_Flags.iPlayersBestNumber, (int) d.m_Flags.bEdits, d.m_Flags.iStagesForSong,
			d.GetLabel().c_str() );
	return s;
}
}

// The screen's wheel builds the list of the sort it opens on (and the mode
// menu it reads at once), and each other sort's when a sort change first
// shows it: made from the preferences as they were when the screen came,
// the same as a wheel that built every list at once then.
TEST( SelectMusicLibrary, SortListsBuiltWhenFirstShown )
{
	MenuHarness h( Metrics( { "CodeDetector::NextSort1=Up,Down,Up,Down" } ), Library() );
	GAMESTATE->JoinPlayer( PLAYER_1 );
	GAMESTATE->m_PlayMode = PLAY_MODE_REGULAR;
	GAMESTATE->m_pCurStyle.Set( StyleNamed( "single" ) );
	GAMESTATE->m_PreferredSortOrder = SORT_GROUP;
	PREFSMAN->m_MusicWheelUsesSections.Set( PrefsManager::WHEEL_SECTIONS_ALWAYS );
	h.Show( "ScreenSelectMusic" );
	ScreenSelectMusic *p = h.TopAs<ScreenSelectMusic>();
	ASSERT_NE( p, nullptr );
	MusicWheel &w = p->GetWheel();
	ASSERT_EQ( GAMESTATE->m_SortOrder, SORT_GROUP );
	EXPECT_EQ( BuiltSorts( w ), ( std::vector<int>{ SORT_MODE_MENU, SORT_GROUP } ) );

	// Changed while the screen is up: the lists built from now on still
	// have the sections the screen came with.
	PREFSMAN->m_MusicWheelUsesSections.Set( PrefsManager::WHEEL_SECTIONS_NEVER );
	h.Buttons( PLAYER_1, { "Up", "Down", "Up", "Down" }, MENU_BUTTON_DOWN );
	h.Frames( 60 );
	ASSERT_EQ( GAMESTATE->m_SortOrder, SORT_TITLE );
	EXPECT_EQ( BuiltSorts( w ), ( std::vector<int>{ SORT_MODE_MENU, SORT_GROUP, SORT_TITLE } ) );
	h.Buttons( PLAYER_1, { "Up", "Down", "Up", "Down" }, MENU_BUTTON_DOWN );
	h.Frames( 60 );
	ASSERT_EQ( GAMESTATE->m_SortOrder, SORT_BPM );
	EXPECT_EQ( BuiltSorts( w ), ( std::vector<int>{ SORT_MODE_MENU, SORT_GROUP, SORT_TITLE, SORT_BPM } ) );
	bool bTitleSections = false;
	for( const WheelItemData &d: w.GetSortList( SORT_TITLE ) )
		bTitleSections |= d.m_Type == TYPE_SECTION;
	EXPECT_TRUE( bTitleSections );
	// On round the cycle back to Group: its list is kept, not built again.
	for( int i = 0; i < 5; ++i )
	{
		h.Buttons( PLAYER_1, { "Up", "Down", "Up", "Down" }, MENU_BUTTON_DOWN );
		h.Frames( 60 );
	}
	ASSERT_EQ( GAMESTATE->m_SortOrder, SORT_GROUP );
	EXPECT_EQ( BuiltSorts( w ), ( std::vector<int>{ SORT_MODE_MENU, SORT_GROUP, SORT_TITLE, SORT_BPM, SORT_POPULARITY, SORT_ARTIST,
		SORT_GENRE, SORT_SONG_LENGTH } ) );

	// Every list, the rest built now, against a wheel that built them all
	// as it loaded, under the same preferences.
	std::vector<std::string> asLazy;
	for( int so = 0; so < NUM_SORT_ORDERS; ++so )
		asLazy.push_back( DumpList( w.GetSortList( (SortOrder) so ) ) );
	EXPECT_EQ( BuiltSorts( w ).size(), (size_t) NUM_SORT_ORDERS );
	PREFSMAN->m_MusicWheelUsesSections.Set( PrefsManager::WHEEL_SECTIONS_ALWAYS );
	GAMESTATE->m_PreferredSortOrder = SORT_GROUP;
	MusicWheel eager;
	eager.Load( THEME->GetMetric( "ScreenSelectMusic", "MusicWheelType" ) );
	for( int so = 0; so < NUM_SORT_ORDERS; ++so )
		EXPECT_EQ( DumpList( eager.GetSortList( (SortOrder) so ) ), asLazy[so] ) << SortOrderToString( (SortOrder) so );
}
