/*
 * Gives a texture identity its defaults and compares identities through one shared key, so that
 * ordering and equality agree.
 */
#include "display/RageTextureID.h"
#include "display/RageTextureManager.h"
#include "core/RageUtil.h"
#include <tuple>

void RageTextureID::Init()
{
	filename = "";
	iMaxSize = 2048;
	bMipMaps = false;
	iAlphaBits = 4;
	iGrayscaleBits = -1;
	iColorDepth = -1;
	bDither = false;
	bStretch = false;
	bColorKey = false;
	AdditionalHints = "";
	// An identity may be made before the manager exists.
	Policy = TEXTUREMAN ? TEXTUREMAN->GetDefaultPolicy() : TEX_DEFAULT;
}

void RageTextureID::SetFilename( const CStdString &sFilename )
{
	filename = sFilename;
	SimplifyPath( filename, false );
}

namespace
{
// The fields that make the identity, in key order; the policy is not one.
auto Key( const RageTextureID &id )
{
	// A new option that changes the texture belongs here too, or identities that differ in it
	// would share one map entry.
	return std::tie( id.filename, id.iMaxSize, id.bMipMaps, id.iAlphaBits, id.iGrayscaleBits,
		id.iColorDepth, id.bDither, id.bStretch, id.bColorKey, id.AdditionalHints );
}
}

bool RageTextureID::operator<( const RageTextureID &rhs ) const
{
	return Key( *this ) < Key( rhs );
}

bool RageTextureID::operator==( const RageTextureID &rhs ) const
{
	return Key( *this ) == Key( rhs );
}
