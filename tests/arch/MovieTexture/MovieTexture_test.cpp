// ThreadSanitizer: Decode/MovieTest
// Runs alone: decoder threads against the clock
// Movie textures through FFmpeg, each case with the decoder thread off and on.
// The movies are made here by Debian's ffmpeg tool from solid-colour frames.
#include "arch/MovieTexture/MovieTexture.h"
#include "arch/MovieTexture/MovieTexture_FFMpeg.h"
#include "arch/MovieTexture/MovieTexture_Null.h"
#include "display/RageTextureManager.h"
#include "display/RageSurfaceUtils.h"
#include "config/PrefsManager.h"
#include "config/Preference.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "files/RageFileManager.h"
#include "ScopedDisplay.h"
#include "TestSupport.h"
#include "MovieTestSupport.h"
#include <gtest/gtest.h>
#include <chrono>
#include <thread>

namespace
{
using namespace MovieTestSupport;

// The parameter is the threaded decoding preference. The movies are made once for the whole suite,
// while the managers, the recording display and the log are new for each case, so log counts start
// from zero.
class MovieTest: public ::testing::TestWithParam<bool>
{
protected:
	static void SetUpTestSuite()
	{
		// Leaves s_pDir null, which SetUp takes as the sign to skip.
		if( !HaveFFMpeg() )
			return;
		s_pDir = new TestDir;
		// Eight frames at 10 a second: frame i has the colour COLORS[i] and is due at i * 0.1 s,
		// and the clip lasts 0.8 s.
		MakeMovie( s_pDir->HostPath( "clip.avi" ), 64, 64, 8, 10, "-c:v mpeg4 -q:v 2 -pix_fmt yuv420p" );
		MakeMovie( s_pDir->HostPath( "clip.mpg" ), 64, 64, 8, 25, "-c:v mpeg1video -q:v 2 -f mpeg" );
		MakeMovie( s_pDir->HostPath( "wide.avi" ), 256, 128, 2, 10, "-c:v mpeg4 -q:v 2" );
		MakeMovie( s_pDir->HostPath( "dvd.avi" ), 720, 480, 2, 10, "-c:v mpeg4 -q:v 4" );
	}
	static void TearDownTestSuite() { delete s_pDir; s_pDir = nullptr; }

	void SetUp() override
	{
		if( s_pDir == nullptr )
			GTEST_SKIP() << "ffmpeg is not installed (scripts/install-deps)";
		PREFSMAN = new PrefsManager;
		// Set before a movie is opened, since the movie is to be made with or without a thread
		// according to it.
		PREFSMAN->m_bThreadedMovieDecode.Set( GetParam() );
		TEXTUREMAN = new RageTextureManager;
	}
	void TearDown() override
	{
		// The movie goes first, while the managers it was made under still exist. This also runs
		// after a skipped SetUp, when there is nothing to delete.
		m_pMovie.reset();
		SAFE_DELETE( TEXTUREMAN );
		SAFE_DELETE( PREFSMAN );
		// The preference lives on after PREFSMAN is deleted, so a driver list set by one case has
		// to be undone for the next.
		IPreference::GetPreferenceByName( "MovieDrivers" )->FromString( "" );
	}

	// Made as the texture manager would; fails the test when it is not FFmpeg's.
	MovieTexture_FFMpeg *Open( const std::string &sName, int iMaxSize = 2048 )
	{
		RageTextureID id( s_pDir->VPath( sName ) );
		id.iMaxSize = iMaxSize;
		// The new movie is created before the old one is destroyed, so any pointer from an earlier
		// Open is dead after this. When another driver made the texture the result is null, but
		// m_pMovie still holds it.
		m_pMovie.reset( MovieTexture::Create( id ) );
		return dynamic_cast<MovieTexture_FFMpeg *>( m_pMovie.get() );
	}
	const RageDisplay_Recording::Texture *Texture() const
	{
		// Looked up on each call, because every Open brings a texture with another handle.
		return m_Display->GetTexture( m_pMovie->GetTextureHandle() );
	}
	int Uploads() const { return Texture()->iNumUploads; }
	// The colour the last upload shows at the centre of the image.
	RageSurfaceColor Shown() const { return ShownColor( *Texture(), m_pMovie->GetImageWidth(), m_pMovie->GetImageHeight() ); }
	static bool Near( const RageSurfaceColor &a, const RageSurfaceColor &b ) { return NearColor( a, b ); }
	// Calls Update until the condition holds (the decoder thread takes its
	// time) or two seconds pass.
	template<class F> bool UpdateUntil( F fn )
	{
		for( int i = 0; i < 200; ++i )
		{
			// Update is given 0, so the time spent waiting is not passed to the movie; the tests
			// move its clock with AdvanceSeconds.
			m_pMovie->Update( 0 );
			if( fn() )
				return true;
			std::this_thread::sleep_for( std::chrono::milliseconds( 10 ) );
		}
		return false;
	}
	// Updates for a while, calling fn after every new upload.
	template<class F> void UpdateFor( int iMilliseconds, F fn )
	{
		// Uploads from before the call are not reported, such as the first frame shown on opening.
		// Several uploads within one Update would lead to a single call of fn.
		int iSeen = Uploads();
		for( int i = 0; i < iMilliseconds / 5; ++i )
		{
			m_pMovie->Update( 0 );
			if( Uploads() != iSeen )
			{
				iSeen = Uploads();
				fn();
			}
			std::this_thread::sleep_for( std::chrono::milliseconds( 5 ) );
		}
	}

