// The services the engine gives the song library, the actors, the options
// and the display once it has started: what each lower layer sees through
// the engine's own wiring, with the real managers behind it.
#include "core/global.h"
#include "../menus/MenuScreenHarness.h"
#include "actors/ActorUtil.h"
#include "actors/Sprite.h"
#include "charts/Steps.h"
#include "display/OpenGL/RageDisplay_OGL.h"
#include "display/RageDisplay.h"
#include "display/RageTextureID.h"
#include "gamestate/GameCommand.h"
#include "gamestate/PlayerOptions.h"
#include "input/InputHandler.h"
#include "input/RageInput.h"
#include "songs/CatalogXml.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "songs/TitleSubstitution.h"
#include "songs/Trail.h"
#include "themes/ScreenDimensions.h"
#include <memory>

namespace
{
Course *DemoTour()
{
	Course *p = SONGMAN->FindCourseByTitle( "Demo Tour" );
	EXPECT_NE( p, nullptr ) << "the bundled course";
	return p;
}

StepsType DanceSingle()
{
	return GameManager::StringToStepsType( "dance-single" );
}
}

// Trails list only the course difficulties the theme shows, as the game
// state reads the theme, though the others can still be built.
TEST( EngineMainSeams, CourseTrailsFollowTheThemesCourseDifficulties )
{
	MenuHarness h( { "Common::CourseDifficultiesToShow=Regular,Difficult" } );
	Course *pCourse = DemoTour();
	ASSERT_NE( pCourse, nullptr );
	ASSERT_FALSE( GAMESTATE->IsCourseDifficultyShown( COURSE_DIFFICULTY_EASY ) );
	ASSERT_NE( pCourse->GetTrail( DanceSingle(), COURSE_DIFFICULTY_EASY ), nullptr ) << "an easy trail exists";

	std::vector<Trail *> vTrails;
	pCourse->GetTrails( vTrails, DanceSingle() );
	ASSERT_FALSE( vTrails.empty() );
	for( const Trail *p: vTrails )
		EXPECT_TRUE( p->m_CourseDifficulty == COURSE_DIFFICULTY_REGULAR || p->m_CourseDifficulty == COURSE_DIFFICULTY_DIFFICULT )
			<< (int) p->m_CourseDifficulty;
}

// The catalog lists the modifiers the theme names, with their themed texts.
TEST( EngineMainSeams, CatalogListsTheThemesModifiers )
{
	MenuHarness h( { "OptionNames::Mirror=Mirror" } );
	ASSERT_TRUE( CatalogXml::Save( nullptr ) );
	const std::string s = h.Home().ReadFile( "Data/Catalog.xml" );
	const size_t iAt = s.find( "<Modifier" );
	ASSERT_NE( iAt, std::string::npos ) << s;
	EXPECT_NE( s.find( "DisplayAs=\"Mirror\">Mirror<", iAt ), std::string::npos ) << s.substr( iAt, 300 );
}

// A course's own modifiers change its trail's radar values: the notes they
// take away are not counted.
TEST( EngineMainSeams, TrailRadarValuesFollowCourseModifiers )
{
	MenuHarness h( {} );
	Course *pDemo = DemoTour();
	ASSERT_NE( pDemo, nullptr );
	struct Case
	{
		const char *szModifiers;
		RadarCategory rc;
	} aCases[] = { { "NoHolds", RADAR_HOLDS }, { "NoJumps", RADAR_JUMPS } };
	for( const Case &c: aCases )
	{
		Course plain, modified;
		plain.m_vEntries = modified.m_vEntries = pDemo->m_vEntries;
		for( CourseEntry &e: modified.m_vEntries )
			e.m_sModifiers = c.szModifiers;
		const Trail *pPlain = plain.GetTrail( DanceSingle() ), *pModified = modified.GetTrail( DanceSingle() );
		ASSERT_TRUE( pPlain && pModified ) << c.szModifiers;
		EXPECT_GT( pPlain->GetRadarValues()[c.rc], 0 ) << c.szModifiers;
		EXPECT_EQ( pModified->GetRadarValues()[c.rc], 0 ) << c.szModifiers;
		EXPECT_EQ( pModified->GetRadarValues()[RADAR_MINES], pPlain->GetRadarValues()[RADAR_MINES] ) << c.szModifiers;
	}
}

// The library's colours are the theme's.
TEST( EngineMainSeams, LibraryColoursComeFromTheTheme )
{
	MenuHarness h( { "SongManager::EasyColor=0.25,0.5,0.75,1", "SongManager::NumSongGroupColors=1",
		"SongManager::SongGroupColor1=0.5,0.25,0,1" } );
	EXPECT_EQ( SongManager::GetDifficultyColor( DIFFICULTY_EASY ), RageColor( 0.25f, 0.5f, 0.75f, 1 ) );
	EXPECT_EQ( SONGMAN->GetSongGroupColor( "Trevalion Demos" ), RageColor( 0.5f, 0.25f, 0, 1 ) );
}

