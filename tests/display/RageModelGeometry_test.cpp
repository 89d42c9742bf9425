// Model meshes read from Milkshape 3D ASCII fixtures, directly and through
// `displaytool model`.
#include "core/global.h"
#include "display/RageModelGeometry.h"
#include "display/RageDisplay_Recording.h"
#include "files/RageFileManager.h"
#include "core/RageUtil.h"
#include "ScopedDisplay.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <cfloat>
#include <memory>

namespace
{
// Builds a host path, which the displaytool tests put on a command line, while ModelTest reads the
// same folder through its /@models mount.
std::string Fixture( const std::string &sName )
{
	return std::string( TREVALION_TEST_DATA ) + "/models/" + sName;
}

// Gives each test its own file manager and recording display. A model held in a test body is
// destroyed before the fixture, so its compiled geometry goes while m_Display still exists.
class ModelTest: public ::testing::Test
{
protected:
	ModelTest()
	{
		// Members are constructed before the constructor body runs, so m_FileManager is already in
		// place when this mount is made.
		FILEMAN->Mount( "dir", std::string( TREVALION_TEST_DATA ) + "/models", "/@models" );
	}
	// Loads through the fatal path, so a failure ends the test.
	std::unique_ptr<RageModelGeometry> Load( const std::string &sName )
	{
		std::unique_ptr<RageModelGeometry> p( new RageModelGeometry );
		p->LoadMilkshapeAscii( "/@models/" + sName, true );
		return p;
	}
	// Casts to the recording display's geometry to reach its call counters. The cast is to a
	// reference, so geometry of another type throws std::bad_cast and fails the test instead of
	// giving a null pointer.
	const RageDisplay_Recording::Geometry &Compiled( const RageModelGeometry &m )
	{
		return dynamic_cast<const RageDisplay_Recording::Geometry &>( *m.m_pCompiledGeometry );
	}

	ScopedFileManager m_FileManager;
	ScopedRecordingDisplay m_Display;
};
}

TEST_F( ModelTest, EmptyModelStillCompiles )
{
	std::unique_ptr<RageModelGeometry> p = Load( "empty.txt" );
	EXPECT_TRUE( p->m_Meshes.empty() );
	EXPECT_EQ( p->m_pCompiledGeometry->GetTotalVertices(), 0u );
	EXPECT_EQ( p->m_pCompiledGeometry->GetTotalTriangles(), 0u );
	// Even with no meshes the geometry is allocated once and filled once, so code that uses a
	// loaded model need not treat a null m_pCompiledGeometry as the empty case.
	EXPECT_EQ( Compiled( *p ).m_iNumAllocates, 1 );
	EXPECT_EQ( Compiled( *p ).m_iNumChanges, 1 );
	// With no vertex to narrow it, the box keeps its inverted starting values, minimum above
	// maximum. Code that uses the bounds has to recognise this state; displaytool prints "bounds
	// none" for it.
	EXPECT_EQ( p->m_vMins.x, FLT_MAX );
	EXPECT_EQ( p->m_vMaxs.z, -FLT_MAX );
	EXPECT_TRUE( p->m_pCompiledGeometry->NeedsNormals() );
}

TEST_F( ModelTest, BonesMoveToTheMeshWhenAllVerticesShareOne )
{
	std::unique_ptr<RageModelGeometry> p = Load( "bone3.txt" );
	ASSERT_EQ( p->m_Meshes.size(), 1u );
	const msMesh &mesh = p->m_Meshes[0];
	EXPECT_STREQ( mesh.szName, "Body" );
	EXPECT_EQ( mesh.nMaterialIndex, 1 );
	// The bone shared by all twelve vertices is stored once on the mesh, and each vertex is reset
	// to -1. That is why HasAnyPerVertexBones turns false although the mesh is still attached to
	// bone 3.
	EXPECT_EQ( mesh.nBoneIndex, 3 );
	ASSERT_EQ( mesh.Vertices.size(), 12u );
	for( const RageMeshVertex &v : mesh.Vertices )
		EXPECT_EQ( v.bone, -1 );
	EXPECT_FALSE( p->HasAnyPerVertexBones() );
	// Normals are normalised, and the box covers every vertex.
	EXPECT_FLOAT_EQ( mesh.Vertices[0].n.z, 1 );
	EXPECT_EQ( p->m_vMins, RageVector3( 0, 0.5f, -1 ) );
	EXPECT_EQ( p->m_vMaxs, RageVector3( 11, 11.5f, -1 ) );

	std::unique_ptr<RageModelGeometry> pMixed = Load( "bones01.txt" );
	// Vertices 0 and 2 use different bones, so nothing can move up: the mesh stays at -1 and the
	// vertices keep their own indices.
	EXPECT_EQ( pMixed->m_Meshes[0].nBoneIndex, -1 );
	EXPECT_EQ( pMixed->m_Meshes[0].Vertices[0].bone, 0 );
	EXPECT_EQ( pMixed->m_Meshes[0].Vertices[2].bone, 1 );
	EXPECT_TRUE( pMixed->HasAnyPerVertexBones() );
}

