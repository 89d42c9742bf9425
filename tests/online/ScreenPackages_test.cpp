#include "TestSupport.h"
#include <gtest/gtest.h>

// The default theme's package screen, driven headless: Start on the web
// pane's "--Visit URL--" asks for an address; without "CanDL" the focus
// stays on the packages.
TEST( ScreenPackages, VisitUrlAsksForAnAddress )
{
	int iExit = -1;
	std::string sOut = RunTool( "menutool", "run --screen ScreenPackages --input '60 P1 Right' --input '70 P1 Start' --frames 80", &iExit );
	EXPECT_EQ( 0, iExit ) << sOut;
	EXPECT_NE( std::string::npos, sOut.find( "70: screen ScreenTextEntry" ) ) << sOut;
	EXPECT_NE( std::string::npos, sOut.find( "text Question \"Enter URL:\"" ) ) << sOut;
	EXPECT_NE( std::string::npos, sOut.find( "text Answer \"http://\"" ) ) << sOut;

	sOut = RunTool( "menutool", "run --screen ScreenPackages --metric ScreenPackages::CanDL=0 --input '60 P1 Right' --input '70 P1 Start' --frames 80", &iExit );
	EXPECT_EQ( 0, iExit ) << sOut;
	EXPECT_EQ( std::string::npos, sOut.find( "ScreenTextEntry" ) ) << sOut;
	EXPECT_NE( std::string::npos, sOut.find( "text Web \"" ) ) << sOut;
}
