/*
 * Reads the mesh section of a Milkshape ASCII file into m_Meshes, tracks the bounding box and
 * hands the result to the renderer. The path overload opens the file and passes it to the stream
 * overload, which parses it with ReadMilkshapeAscii, folds shared bones with OptimizeBones and
 * only then fills the compiled geometry. A parse error travels back as text, and
 * LoadMilkshapeAscii is the one entry that makes it fatal. An object that already holds meshes
 * cannot load again.
 */
#include "display/RageModelGeometry.h"
#include "display/RageCompiledGeometry.h"
#include "display/RageDisplay.h"
#include "display/MilkshapeLineReader.h"
#include "files/RageFile.h"
#include "files/RageFileBasic.h"
#include "core/RageException.h"
#include "core/RageMath.h"
#include "core/RageUtil.h"
#include <cfloat>

RageModelGeometry::RageModelGeometry()
{
	ASSERT( DISPLAY != nullptr );
	m_pCompiledGeometry = DISPLAY->CreateCompiledGeometry();
}

RageModelGeometry::~RageModelGeometry()
{
	// The display can be gone before the last model is; the geometry is then deleted directly.
	if( DISPLAY != nullptr )
		DISPLAY->DeleteCompiledGeometry( m_pCompiledGeometry );
	else
		delete m_pCompiledGeometry;
}

// Run this once per load: a folded mesh has -1 in all its vertices, so another pass would store -1
// over nBoneIndex. Bones 3, 3, 3 give nBoneIndex 3, while 3, 3, 4 leave the mesh as it is.
void RageModelGeometry::OptimizeBones()
{
	for( msMesh &mesh : m_Meshes )
	{
		if( mesh.Vertices.empty() )
			continue;
		const int8_t iBone = mesh.Vertices[0].bone;
		bool bAllSame = true;
		for( const RageMeshVertex &v : mesh.Vertices )
			if( v.bone != iBone )
			{
				bAllSame = false;
				break;
			}
		if( !bAllSame )
			continue;
		mesh.nBoneIndex = iBone;
		for( RageMeshVertex &v : mesh.Vertices )
			v.bone = -1;
	}
}

bool RageModelGeometry::HasAnyPerVertexBones() const
{
	// After OptimizeBones this is true only when some mesh mixes different bone values.
	for( const msMesh &mesh : m_Meshes )
		for( const RageMeshVertex &v : mesh.Vertices )
			if( v.bone != -1 )
				return true;
	return false;
}

void RageModelGeometry::LoadMilkshapeAscii( const CStdString &sPath, bool bNeedsNormals )
{
	const CStdString sError = TryLoadMilkshapeAscii( sPath, bNeedsNormals );
	if( !sError.empty() )
		RageFatalError( "%s", sError.c_str() );
}

CStdString RageModelGeometry::TryLoadMilkshapeAscii( const CStdString &sPath, bool bNeedsNormals )
{
	CStdString sFixedPath = sPath;
	sFixedPath.Replace( '\\', '/' );
	RageFile f;
	if( !f.Open( sFixedPath, RageFile::READ ) )
		return ssprintf( "RageModelGeometry::LoadMilkshapeAscii Could not open \"%s\": %s", sFixedPath.c_str(), f.GetError().c_str() );
	return TryLoadMilkshapeAscii( f, sFixedPath, bNeedsNormals );
}

CStdString RageModelGeometry::TryLoadMilkshapeAscii( RageFileBasic &f, const CStdString &sPath, bool bNeedsNormals )
{
	ASSERT( m_Meshes.empty() );
	const CStdString sError = ReadMilkshapeAscii( f, sPath );
	if( !sError.empty() )
	{
		// Meshes read before the bad line are dropped, and the compiled geometry has not been
		// touched yet.
		m_Meshes.clear();
		return sError;
	}
	// Bones are folded first, because Set receives the meshes as they stand at this moment.
	OptimizeBones();
	m_pCompiledGeometry->Set( m_Meshes, bNeedsNormals );
	return CStdString();
}

namespace
{
// "\"name\" flags material": the name is cut to fit its buffer.
bool ParseMeshHeader( const char *szLine, msMesh &mesh )
{
	if( szLine[0] != '"' )
		return false;
	const char *szEnd = strchr( szLine + 1, '"' );
	if( szEnd == nullptr || szEnd == szLine + 1 )
		return false;
	int iFlags, iMaterial;
	if( sscanf( szEnd + 1, " %d %d", &iFlags, &iMaterial ) != 2 )
		return false;
	const size_t iLen = std::min<size_t>( szEnd - (szLine + 1), sizeof( mesh.szName ) - 1 );
	memcpy( mesh.szName, szLine + 1, iLen );
	mesh.szName[iLen] = '\0';
	mesh.nMaterialIndex = (int8_t) iMaterial;
	return true;
}
}

