// ThreadSanitizer: SoundLoopThreads
#include "core/global.h"
#include "SoundOutputUtil.h"
#include "arch/Sound/RageSoundDriver_Null.h"
#include <gtest/gtest.h>

using namespace SoundTest;

// A looping sound restarting on the decoding thread while the main thread
// seeks it and unloads it, again and again: no deadlock, no race.
TEST( SoundLoopThreads, SeekAndUnloadAtTheLoopPoint )
{
	ScopedFileManager fm;
	TestDir dir;
	ScopedSoundManager<RageSoundDriver_Null> sm;
	dir.WriteFile( "a-loop.wav", MakeWav16( 44100, 2, Level( 44100, 0.05f ) ) );
	for( int i = 0; i < 40; ++i )
	{
		RageSound snd;
		snd.Load( dir.VPath( "a-loop.wav" ) );
		RageSoundParams p;
		p.m_fLengthSeconds = -1;
		snd.Play( &p );
		for( int j = 0; j < 5; ++j )
		{
			SOUNDMAN->Update( 0.01f );
			snd.SetPositionSeconds( 0.049f );
			LetDecode( 3 );
		}
		snd.Unload();
		EXPECT_FALSE( snd.IsPlaying() );
	}
}
