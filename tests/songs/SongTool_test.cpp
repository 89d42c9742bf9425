/*
 * Runs the command line tools as separate processes and checks their exit codes, what they print
 * and the files they leave. SongToolTest works on a single song folder or image. LibraryToolTest
 * builds a small library below the test's folder and runs the tools from an empty Work folder with
 * TREVALION_HOME set to Home, so that stray output shows up. Work has to be created before Run is
 * called, because Run changes into it first.
 */
#include "core/global.h"
#include "SongFolderTest.h"
#include "core/RageUtil.h"
#include <filesystem>
#include <fstream>
#include <iterator>

// The tool keeps its cache in the user data folder, which the test runner
// points at a temporary folder.
class SongToolTest: public SongFolderTest
{
protected:
	std::string Tool( const std::string &sArgs, int *piExit = nullptr )
	{
		return RunTool( "songtool", sArgs, piExit );
	}
};

TEST_F( SongToolTest, LoadPrintsWhatWasChosenAndTheNotesInTime )
{
	WriteMusic( "Songs/G/S/music.wav", 30 );
	// The file names neither music nor banner, so the tool has to find both in the folder by
	// itself.
	WriteFile( "Songs/G/S/s.jx", "#OFFSET:0.5;\n#BPMS:0=120;\n#NOTES:dance-single:d:Hard:7::\n1002\n0000\n0000\n0003\n;\n" );
	WriteImage( "Songs/G/S/bn.png", 256, 80 );
	const std::string sDir = "\"" + m_Dir.HostPath( "Songs/G/S" ) + "\"";
	int iExit = -1;
	const std::string sFirst = Tool( "load " + sDir + " --notes", &iExit );
	EXPECT_EQ( 0, iExit );
	EXPECT_NE( std::string::npos, sFirst.find( "music: music.wav\n" ) ) << sFirst;
	EXPECT_NE( std::string::npos, sFirst.find( "banner: bn.png\n" ) );
	EXPECT_NE( std::string::npos, sFirst.find( "music length: 30.000\n" ) );
	EXPECT_NE( std::string::npos, sFirst.find( "cache used: no\n" ) );
	EXPECT_NE( std::string::npos, sFirst.find( "chart dance-single Hard 7 \"d\"\n" ) );
	// The offset moves beat 0 half a second earlier.
	EXPECT_NE( std::string::npos, sFirst.find( "0 0.000 -0.500 0 tap\n" ) ) << sFirst;
	// The hold ends on the fourth row of a four-row measure, which is beat 3. At 48 rows a beat
	// that is row 144, and at 120 BPM it is 1.5 seconds, less the offset of 0.5: 1.000.
	EXPECT_NE( std::string::npos, sFirst.find( "0 0.000 -0.500 3 hold end 144 1.000\n" ) ) << sFirst;
	// Depends on the load above, which wrote the cache that this one reads.
	EXPECT_NE( std::string::npos, Tool( "load " + sDir ).find( "cache used: yes\n" ) );

	Tool( "load /nonexistent/G/S", &iExit );
	EXPECT_EQ( 1, iExit );
}

TEST_F( SongToolTest, BannerPrintsTheCopyAndItsIndexKeys )
{
	WriteImage( "bn.png", 256, 256 );
	const std::string sOut = Tool( "banner \"" + m_Dir.HostPath( "bn.png" ) + "\"" );
	// A square image is taken as a rotated banner: its keys say 256x64 instead of its own 256x256,
	// and the copy is half of that each way.
	EXPECT_NE( std::string::npos, sOut.find( "copy: 128x32, 16 bits\n" ) ) << sOut;
	EXPECT_NE( std::string::npos, sOut.find( "Width=256\nHeight=64\n" ) );
	EXPECT_NE( std::string::npos, sOut.find( "Rotated=1\n" ) );
}

