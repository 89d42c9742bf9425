#ifndef TEXTURE_TEST_UTIL_H
#define TEXTURE_TEST_UTIL_H

// Shared by the texture tests: a texture manager of the test's own as
// TEXTUREMAN over a recording renderer, image files made by ImageMagick, and
// a fatal-error handler that only prints.

#include "display/RageTextureManager.h"
#include "core/RageException.h"
#include "ImageTestUtil.h"
#include "ScopedDisplay.h"
#include <cstdio>

namespace TextureTest
{
class ScopedTextureManager
{
public:
	explicit ScopedTextureManager( const RageTextureManagerPrefs &prefs = RageTextureManagerPrefs() ):
		m_pOld( TEXTUREMAN )
	{
		TEXTUREMAN = new RageTextureManager;
		TEXTUREMAN->SetPrefs( prefs );
	}
	~ScopedTextureManager()
	{
		delete TEXTUREMAN;
		TEXTUREMAN = m_pOld;
	}
	ScopedTextureManager( const ScopedTextureManager & ) = delete;
	ScopedTextureManager &operator=( const ScopedTextureManager & ) = delete;
	RageTextureManager *operator->() const { return TEXTUREMAN; }

private:
	RageTextureManager *m_pOld;
};

// Writes an image with ImageMagick ("PNG24:", "PNG32:" and the like choose
// the layout); returns the engine's path of it.
inline CStdString MakeImage( const TestDir &dir, const std::string &sName, const std::string &sArgs, const std::string &sPrefix = "PNG24:" )
{
	int iExit = -1;
	RunCommand( "convert " + sArgs + " " + ShellQuote( sPrefix + dir.HostPath( sName ) ) + " 2>&1", &iExit );
	EXPECT_EQ( iExit, 0 ) << sName;
	return dir.VPath( sName );
}

// For death tests of fatal errors: the text on standard error, exit 3.
inline void PrintFatalErrors()
{
	SetFatalErrorHandler( []( const CStdString &sError ) {
		fprintf( stderr, "fatal: %s\n", sError.c_str() );
		_exit( 3 );
	} );
}
}

#endif
