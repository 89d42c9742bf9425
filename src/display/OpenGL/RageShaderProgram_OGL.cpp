/*
 * Builds GLSL programs through the ARB shader-object calls, holds the uniform values and textures
 * set on them, and sends them all when a program is made current. Setters only write to maps keyed
 * by uniform location; nothing reaches GL until Use, which adds the engine's values first. Compile
 * keeps its sources, so after a context loss ForgetAllPrograms and then RecompileAllPrograms can
 * rebuild every living program and move the stored values to the new locations. A file-level set
 * of living programs makes that walk possible. A failed compile or link leaves the program handle
 * at 0.
 */
#include "core/global.h"
#include "display/OpenGL/RageShaderProgram_OGL.h"
#include "display/OpenGL/GLExtensions.h"
#include "display/OpenGL/RageDisplay_OGL.h"
#include "display/RageTexture.h"
#include "display/RageTextureManager.h"
#include "arch/Dialog/Dialog.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include <set>

namespace
{
// Used when Compile gets an empty vertex source. TextureMatrixScale blends, per component, between
// the transformed and the plain texture coordinate: if the matrix takes 0.2 to 0.6, a scale of 1
// gives 0.6, 0 gives 0.2 and 0.5 gives 0.4. imageCoord rescales so that the image's edge is 1:
// with a 256 wide texture holding a 200 wide image, 0.78125 * 256 / 200 = 1.
const char *DEFAULT_VERTEX_SHADER =
	"attribute vec4 TextureMatrixScale;\n"
	"varying vec3 position;\n"
	"varying vec3 normal;\n"
	"varying vec4 color;\n"
	"varying vec2 textureCoord;\n"
	"varying vec2 imageCoord;\n"
	"uniform vec2 textureSize;\n"
	"uniform vec2 imageSize;\n"
	"uniform mat4 textureMatrix;\n"
	"void main()\n"
	"{\n"
	"	normal = gl_NormalMatrix * gl_Normal * vec3( 1.0, -1.0, 1.0 );\n"
	"	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
	"	position = gl_Vertex.xyz;\n"
	"	vec4 t = ( textureMatrix * gl_MultiTexCoord0 ) * TextureMatrixScale + gl_MultiTexCoord0 * ( vec4( 1.0 ) - TextureMatrixScale );\n"
	"	gl_TexCoord[0] = t;\n"
	"	textureCoord = t.xy;\n"
	"	imageCoord = textureCoord * textureSize / imageSize;\n"
	"	color = gl_Color;\n"
	"	gl_FrontColor = color;\n"
	"}\n";

// Reads textureCoord and color, so a custom vertex shader paired with it has to write both
// varyings.
const char *DEFAULT_FRAGMENT_SHADER =
	"uniform sampler2D sampler0;\n"
	"varying vec2 textureCoord;\n"
	"varying vec4 color;\n"
	"void main()\n"
	"{\n"
	"	gl_FragColor = texture2D( sampler0, textureCoord ) * color;\n"
	"}\n";

// The same blend as in the default vertex shader, but with GL's own texture matrix in place of a
// uniform. It therefore needs no values from Use, and it is linked without a fragment shader,
// which leaves fragments to the fixed-function pipeline.
const char *SCALING_VERTEX_SHADER =
	"attribute vec4 TextureMatrixScale;\n"
	"void main()\n"
	"{\n"
	"	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
	"	gl_TexCoord[0] = ( gl_TextureMatrix[0] * gl_MultiTexCoord0 ) * TextureMatrixScale + gl_MultiTexCoord0 * ( vec4( 1.0 ) - TextureMatrixScale );\n"
	"	gl_FrontColor = gl_Color;\n"
	"}\n";

const char *BUILTIN_NOTICE = "This is a built-in shader; please report this error to the Trevalion developers. ";

// Every living program, for a new context.  Main thread only.
std::set<RageShaderProgram_OGL *> g_setPrograms;

// Rekeys stored values from old uniform locations to new ones; a key with no entry in mapNew stays
// as it is.
template<class T>
void Remap( std::map<int, T> &m, const std::map<int, int> &mapNew )
{
	// A second map is needed because old and new locations can overlap. With 3 -> 5 and 5 -> 3,
	// moving in place would overwrite one value before it was read; here {3: a, 5: b} becomes {5:
	// a, 3: b}.
	std::map<int, T> out;
	for( const auto &v : m )
	{
		const auto it = mapNew.find( v.first );
		out[it == mapNew.end() ? v.first : it->second] = v.second;
	}
	m.swap( out );
}

bool HaveShaderEntryPoints()
{
	return GLExt.glUseProgramObjectARB != nullptr;
}

// A linked program's status; deletes it and answers false when linking failed.
bool Link( unsigned iProgram, CStdString &sLog )
{
	// An attribute binding takes effect only at the next link, so it must come before
	// glLinkProgramARB. The fixed index 1 lets drawing code supply the scale without asking each
	// program for its location.
	GLExt.glBindAttribLocationARB( iProgram, 1, "TextureMatrixScale" );
	GLExt.glLinkProgramARB( iProgram );
	GLint iLinked = 0;
	GLExt.glGetObjectParameterivARB( iProgram, GL_OBJECT_LINK_STATUS_ARB, &iLinked );
	if( iLinked )
	{
		// The value used when no array feeds attribute 1. The two-component call fills in z = 0
		// and w = 1, giving (1, 1, 0, 1), so the texture matrix applies in full to x and y.
		GLExt.glVertexAttrib2fARB( 1, 1, 1 );
		return true;
	}
	// The log has to be read before the object is deleted. Callers must not delete the program
	// again after a false.
	sLog = RageShaderProgram_OGL::GetInfoLog( iProgram );
	GLExt.glDeleteObjectARB( iProgram );
	return false;
}
}