TEST_F( ModelTest, VertexFlagsAskForTextureMatrixScale )
{
	std::unique_ptr<RageModelGeometry> p = Load( "flags3.txt" );
	const RageMeshVertex &v = p->m_Meshes[0].Vertices[1];
	// The flagged vertex gets a scale of 0 and an unflagged one keeps 1. A single vertex that
	// differs is enough to set the flag for its mesh, and one such mesh sets it for the whole
	// geometry.
	EXPECT_EQ( v.TextureMatrixScale, RageVector2( 0, 0 ) );
	EXPECT_EQ( p->m_Meshes[0].Vertices[0].TextureMatrixScale, RageVector2( 1, 1 ) );
	EXPECT_TRUE( p->m_pCompiledGeometry->GetMeshInfo()[0].m_bNeedsTextureMatrixScale );
	EXPECT_TRUE( p->m_pCompiledGeometry->AnyNeedsTextureMatrixScale() );
}

TEST_F( ModelTest, MeshRecordsLieEndToEnd )
{
	std::unique_ptr<RageModelGeometry> p = Load( "twomeshes.txt" );
	const auto &info = p->m_pCompiledGeometry->GetMeshInfo();
	ASSERT_EQ( info.size(), 2u );
	// Each start is the sum of the counts before it. Mesh 0 has 3 vertices and 1 triangle, so mesh
	// 1 starts at vertex 3 and triangle 1, and the totals are 3 + 4 = 7 and 1 + 2 = 3.
	EXPECT_EQ( std::vector<int>( { info[0].iVertexStart, info[0].iVertexCount, info[0].iTriangleStart, info[0].iTriangleCount } ),
		std::vector<int>( { 0, 3, 0, 1 } ) );
	EXPECT_EQ( std::vector<int>( { info[1].iVertexStart, info[1].iVertexCount, info[1].iTriangleStart, info[1].iTriangleCount } ),
		std::vector<int>( { 3, 4, 1, 2 } ) );
	EXPECT_EQ( p->m_pCompiledGeometry->GetTotalVertices(), 7u );
	EXPECT_EQ( p->m_pCompiledGeometry->GetTotalTriangles(), 3u );
	EXPECT_FALSE( info[1].m_bNeedsTextureMatrixScale );
	// Vertex indices count from the mesh's own first vertex, so 3 is the last of this mesh's four;
	// iVertexStart is not added to them.
	EXPECT_EQ( p->m_Meshes[1].Triangles[1].nVertexIndices[2], 3 );

	// Drawing a mesh counts its triangles and records its vertices.
	m_Display->DrawCompiledGeometry( p->m_pCompiledGeometry, 1, p->m_Meshes );
	ASSERT_EQ( m_Display->Draws().size(), 1u );
	EXPECT_EQ( m_Display->Draws()[0].kind, RageDisplay_Recording::DRAW_COMPILED_GEOMETRY );
	EXPECT_EQ( m_Display->Draws()[0].iMeshIndex, 1 );
	EXPECT_EQ( m_Display->Draws()[0].aVertices.size(), 4u );
}

TEST_F( ModelTest, LongNamesAreCut )
{
	std::unique_ptr<RageModelGeometry> p = Load( "longname.txt" );
	// Building a std::string from szName reads up to the null, so this also proves that the cut
	// name is still terminated.
	EXPECT_EQ( std::string( p->m_Meshes[0].szName ), std::string( 31, 'A' ) );
}

