// The texture manager: sharing, reference counts, lifetime policies, garbage
// collection, registration and leaks.
#include "display/RageTextureManager.h"
#include "display/RageTexture.h"
#include "display/RageTextureRenderTarget.h"
#include "TextureTestUtil.h"
#include <gtest/gtest.h>

using namespace TextureTest;

namespace
{
// Supplies a directory, a captured log and a recording display. Each test makes its manager as a
// local variable, so the manager is destroyed before these members, and textures deleted at that
// moment can still reach the display and the log.
class TextureManagerTest: public ::testing::Test
{
protected:
	CStdString Image( const std::string &sName ) { return MakeImage( m_Dir, sName, "-size 16x16 xc:red" ); }
	RageTextureManagerPrefs DelayedPrefs() const
	{
		RageTextureManagerPrefs prefs;
		prefs.m_bDelayedDelete = true;
		return prefs;
	}

	TestDir m_Dir;
	LogCapture m_Log;
	ScopedRecordingDisplay m_Display;
};
}

TEST_F( TextureManagerTest, SharesOneTexturePerIdentityAndFreesAtTheLastRelease )
{
	ScopedTextureManager tm;
	const CStdString sPath = Image( "a.png" );
	RageTexture *p1 = tm->LoadTexture( sPath );
	RageTextureID other( sPath );
	other.Policy = TEX_CACHED; // not part of the identity
	RageTexture *p2 = tm->LoadTexture( other );
	ASSERT_EQ( p1, p2 );
	// Both loads gave the same object, and each added a reference that must be released once.
	EXPECT_EQ( p1->m_iRefCount, 2 );
	// -1 means the preference's depth: the same texture after adjustment.
	RageTextureID deep( sPath );
	deep.iColorDepth = 16;
	// This load takes the count to three, and the release below brings it back to two.
	EXPECT_EQ( tm->LoadTexture( deep ), p1 );
	tm->UnloadTexture( p1 );

	// One reference is left, so nothing may be deleted yet. The release of p2 is the last and
	// deletes at once, because delayed deletion is off here.
	tm->UnloadTexture( p1 );
	EXPECT_EQ( tm->GetNumTextures(), 1 );
	EXPECT_FALSE( m_Log.Has( "RageTextureManager: deleting" ) );
	tm->UnloadTexture( p2 );
	EXPECT_TRUE( m_Log.Has( "RageTextureManager: deleting '" + sPath + "'." ) );
	EXPECT_EQ( tm->GetNumTextures(), 0 );
	EXPECT_EQ( m_Display->GetNumLiveTextures(), 0 );
	// Releasing null must be accepted and do nothing harmful.
	tm->UnloadTexture( nullptr );
}

TEST_F( TextureManagerTest, DelayedDeleteKeepsATextureUntilTheScreenChangesAndReusesIt )
{
	ScopedTextureManager tm( DelayedPrefs() );
	const CStdString sPath = Image( "a.png" );
	RageTexture *p = tm->LoadTexture( sPath );
	tm->UnloadTexture( p );
	EXPECT_EQ( tm->GetNumTextures(), 1 );

	// Loaded again before the screen change: no file is read.
	m_Dir.WriteFile( "a.png", "not an image any more" );
	EXPECT_EQ( tm->LoadTexture( sPath ), p );
	EXPECT_EQ( m_Log.Count( "RageBitmapTexture: Loaded" ), 1 );
	tm->UnloadTexture( p );

	// This collection keeps the texture although nothing refers to it; DELETE_UNREFERENCED is the
	// one that removes it.
	tm->GarbageCollect( SCREEN_CHANGED );
	EXPECT_EQ( tm->GetNumTextures(), 1 );
	tm->GarbageCollect( DELETE_UNREFERENCED );
	EXPECT_EQ( tm->GetNumTextures(), 0 );
}

TEST_F( TextureManagerTest, VolatileNeverUsedSurvivesItsReleaseUntilTheScreenChanges )
{
	ScopedTextureManager tm;
	RageTextureID id( Image( "v.png" ) );
	id.Policy = TEX_VOLATILE;
	// Loaded and released without being marked as used, so the release leaves it in place for the
	// next SCREEN_CHANGED collection.
	tm->UnloadTexture( tm->LoadTexture( id ) );
	EXPECT_EQ( tm->GetNumTextures(), 1 );
	tm->GarbageCollect( SCREEN_CHANGED );
	EXPECT_EQ( tm->GetNumTextures(), 0 );

	// Once used, it goes at its last release.
	tm->UnloadTexture( tm->LoadTextureAndMarkUsed( id ) );
	EXPECT_EQ( tm->GetNumTextures(), 0 );
}

TEST_F( TextureManagerTest, PoliciesLowerAndPermanentTexturesStay )
{
	ScopedTextureManager tm;
	// The prefixes fix the sort order, with the permanent texture ahead of the two that must go.
	const CStdString sPerm = Image( "a-perm.png" ), sCached = Image( "b-cached.png" ), sVolatile = Image( "c-vol.png" );
	// These three calls load the textures but leave no reference for the test to release.
	tm->PermanentTexture( sPerm );
	tm->CacheTexture( sCached );
	tm->VolatileTexture( sVolatile );
	tm->CacheTexture( sVolatile ); // volatile becomes cached
	tm->VolatileTexture( sPerm );  // permanent stays permanent
	EXPECT_EQ( tm->GetNumTextures(), 3 );

	// The permanent texture sorts first and does not stop the collection.
	tm->GarbageCollect( SCREEN_CHANGED );
	EXPECT_EQ( tm->GetNumTextures(), 1 );
	tm->GarbageCollect( DELETE_UNREFERENCED );
	// Even DELETE_UNREFERENCED leaves the permanent texture, and the next check confirms that it
	// is the one remaining.
	EXPECT_EQ( tm->GetNumTextures(), 1 );
	EXPECT_TRUE( tm->IsTextureRegistered( sPerm ) );
}

