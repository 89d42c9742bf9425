/*
 * Runs the menutool command line on a temporary copy of a song folder, then checks the exit code
 * and searches the printed report for expected lines.
 */
#include "core/global.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <filesystem>

namespace
{
// menutool opens a copy of a demo song in the editor, presses keys on given
// frames and prints the editor's state, sounds, menus and chart.
TEST( EditorMenutool, KeysEditAChartAndTheReportShowsIt )
{
	TestDir dir;
	std::filesystem::copy( std::filesystem::path( TREVALION_SOURCE_DIR ) / "Songs/Trevalion Demos/Sunrise Walk", dir.HostPath( "Sunrise Walk" ),
		std::filesystem::copy_options::recursive );
	int iExit = -1;
	// Key 1 goes down at frame 50 and up at 54, with the down arrow pressed in between, so the
	// note is stretched into a hold: 48 rows a beat, from row 192 (beat 4) to 240 (beat 5).
	const std::string sOut = RunTool( "menutool", "run --screen ScreenEdit --frames 70 --song " + ShellQuote( dir.HostPath( "Sunrise Walk" ) ) +
		" --steps dance-single:Easy --key '40 pgdn down' --key '41 pgdn up' --key '45 space down' --key '46 space up'"
		" --key '50 1 down' --key '52 down down' --key '53 down up' --key '54 1 up' --key '60 enter down'", &iExit );
	EXPECT_EQ( iExit, 0 ) << sOut;
	for( const char *sz: { "40: key pgdn down", "40: edit beat 4.000 row 192 snap 4th markers -1 -1", "40: edit sound line",
		"45: edit beat 4.000 row 192 snap 4th markers 192 -1", "45: edit sound marker", "50: edit sound AddNote",
		"60: edit menu ScreenMiniMenuAreaMenu: Cut (off), Copy (off),", "Convert pause to beats, Undo\n",
		"  note 192 0 hold 240\n", "  bpm 0 120.000\n" } )
		EXPECT_NE( sOut.find( sz ), std::string::npos ) << sz << "\n" << sOut;
	EXPECT_NE( RunTool( "menutool", "run --screen ScreenEdit --song x", &iExit, true ).find( "cannot read the song in x" ), std::string::npos );
	// The second run overwrote iExit, so this checks the failed load.
	EXPECT_NE( iExit, 0 );
}
}
