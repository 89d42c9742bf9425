#include "core/global.h"
#include "TestSupport.h"
#include "../sound/SoundTestUtil.h"
#include "display/RageSurface.h"
#include "display/RageSurfaceUtils.h"
#include "display/RageSurface_Load.h"
#include "ImageCompare.h"
#include "core/RageUtil.h"
#include <cstring>
#include <memory>
#include <vector>
#include <algorithm>
#include <gtest/gtest.h>

namespace
{
std::string ActorTool( const std::string &sArgs, int *piExit = nullptr )
{
	return RunTool( "actortool", sArgs, piExit );
}

bool Has( const std::string &s, const std::string &sNeedle ) { return s.find( sNeedle ) != std::string::npos; }

TEST( ActorToolTest, CmdPrintsTheStateAfterEachStep )
{
	int iExit = -1;
	std::string s = ActorTool( "cmd 'linear,1;x,100;rotationz,90' --steps 2 --dt 0.5", &iExit );
	EXPECT_EQ( 0, iExit );
	EXPECT_TRUE( Has( s, "step 1 t=0.5\n  actor x=50 y=0 z=0 rot=0,0,45 " ) ) << s;
	EXPECT_TRUE( Has( s, "step 2 t=1\n  actor x=100 " ) ) << s;

	s = ActorTool( "cmd 'decelerate,1;x,100' --steps 8" );
	EXPECT_TRUE( Has( s, "step 8 t=0.5\n  actor x=75 " ) ) << s;

	// The drawn state shows the effect; the state itself keeps its colour.
	s = ActorTool( "cmd 'diffuseblink;effectclock,beat' --music 3,0.25 --steps 1" );
	EXPECT_TRUE( Has( s, "step 1 t=0.0625\n  actor x=0 y=0 z=0 rot=0,0,0 zoom=1,1,1 diffuse=1,1,1,1 " ) ) << s;
	EXPECT_TRUE( Has( s, "| drawn x=0 y=0 z=0 rot=0,0,0 zoom=1,1,1 diffuse=1,1,1,1 " ) ) << s;
	s = ActorTool( "cmd 'diffuseblink;effectclock,beat' --music 3,0.75 --steps 1" );
	EXPECT_TRUE( Has( s, "| drawn x=0 y=0 z=0 rot=0,0,0 zoom=1,1,1 diffuse=0.5,0.5,0.5,1 " ) ) << s;
}

TEST( ActorToolTest, FramesChildrenAndDrawLog )
{
	std::string s = ActorTool( "cmd '%function(self) self:propagate(1) self:cmd([[x,10]]) end' --children 2 --steps 0" );
	EXPECT_TRUE( Has( s, "  actor x=0 " ) ) << s;
	EXPECT_TRUE( Has( s, "  child1 x=10 " ) ) << s;
	EXPECT_TRUE( Has( s, "  child2 x=10 " ) ) << s;

	s = ActorTool( "cmd 'x,100;y,50;zoom,2;blend,add' --log" );
	EXPECT_EQ( 1, std::count( s.begin(), s.end(), '\n' ) ) << s;
	EXPECT_TRUE( Has( s, "quads n=4 tex=0 blend=add " ) ) << s;

	int iExit = -1;
	ActorTool( "cmd 'nosuchmethod,1'", &iExit );
	EXPECT_EQ( 1, iExit );
	ActorTool( "cmd 'x,1' --steps", &iExit );
	EXPECT_EQ( 2, iExit );
}
}

// Broken and self-naming files print as placeholders; a sprite's tree line
// names its texture.
TEST( ActorToolTest, RunPrintsTheTreeAndTheDraws )
{
	TestDir dir;
	dir.WriteFile( "self.xml", "<Layer File='self.xml'/>" );
	dir.WriteFile( "poly.xml", "<Polygon Vertices='6' DrawMode='triangles' InitCommand='x,10'/>" );
	const std::string sSelf = ShellQuote( dir.HostPath( "self.xml" ) ), sPoly = ShellQuote( dir.HostPath( "poly.xml" ) );
	int iExit = -1;
	std::string s = ActorTool( "run " + sSelf + " --tree", &iExit );
	EXPECT_EQ( 0, iExit );
	EXPECT_TRUE( Has( s, "Quad \"Placeholder\" xy=320,240 size=64x64 zoom=1,1 visible=1 diffuse=1,0,1,1" ) ) << s;

	s = ActorTool( "run " + sPoly + " --log --frames 2" );
	EXPECT_TRUE( Has( s, "triangles n=6 " ) ) << s;
	s = ActorTool( "run " + sPoly + " --tree" );
	EXPECT_TRUE( Has( s, "Polygon xy=10,0 " ) && Has( s, "vertices=6 mode=4" ) ) << s;

	// Only the file and one output.
	ActorTool( "run " + sPoly, &iExit );
	EXPECT_EQ( 2, iExit );
}