TEST_F( TextureManagerTest, MovieFilesBecomeMovieTexturesFreedAtTheirLastReleaseUnlessPermanent )
{
	ScopedTextureManager tm( DelayedPrefs() );
	for( TexturePolicy policy : { TEX_CACHED, TEX_VOLATILE, TEX_DEFAULT } )
	{
		// The test writes no clip.MPG: the name with its upper-case extension is enough to get a
		// movie texture.
		RageTextureID id( m_Dir.VPath( "clip.MPG" ) );
		id.Policy = policy;
		RageTexture *p = tm->LoadTexture( id );
		EXPECT_TRUE( p->IsMovie() );
		tm->UnloadTexture( p );
		// Delayed deletion is on, yet the movie is gone after its release under each of the three
		// policies.
		EXPECT_EQ( tm->GetNumTextures(), 0 ) << policy;
	}
	RageTextureID id( m_Dir.VPath( "clip.MPG" ) );
	id.Policy = TEX_PERMANENT;
	tm->UnloadTexture( tm->LoadTexture( id ) );
	EXPECT_EQ( tm->GetNumTextures(), 1 );
}

TEST_F( TextureManagerTest, ShutdownReportsLeaksAndStillDeletes )
{
	{
		// The inner block ends the manager's life early, so that the leak report is in the log
		// when the checks run.
		ScopedTextureManager tm;
		// The returned pointer is dropped on purpose, which leaves the reference count at 1 when
		// the manager shuts down.
		tm->LoadTexture( MakeImage( m_Dir, "x.png", "-size 8x8 xc:blue" ) );
		tm->Diagnostics();
	}
	EXPECT_TRUE( m_Log.Has( "1 textures loaded:" ) );
	EXPECT_TRUE( m_Log.Has( "  8x  8 ( 1)" ) );
	EXPECT_TRUE( m_Log.Has( "total  64 texels" ) );
	EXPECT_TRUE( m_Log.Has( "TEXTUREMAN LEAK: '" + m_Dir.VPath( "x.png" ) + "', RefCount = 1." ) );
	// The leaked texture is freed all the same, though its count never reached zero.
	EXPECT_EQ( m_Display->GetNumLiveTextures(), 0 );
}

TEST_F( TextureManagerTest, RegisteredTexturesAreFoundAndRegisteringTwiceIsFatal )
{
	ScopedTextureManager tm;
	RageTextureID id( "glow" );
	EXPECT_FALSE( tm->IsTextureRegistered( id ) );
	RenderTargetParam param;
	param.iWidth = param.iHeight = 32;
	RageTexture *pTarget = new RageTextureRenderTarget( id, param );
	// Registration keeps the reference the texture was created with, so the load below makes the
	// count 2 and two releases are due.
	tm->RegisterTexture( id, pTarget );
	EXPECT_TRUE( tm->IsTextureRegistered( id ) );
	EXPECT_EQ( tm->LoadTexture( id ), pTarget );
	EXPECT_EQ( pTarget->m_iRefCount, 2 );
	tm->UnloadTexture( pTarget );

	// The statement runs in a child process that must exit with code 3 and print the message. The
	// manager in this process is untouched, and the release after it still has a texture to free.
	EXPECT_EXIT( {
		PrintFatalErrors();
		tm->RegisterTexture( id, new RageTextureRenderTarget( id, param ) );
	}, ::testing::ExitedWithCode( 3 ), "fatal: Custom texture \"glow\" already registered!" );
	tm->UnloadTexture( pTarget );
}

TEST_F( TextureManagerTest, PrefsAdjustIdentitiesAndReportChanges )
{
	ScopedTextureManager tm;
	RageTextureManagerPrefs prefs( 32, 16, false, 512, true );
	// True reports that something changed; setting the same values again must give false.
	EXPECT_TRUE( tm->SetPrefs( prefs ) );
	EXPECT_FALSE( tm->SetPrefs( prefs ) );
	const RageTextureID id = tm->AdjustTextureID( RageTextureID( "a.png" ) );
	EXPECT_EQ( id.iColorDepth, 32 );
	EXPECT_EQ( id.iMaxSize, 512 );
	EXPECT_TRUE( id.bMipMaps );

	// The default is read when a RageTextureID is constructed, so it applies to IDs made from here
	// on.
	tm->SetDefaultPolicy( TEX_VOLATILE );
	EXPECT_EQ( RageTextureID( "b.png" ).Policy, TEX_VOLATILE );
}

TEST_F( TextureManagerTest, ReloadAllFreesUnreferencedAndReloadsTheRest )
{
	ScopedTextureManager tm( DelayedPrefs() );
	RageTexture *pKept = tm->LoadTexture( Image( "kept.png" ) );
	// Delayed deletion keeps gone.png loaded after its release, which gives ReloadAll an
	// unreferenced texture to free.
	tm->UnloadTexture( tm->LoadTexture( Image( "gone.png" ) ) );
	const unsigned iOld = pKept->GetTextureHandle();
	tm->ReloadAll();
	EXPECT_EQ( tm->GetNumTextures(), 1 );
	// The RageTexture object stays the same and only its handle is replaced, so pointers held by
	// callers survive a reload.
	EXPECT_NE( pKept->GetTextureHandle(), iOld );
	EXPECT_TRUE( m_Display->GetTexture( iOld )->bDeleted );

	// The handle becomes 0 but the object and its reference remain, so it still has to be
	// released.
	tm->InvalidateTextures();
	EXPECT_EQ( pKept->GetTextureHandle(), 0u );
	tm->UnloadTexture( pKept );
}