	static TestDir *s_pDir;
	LogCapture m_Log;
	ScopedRecordingDisplay m_Display;
	std::unique_ptr<RageMovieTexture> m_pMovie;
};
TestDir *MovieTest::s_pDir = nullptr;
}

// The parameter becomes part of the name, as in Decode/MovieTest.FramesFollowTheClock/Threaded.
INSTANTIATE_TEST_SUITE_P( Decode, MovieTest, ::testing::Values( false, true ),
	[]( const ::testing::TestParamInfo<bool> &info ) { return std::string( info.param ? "Threaded" : "MainThread" ); } );

TEST_P( MovieTest, MpegNamesAreLoggedWithoutOpeningTheFile )
{
	// An empty file, so the type MPEG can come from the name alone.
	s_pDir->WriteFile( "clip.MPG", "" );
	m_pMovie.reset( MovieTexture::Create( RageTextureID( s_pDir->VPath( "clip.MPG" ) ) ) );
	EXPECT_TRUE( m_Log.Has( "has handler 'MPEG', type 'MPEG'" ) );
	EXPECT_FALSE( m_Log.Has( "Error reading" ) );
}

TEST_P( MovieTest, UnplayableFilesFallBackToTheNullTexture )
{
	s_pDir->WriteFile( "x.avi", "this is only text, not a movie at all" );
	Open( "x.avi" );
	EXPECT_TRUE( m_Log.Has( "Couldn't load driver FFMpeg: " ) ) << m_Log.Text();
	EXPECT_FALSE( m_Log.Has( "Unknown movie driver name" ) );
	ASSERT_NE( dynamic_cast<MovieTexture_Null *>( m_pMovie.get() ), nullptr );
	EXPECT_EQ( m_pMovie->GetTextureWidth(), 64 );
	EXPECT_EQ( m_pMovie->GetImageHeight(), 64 );
	EXPECT_TRUE( m_pMovie->IsMovie() );

	// No driver at all that can play it: still a blank texture, not the end.
	IPreference::GetPreferenceByName( "MovieDrivers" )->FromString( "FFMpeg" );
	Open( "x.avi" );
	EXPECT_TRUE( m_Log.Has( "Couldn't create a movie texture" ) );
	EXPECT_NE( dynamic_cast<MovieTexture_Null *>( m_pMovie.get() ), nullptr );

	Open( "missing.avi" );
	EXPECT_TRUE( m_Log.Has( "Error opening \"" + s_pDir->VPath( "missing.avi" ) + "\": " ) );
	EXPECT_TRUE( m_Log.Has( "AVCodec: Couldn't open \"" + s_pDir->VPath( "missing.avi" ) + "\" (" ) );
}

