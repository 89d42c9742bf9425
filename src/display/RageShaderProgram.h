#ifndef RAGE_SHADER_PROGRAM_H
#define RAGE_SHADER_PROGRAM_H

// The base of the renderers' shader programs.  Reference-counted through the
// display (ShaderAddRef, ShaderRelease); the count starts at 1.  The base
// compiles nothing and ignores its uniforms.

#include "core/global.h"

struct lua_State;
class RageTexture;

class RageShaderProgram
{
public:
	virtual ~RageShaderProgram();
	virtual void Compile( const CStdString &sVertex, const CStdString &sVertexOrigin,
		const CStdString &sFragment, const CStdString &sFragmentOrigin ) {}
	virtual void Use() {}
	virtual bool IsCompiled() const { return false; }
	virtual void SetUniform1i( const CStdString &sName, int i ) {}
	virtual void SetUniform1f( const CStdString &sName, float f ) {}
	virtual void SetUniform2f( const CStdString &sName, float a, float b ) {}
	virtual void SetUniform3f( const CStdString &sName, float a, float b, float c ) {}
	virtual void SetUniform4f( const CStdString &sName, float a, float b, float c, float d ) {}
	virtual void SetUniformMatrix( const CStdString &sName, const float m[16] ) {}
	// The program keeps the reference the caller took on the texture.
	virtual void SetUniformTexture( const CStdString &sName, RageTexture *pTexture ) {}
	// Filled in by the Lua binding of the class.
	virtual void PushSelf( lua_State *L ) {}

	int m_iRefCount = 1;
};

#endif