// A command that never ends is stopped by the instruction budget: the run
// goes on and the actor is there.
TEST( ActorToolTest, RunawayCommandsEnd )
{
	TestDir dir;
	dir.WriteFile( "loop.xml", "<Quad Name='q' InitCommand='%function(self) while true do end end' OnCommand='x,10'/>" );
	int iExit = -1;
	const std::string s = ActorTool( "run " + ShellQuote( dir.HostPath( "loop.xml" ) ) + " --tree", &iExit );
	EXPECT_EQ( 0, iExit );
	EXPECT_TRUE( Has( s, "Quad \"q\" xy=10,0 " ) ) << s;
}

// The placeholder of a broken file, drawn by the OpenGL renderer: magenta at
// the centre of a 640x480 frame, black beside it.
TEST( ActorToolTest, RunWritesAPngThroughOpenGL )
{
	TestDir dir;
	dir.WriteFile( "broken.xml", "<Actor" );
	int iExit = -1;
	const std::string sPng = dir.HostPath( "out.png" );
	std::string s = ActorTool( "run " + ShellQuote( dir.HostPath( "broken.xml" ) ) + " --png " + ShellQuote( sPng ) + " --AllowUnacceleratedRenderer=1", &iExit );
	ASSERT_EQ( 0, iExit ) << s;
	CStdString sError;
	std::unique_ptr<RageSurface> pImg( LoadSurface( dir.VPath( "out.png" ), sError ) );
	ASSERT_TRUE( pImg ) << sError;
	ASSERT_EQ( pImg->w, 640 );
	ASSERT_EQ( pImg->h, 480 );
	uint8_t v[4];
	RageSurfaceUtils::GetRGBA( pImg->pixels + 240 * pImg->pitch + 320 * pImg->format->BytesPerPixel, pImg.get(), v );
	EXPECT_EQ( std::vector<int>( { v[0], v[1], v[2] } ), std::vector<int>( { 255, 0, 255 } ) );
	RageSurfaceUtils::GetRGBA( pImg->pixels + 240 * pImg->pitch + 100 * pImg->format->BytesPerPixel, pImg.get(), v );
	EXPECT_EQ( std::vector<int>( { v[0], v[1], v[2] } ), std::vector<int>( { 0, 0, 0 } ) );
}

// An actor's load warnings go to the tool's log on standard error.
TEST( ActorToolTest, RunReportsLoadWarnings )
{
	TestDir dir;
	dir.WriteFile( "n.xml", "<RollingNumbers Font='Common default' Format='%d %d' TargetNumber='5'/>" );
	const std::string sTheme = ShellQuote( TREVALION_TEST_DATA "/../../Themes/default" );
	int iExit = -1;
	const std::string s = RunTool( "actortool", "run " + ShellQuote( dir.HostPath( "n.xml" ) ) + " --theme " + sTheme + " --tree", &iExit, true );
	EXPECT_EQ( 0, iExit ) << s;
	EXPECT_TRUE( Has( s, "the format \"%d %d\" is not one number format" ) ) << s;
}

