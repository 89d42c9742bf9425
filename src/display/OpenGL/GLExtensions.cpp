/*
 * Fills the global table of GL entry points and capability flags for the current context. Load
 * splits the extension string into a set of words, then looks up entry points for the extensions
 * found there, in groups where several must exist together. A null pointer or a false flag is how
 * the rest of the renderer learns that a feature is absent. The two free functions name GL values
 * for messages and empty the error queue before a call whose error matters.
 */
#include "core/global.h"
#include "display/OpenGL/GLExtensions.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include <cmath>
#include <cstdlib>
#include <map>

GLExtensions GLExt;

namespace
{
// Loads a group all or nothing: a missing entry clears the whole group.
struct GroupLoader
{
	GLExtensions::LookUpFn pfnLookUp;
	std::vector<void **> apLoaded;
	bool bOK = true;
	// After the first missing name the lookups stop, but the address of each pointer is still
	// recorded, so Finish can clear the ones loaded before the gap.
	template<class T> void operator()( T &pfn, const char *szName )
	{
		pfn = bOK ? reinterpret_cast<T>( pfnLookUp( szName ) ) : nullptr;
		apLoaded.push_back( reinterpret_cast<void **>( &pfn ) );
		if( pfn == nullptr )
			bOK = false;
	}
	bool Finish()
	{
		if( !bOK )
			for( void **pp : apLoaded )
				*pp = nullptr;
		return bOK;
	}
};
}

// Needs a current GL context. The table is first reset to its defaults, so a pointer or flag from
// an earlier context can't survive into one that lacks the extension.
void GLExtensions::Load( LookUpFn pfnLookUp )
{
	*this = GLExtensions();
	const char *szExtensions = reinterpret_cast<const char *>( glGetString( GL_EXTENSIONS ) );
	std::vector<CStdString> asWords;
	// A null string is split as an empty one and leaves the set without extensions.
	split( szExtensions ? szExtensions : "", " ", asWords, true );
	setExtensions.insert( asWords.begin(), asWords.end() );

	bTextureEnvCombine = HasExtension( "GL_EXT_texture_env_combine" ) || HasExtension( "GL_ARB_texture_env_combine" );
	bBGRA = HasExtension( "GL_EXT_bgra" );
	// glXGetProcAddress answers every name on Mesa: the extension string decides.
	if( HasExtension( "GL_EXT_paletted_texture" ) )
	{
		GroupLoader g { pfnLookUp };
		g( glColorTableEXT, "glColorTableEXT" );
		g( glGetColorTableParameterivEXT, "glGetColorTableParameterivEXT" );
		g.Finish();
	}
	if( HasExtension( "GL_ARB_multitexture" ) )
		glActiveTextureARB = reinterpret_cast<PFNGLACTIVETEXTUREARBPROC>( pfnLookUp( "glActiveTextureARB" ) );
	if( HasExtension( "GL_ARB_vertex_buffer_object" ) )
	{
		GroupLoader g { pfnLookUp };
		g( glGenBuffersARB, "glGenBuffersARB" );
		g( glBindBufferARB, "glBindBufferARB" );
		g( glBufferDataARB, "glBufferDataARB" );
		g( glBufferSubDataARB, "glBufferSubDataARB" );
		g( glDeleteBuffersARB, "glDeleteBuffersARB" );
		g.Finish();
	}
	if( HasExtension( "GL_EXT_draw_range_elements" ) )
		glDrawRangeElements = reinterpret_cast<PFNGLDRAWRANGEELEMENTSPROC>( pfnLookUp( "glDrawRangeElements" ) );
	if( HasExtension( "GL_ARB_shader_objects" ) )
	{
		GroupLoader g { pfnLookUp };
		g( glCreateShaderObjectARB, "glCreateShaderObjectARB" );
		g( glCreateProgramObjectARB, "glCreateProgramObjectARB" );
		g( glShaderSourceARB, "glShaderSourceARB" );
		g( glCompileShaderARB, "glCompileShaderARB" );
		g( glGetObjectParameterfvARB, "glGetObjectParameterfvARB" );
		g( glGetObjectParameterivARB, "glGetObjectParameterivARB" );
		g( glGetInfoLogARB, "glGetInfoLogARB" );
		g( glAttachObjectARB, "glAttachObjectARB" );
		g( glDeleteObjectARB, "glDeleteObjectARB" );
		g( glLinkProgramARB, "glLinkProgramARB" );
		g( glUseProgramObjectARB, "glUseProgramObjectARB" );
		g( glVertexAttrib2fARB, "glVertexAttrib2fARB" );
		g( glVertexAttrib3fARB, "glVertexAttrib3fARB" );
		g( glVertexAttrib4fARB, "glVertexAttrib4fARB" );
		g( glGetUniformLocationARB, "glGetUniformLocationARB" );
		g( glUniform1iARB, "glUniform1iARB" );
		g( glUniform1fARB, "glUniform1fARB" );
		g( glUniform2fARB, "glUniform2fARB" );
		g( glUniform3fARB, "glUniform3fARB" );
		g( glUniform4fARB, "glUniform4fARB" );
		g( glUniformMatrix4fvARB, "glUniformMatrix4fvARB" );
		g( glEnableVertexAttribArrayARB, "glEnableVertexAttribArrayARB" );
		g( glDisableVertexAttribArrayARB, "glDisableVertexAttribArrayARB" );
		g( glVertexAttribPointerARB, "glVertexAttribPointerARB" );
		bShaderObjects = g.Finish();
	}
	// The groups depend on each other: without the shader object entry points, the vertex and
	// fragment shader flags stay false even if their extensions are listed.
	if( bShaderObjects && HasExtension( "GL_ARB_vertex_shader" ) )
	{
		GroupLoader g { pfnLookUp };
		g( glBindAttribLocationARB, "glBindAttribLocationARB" );
		bVertexShader = g.Finish();
	}
	bFragmentShader = bShaderObjects && HasExtension( "GL_ARB_fragment_shader" );
	bShadingLanguage100 = HasExtension( "GL_ARB_shading_language_100" );
	if( bShadingLanguage100 )
	{
		// The queue is emptied first, so a GL_INVALID_ENUM found below comes from this version
		// query and not from an earlier call.
		FlushGLErrors();
		const char *szVersion = reinterpret_cast<const char *>( glGetString( GL_SHADING_LANGUAGE_VERSION_ARB ) );
		if( glGetError() == GL_INVALID_ENUM || szVersion == nullptr )
		{
			if( LOG )
				LOG->Info( "No GL_SHADING_LANGUAGE_VERSION; assuming 1.0" );
			iShadingLanguageVersion = 100;
		}
		else
		{
			// "1.20" becomes 120; atof stops at any vendor text after the number. Rounding matters
			// because a product such as 1.15 * 100 can fall just under 115 and would be cut to
			// 114.
			iShadingLanguageVersion = int( std::lround( std::atof( szVersion ) * 100 ) );
			if( LOG )
				LOG->Info( "OpenGL shading language: %s", szVersion );
		}
	}
	// Part of GL 1.4 core; "invertdest" and "subtract" need it.
	glBlendEquation = reinterpret_cast<PFNGLBLENDEQUATIONPROC>( pfnLookUp( "glBlendEquation" ) );
}

