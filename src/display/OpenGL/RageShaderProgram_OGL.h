#ifndef RAGE_SHADER_PROGRAM_OGL_H
#define RAGE_SHADER_PROGRAM_OGL_H

// A GLSL program of the OpenGL renderer.  Uniform values and textures are
// kept on the CPU and sent again, with the engine's own uniforms (time, beat,
// resolution, the four matrices), every time the program is made current.

#include "display/RageShaderProgram.h"
#include <array>
#include <map>

class RageShaderProgram_OGL: public RageShaderProgram
{
public:
	RageShaderProgram_OGL();
	~RageShaderProgram_OGL() override;
	void Compile( const CStdString &sVertex, const CStdString &sVertexOrigin,
		const CStdString &sFragment, const CStdString &sFragmentOrigin ) override;
	void Use() override;
	bool IsCompiled() const override { return m_iProgram != 0; }
	void SetUniform1i( const CStdString &sName, int i ) override;
	void SetUniform1f( const CStdString &sName, float f ) override;
	void SetUniform2f( const CStdString &sName, float a, float b ) override;
	void SetUniform3f( const CStdString &sName, float a, float b, float c ) override;
	void SetUniform4f( const CStdString &sName, float a, float b, float c, float d ) override;
	void SetUniformMatrix( const CStdString &sName, const float m[16] ) override;
	void SetUniformTexture( const CStdString &sName, RageTexture *pTexture ) override;

	unsigned GetHandle() const { return m_iProgram; }

	// One shader object of the given GL type; 0 on failure, after telling the
	// user (sPath names the source in the messages).
	static unsigned CompileShaderObject( unsigned iType, const CStdString &sSource, const CStdString &sPath );
	// The info log of a shader or program object, "" when it has none.
	static CStdString GetInfoLog( unsigned iObject );
	// The program that applies the texture matrix per vertex in proportion to
	// the "TextureMatrixScale" attribute; 0 when shaders are missing or it
	// failed to link.
	static unsigned MakeTextureMatrixScalingProgram();

	// A new context holds none of the old one's programs: every living
	// program forgets its name, then compiles its sources again, keeping the
	// uniform values it was given.
	static void ForgetAllPrograms();
	static void RecompileAllPrograms();

private:
	void Release();
	int GetLocation( const CStdString &sName );
	// Moves the cached values to the locations of the recompiled program.
	void RemapLocations();

	bool m_bCompileAsked = false;
	CStdString m_sVertex, m_sVertexOrigin, m_sFragment, m_sFragmentOrigin;

	unsigned m_iProgram = 0;
	std::map<CStdString, int> m_mapLocations;
	std::map<int, int> m_mapInt;
	std::map<int, float> m_mapFloat;
	std::map<int, std::array<float, 2>> m_mapFloat2;
	std::map<int, std::array<float, 3>> m_mapFloat3;
	std::map<int, std::array<float, 4>> m_mapFloat4;
	std::map<int, std::array<float, 16>> m_mapMatrix;
	std::map<CStdString, RageTexture *> m_mapTextures;
};

#endif