TEST_P( MovieTest, PlaylistsAndConcatenationListsMayNotOpenOtherFiles )
{
	// FFmpeg goes by the content and not the extension, so this would be taken as a playlist. The
	// clip it names exists, and would play if the list were followed.
	s_pDir->WriteFile( "playlist.avi", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nclip.avi\n#EXT-X-ENDLIST\n" );
	ASSERT_EQ( Open( "playlist.avi" ), nullptr );
	EXPECT_TRUE( m_Log.Has( "Refused to open" ) ) << m_Log.Text();

	s_pDir->WriteFile( "list.avi", "ffconcat version 1.0\nfile 'clip.avi'\n" );
	ASSERT_EQ( Open( "list.avi" ), nullptr );
	// The list's demuxer found no protocol to reach the movie through.
	EXPECT_TRUE( m_Log.Has( "not on whitelist" ) ) << m_Log.Text();
	// The log covers both lists, so neither of them got as far as a decoder.
	EXPECT_FALSE( m_Log.Has( "Opening codec" ) );
	EXPECT_NE( dynamic_cast<MovieTexture_Null *>( m_pMovie.get() ), nullptr );
}

TEST_P( MovieTest, SizesAndFormats )
{
	ASSERT_NE( Open( "dvd.avi" ), nullptr );
	// Source and image keep 720x480, and the texture is rounded up to powers of two: 1024x512.
	EXPECT_TRUE( m_Log.Has( "Resolution: 720x480 (720x480, 1024x512)" ) );
	EXPECT_TRUE( m_Log.Has( "Texture pixel format: 3" ) ); // 16-bit movies by default

	// Has to come before Open, as the pixel format is settled when the movie is made: it goes from
	// 3 to 1.
	TEXTUREMAN->SetPrefs( RageTextureManagerPrefs( 16, 32, false, 2048, false ) );
	ASSERT_NE( Open( "clip.avi" ), nullptr );
	EXPECT_TRUE( m_Log.Has( "Texture pixel format: 1" ) );
	// No Update has run yet: opening a movie already uploads its first frame.
	EXPECT_TRUE( Near( Shown(), COLORS[0] ) );

	// Larger than the limit: scaled into the image, never past the surface.
	ASSERT_NE( Open( "wide.avi", 64 ), nullptr );
	// Each side is limited by itself: 256x128 becomes 64x64 and not 64x32.
	EXPECT_EQ( m_pMovie->GetImageWidth(), 64 );
	EXPECT_EQ( m_pMovie->GetImageHeight(), 64 );
	EXPECT_EQ( m_pMovie->GetTextureWidth(), 64 );
	EXPECT_EQ( m_pMovie->GetSourceWidth(), 256 );
	EXPECT_EQ( Texture()->pLastUpload->w, 64 );
	EXPECT_TRUE( Near( Shown(), COLORS[0] ) );
}

TEST_P( MovieTest, FramesFollowTheClock )
{
	TEXTUREMAN->SetPrefs( RageTextureManagerPrefs( 16, 32, false, 2048, false ) );
	ASSERT_NE( Open( "clip.avi" ), nullptr );
	EXPECT_TRUE( Near( Shown(), COLORS[0] ) );
	// 0.35 s lies in frame 3, which lasts from 0.3 to 0.4 s.
	m_pMovie->AdvanceSeconds( 0.35f );
	EXPECT_TRUE( UpdateUntil( [&] { return Near( Shown(), COLORS[3] ); } ) );
	// Not yet the next one.
	UpdateFor( 100, [&] { EXPECT_TRUE( Near( Shown(), COLORS[3] ) ); } );

	// MPEG-1 at 25 frames a second.
	ASSERT_NE( Open( "clip.mpg" ), nullptr );
	EXPECT_TRUE( Near( Shown(), COLORS[0] ) );
	// 0.13 * 25 = 3.25, so frame 3 is due.
	m_pMovie->AdvanceSeconds( 0.13f );
	EXPECT_TRUE( UpdateUntil( [&] { return Near( Shown(), COLORS[3] ); } ) );
}

TEST_P( MovieTest, RateZeroHoldsThePictureAndRewindingAtTheStartDoesNotReopen )
{
	ASSERT_NE( Open( "clip.avi" ), nullptr );
	m_pMovie->SetPosition( 0 );
	m_pMovie->SetPlaybackRate( 0 );
	// Counted after the seek and the change of rate, so that just the second that follows is
	// judged.
	const int iUploads = Uploads();
	m_pMovie->AdvanceSeconds( 1 );
	UpdateFor( 200, [] {} );
	EXPECT_EQ( Uploads(), iUploads );
	EXPECT_EQ( m_Log.Count( "Opening codec" ), 1 );
	EXPECT_TRUE( m_Log.Has( "Seek to 0.000000" ) );
}

TEST_P( MovieTest, LoopingRestartsOneFrameEarlyAndOtherwiseTheLastFrameStays )
{
	TEXTUREMAN->SetPrefs( RageTextureManagerPrefs( 16, 32, false, 2048, false ) );
	MovieTexture_FFMpeg *pMovie = Open( "clip.avi" );
	ASSERT_NE( pMovie, nullptr );
	// Falls in frame 7, the last one, which would have lasted until 0.8 s.
	pMovie->AdvanceSeconds( 0.75f );
	// The thread logs before it rewinds.
	ASSERT_TRUE( UpdateUntil( [&] { return m_Log.Has( "looping" ) && pMovie->GetClock() < 0; } ) ) << m_Log.Text();
	EXPECT_TRUE( m_Log.Has( "File \"" + s_pDir->VPath( "clip.avi" ) + "\" looping" ) );
	// The clock restarts one frame, 0.1 s, before zero, and the second codec opening shows that
	// looping reopens the file.
	EXPECT_NEAR( pMovie->GetClock(), -0.1f, 1e-4 );
	EXPECT_EQ( m_Log.Count( "Opening codec" ), 2 );

	pMovie = Open( "clip.avi" );
	pMovie->SetLooping( false );
	// 0.45 s is in frame 4. The second step reaches 0.9 s, past the end at 0.8 s, so frame 7 has
	// to stay.
	pMovie->AdvanceSeconds( 0.45f );
	EXPECT_TRUE( UpdateUntil( [&] { return Near( Shown(), COLORS[4] ); } ) );
	pMovie->AdvanceSeconds( 0.45f );
	EXPECT_TRUE( UpdateUntil( [&] { return Near( Shown(), COLORS[7] ); } ) );
	UpdateFor( 100, [&] { EXPECT_TRUE( Near( Shown(), COLORS[7] ) ); } );
	// The first movie has already put "looping" in the log, so the count decides: two openings
	// from that movie and one from this make 3, and a loop here would add a fourth.
	EXPECT_FALSE( m_Log.Has( "looping" ) && m_Log.Count( "Opening codec" ) > 3 );
}

TEST_P( MovieTest, ALoopThatCannotReopenKeepsItsLastFrame )
{
	TEXTUREMAN->SetPrefs( RageTextureManagerPrefs( 16, 32, false, 2048, false ) );
	// Made for this case alone, because it is deleted while it plays. Three frames end at 0.3 s.
	MakeMovie( s_pDir->HostPath( "gone.avi" ), 64, 64, 3, 10, "-c:v mpeg4 -q:v 2" );
	ASSERT_NE( Open( "gone.avi" ), nullptr );
	// The open movie can still read the removed file, but the loop cannot open it again by name.
	remove( s_pDir->HostPath( "gone.avi" ).c_str() );
	m_pMovie->AdvanceSeconds( 0.45f );
	EXPECT_TRUE( UpdateUntil( [&] { return m_Log.Has( "Error rewinding stream " ); } ) ) << m_Log.Text();
	EXPECT_TRUE( Near( Shown(), COLORS[2] ) );
}

TEST_P( MovieTest, FarBehindTheClockSkipsOddFrames )
{
	TEXTUREMAN->SetPrefs( RageTextureManagerPrefs( 16, 32, false, 2048, false ) );
	MovieTexture_FFMpeg *pMovie = Open( "clip.avi" );
	ASSERT_NE( pMovie, nullptr );
	pMovie->SetLooping( false );
	// Frame 0 is on show while frame 6 is due, which is far enough behind to start skipping.
	pMovie->AdvanceSeconds( 0.6f );
	std::vector<int> aShown;
	UpdateFor( 300, [&] {
		// Turns the colour of an upload back into its frame number. Frames 1, 3 and 5 are missing
		// from the result, and frame 6 catches up with the clock.
		for( int i = 0; i < 8; ++i )
			if( Near( Shown(), COLORS[i] ) )
				aShown.push_back( i );
	} );
	EXPECT_TRUE( m_Log.Has( "Entering frame skip mode." ) );
	EXPECT_EQ( aShown, std::vector<int>( { 2, 4, 6 } ) );
	// Frame 7 is due at 0.7 s and arrives on time, which ends the skipping.
	pMovie->AdvanceSeconds( 0.1f );
	UpdateFor( 100, [] {} );
	EXPECT_TRUE( m_Log.Has( "stopped skipping frames" ) );
}

TEST_P( MovieTest, TheTextureManagerMakesMovieTextures )
{
	RageTexture *p = TEXTUREMAN->LoadTexture( RageTextureID( s_pDir->VPath( "clip.avi" ) ) );
	EXPECT_NE( dynamic_cast<MovieTexture_FFMpeg *>( p ), nullptr );
	if( GetParam() )
		EXPECT_TRUE( m_Log.Has( "Shutting down decoder thread" ) == false );
	// The manager owns the texture, so p is dead after this. Unloading must also have ended the
	// decoder thread, which leaves its line in the log in the threaded case and none in the other.
	TEXTUREMAN->UnloadTexture( p );
	EXPECT_EQ( TEXTUREMAN->GetNumTextures(), 0 );
	EXPECT_EQ( m_Log.Has( "Decoder thread shut down." ), GetParam() );
}

TEST_P( MovieTest, DisplaytoolMovieShowsTheFramesShown )
{
	if( GetParam() )
		GTEST_SKIP() << "the tool sets its own thread preference: run once";
	int iExit = -1;
	// The advances add up: 0.35 s shows frame 3, and 0.1 s more makes 0.45 s and frame 4.
	const std::string sOut = RunTool( "displaytool", "movie " + ShellQuote( s_pDir->HostPath( "clip.avi" ) ) + " --advance 0.35 --advance 0.1", &iExit );
	EXPECT_EQ( iExit, 0 );
	EXPECT_EQ( sOut, "codec mpeg4, yuv420p\nsource 64x64\nimage 64x64\ntexture 64x64\ntexture pixel format 1\n"
		"at 0: frame 0\nat 0.35: frame 3\nat 0.45: frame 4\n" );
}
