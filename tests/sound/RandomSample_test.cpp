/*
 * Loads folders of samples and checks how many end up in the set, with the folder written either
 * way, with an empty path and with more files than the limit.
 */
#include "core/global.h"
#include "SoundOutputUtil.h"
#include "sound/RandomSample.h"
#include "core/RageUtil.h"
#include <gtest/gtest.h>

using namespace SoundTest;

TEST( RandomSample, FoldersLoadWithOrWithoutTheirSlash )
{
	ScopedFileManager fm;
	TestDir dir;
	ScopedSoundManager<> sm;
	const std::string sWav = MakeWav16( 44100, 2, Level( 44100, 0.01f ) );
	for( int i = 0; i < 3; ++i )
		dir.WriteFile( ssprintf( "dir/s%d.wav", i ), sWav );
	for( const CStdString &sPath : { dir.VPath( "dir" ), dir.VPath( "dir/" ) } )
	{
		RandomSample r;
		r.Load( sPath );
		EXPECT_EQ( r.GetNumSamples(), 3 ) << sPath;
	}
	RandomSample none;
	// An empty path counts as success with no samples, and playing or stopping the empty set must
	// do nothing harmful.
	EXPECT_TRUE( none.Load( "" ) );
	none.PlayRandom();
	none.Stop();
	EXPECT_EQ( none.GetNumSamples(), 0 );
}

TEST( RandomSample, AtMostTheMaximumIsLoaded )
{
	ScopedFileManager fm;
	TestDir dir;
	ScopedSoundManager<> sm;
	// Not sound files: each loads as a silent sample, which is all this needs.
	for( int i = 0; i < 1500; ++i )
		dir.WriteFile( ssprintf( "many/%04d.wav", i ), "" );
	LogCapture log;
	RandomSample r;
	// 1500 files against a limit of 1000: the surplus is dropped.
	r.Load( dir.VPath( "many" ), 1000 );
	EXPECT_EQ( r.GetNumSamples(), 1000 );
}