RageShaderProgram_OGL::RageShaderProgram_OGL()
{
	g_setPrograms.insert( this );
}

// Leaves the set first, so that the context-loss walks can't reach a dying program, then gives
// back the one texture reference held per name. The texture manager may already be gone at this
// point.
RageShaderProgram_OGL::~RageShaderProgram_OGL()
{
	g_setPrograms.erase( this );
	Release();
	if( TEXTUREMAN )
		for( const auto &t : m_mapTextures )
			TEXTUREMAN->UnloadTexture( t.second );
}

// Only zeroes the handles. The objects went with the old context, and in a new one the same
// numbers may name other objects, so deleting them here could hit the wrong one. Has to run before
// RecompileAllPrograms, which skips programs with a nonzero handle.
void RageShaderProgram_OGL::ForgetAllPrograms()
{
	for( RageShaderProgram_OGL *p : g_setPrograms )
		p->m_iProgram = 0;
}

void RageShaderProgram_OGL::RecompileAllPrograms()
{
	for( RageShaderProgram_OGL *p : g_setPrograms )
	{
		if( !p->m_bCompileAsked || p->m_iProgram != 0 )
			continue;
		// Compile stores its sampler units under the locations still cached from the old program.
		// RemapLocations must follow it, so that these and the caller's values move together.
		p->Compile( p->m_sVertex, p->m_sVertexOrigin, p->m_sFragment, p->m_sFragmentOrigin );
		p->RemapLocations();
	}
}

void RageShaderProgram_OGL::RemapLocations()
{
	if( m_iProgram == 0 || !GLExt.glGetUniformLocationARB )
		return;
	std::map<int, int> mapNew;
	for( auto &l : m_mapLocations )
	{
		// Looks up each name ever used in the new program and notes where its old location went.
		const int iNew = GLExt.glGetUniformLocationARB( m_iProgram, l.first.c_str() );
		// -1 is shared by all names the old program lacked, so it can't be mapped to any single
		// new location.
		if( l.second != -1 )
			mapNew[l.second] = iNew;
		l.second = iNew;
	}
	Remap( m_mapInt, mapNew );
	Remap( m_mapFloat, mapNew );
	Remap( m_mapFloat2, mapNew );
	Remap( m_mapFloat3, mapNew );
	Remap( m_mapFloat4, mapNew );
	Remap( m_mapMatrix, mapNew );
}