// The game command that switches the theme switches the group colours too.
TEST( EngineMainSeams, ThemeSwitchReadsTheGroupColoursAgain )
{
	MenuHarness h( {} );
	h.Home().WriteFile( "Themes/Tinted/metrics.ini", "[SongManager]\nNumSongGroupColors=1\nSongGroupColor1=0.5,0.25,0,1\n" );
	FILEMAN->FlushDirCache();
	ASSERT_NE( SONGMAN->GetSongGroupColor( "Trevalion Demos" ), RageColor( 0.5f, 0.25f, 0, 1 ) );
	GameCommand gc;
	gc.Load( 0, ParseCommands( "theme,Tinted" ) );
	gc.ApplyToAllPlayers();
	ASSERT_EQ( THEME->GetCurThemeName(), "Tinted" );
	EXPECT_EQ( SONGMAN->GetSongGroupColor( "Trevalion Demos" ), RageColor( 0.5f, 0.25f, 0, 1 ) );
}

// A title rule's replacement text has its character markers replaced.
TEST( EngineMainSeams, TitleRulesReplaceCharacterMarkers )
{
	MenuHarness h( {} );
	h.Home().WriteFile( "Data/Translation.dat", "[songs]\nArtistFrom:dj x\nArtistTo:DJ &blackstar;\n*\n" );
	TitleSubstitution subst( "songs" );
	TitleFields tf;
	tf.Artist = "dj x";
	subst.Subst( tf );
	EXPECT_EQ( tf.Artist, "DJ \xE2\x98\x85" );
}

// Song and course banners show the current song and course, else a random
// one from the library.
TEST( EngineMainSeams, BannersShowTheCurrentOrARandomSongAndCourse )
{
	MenuHarness h( {} );
	h.Home().WriteFile( "t/song.xml", "<Layer File='SongBanner'/>" );
	h.Home().WriteFile( "t/course.xml", "<Layer File='CourseBanner'/>" );
	auto Banner = []( const char *szFile ) {
		std::unique_ptr<Actor> p( ActorUtil::MakeActor( RageTextureID( szFile ) ) );
		const Sprite *pSprite = dynamic_cast<const Sprite *>( p.get() );
		return pSprite ? std::string( pSprite->GetTexturePath() ) : std::string( "not a sprite" );
	};
	Song *pSong = SONGMAN->FindSong( "Trevalion Demos", "Neon Stride" );
	ASSERT_NE( pSong, nullptr );
	ASSERT_TRUE( pSong->HasBanner() );
	Course *pCourse = DemoTour();
	ASSERT_NE( pCourse, nullptr );
	pCourse->m_sBannerFile = pSong->GetBannerPath();

	GAMESTATE->m_pCurSong.Set( pSong );
	GAMESTATE->m_pCurCourse.Set( pCourse );
	EXPECT_EQ( Banner( "/t/song.xml" ), std::string( pSong->GetBannerPath() ) );
	EXPECT_EQ( Banner( "/t/course.xml" ), std::string( pSong->GetBannerPath() ) );

	// Nothing chosen: every bundled song has a banner, and the only fixed
	// course is the one above. The random picks walk the shuffled lists,
	// shuffled here as a new game would.
	SONGMAN->ReshuffleLists();
	GAMESTATE->m_pCurSong.Set( nullptr );
	GAMESTATE->m_pCurCourse.Set( nullptr );
	const std::string sRandom = Banner( "/t/song.xml" );
	bool bASongsBanner = false;
	for( const Song *p: SONGMAN->GetAllSongs() )
		bASongsBanner |= sRandom == std::string( p->GetBannerPath() );
	EXPECT_TRUE( bASongsBanner ) << sRandom;
	EXPECT_EQ( Banner( "/t/course.xml" ), std::string( pSong->GetBannerPath() ) );
	pCourse->m_sBannerFile = "";
}

// A word names a note skin only when that skin is installed.
TEST( EngineMainSeams, OptionsTakeOnlyInstalledNoteSkins )
{
	MenuHarness h( {} );
	PlayerOptions po;
	po.m_sNoteSkin = "";
	po.FromString( "default" );
	EXPECT_EQ( po.m_sNoteSkin, "default" );
	po.FromString( "nosuchskin" );
	EXPECT_EQ( po.m_sNoteSkin, "default" );
}

// The display's logical screen is the theme's, and an input reset after a
// new window reaches the input handlers.
TEST( EngineMainSeams, DisplayReadsTheThemesScreenAndResetsInput )
{
	MenuHarness h( { "Common::ScreenWidth=960", "Common::ScreenHeight=720" } );
	float fWidth = 0, fHeight = 0;
	RageDisplay::GetLogicalScreenSize( fWidth, fHeight );
	EXPECT_EQ( fHeight, 720 );
	EXPECT_EQ( fWidth, ScreenDimensions::GetScreenWidth() );
	EXPECT_GE( fWidth, 960 );

	struct CountingHandler: InputHandler
	{
		int *piResets;
		explicit CountingHandler( int *p ): piResets( p ) {}
		void GetDevicesAndDescriptions( std::vector<InputDevice> &, std::vector<CStdString> & ) override {}
		void WindowReset() override { ++*piResets; }
	};
	// Outlives the handler, which the input manager deletes at shutdown.
	static int iResets;
	iResets = 0;
	INPUTMAN->AddHandler( new CountingHandler( &iResets ) );
	RageDisplay_OGL::WindowResetFn pfn = RageDisplay_OGL::GetWindowResetFn();
	ASSERT_NE( pfn, nullptr );
	pfn();
	EXPECT_EQ( iResets, 1 );
}