// The library tools, run from an empty folder with the user data folder at
// "Home/" of the test: they write only there.
class LibraryToolTest: public SongToolTest
{
protected:
	// The folder name also serves as file name and title. Without bMusic both the audio file and
	// the #MUSIC tag are left out.
	void AddSong( const std::string &sGroup, const std::string &sFolder, bool bMusic = true )
	{
		const std::string sDir = "Lib/Songs/" + sGroup + "/" + sFolder + "/";
		if( bMusic )
			WriteMusic( sDir + "m.wav", 1 );
		WriteJX( sDir + sFolder + ".jx", "#TITLE:" + sFolder + ";\n#ARTIST:Same;\n" + (bMusic ? "#MUSIC:m.wav;\n" : "") );
	}
	void SetUpLibrary()
	{
		// Created out of order and in mixed case: the tools must list A, b, C, where plain byte
		// order would put "b" last.
		for( const char *sz: { "b", "C", "A" } )
			AddSong( sz, std::string( "S" ) + sz );
		AddSong( "A", "S2" );
		AddSong( "C", "S3" );
		// A group whose only song has no music must not be listed or counted.
		AddSong( "Broken", "NoMusic", false );
		WriteFile( "Lib/Courses/top.crs", "#COURSE:Top;\n#SONG:A/SA:Hard;\n" );
		WriteFile( "Lib/Courses/Pack/p.crs", "#COURSE:P;\n#SONG:b/Sb:Hard;\n" );
		std::filesystem::create_directories( m_Dir.HostPath( "Work" ) );
		std::filesystem::create_directories( m_Dir.HostPath( "Home" ) );
	}
	std::string Run( const std::string &sTool, const std::string &sArgs, int *piExit = nullptr )
	{
		// The && keeps the tool from running if the folder is missing, and the variable is set for
		// this one command. Error output is dropped so that tests can compare the whole of
		// standard output.
		return RunCommand( "cd " + ShellQuote( m_Dir.HostPath( "Work" ) ) + " && TREVALION_HOME=" + ShellQuote( m_Dir.HostPath( "Home" ) ) +
			" " + std::string( TOOLS_DIR ) + "/" + sTool + " " + sArgs + " 2>/dev/null", piExit );
	}
	std::string Lib() const { return ShellQuote( m_Dir.HostPath( "Lib" ) ); }
	bool WorkIsEmpty() const { return std::filesystem::is_empty( m_Dir.HostPath( "Work" ) ); }
};

TEST_F( LibraryToolTest, LibraryPrintsGroupsAndCounts )
{
	SetUpLibrary();
	int iExit = -1;
	const std::string sOut = Run( "songtool", "library " + Lib() + " --threads 2", &iExit );
	EXPECT_EQ( 0, iExit ) << sOut;
	// Searching for the three lines as one string checks their order and that nothing stands
	// between them.
	EXPECT_NE( std::string::npos, sOut.find( "group \"A\" 2\ngroup \"b\" 1\ngroup \"C\" 2\n" ) ) << sOut;
	EXPECT_EQ( std::string::npos, sOut.find( "Broken" ) );
	EXPECT_NE( std::string::npos, sOut.find( "course group \"\"\ncourse group \"Pack\"\n" ) ) << sOut;
	EXPECT_NE( std::string::npos, sOut.find( "groups: 3\nsongs: 5\n" ) );
	EXPECT_NE( std::string::npos, sOut.find( "(2 from files)\nthreads: 2\nload time: " ) ) << sOut;
	EXPECT_TRUE( std::filesystem::is_directory( m_Dir.HostPath( "Home/Cache" ) ) );
	EXPECT_TRUE( WorkIsEmpty() );

	// In turn: no folder, a folder that does not exist, zero threads, and a thread count that is
	// no number. LIB is replaced by the quoted library path where it occurs.
	for( const char *szBad: { "library", "library /nonexistent/lib", "library LIB --threads 0", "library LIB --threads x" } )
	{
		std::string sArgs = szBad;
		if( sArgs.find( "LIB" ) != std::string::npos )
			sArgs.replace( sArgs.find( "LIB" ), 3, Lib() );
		Run( "songtool", sArgs, &iExit );
		EXPECT_NE( 0, iExit ) << szBad;
	}
}

TEST_F( LibraryToolTest, CatalogIsWrittenToTheUserFolder )
{
	SetUpLibrary();
	int iExit = -1;
	const std::string sOut = Run( "songtool", "catalog " + Lib(), &iExit );
	EXPECT_EQ( 0, iExit );
	// The path is all that the tool prints, so the output is compared whole.
	EXPECT_EQ( m_Dir.HostPath( "Home" ) + "/Data/Catalog.xml\n", sOut );
	const std::string sXml = m_Dir.ReadFile( "Home/Data/Catalog.xml" );
	EXPECT_NE( std::string::npos, sXml.find( "Dir=\"Songs/A/S2/\"" ) ) << sXml.substr( 0, 600 );
	EXPECT_NE( std::string::npos, sXml.find( "Path=\"Courses/top.crs\"" ) );
	EXPECT_TRUE( WorkIsEmpty() );
}

// The Lua harness over a library: the song manager answers, and its cache
// goes to the user folder, not the folder the tool runs in.
TEST_F( LibraryToolTest, ThemeToolLuaOverALibrary )
{
	SetUpLibrary();
	int iExit = -1;
	// Each -e prints one line. A song is found by group and folder or by folder alone, while a
	// path of three parts finds nothing and prints nil.
	const std::string sOut = Run( "themetool", "lua --songs " + Lib() +
		" -e 'return SONGMAN:FindSong(\"A/S2\"):GetGroupName()'"
		" -e 'return SONGMAN:FindSong(\"a/b/c\")'"
		" -e 'return SONGMAN:FindSong(\"Sb\"):GetGroupName()'", &iExit );
	EXPECT_EQ( 0, iExit );
	EXPECT_EQ( "A\nnil\nb\n", sOut );
	EXPECT_TRUE( WorkIsEmpty() );
	EXPECT_TRUE( std::filesystem::is_directory( m_Dir.HostPath( "Home/Cache" ) ) );
	EXPECT_FALSE( std::filesystem::exists( m_Dir.HostPath( "Lib/Cache" ) ) );
}

