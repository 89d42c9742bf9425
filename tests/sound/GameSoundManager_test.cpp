/*
 * Plays generated WAV files through the game's music manager on the Null driver and judges the
 * outcome by log text, sound parameters and volume. Music requests are handed to a separate
 * thread, so the tests call Flush before they look at a result. Dimming instead advances by the
 * time passed to Update, which lets a test step through seconds without waiting. The display rate
 * functions and the request log are global hooks, and each test that sets one clears it again.
 */
#include "core/global.h"
#include "SoundOutputUtil.h"
#include "arch/Sound/RageSoundDriver_Null.h"
#include "sound/GameSoundManager.h"
#include "sound/GameSoundRequestLog.h"
#include "core/RageUtil.h"
#include <gtest/gtest.h>

using namespace SoundTest;

namespace
{
struct Music: public ::testing::Test
{
	ScopedFileManager fm;
	TestDir dir;
	LogCapture log;
	ScopedSoundManager<RageSoundDriver_Null> sm;
	GameSoundManager *pSound = new GameSoundManager;
	// The destructor body runs before the members are destroyed, so the manager is deleted while
	// sm and the file manager still exist.
	~Music() override { SAFE_DELETE( pSound ); }

	CStdString Wav( const std::string &sName, float fSeconds )
	{
		dir.WriteFile( sName, MakeWav16( 44100, 2, Level( 44100, fSeconds ) ) );
		return dir.VPath( sName );
	}
};

int g_iFPS = 60;
int FPS() { return g_iFPS; }
}

TEST_F( Music, OnlyTheLastOfQueuedRequestsLoads )
{
	const CStdString a = Wav( "a.wav", 1 ), b = Wav( "b.wav", 1 ), c = Wav( "c.wav", 1 );
	// Timing data beside the music under the same base name; the log check below expects it to be
	// found.
	dir.WriteFile( "c.jx", "#OFFSET:0;\n#BPMS:0=120;\n" );
	// Held, the thread sees the three requests in one batch: the first two
	// only stop the music, the third alone is loaded.
	GameSoundManager::HoldMusicThread( true );
	pSound->PlayMusic( a );
	pSound->PlayMusic( b );
	pSound->PlayMusic( c );
	GameSoundManager::HoldMusicThread( false );
	pSound->Flush();
	const int iLoads = log.Count( "RageSound::LoadSound" );
	EXPECT_EQ( iLoads, 1 ) << log.Text();
	EXPECT_TRUE( log.Has( "RageSound::LoadSound( '" + std::string( c ) + "'" ) );
	EXPECT_TRUE( log.Has( "Found '" + std::string( SetExtension( c, "jx" ) ) + "'" ) ) << log.Text();
	EXPECT_EQ( pSound->GetMusicPath(), c );

	// The same file in another case keeps playing.
	CStdString sUpper = c;
	// The path ends in "c.wav", five characters, so this replaces just the letter of the name.
	sUpper.replace( sUpper.size() - 5, 1, "C" );
	pSound->PlayMusic( sUpper );
	pSound->Flush();
	EXPECT_EQ( log.Count( "RageSound::LoadSound" ), iLoads ) << "no restart";
	EXPECT_EQ( pSound->GetMusicPath(), c );
}

TEST_F( Music, FrameTimingAdjustment )
{
	GameSoundManager::SetDisplayRateFns( FPS, FPS );
	GameSoundManager::GetFrameTimingAdjustment( 1 / 60.0f ); // sees the rate once
	// A frame at 60 fps lasts 0.01667 s, so 0.020 s is 0.00333 s too long and that much is taken
	// back. Frames of 0.040 s and 0.010 s are too far off and get no adjustment.
	EXPECT_NEAR( GameSoundManager::GetFrameTimingAdjustment( 0.020f ), -0.00333f, 0.0001f );
	EXPECT_EQ( GameSoundManager::GetFrameTimingAdjustment( 0.040f ), 0 );
	EXPECT_EQ( GameSoundManager::GetFrameTimingAdjustment( 0.010f ), 0 );
	GameSoundManager::SetDisplayRateFns( nullptr, nullptr );
	EXPECT_EQ( GameSoundManager::GetFrameTimingAdjustment( 0.020f ), 0 ) << "without a display: no adjustment";
}