CStdString RageModelGeometry::ReadMilkshapeAscii( RageFileBasic &f, const CStdString &sPath )
{
	// Inverted limits let the first vertex set both corners. The box spans all meshes of the file.
	m_vMins = RageVector3( FLT_MAX, FLT_MAX, FLT_MAX );
	m_vMaxs = RageVector3( -FLT_MAX, -FLT_MAX, -FLT_MAX );

	MilkshapeLineReader in( f, sPath );
	while( in.Next() )
	{
		const char *szLine = in.Line();
		if( strncmp( szLine, "//", 2 ) == 0 )
			continue;

		int iNumMeshes;
		if( sscanf( szLine, "Meshes: %d", &iNumMeshes ) != 1 )
			continue; // frames, materials, bones and anything else
		// A second mesh block would mix two models: refused like any other
		// malformed line.
		if( iNumMeshes < 0 || !m_Meshes.empty() )
			return in.Error();

		// Grown as the lines are read, never from the counts: a file can
		// claim any number.
		for( int i = 0; i < iNumMeshes; ++i )
		{
			m_Meshes.push_back( msMesh() );
			// The reference stays valid for this pass, as m_Meshes grows only at the start of the
			// next one.
			msMesh &mesh = m_Meshes.back();
			if( !in.Next() || !ParseMeshHeader( in.Line(), mesh ) )
				return in.Error();
			mesh.nBoneIndex = -1;

			int iNumVertices;
			if( !in.ReadCount( iNumVertices ) )
				return in.Error();
			for( int j = 0; j < iNumVertices; ++j )
			{
				RageMeshVertex v;
				int iFlags, iBone;
				if( !in.Next() || sscanf( in.Line(), "%d %f %f %f %f %f %d", &iFlags,
					&v.p.x, &v.p.y, &v.p.z, &v.t.x, &v.t.y, &iBone ) != 7 )
					return in.Error();
				v.bone = (int8_t) iBone;
				// The flag bits work per axis: 1 zeroes x, 2 zeroes y and 3 zeroes both.
				if( iFlags & 1 )
					v.TextureMatrixScale.x = 0;
				if( iFlags & 2 )
					v.TextureMatrixScale.y = 0;
				m_vMins.x = std::min( m_vMins.x, v.p.x );
				m_vMins.y = std::min( m_vMins.y, v.p.y );
				m_vMins.z = std::min( m_vMins.z, v.p.z );
				m_vMaxs.x = std::max( m_vMaxs.x, v.p.x );
				m_vMaxs.y = std::max( m_vMaxs.y, v.p.y );
				m_vMaxs.z = std::max( m_vMaxs.z, v.p.z );
				mesh.Vertices.push_back( v );
			}

			int iNumNormals;
			if( !in.ReadCount( iNumNormals ) )
				return in.Error();
			// Normals are numbered from 0 within each mesh and kept only until its triangles have
			// been read.
			std::vector<RageVector3> Normals;
			for( int j = 0; j < iNumNormals; ++j )
			{
				RageVector3 n;
				if( !in.Next() || sscanf( in.Line(), "%f %f %f", &n.x, &n.y, &n.z ) != 3 )
					return in.Error();
				RageVec3Normalize( &n, &n );
				Normals.push_back( n );
			}

			int iNumTriangles;
			if( !in.ReadCount( iNumTriangles ) )
				return in.Error();
			for( int j = 0; j < iNumTriangles; ++j )
			{
				int iFlags, iSmoothingGroup, iVertex[3], iNormal[3];
				if( !in.Next() || sscanf( in.Line(), "%d %d %d %d %d %d %d %d", &iFlags,
					&iVertex[0], &iVertex[1], &iVertex[2], &iNormal[0], &iNormal[1], &iNormal[2], &iSmoothingGroup ) != 8 )
					return in.Error();

				ModelTriangle tri;
				// Index 70000 would wrap to 4464 in 16 bits, so it is refused even when the mesh
				// has that many vertices.
				for( int k = 0; k < 3; ++k )
				{
					// Triangles index their own mesh's lists, in 16 bits.
					if( iVertex[k] < 0 || iVertex[k] >= (int) mesh.Vertices.size() || iVertex[k] > 0xFFFF ||
						iNormal[k] < 0 || iNormal[k] >= (int) Normals.size() )
						return in.Error();
					tri.nVertexIndices[k] = (uint16_t) iVertex[k];
					// The file gives a normal per triangle corner but a vertex holds one, so the
					// last triangle that uses the vertex decides.
					mesh.Vertices[iVertex[k]].n = Normals[iNormal[k]];
				}
				mesh.Triangles.push_back( tri );
			}
		}
	}
	return CStdString();
}
