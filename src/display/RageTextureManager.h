#ifndef RAGE_TEXTURE_MANAGER_H
#define RAGE_TEXTURE_MANAGER_H

// Owns every texture (global TEXTUREMAN): one shared, reference-counted
// texture per identity, freed as its lifetime policy says, collected at
// screen changes.  Movie files become movie textures through the factory the
// movie drivers plug in; everything else becomes a bitmap texture.  Main
// thread only.

#include "display/RageTextureID.h"
#include <map>

class RageTexture;

struct RageTextureManagerPrefs
{
	int m_iTextureColorDepth = 16;
	int m_iMovieColorDepth = 16;
	bool m_bDelayedDelete = false;
	int m_iMaxTextureResolution = 1024;
	bool m_bForceMipMaps = false;

	RageTextureManagerPrefs() = default;
	RageTextureManagerPrefs( int iTextureColorDepth, int iMovieColorDepth, bool bDelayedDelete, int iMaxTextureResolution, bool bForceMipMaps ):
		m_iTextureColorDepth( iTextureColorDepth ), m_iMovieColorDepth( iMovieColorDepth ),
		m_bDelayedDelete( bDelayedDelete ), m_iMaxTextureResolution( iMaxTextureResolution ),
		m_bForceMipMaps( bForceMipMaps ) {}
	bool operator==( const RageTextureManagerPrefs &o ) const;
	bool operator!=( const RageTextureManagerPrefs &o ) const { return !operator==( o ); }
};

enum GarbageCollectKind
{
	SCREEN_CHANGED,
	DELETE_UNREFERENCED
};

class RageTextureManager
{
public:
	RageTextureManager();
	// Reports textures still referenced as leaks, and deletes every one.
	~RageTextureManager();
	RageTextureManager( const RageTextureManager & ) = delete;
	RageTextureManager &operator=( const RageTextureManager & ) = delete;

	// True when the record changed (the caller then reloads all textures).
	bool SetPrefs( const RageTextureManagerPrefs &prefs );
	RageTextureManagerPrefs GetPrefs() const { return m_Prefs; }
	TexturePolicy GetDefaultPolicy() const { return m_DefaultPolicy; }
	void SetDefaultPolicy( TexturePolicy p ) { m_DefaultPolicy = p; }

	// Finds or makes the texture, with one more reference.
	RageTexture *LoadTexture( const RageTextureID &id );
	RageTexture *LoadTextureAndMarkUsed( const RageTextureID &id );
	RageTexture *CopyTexture( RageTexture *pTexture );
	RageTexture *AddReference( RageTexture *pTexture ) { return CopyTexture( pTexture ); }
	// Load, lower the policy to at most the kind's, release.
	void CacheTexture( const RageTextureID &id );
	void VolatileTexture( const RageTextureID &id );
	void PermanentTexture( const RageTextureID &id );
	// One reference back; null is ignored.
	void UnloadTexture( RageTexture *pTexture );
	// A texture made by the caller, owned by the manager from now on; an
	// identity already present is fatal.
	void RegisterTexture( RageTextureID id, RageTexture *pTexture );
	bool IsTextureRegistered( RageTextureID id ) const;

	void GarbageCollect( GarbageCollectKind kind );
	void ReloadAll();
	void InvalidateTextures();
	void Update( float fDeltaTime );
	void Diagnostics() const;

	// What the manager would store an identity under.
	RageTextureID AdjustTextureID( RageTextureID id ) const;
	int GetNumTextures() const { return (int) m_mapPathToTexture.size(); }
	// Textures made from files so far (a texture released and loaded again
	// counts twice), for checks that nothing was read at a given moment.
	int GetNumTexturesLoaded() const { return m_iTexturesLoaded; }

	// Makes the texture of a movie file; filled by the movie drivers.
	typedef RageTexture *(*MovieFactoryFn)( const RageTextureID &id );
	static void SetMovieFactory( MovieFactoryFn pfn );

private:
	void DestroyTexture( RageTexture *pTexture );
	void AdjustPolicy( const RageTextureID &id, TexturePolicy policy );

	RageTextureManagerPrefs m_Prefs;
	std::map<RageTextureID, RageTexture *> m_mapPathToTexture;
	TexturePolicy m_DefaultPolicy = TEX_DEFAULT;
	int m_iTexturesLoaded = 0;
};

extern RageTextureManager *TEXTUREMAN; // global and accessible from anywhere

#endif