// Does nothing without a program, so it can be called repeatedly and after ForgetAllPrograms.
void RageShaderProgram_OGL::Release()
{
	if( m_iProgram == 0 )
		return;
	// GL puts off deleting a program that is in use; unbinding first lets the delete take effect
	// at once.
	GLExt.glUseProgramObjectARB( 0 );
	GLExt.glDeleteObjectARB( m_iProgram );
	m_iProgram = 0;
}

CStdString RageShaderProgram_OGL::GetInfoLog( unsigned iObject )
{
	GLint iLength = 0;
	GLExt.glGetObjectParameterivARB( iObject, GL_OBJECT_INFO_LOG_LENGTH_ARB, &iLength );
	if( iLength <= 0 )
		return CStdString();
	// GL's length counts the terminator while iGot does not, so the string is cut to iGot. The
	// early return covers objects with no log.
	std::vector<GLcharARB> buf( iLength + 1 );
	GLsizei iGot = 0;
	GLExt.glGetInfoLogARB( iObject, iLength, &iGot, buf.data() );
	return CStdString( buf.data(), std::min<int>( iGot, iLength ) );
}

unsigned RageShaderProgram_OGL::CompileShaderObject( unsigned iType, const CStdString &sSource, const CStdString &sPath )
{
	if( LOG )
		LOG->Info( "Attempting Shader Compilation: %s", sSource.c_str() );
	const GLhandleARB iShader = GLExt.glCreateShaderObjectARB( iType );
	const GLcharARB *szSource = sSource.c_str();
	// With an explicit length GL doesn't depend on a terminator to find the end of the source.
	const GLint iLength = GLint( sSource.size() );
	GLExt.glShaderSourceARB( iShader, 1, &szSource, &iLength );
	GLExt.glCompileShaderARB( iShader );
	GLint iCompiled = 0;
	GLExt.glGetObjectParameterivARB( iShader, GL_OBJECT_COMPILE_STATUS_ARB, &iCompiled );
	if( iCompiled )
		return iShader;

	const CStdString sLog = GetInfoLog( iShader );
	GLExt.glDeleteObjectARB( iShader );
	// The input devices let go of the window, so the dialog can be used.
	if( RageDisplay_OGL::WindowResetFn pfn = RageDisplay_OGL::GetWindowResetFn() )
		pfn();
	if( LOG )
		LOG->Warn( "Shader compile failure: %s", sLog.c_str() );
	Dialog::OK( ssprintf( "Hey! A %s shader failed to compile...\nPath: %s\n\n%s",
		iType == GL_VERTEX_SHADER_ARB ? "vertex" : "fragment", sPath.c_str(), sLog.c_str() ), "" );
	return 0;
}

