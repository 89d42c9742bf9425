#ifndef GL_EXTENSIONS_H
#define GL_EXTENSIONS_H

// The OpenGL extensions and entry points the renderer uses, loaded through
// the low-level window for each new context (no loader library).

#include "core/global.h"
#include <GL/gl.h>
#include <GL/glext.h>
#include <set>

struct GLExtensions
{
	bool bTextureEnvCombine = false;
	bool bBGRA = false;
	PFNGLCOLORTABLEEXTPROC glColorTableEXT = nullptr;
	PFNGLGETCOLORTABLEPARAMETERIVEXTPROC glGetColorTableParameterivEXT = nullptr;
	PFNGLACTIVETEXTUREARBPROC glActiveTextureARB = nullptr;
	PFNGLGENBUFFERSARBPROC glGenBuffersARB = nullptr;
	PFNGLBINDBUFFERARBPROC glBindBufferARB = nullptr;
	PFNGLBUFFERDATAARBPROC glBufferDataARB = nullptr;
	PFNGLBUFFERSUBDATAARBPROC glBufferSubDataARB = nullptr;
	PFNGLDELETEBUFFERSARBPROC glDeleteBuffersARB = nullptr;
	PFNGLDRAWRANGEELEMENTSPROC glDrawRangeElements = nullptr;
	bool bShaderObjects = false;
	PFNGLCREATESHADEROBJECTARBPROC glCreateShaderObjectARB = nullptr;
	PFNGLCREATEPROGRAMOBJECTARBPROC glCreateProgramObjectARB = nullptr;
	PFNGLSHADERSOURCEARBPROC glShaderSourceARB = nullptr;
	PFNGLCOMPILESHADERARBPROC glCompileShaderARB = nullptr;
	PFNGLGETOBJECTPARAMETERFVARBPROC glGetObjectParameterfvARB = nullptr;
	PFNGLGETOBJECTPARAMETERIVARBPROC glGetObjectParameterivARB = nullptr;
	PFNGLGETINFOLOGARBPROC glGetInfoLogARB = nullptr;
	PFNGLATTACHOBJECTARBPROC glAttachObjectARB = nullptr;
	PFNGLDELETEOBJECTARBPROC glDeleteObjectARB = nullptr;
	PFNGLLINKPROGRAMARBPROC glLinkProgramARB = nullptr;
	PFNGLUSEPROGRAMOBJECTARBPROC glUseProgramObjectARB = nullptr;
	PFNGLVERTEXATTRIB2FARBPROC glVertexAttrib2fARB = nullptr;
	PFNGLVERTEXATTRIB3FARBPROC glVertexAttrib3fARB = nullptr;
	PFNGLVERTEXATTRIB4FARBPROC glVertexAttrib4fARB = nullptr;
	PFNGLGETUNIFORMLOCATIONARBPROC glGetUniformLocationARB = nullptr;
	PFNGLUNIFORM1IARBPROC glUniform1iARB = nullptr;
	PFNGLUNIFORM1FARBPROC glUniform1fARB = nullptr;
	PFNGLUNIFORM2FARBPROC glUniform2fARB = nullptr;
	PFNGLUNIFORM3FARBPROC glUniform3fARB = nullptr;
	PFNGLUNIFORM4FARBPROC glUniform4fARB = nullptr;
	PFNGLUNIFORMMATRIX4FVARBPROC glUniformMatrix4fvARB = nullptr;
	PFNGLENABLEVERTEXATTRIBARRAYARBPROC glEnableVertexAttribArrayARB = nullptr;
	PFNGLDISABLEVERTEXATTRIBARRAYARBPROC glDisableVertexAttribArrayARB = nullptr;
	PFNGLVERTEXATTRIBPOINTERARBPROC glVertexAttribPointerARB = nullptr;
	bool bVertexShader = false;
	PFNGLBINDATTRIBLOCATIONARBPROC glBindAttribLocationARB = nullptr;
	bool bFragmentShader = false;
	bool bShadingLanguage100 = false;
	int iShadingLanguageVersion = 0;
	PFNGLBLENDEQUATIONPROC glBlendEquation = nullptr;

	// Every word of the extension string.
	std::set<CStdString> setExtensions;
	bool HasExtension( const CStdString &s ) const { return setExtensions.count( s ) != 0; }

	// Clears and loads everything; pfnLookUp answers an entry point's name.
	typedef void *(*LookUpFn)( const char *szName );
	void Load( LookUpFn pfnLookUp );
};
extern GLExtensions GLExt;

// The name of a GL value ("GL_RGBA8"), else the value in decimal.
CStdString GLEnumToString( GLenum e );
// Drops pending GL errors, so the next error belongs to the next call.
void FlushGLErrors();

#endif
