#ifndef RAGE_TEXTURE_H
#define RAGE_TEXTURE_H

// The base of every texture kind (bitmaps, movies, render targets, banner
// textures): the identity, the reference count held through TEXTUREMAN, the
// source, texture and image sizes, and the frame grid with one texture
// rectangle per frame.  Main thread only.

#include "display/RageTextureID.h"
#include "core/RageTypes.h"
#include <vector>

struct lua_State;

class RageTexture
{
public:
	explicit RageTexture( const RageTextureID &id );
	virtual ~RageTexture() = 0;
	RageTexture( const RageTexture & ) = delete;
	RageTexture &operator=( const RageTexture & ) = delete;

	virtual void Update( float fDeltaTime ) {}
	virtual void Reload() {}
	// Forgets the display handle without deleting it: the renderer has
	// already lost it.
	virtual void Invalidate() {}
	virtual unsigned GetTextureHandle() const = 0;
	virtual void SetPosition( float fSeconds ) {}
	virtual void AdvanceSeconds( float fSeconds ) {}
	virtual void SetPlaybackRate( float fRate ) {}
	virtual bool IsMovie() const { return false; }
	// As the Lua class "RageTexture"; the Lua bindings fill the seam.
	virtual void PushSelf( lua_State *L );
	// The frame grid from the file name, and its rectangles over the image part.
	void BuildFrameRects();

	// The names other callers use.
	void Seek( float fSeconds ) { SetPosition( fSeconds ); }
	void Advance( float fSeconds ) { AdvanceSeconds( fSeconds ); }
	void SetRate( float fRate ) { SetPlaybackRate( fRate ); }

	// A frame outside the grid gives the nearest frame.
	const RectF *GetTextureCoordRect( int iFrame ) const;
	int GetNumFrames() const { return m_iFramesWide * m_iFramesHigh; }
	int GetFramesWide() const { return m_iFramesWide; }
	int GetFramesHigh() const { return m_iFramesHigh; }
	int GetSourceWidth() const { return m_iSourceWidth; }
	int GetSourceHeight() const { return m_iSourceHeight; }
	int GetTextureWidth() const { return m_iTextureWidth; }
	int GetTextureHeight() const { return m_iTextureHeight; }
	int GetImageWidth() const { return m_iImageWidth; }
	int GetImageHeight() const { return m_iImageHeight; }
	const RageTextureID &GetID() const { return m_ID; }
	// The policy is not part of the identity; the manager may lower it.
	void SetPolicy( TexturePolicy p ) { m_ID.Policy = p; }
	int GetRefCount() const { return m_iRefCount; }
	bool GetWasUsed() const { return m_bWasUsed; }

	// 1x1 unless a word of the path (lower-cased, extension dropped, split at
	// blanks) is "<digits>x<digits>"; the first such word wins.
	static void GetFrameDimensionsFromFileName( const CStdString &sPath, int &iWide, int &iHigh );
	static void FrameGridFromFileName( const CStdString &sPath, int &iWide, int &iHigh )
	{
		GetFrameDimensionsFromFileName( sPath, iWide, iHigh );
	}
	static int GetFrameCountFromFileName( const CStdString &sPath );
	// The largest power of two not above iMaxSize (at least 1), so that a
	// texture rounded up to a power of two keeps within any limit.
	static int PowerOfTwoLimit( int iMaxSize );

	// Pushes a texture as a Lua object of the named class; filled by the Lua
	// bindings, which sit above the display.
	typedef void (*PushFn)( lua_State *L, RageTexture *pTexture, const char *szClass );
	static void SetPushFn( PushFn pfn );

	int m_iRefCount;
	bool m_bWasUsed;

protected:
	static void Push( lua_State *L, RageTexture *pTexture, const char *szClass );

	RageTextureID m_ID; // never changed but for its policy
	int m_iSourceWidth = 0, m_iSourceHeight = 0;
	int m_iTextureWidth = 0, m_iTextureHeight = 0;
	int m_iImageWidth = 0, m_iImageHeight = 0;
	int m_iFramesWide = 0, m_iFramesHigh = 0;
	std::vector<RectF> m_TextureCoordRects;
};

#endif