void RageShaderProgram_OGL::Compile( const CStdString &sVertex, const CStdString &sVertexOrigin,
	const CStdString &sFragment, const CStdString &sFragmentOrigin )
{
	// The request and its sources are kept before the capability check, so a program that can't be
	// built now is tried again by RecompileAllPrograms.
	m_bCompileAsked = true;
	m_sVertex = sVertex;
	m_sVertexOrigin = sVertexOrigin;
	m_sFragment = sFragment;
	m_sFragmentOrigin = sFragmentOrigin;
	if( !GLExt.bShaderObjects || !GLExt.bVertexShader || !GLExt.bFragmentShader || !GLExt.bShadingLanguage100 )
		return;
	// The old program goes before the new sources are tried, so a failure below leaves IsCompiled
	// false rather than the earlier program in use.
	Release();

	const bool bDefaultVertex = sVertex.empty(), bDefaultFragment = sFragment.empty();
	const CStdString sVertexSource = bDefaultVertex ? CStdString( DEFAULT_VERTEX_SHADER ) : sVertex;
	const CStdString sVertexPath = bDefaultVertex ? CStdString( BUILTIN_NOTICE ) + "(DefaultVertexShader)" : sVertexOrigin;
	const CStdString sFragmentSource = bDefaultFragment ? CStdString( DEFAULT_FRAGMENT_SHADER ) : sFragment;
	const CStdString sFragmentPath = bDefaultFragment ? CStdString( BUILTIN_NOTICE ) + "(DefaultFragmentShader)" : sFragmentOrigin;

	const unsigned iVertex = CompileShaderObject( GL_VERTEX_SHADER_ARB, sVertexSource, sVertexPath );
	if( iVertex == 0 )
		return;
	const unsigned iFragment = CompileShaderObject( GL_FRAGMENT_SHADER_ARB, sFragmentSource, sFragmentPath );
	if( iFragment == 0 )
	{
		GLExt.glDeleteObjectARB( iVertex );
		return;
	}

	m_iProgram = GLExt.glCreateProgramObjectARB();
	GLExt.glAttachObjectARB( m_iProgram, iVertex );
	GLExt.glAttachObjectARB( m_iProgram, iFragment );
	// Attached shader objects are only marked for deletion here and live until the program goes,
	// so the program handle is the only one left to look after.
	GLExt.glDeleteObjectARB( iVertex );
	GLExt.glDeleteObjectARB( iFragment );
	CStdString sLog;
	if( !Link( m_iProgram, sLog ) )
	{
		if( LOG )
			LOG->Warn( "Shader link failed: %s", sLog.c_str() );
		// Link has already deleted the object; only the handle is left to clear.
		m_iProgram = 0;
		return;
	}
	// Stored now and sent by Use, like any other uniform. Units 0 and 1 are taken by these names,
	// which is why Use hands out named textures from unit 2.
	SetUniform1i( "sampler0", 0 );
	SetUniform1i( "sampler1", 1 );
}

// The caller owns the returned program. It isn't in the set of living programs, so the
// context-loss walks don't rebuild it. Fragment shader support isn't checked, as none is attached.
unsigned RageShaderProgram_OGL::MakeTextureMatrixScalingProgram()
{
	if( !GLExt.bShaderObjects || !GLExt.bVertexShader || !GLExt.bShadingLanguage100 )
		return 0;
	const unsigned iVertex = CompileShaderObject( GL_VERTEX_SHADER_ARB, SCALING_VERTEX_SHADER, "not available" );
	if( iVertex == 0 )
		return 0;
	const unsigned iProgram = GLExt.glCreateProgramObjectARB();
	GLExt.glAttachObjectARB( iProgram, iVertex );
	GLExt.glDeleteObjectARB( iVertex );
	CStdString sLog;
	if( !Link( iProgram, sLog ) )
	{
		if( LOG )
			LOG->Warn( "Scaling shader link failed: %s", sLog.c_str() );
		return 0;
	}
	return iProgram;
}

int RageShaderProgram_OGL::GetLocation( const CStdString &sName )
{
	const auto it = m_mapLocations.find( sName );
	if( it != m_mapLocations.end() )
		return it->second;
	const int iLocation = GLExt.glGetUniformLocationARB ? GLExt.glGetUniformLocationARB( m_iProgram, sName.c_str() ) : 0;
	// A -1 for a name the program lacks is cached too, which saves asking again. Values set for
	// such names share key -1, and GL ignores uniform calls at that location.
	m_mapLocations[sName] = iLocation;
	return iLocation;
}

void RageShaderProgram_OGL::SetUniform1i( const CStdString &sName, int i ) { m_mapInt[GetLocation( sName )] = i; }
void RageShaderProgram_OGL::SetUniform1f( const CStdString &sName, float f ) { m_mapFloat[GetLocation( sName )] = f; }
void RageShaderProgram_OGL::SetUniform2f( const CStdString &sName, float a, float b ) { m_mapFloat2[GetLocation( sName )] = { a, b }; }
void RageShaderProgram_OGL::SetUniform3f( const CStdString &sName, float a, float b, float c ) { m_mapFloat3[GetLocation( sName )] = { a, b, c }; }
void RageShaderProgram_OGL::SetUniform4f( const CStdString &sName, float a, float b, float c, float d ) { m_mapFloat4[GetLocation( sName )] = { a, b, c, d }; }

