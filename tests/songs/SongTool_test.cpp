#include "core/global.h"
#include "SongFolderTest.h"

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
	EXPECT_NE( std::string::npos, sFirst.find( "0 0.000 -0.500 3 hold end 144 1.000\n" ) ) << sFirst;
	EXPECT_NE( std::string::npos, Tool( "load " + sDir ).find( "cache used: yes\n" ) );

	Tool( "load /nonexistent/G/S", &iExit );
	EXPECT_EQ( 1, iExit );
}

TEST_F( SongToolTest, BannerPrintsTheCopyAndItsIndexKeys )
{
	WriteImage( "bn.png", 256, 256 );
	const std::string sOut = Tool( "banner \"" + m_Dir.HostPath( "bn.png" ) + "\"" );
	EXPECT_NE( std::string::npos, sOut.find( "copy: 128x32, 16 bits\n" ) ) << sOut;
	EXPECT_NE( std::string::npos, sOut.find( "Width=256\nHeight=64\n" ) );
	EXPECT_NE( std::string::npos, sOut.find( "Rotated=1\n" ) );
}