CStdString GLEnumToString( GLenum e )
{
	static const std::map<GLenum, const char *> names = {
#define X( n ) { n, #n }
		X( GL_RGBA8 ), X( GL_RGBA4 ), X( GL_RGB5_A1 ), X( GL_RGB5 ), X( GL_RGBA ), X( GL_RGB ), X( GL_BGR ), X( GL_BGRA ),
		X( GL_COLOR_INDEX8_EXT ), X( GL_COLOR_INDEX4_EXT ), X( GL_COLOR_INDEX ), X( GL_UNSIGNED_BYTE ),
		X( GL_UNSIGNED_SHORT_4_4_4_4 ), X( GL_UNSIGNED_SHORT_5_5_5_1 ), X( GL_UNSIGNED_SHORT_1_5_5_5_REV ),
		X( GL_INVALID_ENUM ), X( GL_INVALID_VALUE ), X( GL_INVALID_OPERATION ), X( GL_STACK_OVERFLOW ),
		X( GL_STACK_UNDERFLOW ), X( GL_OUT_OF_MEMORY ),
#undef X
	};
	// A value outside the table is no error: 1 comes back as "1".
	const auto it = names.find( e );
	return it != names.end() ? CStdString( it->second ) : ssprintf( "%i", int( e ) );
}

void FlushGLErrors()
{
	// A lost context can report errors forever; bound the loop.
	for( int i = 0; i < 100 && glGetError() != GL_NO_ERROR; ++i )
		;
}