// A trail's radar values count its entries' transforming modifiers, as the
// engine counts them: in what "course --trail" prints and in the course
// cache that the tools' library loads write for the engine to read back.
TEST_F( LibraryToolTest, TrailRadarValuesFollowTheCourseModifiers )
{
	// A jump, then a hold.
	WriteMusic( "Lib/Songs/G/S/m.wav", 4 );
	WriteFile( "Lib/Songs/G/S/s.jx", "#TITLE:S;\n#MUSIC:m.wav;\n#BPMS:0=120;\n#NOTES:dance-single::Hard:5::\n1100\n0000\n2000\n3000\n;\n" );
	WriteFile( "Lib/Courses/plain.crs", "#COURSE:Plain;\n#SONG:G/S:Hard;\n" );
	// Differs from the plain course only by noholds, which must bring the hold count from 1 to 0
	// and leave the jump alone.
	WriteFile( "Lib/Courses/mods.crs", "#COURSE:Mods;\n#SONG:G/S:Hard:noholds;\n" );
	std::filesystem::create_directories( m_Dir.HostPath( "Work" ) );
	std::filesystem::create_directories( m_Dir.HostPath( "Home" ) );
	// The holds and jumps counts of a radar text.
	const auto Counts = []( const std::string &sRadar ) {
		// The printed values end at a line break and the cached ones at a semicolon, so the text
		// is cut at whichever comes first. With the wrong number of values the text itself is
		// returned, which fails the comparison and shows up in the message.
		std::vector<CStdString> as;
		split( sRadar.substr( 0, sRadar.find_first_of( ";\n" ) ), ",", as );
		return as.size() == NUM_RADAR_CATEGORIES ? as[RADAR_HOLDS] + " " + as[RADAR_JUMPS] : "bad: " + sRadar;
	};
	struct Case { const char *szCourse, *szTitle, *szCounts; } cases[] = {
		{ "plain", "Plain", "1.000 1.000" },
		{ "mods", "Mods", "0.000 1.000" },
	};
	for( const Case &c: cases )
	{
		int iExit = -1;
		const std::string sOut = Run( "songtool", "course " + ShellQuote( m_Dir.HostPath( "Lib/Courses/" ) + c.szCourse + ".crs" ) + " --songs " +
			ShellQuote( m_Dir.HostPath( "Lib/Songs" ) ) + " --trail dance-single Regular", &iExit );
		EXPECT_EQ( 0, iExit ) << sOut;
		// The 7 added below is the length of "radar: ".
		const size_t iRadar = sOut.find( "radar: " );
		ASSERT_NE( std::string::npos, iRadar ) << sOut;
		EXPECT_EQ( c.szCounts, Counts( sOut.substr( iRadar + 7 ) ) ) << c.szCourse;
	}

	// Each library load writes the course cache anew.
	const std::string sKey = ssprintf( "#RADAR:%d:%d:", (int) STEPS_TYPE_DANCE_SINGLE, (int) COURSE_DIFFICULTY_REGULAR );
	for( const char *szLoad: { "songtool library LIB", "themetool lua --songs LIB -e 'return 1'" } )
	{
		// Without this, the second load could pass on the files the first one left behind.
		std::filesystem::remove_all( m_Dir.HostPath( "Home/Cache" ) );
		std::string sLoad = szLoad;
		sLoad.replace( sLoad.find( "LIB" ), 3, Lib() );
		// The first word is the tool and the rest its arguments. Spaces in the library path do no
		// harm, as they come later.
		const size_t iSpace = sLoad.find( ' ' );
		int iExit = -1;
		Run( sLoad.substr( 0, iSpace ), sLoad.substr( iSpace + 1 ), &iExit );
		ASSERT_EQ( 0, iExit ) << szLoad;
		int iFound = 0;
		for( const auto &entry: std::filesystem::directory_iterator( m_Dir.HostPath( "Home/Cache/Courses" ) ) )
		{
			std::ifstream f( entry.path() );
			const std::string sCache( ( std::istreambuf_iterator<char>( f ) ), std::istreambuf_iterator<char>() );
			for( const Case &c: cases )
			{
				// Files are matched to courses by the title inside them, so the test does not
				// depend on how the cache names its files.
				if( sCache.find( std::string( "#COURSE:" ) + c.szTitle + ";" ) == std::string::npos )
					continue;
				const size_t iRadar = sCache.find( sKey );
				ASSERT_NE( std::string::npos, iRadar ) << sCache;
				EXPECT_EQ( c.szCounts, Counts( sCache.substr( iRadar + sKey.size() ) ) ) << szLoad << " " << c.szCourse;
				++iFound;
			}
		}
		// Guards against a pass without any check, which would happen if no cache file held either
		// title.
		EXPECT_EQ( 2, iFound ) << szLoad;
	}
}
