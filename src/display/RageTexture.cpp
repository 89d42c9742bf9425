#include "display/RageTexture.h"
#include "core/RageUtil.h"
#include <algorithm>

namespace
{
RageTexture::PushFn g_pPushFn = nullptr;
// More frames than a 4096 x 4096 texture could show at 16 x 16
// pixels each.
const long MAX_FRAMES = 256 * 256;
}

RageTexture::RageTexture( const RageTextureID &id ):
	m_iRefCount( 1 ), m_bWasUsed( false ), m_ID( id )
{
}

RageTexture::~RageTexture()
{
}

void RageTexture::SetPushFn( PushFn pfn )
{
	g_pPushFn = pfn;
}

void RageTexture::Push( lua_State *L, RageTexture *pTexture, const char *szClass )
{
	ASSERT_M( g_pPushFn != nullptr, "no Lua binding for textures" );
	g_pPushFn( L, pTexture, szClass );
}

void RageTexture::PushSelf( lua_State *L )
{
	Push( L, this, "RageTexture" );
}

void RageTexture::GetFrameDimensionsFromFileName( const CStdString &sPath, int &iWide, int &iHigh )
{
	iWide = iHigh = 1;

	CStdString sName = sPath;
	sName.MakeLower();
	// The extension of the last component, when something follows its dot.
	const size_t iSlash = sName.find_last_of( '/' );
	const size_t iDot = sName.find_last_of( '.' );
	if( iDot != CStdString::npos && (iSlash == CStdString::npos || iDot > iSlash) && iDot + 1 < sName.size() )
		sName.erase( iDot );

	std::vector<CStdString> asWords;
	split( sName, " ", asWords, false );
	for( const CStdString &sWord : asWords )
	{
		std::vector<CStdString> asDims;
		split( sWord, "x", asDims, false );
		if( asDims.size() != 2 || !IsAllDigits( asDims[0] ) || !IsAllDigits( asDims[1] ) )
			continue;
		// A grid with no frames (or absurdly many) is no grid: frame sizes
		// are divided by it, and every frame gets a rectangle, so a name
		// like "a 99999x99999.png" would ask for 10^10 of them.
		const long iW = asDims[0].size() > 5 ? 0 : strtol( asDims[0].c_str(), nullptr, 10 );
		const long iH = asDims[1].size() > 5 ? 0 : strtol( asDims[1].c_str(), nullptr, 10 );
		if( iW < 1 || iH < 1 || iW * iH > MAX_FRAMES )
			continue;
		iWide = (int) iW;
		iHigh = (int) iH;
		return;
	}
}

int RageTexture::GetFrameCountFromFileName( const CStdString &sPath )
{
	int iWide, iHigh;
	GetFrameDimensionsFromFileName( sPath, iWide, iHigh );
	return iWide * iHigh;
}

void RageTexture::BuildFrameRects()
{
	GetFrameDimensionsFromFileName( m_ID.filename, m_iFramesWide, m_iFramesHigh );
	m_TextureCoordRects.clear();
	for( int j = 0; j < m_iFramesHigh; ++j )
	{
		for( int i = 0; i < m_iFramesWide; ++i )
		{
			m_TextureCoordRects.push_back( RectF(
				float( i ) / m_iFramesWide * m_iImageWidth / m_iTextureWidth,
				float( j ) / m_iFramesHigh * m_iImageHeight / m_iTextureHeight,
				float( i + 1 ) / m_iFramesWide * m_iImageWidth / m_iTextureWidth,
				float( j + 1 ) / m_iFramesHigh * m_iImageHeight / m_iTextureHeight ) );
		}
	}
}

const RectF *RageTexture::GetTextureCoordRect( int iFrame ) const
{
	ASSERT( !m_TextureCoordRects.empty() );
	iFrame = std::clamp( iFrame, 0, (int) m_TextureCoordRects.size() - 1 );
	return &m_TextureCoordRects[iFrame];
}

int RageTexture::PowerOfTwoLimit( int iMaxSize )
{
	int iRet = 1;
	while( iRet <= iMaxSize / 2 )
		iRet *= 2;
	return iRet;
}
