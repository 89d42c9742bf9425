/*
 * Keeps one texture per adjusted identity in a map and counts the references to it. LoadTexture
 * returns the stored texture with one more reference, or makes one, which starts with a count of
 * 1. UnloadTexture takes a reference back and, at zero, deletes the texture or leaves it in the
 * map, as its policy and the preferences say. A texture left there can be loaded again without
 * reading its file, until a garbage collection or the destructor deletes it.
 */
#include "display/RageTextureManager.h"
#include "display/RageTexture.h"
#include "display/RageBitmapTexture.h"
#include "display/RageDisplay.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "core/RageException.h"
#include <algorithm>

RageTextureManager *TEXTUREMAN = nullptr;

namespace
{
RageTextureManager::MovieFactoryFn g_pMovieFactory = nullptr;
}

bool RageTextureManagerPrefs::operator==( const RageTextureManagerPrefs &o ) const
{
	return m_iTextureColorDepth == o.m_iTextureColorDepth && m_iMovieColorDepth == o.m_iMovieColorDepth &&
		m_bDelayedDelete == o.m_bDelayedDelete && m_iMaxTextureResolution == o.m_iMaxTextureResolution &&
		m_bForceMipMaps == o.m_bForceMipMaps;
}

void RageTextureManager::SetMovieFactory( MovieFactoryFn pfn )
{
	g_pMovieFactory = pfn;
}

RageTextureManager::RageTextureManager()
{
}

// Deletes textures whatever their count, so pointers still held elsewhere dangle afterwards. A
// render target's destructor calls DISPLAY while it has a handle, so the display must outlive the
// manager.
RageTextureManager::~RageTextureManager()
{
	for( auto &entry : m_mapPathToTexture )
	{
		RageTexture *pTexture = entry.second;
		if( pTexture->m_iRefCount && LOG )
			LOG->Trace( "TEXTUREMAN LEAK: '%s', RefCount = %d.", entry.first.filename.c_str(), pTexture->m_iRefCount );
		delete pTexture;
	}
	m_mapPathToTexture.clear();
}

bool RageTextureManager::SetPrefs( const RageTextureManagerPrefs &prefs )
{
	const bool bChanged = prefs != m_Prefs;
	m_Prefs = prefs;
	ASSERT( m_Prefs.m_iTextureColorDepth==16 || m_Prefs.m_iTextureColorDepth==32 );
	ASSERT( m_Prefs.m_iMovieColorDepth==16 || m_Prefs.m_iMovieColorDepth==32 );
	return bChanged;
}

// Lookups and inserts both use the adjusted identity, so requests that come to the same thing
// share an entry. With the default preferences, an iMaxSize of 2048 becomes 1024 and a depth of -1
// becomes 16, the same key as asking for 1024 and 16 outright.
RageTextureID RageTextureManager::AdjustTextureID( RageTextureID id ) const
{
	if( id.iColorDepth == -1 )
		id.iColorDepth = m_Prefs.m_iTextureColorDepth;
	id.iMaxSize = std::min( id.iMaxSize, m_Prefs.m_iMaxTextureResolution );
	if( m_Prefs.m_bForceMipMaps )
		id.bMipMaps = true;
	return id;
}

RageTexture *RageTextureManager::LoadTexture( const RageTextureID &idIn )
{
	CHECKPOINT_M( ssprintf( "RageTextureManager::LoadTexture(%s).", idIn.filename.c_str() ).c_str() );
	const RageTextureID id = AdjustTextureID( idIn );

	// The policy is not part of the key, so on a hit the stored texture keeps its own policy and
	// the one in idIn has no effect.
	const auto it = m_mapPathToTexture.find( id );
	if( it != m_mapPathToTexture.end() )
	{
		++it->second->m_iRefCount;
		return it->second;
	}

	CStdString sExt = GetExtension( id.filename );
	sExt.MakeLower();
	RageTexture *pTexture;
	// Without a movie factory, even a movie file goes to RageBitmapTexture.
	if( (sExt == "avi" || sExt == "mpg" || sExt == "mpeg") && g_pMovieFactory != nullptr )
		pTexture = g_pMovieFactory( id );
	else
		pTexture = new RageBitmapTexture( id );

	m_mapPathToTexture[id] = pTexture;
	++m_iTexturesLoaded;
	return pTexture;
}

RageTexture *RageTextureManager::LoadTextureAndMarkUsed( const RageTextureID &id )
{
	RageTexture *pTexture = LoadTexture( id );
	if( pTexture )
		pTexture->m_bWasUsed = true;
	return pTexture;
}

RageTexture *RageTextureManager::CopyTexture( RageTexture *pTexture )
{
	++pTexture->m_iRefCount;
	return pTexture;
}

// The load holds a reference while the policy changes. std::min relies on TexturePolicy being
// declared with TEX_PERMANENT lowest and TEX_DEFAULT highest: a default texture asked to be
// volatile becomes volatile (min of 3 and 2), while a permanent one asked to be cached stays
// permanent (min of 0 and 1).
void RageTextureManager::AdjustPolicy( const RageTextureID &id, TexturePolicy policy )
{
	RageTexture *pTexture = LoadTexture( id );
	pTexture->SetPolicy( std::min( pTexture->GetID().Policy, policy ) );
	UnloadTexture( pTexture );
}