void RageShaderProgram_OGL::SetUniformMatrix( const CStdString &sName, const float m[16] )
{
	std::array<float, 16> &a = m_mapMatrix[GetLocation( sName )];
	std::copy( m, m + 16, a.begin() );
}

// Takes over one reference to the texture from the caller, given back when the texture is replaced
// or the program is destroyed. A null stays in the map and binds handle 0 in Use.
void RageShaderProgram_OGL::SetUniformTexture( const CStdString &sName, RageTexture *pTexture )
{
	RageTexture *&pHeld = m_mapTextures[sName];
	// The reference on the texture it replaces is the program's to give back.
	if( pHeld != pTexture && TEXTUREMAN )
		TEXTUREMAN->UnloadTexture( pHeld );
	else if( pHeld == pTexture && pHeld != nullptr && TEXTUREMAN )
		TEXTUREMAN->UnloadTexture( pTexture ); // the same texture: one reference is enough
	pHeld = pTexture;
}

void RageShaderProgram_OGL::Use()
{
	if( !HaveShaderEntryPoints() )
		return;
	// The glUniform calls below write to the current program, so this has to come first.
	GLExt.glUseProgramObjectARB( m_iProgram );
	FlushGLErrors();

	const RageDisplay_OGL::GameStateFns &fns = RageDisplay_OGL::GetGameStateFns();
	// The engine's values go through the same maps as the caller's, so they overwrite anything a
	// caller stored under these names.
	SetUniform1f( "time", fns.GetMusicSeconds ? fns.GetMusicSeconds() : 0 );
	SetUniform1f( "beat", fns.GetSongBeat ? fns.GetSongBeat() : 0 );
	if( DISPLAY )
	{
		const VideoModeParams p = DISPLAY->GetActualVideoModeParams();
		SetUniform2f( "resolution", float( p.width ), float( p.height ) );
		SetUniformMatrix( "modelMatrix", reinterpret_cast<const float *>( DISPLAY->GetWorldTop() ) );
		SetUniformMatrix( "viewMatrix", reinterpret_cast<const float *>( DISPLAY->GetViewTop() ) );
		SetUniformMatrix( "projectionMatrix", reinterpret_cast<const float *>( DISPLAY->GetProjectionTop() ) );
		SetUniformMatrix( "textureMatrix", reinterpret_cast<const float *>( DISPLAY->GetTextureTop() ) );
		// Named textures take units in the map's name order: with "mask" and "noise" set, mask
		// gets 2 and noise 3. The unit numbers land in m_mapInt, so this loop must come before the
		// maps are sent.
		int iUnit = 2;
		for( const auto &t : m_mapTextures )
		{
			DISPLAY->SetTexture( iUnit, t.second ? t.second->GetTextureHandle() : 0 );
			SetUniform1i( t.first, iUnit );
			++iUnit;
		}
	}

	for( const auto &u : m_mapInt )
		GLExt.glUniform1iARB( u.first, u.second );
	for( const auto &u : m_mapFloat )
		GLExt.glUniform1fARB( u.first, u.second );
	for( const auto &u : m_mapFloat2 )
		GLExt.glUniform2fARB( u.first, u.second[0], u.second[1] );
	for( const auto &u : m_mapFloat3 )
		GLExt.glUniform3fARB( u.first, u.second[0], u.second[1], u.second[2] );
	for( const auto &u : m_mapFloat4 )
		GLExt.glUniform4fARB( u.first, u.second[0], u.second[1], u.second[2], u.second[3] );
	// GL_FALSE sends the 16 floats in memory order, which GL reads as column after column.
	for( const auto &u : m_mapMatrix )
		GLExt.glUniformMatrix4fvARB( u.first, 1, GL_FALSE, u.second.data() );
}
