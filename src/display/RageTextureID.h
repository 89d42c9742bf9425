#ifndef RAGE_TEXTURE_ID_H
#define RAGE_TEXTURE_ID_H

// The identity of a texture: the file plus every option that changes how the
// file becomes a texture.  Equal identities share one texture; the lifetime
// policy travels with the identity but is not part of it.

#include "core/global.h"

enum TexturePolicy
{
	TEX_PERMANENT, // never freed while the manager lives
	TEX_CACHED,    // kept at zero references; freed by garbage collection
	TEX_VOLATILE,  // freed at the last release once used, and at screen changes
	TEX_DEFAULT    // freed at the last release unless deletion is delayed
};

struct RageTextureID
{
	CStdString filename;
	int iMaxSize;
	bool bMipMaps;
	int iAlphaBits;
	int iGrayscaleBits; // -1: not grey
	int iColorDepth;    // -1: the manager's preference
	bool bDither;
	bool bStretch;
	bool bColorKey;
	CStdString AdditionalHints;
	TexturePolicy Policy;

	RageTextureID() { Init(); }
	RageTextureID( const CStdString &sFilename ) { Init(); SetFilename( sFilename ); }
	void Init();
	// Simplified ("a/./b/../c" is "a/c"); case and slashes are kept.
	void SetFilename( const CStdString &sFilename );

	bool operator<( const RageTextureID &rhs ) const;
	bool operator==( const RageTextureID &rhs ) const;
	bool operator!=( const RageTextureID &rhs ) const { return !operator==( rhs ); }
};

#endif