void RageTextureManager::CacheTexture( const RageTextureID &id ) { AdjustPolicy( id, TEX_CACHED ); }
// A texture not yet marked used survives the release in AdjustPolicy, unless it is a movie, and so
// waits in the map for its first use.
void RageTextureManager::VolatileTexture( const RageTextureID &id ) { AdjustPolicy( id, TEX_VOLATILE ); }
void RageTextureManager::PermanentTexture( const RageTextureID &id ) { AdjustPolicy( id, TEX_PERMANENT ); }

// The pointer may be dead after this call. Permanent textures leave before the movie test, so even
// a permanent movie stays.
void RageTextureManager::UnloadTexture( RageTexture *pTexture )
{
	if( pTexture == nullptr )
		return;

	--pTexture->m_iRefCount;
	ASSERT_M( pTexture->m_iRefCount >= 0, "t->m_iRefCount >= 0" );
	const TexturePolicy policy = pTexture->GetID().Policy;
	if( pTexture->m_iRefCount || policy == TEX_PERMANENT )
		return;

	// A movie goes at its last release even when its policy is cached or deletion is delayed.
	bool bDelete = pTexture->IsMovie();
	if( policy == TEX_DEFAULT && !m_Prefs.m_bDelayedDelete )
		bDelete = true;
	if( policy == TEX_VOLATILE && pTexture->m_bWasUsed )
		bDelete = true;
	if( bDelete )
		DestroyTexture( pTexture );
}

void RageTextureManager::DestroyTexture( RageTexture *pTexture )
{
	ASSERT_M( pTexture->m_iRefCount == 0, "t->m_iRefCount == 0" );
	if( LOG )
		LOG->Trace( "RageTextureManager: deleting '%s'.", pTexture->GetID().filename.c_str() );

	// Searches by pointer because a registered texture is stored under the adjusted identity,
	// which may differ from the one it carries itself.
	for( auto it = m_mapPathToTexture.begin(); it != m_mapPathToTexture.end(); ++it )
	{
		if( it->second != pTexture )
			continue;
		m_mapPathToTexture.erase( it );
		delete pTexture;
		return;
	}
	FAIL_M( "0" );
}

// Adds no reference: the count of 1 from the texture's constructor stands for the caller, who
// gives it back through UnloadTexture.
void RageTextureManager::RegisterTexture( RageTextureID id, RageTexture *pTexture )
{
	id = AdjustTextureID( id );
	if( m_mapPathToTexture.find( id ) != m_mapPathToTexture.end() )
		RageFatalError( "Custom texture \"%s\" already registered!", id.filename.c_str() );
	m_mapPathToTexture[id] = pTexture;
}

bool RageTextureManager::IsTextureRegistered( RageTextureID id ) const
{
	return m_mapPathToTexture.find( AdjustTextureID( id ) ) != m_mapPathToTexture.end();
}

void RageTextureManager::GarbageCollect( GarbageCollectKind kind )
{
	if( LOG )
		LOG->Trace( "Performing texture garbage collection." );

	for( auto it = m_mapPathToTexture.begin(); it != m_mapPathToTexture.end(); )
	{
		RageTexture *pTexture = it->second;
		++it; // the current entry may go
		if( pTexture->m_iRefCount )
			continue;
		const TexturePolicy policy = pTexture->GetID().Policy;
		if( policy == TEX_PERMANENT )
			continue;

		bool bDelete = false;
		if( kind == SCREEN_CHANGED )
		{
			switch( policy )
			{
			case TEX_VOLATILE: bDelete = true; break;
			// With delayed deletion on, these two outlast the screen change and wait for
			// DELETE_UNREFERENCED.
			case TEX_CACHED:
			case TEX_DEFAULT: bDelete = !m_Prefs.m_bDelayedDelete; break;
			default: FAIL_M( "0" );
			}
		}
		else if( kind == DELETE_UNREFERENCED )
			bDelete = true;

		if( bDelete )
			DestroyTexture( pTexture );
	}
}

// Collecting first saves reloading textures that nobody holds. Permanent ones remain even at zero
// references and are reloaded.
void RageTextureManager::ReloadAll()
{
	GarbageCollect( DELETE_UNREFERENCED );
	for( auto &entry : m_mapPathToTexture )
		entry.second->Reload();
}

void RageTextureManager::InvalidateTextures()
{
	for( auto &entry : m_mapPathToTexture )
		entry.second->Invalidate();
}

void RageTextureManager::Update( float fDeltaTime )
{
	for( auto &entry : m_mapPathToTexture )
		entry.second->Update( fDeltaTime );
}

void RageTextureManager::Diagnostics() const
{
	if( LOG == nullptr )
		return;
	LOG->Trace( "%u textures loaded:", (unsigned) m_mapPathToTexture.size() );

	int iTotalTexels = 0;
	for( const auto &entry : m_mapPathToTexture )
	{
		const RageTexture *pTexture = entry.second;
		CStdString sDiag = DISPLAY ? DISPLAY->GetTextureDiagnostics( pTexture->GetTextureHandle() ) : CStdString();
		CStdString sStr = ssprintf( "%3ix%3i (%2i)", pTexture->GetTextureHeight(), pTexture->GetTextureWidth(), pTexture->m_iRefCount );
		if( !sDiag.empty() )
			sStr += " " + sDiag;
		LOG->Trace( " %-40s %s", sStr.c_str(), Basename( entry.first.filename ).c_str() );
		iTotalTexels += pTexture->GetTextureWidth() * pTexture->GetTextureHeight();
	}
	LOG->Trace( "total %3i texels", iTotalTexels );
}