TEST_F( ModelTest, MalformedFilesAreParseErrorsNamingTheLine )
{
	struct { const char *szFile, *szError; } aCases[] = {
		{ "seven.txt", "Parse error in \"/@models/seven.txt\" at line 15: '0 0 1 2 0 0 0'" },
		{ "badindex.txt", "Parse error in \"/@models/badindex.txt\" at line 15: '0 0 1 3 0 0 0 1'" },
		{ "huge.txt", "Parse error in \"/@models/huge.txt\" at line 3: '\"a\" 0 0'" },
	};
	// The non-fatal path returns the whole message and leaves no half-read meshes behind. In
	// seven.txt the triangle line has seven numbers where the valid lines in the next test have
	// eight.
	for( const auto &c : aCases )
	{
		RageModelGeometry model;
		EXPECT_EQ( model.TryLoadMilkshapeAscii( CStdString( "/@models/" ) + c.szFile, false ), c.szError );
		EXPECT_TRUE( model.m_Meshes.empty() );
	}
	// The same errors through the fatal path. EXPECT_DEATH runs the load in a child process and
	// matches its error output, so the test itself survives.
	EXPECT_DEATH( Load( "seven.txt" ), "at line 15: '0 0 1 2 0 0 0'" );
	EXPECT_DEATH( Load( "badindex.txt" ), "badindex.txt\" at line 15" );
	EXPECT_DEATH( Load( "huge.txt" ), "huge.txt\" at line 3" );
	EXPECT_DEATH( Load( "missing.txt" ), "RageModelGeometry::LoadMilkshapeAscii Could not open \"/@models/missing.txt\"" );
}

TEST_F( ModelTest, CountsAndIndicesFromTheFileAreChecked )
{
	TestDir dir;
	struct { const char *szText; int iLine; } aCases[] = {
		{ "Meshes: -1\n", 1 },
		{ "Meshes: 1\n\"m\" 0 0\n-3\n", 3 },
		{ "Meshes: 1\n\"m\" 0 0\n1\n0 1 2 3 0 0 -1\n0\n1\n0 0 0 0 0 0 0 1\n", 7 }, // a normal index past an empty list
		{ "Meshes: 1\n\"m\" 0 0\n1\n0 1 2 3 0 0 -1\n1\n0 0 1\n1\n0 -1 0 0 0 0 0 1\n", 8 },
		{ "Meshes: 1\n\"m\" 0 0\n4\n", 3 }, // more vertices claimed than follow
		{ "Meshes: 1\n\"\" 0 0\n", 2 },     // names are not empty
		{ "Meshes: 1\n\"m 0 0\n", 2 },
		{ "Meshes: 1\n\"m\" 0 0\n0\n0\n0\nMeshes: 1\n", 6 }, // one mesh block per file
	};
	for( const auto &c : aCases )
	{
		dir.WriteFile( "m.txt", c.szText );
		RageModelGeometry model;
		const CStdString sError = model.TryLoadMilkshapeAscii( dir.VPath( "m.txt" ), false );
		EXPECT_NE( sError.find( ssprintf( "at line %d:", c.iLine ) ), std::string::npos ) << c.szText << " -> " << sError;
	}
}

TEST( DisplayTool, PrintsMeshesAndErrors )
{
	int iExit;
	std::string sOut = RunTool( "displaytool", "model " + ShellQuote( Fixture( "twomeshes.txt" ) ), &iExit );
	EXPECT_EQ( iExit, 0 );
	EXPECT_EQ( sOut,
		"mesh 0 \"A\" material 1 vertices 3 triangles 1 bone -1\n"
		"mesh 1 \"B\" material 1 vertices 4 triangles 2 bone -1\n"
		"totals vertices 7 triangles 3\n"
		"bounds (0,0.5,-1) (3,3.5,-1)\n"
		"per-vertex bones no\n" );

	sOut = RunTool( "displaytool", "model " + ShellQuote( Fixture( "bone3.txt" ) ), &iExit );
	// The tool shows the result of the bone move: a shared bone appears on the mesh line, while
	// mixed bones give -1 there and "yes" in the last line.
	EXPECT_NE( sOut.find( "vertices 12 triangles 2 bone 3\n" ), std::string::npos ) << sOut;
	sOut = RunTool( "displaytool", "model " + ShellQuote( Fixture( "bones01.txt" ) ), &iExit );
	EXPECT_NE( sOut.find( "bone -1\n" ), std::string::npos ) << sOut;
	EXPECT_NE( sOut.find( "per-vertex bones yes\n" ), std::string::npos ) << sOut;
	sOut = RunTool( "displaytool", "model " + ShellQuote( Fixture( "empty.txt" ) ), &iExit );
	EXPECT_EQ( sOut, "totals vertices 0 triangles 0\nbounds none\nper-vertex bones no\n" );

	sOut = RunTool( "displaytool", "model " + ShellQuote( Fixture( "seven.txt" ) ), &iExit, true );
	EXPECT_EQ( iExit, 1 );
	EXPECT_NE( sOut.find( "seven.txt\" at line 15: '0 0 1 2 0 0 0'" ), std::string::npos ) << sOut;
}