// A theme folder given is the theme used, with the bundled themes behind it
// (its font comes from the default theme); a folder that is not there is
// an error.
TEST( ActorToolTest, RunUsesTheThemeGiven )
{
	TestDir dir;
	dir.WriteFile( "mine/metrics.ini", "[Mine]\nX=42\n" );
	dir.WriteFile( "q.xml", "<Quad OnCommand=\"%function(self) self:x(THEME:GetMetric('Mine','X')) end\"/>" );
	dir.WriteFile( "t.xml", "<BitmapText Font='Common default' Text='a'/>" );
	const std::string sTheme = " --theme " + ShellQuote( dir.HostPath( "mine/" ) );
	int iExit = -1;
	std::string s = RunTool( "actortool", "run " + ShellQuote( dir.HostPath( "q.xml" ) ) + sTheme + " --tree", &iExit, true );
	EXPECT_EQ( 0, iExit ) << s;
	EXPECT_TRUE( Has( s, "Quad xy=42,0 " ) ) << s;
	s = RunTool( "actortool", "run " + ShellQuote( dir.HostPath( "t.xml" ) ) + sTheme + " --tree", &iExit, true );
	EXPECT_EQ( 0, iExit ) << s;
	EXPECT_FALSE( Has( s, "missing" ) ) << s;
	s = RunTool( "actortool", "run " + ShellQuote( dir.HostPath( "q.xml" ) ) + " --theme " + ShellQuote( dir.HostPath( "nosuch" ) ) + " --tree", &iExit, true );
	EXPECT_EQ( 1, iExit ) << s;
	EXPECT_TRUE( Has( s, "actortool: cannot use the theme" ) ) << s;
}

// Actor classes that reach the engine's sound or game state load and update
// as in the engine: a sound (bare, or played from its file) and a player's
// alive time with nobody joined.
TEST( ActorToolTest, RunHostsClassesThatNeedSoundAndTheGameState )
{
	TestDir dir;
	dir.WriteFile( "beep.wav", SoundTest::MakeWav16( 44100, 1, SoundTest::Sine( 4410, 1, 0.01 ) ) );
	dir.WriteFile( "bare.xml", "<Layer Type='Sound' Name='c'/>" );
	dir.WriteFile( "played.xml", "<Layer Type='Sound' Name='p' File='beep.wav' OnCommand='play'/>" );
	dir.WriteFile( "alive.xml", "<Layer Class=\"ScoreDisplayAliveTime\" Font=\"Common normal\" PlayerNumber=\"PLAYER_1\"/>" );
	const std::string sTheme = " --theme " + ShellQuote( TREVALION_TEST_DATA "/../../Themes/default" );
	struct { const char *szFile, *szArgs, *szTree; } aCases[] = {
		{ "bare.xml", " --frames 1", "Actor \"c\" xy=0,0 " },
		{ "played.xml", " --frames 3", "Actor \"p\" xy=0,0 " },
		{ "alive.xml", " --frames 3", "Actor xy=0,0 size=" },
	};
	for( const auto &c: aCases )
	{
		int iExit = -1;
		const std::string s = RunTool( "actortool", "run " + ShellQuote( dir.HostPath( c.szFile ) ) + sTheme + c.szArgs + " --tree", &iExit, true );
		EXPECT_EQ( 0, iExit ) << c.szFile << "\n" << s;
		EXPECT_TRUE( Has( s, c.szTree ) ) << c.szFile << "\n" << s;
	}
}

// The commands named by --play run in order after loading.
TEST( ActorToolTest, RunPlaysTheNamedCommands )
{
	TestDir dir;
	dir.WriteFile( "q.xml", "<Quad Name='q' OnCommand='x,10' StartTransitioningCommand='addx,5;zoom,2' OffCommand='y,7'/>" );
	const std::string sQ = ShellQuote( dir.HostPath( "q.xml" ) );
	struct { const char *szPlay, *szXY, *szZoom; } aCases[] = {
		{ "", "Quad \"q\" xy=10,0 ", "zoom=1,1 " }, // "On" by default
		{ " --play On,StartTransitioning", "Quad \"q\" xy=15,0 ", "zoom=2,2 " },
		{ " --play Off", "Quad \"q\" xy=0,7 ", "zoom=1,1 " },
	};
	for( const auto &c: aCases )
	{
		const std::string s = ActorTool( "run " + sQ + c.szPlay + " --tree" );
		EXPECT_TRUE( Has( s, c.szXY ) && Has( s, c.szZoom ) ) << c.szPlay << "\n" << s;
	}
}