TEST_F( Music, DimmingGoesDownHoldsAndComesBack )
{
	pSound->PlayMusic( Wav( "m.wav", 10 ), false, 0, -1, 0, false );
	pSound->Flush();
	pSound->Update( 0 );
	ASSERT_FLOAT_EQ( pSound->GetMusicVolume(), 1 );
	pSound->DimMusic( 0.3f, 2 );
	float t = 0;
	const float dt = 0.01f;
	// The drop from 1 to 0.3 is 0.7 of the full range and takes 0.21 s, which is 0.3 s for a whole
	// range. The limit on t ends the loop if the volume never arrives.
	while( pSound->GetMusicVolume() > 0.3001f && t < 5 ) { pSound->Update( dt ); t += dt; }
	EXPECT_NEAR( t, 0.21f, 0.02f );
	const float fHeld = t;
	while( pSound->GetMusicVolume() < 0.3001f && t < 5 ) { pSound->Update( dt ); t += dt; }
	// The two seconds count from reaching the low volume, not from the call.
	EXPECT_NEAR( t - fHeld, 2.0f, 0.03f );
	const float fBack = t;
	while( pSound->GetMusicVolume() < 0.999f && t < 8 ) { pSound->Update( dt ); t += dt; }
	// Coming back is slower: 0.7 of the range in 1.05 s, or 1.5 s for a whole range.
	EXPECT_NEAR( t - fBack, 1.05f, 0.03f );
}

TEST_F( Music, AlignedLoopEndsOnAWholeBeat )
{
	dir.WriteFile( "loop.jx", "#OFFSET:0;\n#BPMS:0=120;\n" );
	const CStdString sFile = Wav( "loop.wav", 14 );
	// At 120 BPM a beat lasts 0.5 s, so 12.3 s is 24.6 beats. The loop is lengthened to 25 beats,
	// 12.5 s, and the added 0.2 s becomes the fade.
	pSound->PlayMusic( sFile, true, 0, 12.3f, 0, true );
	pSound->Flush();
	bool bFound = false;
	// The music's sound object is not handed out, so it is searched for by ID and file path;
	// bFound keeps a failed search from passing unnoticed.
	for( int i = 0; i < 50 && !bFound; ++i )
	{
		RageSound *p = SOUNDMAN->GetSoundByID( i );
		if( p && p->GetLoadedFilePath() == sFile )
		{
			bFound = true;
			EXPECT_NEAR( p->GetParams().m_fLengthSeconds, 12.5f, 0.001f );
			EXPECT_NEAR( p->GetParams().m_fFadeSeconds, 0.2f, 0.001f );
		}
	}
	EXPECT_TRUE( bFound );
}

// The request log sees every request in the caller's order, and nothing once
// removed.
TEST_F( Music, RequestLogSeesEveryRequest )
{
	// A lambda without captures can reach this only because it is static. It is cleared in case
	// the test runs more than once in a process.
	static std::vector<std::string> s_asLog;
	s_asLog.clear();
	SetGameSoundRequestLog( []( const CStdString &s ) { s_asLog.push_back( s ); } );
	pSound->PlayMusic( "a.ogg" );
	pSound->StopMusic();
	pSound->PlayOnce( "b.wav" );
	pSound->PlayOnceFromDir( "Dir/" );
	pSound->PlayOnceFromAnnouncer( "title menu game name" );
	SetGameSoundRequestLog( nullptr );
	pSound->StopMusic();
	// The files were never written, so requests are logged whether or not they can be played. The
	// StopMusic after the log's removal is absent.
	EXPECT_EQ( s_asLog, ( std::vector<std::string>{ "PlayMusic a.ogg start 0.000 length -1.000 loop 0 fade 0.000 align 1", "StopMusic", "PlayOnce b.wav", "PlayOnceFromDir Dir/",
		"PlayOnceFromAnnouncer title menu game name" } ) );
}
