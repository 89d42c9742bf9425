#include "TestSupport.h"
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

	ActorTool( "run " + sPoly + " --png " + ShellQuote( dir.HostPath( "out.png" ) ), &iExit );
	EXPECT_EQ( 0, iExit );
	EXPECT_TRUE( dir.Exists( "out.png" ) );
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