// Length, the update that sends the message (the first after the length),
// and the one sound started at the start.
TEST( ActorToolTest, TransitionPrintsItsLengthMessageAndSounds )
{
	TestDir dir;
	dir.WriteFile( "t/BGAnimation.ini", "[BGAnimation]\nLengthSeconds=2\n" );
	dir.WriteFile( "t/whoosh.wav", SoundTest::MakeWav16( 44100, 1, std::vector<int16_t>( 441, 0 ) ) );
	dir.WriteFile( "none/BGAnimation.ini", "" );
	int iExit = -1;
	std::string s = ActorTool( "transition " + ShellQuote( dir.HostPath( "t" ) ) + " --dt 0.0625", &iExit );
	EXPECT_EQ( 0, iExit ) << s;
	EXPECT_TRUE( Has( s, "length 2 s, 1 sound file(s)\n" ) ) << s;
	EXPECT_TRUE( Has( s, "update 1: sound started whoosh.wav\n" ) ) << s;
	EXPECT_TRUE( Has( s, "message sent in update 33 (2.0625 s)\n" ) ) << s;
	EXPECT_EQ( 1, std::count( s.begin(), s.end(), '\n' ) - 2 ) << "one sound: " << s;

	s = ActorTool( "transition " + ShellQuote( dir.HostPath( "none" ) ), &iExit );
	EXPECT_TRUE( Has( s, "length 0 s, 0 sound file(s)\nmessage sent in update 1 " ) ) << s;
	ActorTool( "transition", &iExit );
	EXPECT_EQ( 2, iExit );
}

TEST( ActorToolTest, FontPrintsPagesAndATextsLayout )
{
	int iExit = -1;
	const std::string s = ActorTool( "font " + ShellQuote( TREVALION_TEST_DATA "/../../Themes/default/Fonts/Common default" ) + " --text 'ab cd' --wrap 30", &iExit );
	EXPECT_EQ( 0, iExit ) << s;
	EXPECT_TRUE( Has( s, "pages 2\n  \"main\" " ) && Has( s, "frames=256 " ) && Has( s, "default page \"main\"" ) ) << s;
	EXPECT_TRUE( Has( s, "lines 2 " ) && Has( s, "\"ab\"\n    U+0061 ('a') page=\"main\" frame=97 " ) ) << s;
}

TEST( ActorToolTest, ModelPrintsMeshesMaterialsBonesAndPoses )
{
	TestDir dir;
	dir.WriteFile( "m.txt",
		"Frames: 30\nFrame: 1\nMeshes: 1\n\"body\" 0 -1\n3\n3 0 0 0 0 0 0\n0 1 0 0 1 0 0\n0 0 1 0 0 1 0\n1\n0 0 1\n1\n0 0 1 2 0 0 0 1\n"
		"Materials: 0\n"
		"Bones: 1\n\"root\"\n\"\"\n8 0 0 0 0 0 3.14159274\n2\n12.9 0 0 0\n30.5 10 0 0\n0\n" );
	int iExit = -1;
	std::string s = ActorTool( "model '" + dir.HostPath() + "/m.txt' --frame 21.7", &iExit );
	EXPECT_EQ( 0, iExit ) << s;
	EXPECT_TRUE( Has( s, "meshes 1\n  \"body\" material=-1 bone=0 vertices=3 triangles=1\n" ) ) << s;
	EXPECT_TRUE( Has( s, "materials 0\n" ) ) << s;
	EXPECT_TRUE( Has( s, "  \"root\" parent=\"\" position=0,0,0 rotation=0,0,180 keys=2,0\n" ) ) << s;
	EXPECT_TRUE( Has( s, "total frames 30\n" ) ) << s;
	EXPECT_TRUE( Has( s, "frame 21.7\n  \"root\" [-1 " ) ) << s;
	EXPECT_TRUE( Has( s, "] [-5 " ) ) << s; // the key moves first, then the rest rotation turns it

	dir.WriteFile( "bad.txt", "Meshes: 1\n\"body\" 0 -1\nx\n" );
	ActorTool( "model '" + dir.HostPath() + "/bad.txt'", &iExit );
	EXPECT_EQ( 1, iExit );

	dir.WriteFile( "p.xml", "<ActorFrame><children><ActorProxy/><Model Meshes='m.txt' Materials='m.txt' Bones='m.txt'/></children></ActorFrame>" );
	s = ActorTool( "run '" + dir.HostPath() + "/p.xml' --tree", &iExit );
	EXPECT_EQ( 0, iExit ) << s;
	EXPECT_TRUE( Has( s, "  ActorProxy " ) ) << s;
	EXPECT_TRUE( Has( s, "  Model " ) ) << s;
}

