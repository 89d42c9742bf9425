// The engine with an empty song library, as a new player meets it: the
// bundled data without its songs, keys through the real input road.
#include "core/global.h"
#include "HeadlessRun.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>

namespace
{
// The engine's bundled data but for the songs: an installation whose library
// is empty, its folders links to the source tree's (links in the bundled
// data are followed).
struct DataWithoutSongs
{
	TestDir dir;
	DataWithoutSongs()
	{
		for( const char *sz: { "Themes", "NoteSkins", "Data", "Courses", "BackgroundEffects", "BackgroundTransitions" } )
			std::filesystem::create_directory_symlink( std::string( TREVALION_SOURCE_DIR ) + "/" + sz, dir.HostPath( sz ) );
		setenv( "TREVALION_DATA", dir.HostPath().c_str(), 1 );
	}
	~DataWithoutSongs() { unsetenv( "TREVALION_DATA" ); }
};
}

// Game Start leads through the style choice to the music selection, which
// says that there are no songs and in which folder (the user folder's
// "Songs/", by its real path) they go; its answer, OK or Back alike, leads
// back to the title.
TEST( NoSongs, MusicSelectionSaysWhereSongsGoAndLeadsBack )
{
	DataWithoutSongs data;
	for( const char *szAnswer: { "enter", "escape" } )
	{
		HeadlessRun run;
		auto Key = []( int iFrame, const char *szKey ) {
			return std::to_string( iFrame ) + " " + szKey + " down\n" + std::to_string( iFrame + 1 ) + " " + szKey + " up\n";
		};
		// Start on the first screen, Game Start, the style; the answer on
		// the prompt; Escape from the title and the first screen. Alt+F4
		// ends a run that went elsewhere.
		const std::string sScript = Key( 60, "enter" ) + Key( 150, "enter" ) + Key( 240, "enter" ) + Key( 400, szAnswer ) +
			Key( 520, "escape" ) + Key( 610, "escape" ) + "900 left alt down\n901 F4 down\n";
		ASSERT_EQ( run.Run( sScript ), 0 ) << run.sOutput;
		const std::string sText = run.Log();
		const std::string sFolder = run.home.HostPath() + "/Songs/";
		EXPECT_NE( sText.find( "ScreenSelectMusic: no songs: \"There are no songs to play." ), std::string::npos ) << sText;
		EXPECT_NE( sText.find( sFolder + "\nthen choose Reload Songs" ), std::string::npos ) << sFolder;
		EXPECT_EQ( sText.find( "SetNewScreen( ScreenStage )" ), std::string::npos );
		const size_t iMusic = sText.find( "SetNewScreen( ScreenSelectMusic )" );
		ASSERT_NE( iMusic, std::string::npos ) << szAnswer;
		EXPECT_NE( sText.find( "SetNewScreen( ScreenTitleMenu )", iMusic ), std::string::npos ) << szAnswer;
	}
}