// Wrapped, shadowed text in the default font with a gradient, a glow and a
// fade, drawn by OpenGL, against the stored picture; its draws are one
// DrawQuads per run of glyphs on one page, for each of the shadow, diffuse
// and glow passes.
TEST( ActorToolTest, RunDrawsTextLikeTheStoredPicture )
{
	const std::string sData = TREVALION_TEST_DATA "/actors/";
	const std::string sTheme = ShellQuote( TREVALION_TEST_DATA "/../../Themes/default" );
	TestDir dir;
	int iExit = -1;
	std::string s = ActorTool( "run " + ShellQuote( sData + "text.xml" ) + " --theme " + sTheme + " --png " +
		ShellQuote( dir.HostPath( "text.png" ) ) + " --AllowUnacceleratedRenderer=1", &iExit );
	ASSERT_EQ( 0, iExit ) << s;
	ImageCompare::Image shot;
	ASSERT_EQ( ImageCompare::LoadPNG( dir.HostPath( "text.png" ), shot ), "" );
	EXPECT_TRUE( ImageCompare::MatchesPNG( shot, sData + "text.png", "actortool-text", 16 ) );

	s = ActorTool( "run " + ShellQuote( sData + "text.xml" ) + " --theme " + sTheme + " --log", &iExit );
	ASSERT_EQ( 0, iExit ) << s;
	std::vector<CStdString> vDraws;
	split( CStdString( s ), "\n", vDraws );
	ASSERT_EQ( vDraws.size(), 9u ) << s;
	// The star is on the symbols page, between two runs of the main page.
	const char *aRuns[3] = { "quads n=188 tex=1 ", "quads n=4 tex=2 ", "quads n=36 tex=1 " };
	for( size_t i = 0; i < vDraws.size(); ++i )
		EXPECT_EQ( vDraws[i].compare( 0, strlen( aRuns[i % 3] ), aRuns[i % 3] ), 0 ) << vDraws[i];
	for( size_t i = 0; i < 6; ++i )
		EXPECT_TRUE( Has( vDraws[i], "texmode=modulate" ) ) << vDraws[i];
	for( size_t i = 6; i < 9; ++i )
		EXPECT_TRUE( Has( vDraws[i], "texmode=glow" ) ) << vDraws[i];
	// The diffuse pass lies 3 pixels up and left of the shadow.
	EXPECT_TRUE( Has( vDraws[0], " at (192,206) " ) ) << vDraws[0];
	EXPECT_TRUE( Has( vDraws[3], " at (189,203) " ) ) << vDraws[3];
}

// A lit, textured model on a turning bone, five tenths of a second in, drawn
// by OpenGL, against the stored picture.
TEST( ActorToolTest, RunDrawsAnAnimatedLitModelLikeTheStoredPicture )
{
	const std::string sData = TREVALION_TEST_DATA "/models/";
	TestDir dir;
	int iExit = -1;
	std::string s = ActorTool( "run " + ShellQuote( sData + "lit.xml" ) + " --frames 5 --dt 0.1 --png " +
		ShellQuote( dir.HostPath( "lit.png" ) ) + " --AllowUnacceleratedRenderer=1", &iExit );
	ASSERT_EQ( 0, iExit ) << s;
	ImageCompare::Image shot;
	ASSERT_EQ( ImageCompare::LoadPNG( dir.HostPath( "lit.png" ), shot ), "" );
	EXPECT_TRUE( ImageCompare::MatchesPNG( shot, sData + "lit.png", "actortool-model", 16 ) );
	// Lit: the texture's red times ambient 0.1 plus diffuse 0.5,0.5,0.9.
	const uint8_t *p = shot.At( 320, 200 );
	EXPECT_NEAR( p[0], 115, 8 );
	EXPECT_NEAR( p[1], 29, 8 );
	EXPECT_NEAR( p[2], 32, 8 );
}
