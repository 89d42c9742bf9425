/*
 * Decodes a movie frame by frame into one surface and uploads that surface to one texture once the
 * clock reaches the frame's timestamp. Each frame takes m_ImageState from IMAGE_NONE to
 * IMAGE_DECODED to IMAGE_READY and back, or straight back when it is discarded, and the steps
 * assert the state they start from. Init puts up the first frame itself; after that either the
 * decoder thread or Update decodes, times and converts. Display calls stay off the decoder thread.
 * A loop or rewind closes and reopens the file and sets the clock back.
 */
#include "arch/MovieTexture/MovieTexture_FFMpeg.h"
#include "arch/MovieTexture/MovieDecoder_FFMpeg.h"
#include "display/RageDisplay.h"
#include "display/RageSurface.h"
#include "display/RageTextureManager.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageMath.h"
#include "core/RageUtil.h"

extern "C" {
#include <libavutil/pixfmt.h>
}
#include <algorithm>
#include <unistd.h>

namespace
{
struct AVPixelFormat_t
{
	// A bpp of 0 ends the table. The masks are in the order red, green, blue, alpha.
	int bpp;
	uint32_t masks[4];
	AVPixelFormat pf;
	bool bHighColor;
	bool bByteSwapOnLittleEndian;
};

// Decoder output formats the movie can be converted to, in order of
// preference; the masks describe a pixel read as one integer.
AVPixelFormat_t g_AVPixelFormats[] = {
	{ 32, { 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000 }, AV_PIX_FMT_RGB32, true, false },
	{ 24, { 0xFF0000, 0x00FF00, 0x0000FF, 0x000000 }, AV_PIX_FMT_RGB24, true, true },
	{ 24, { 0x0000FF, 0x00FF00, 0xFF0000, 0x000000 }, AV_PIX_FMT_BGR24, true, true },
	{ 16, { 0x7C00, 0x03E0, 0x001F, 0x8000 }, AV_PIX_FMT_RGB555, false, false },
	{ 0, { 0, 0, 0, 0 }, AV_PIX_FMT_NONE, false, false }
};

// Byte-ordered formats read as integers on a little-endian machine.
void FixLittleEndian()
{
	// The swap is its own inverse, so a second pass would undo the first.
	static bool s_bFixed = false;
	if( s_bFixed )
		return;
	s_bFixed = true;
	for( AVPixelFormat_t &pf : g_AVPixelFormats )
	{
		if( !pf.bByteSwapOnLittleEndian )
			continue;
		for( uint32_t &m : pf.masks )
		{
			// Exchanges the outer two bytes and keeps the middle one: RGB24's red mask 0xFF0000
			// becomes 0x0000FF, since the first byte in memory is the low byte of the integer.
			if( pf.bpp == 24 )
				m = (m & 0x00FF00) | ((m & 0xFF) << 16) | ((m >> 16) & 0xFF);
			else if( pf.bpp == 32 )
				m = __builtin_bswap32( m );
			else
				FAIL_M( ssprintf( "%i", pf.bpp ) );
		}
	}
}
struct FixAtStart { FixAtStart() { FixLittleEndian(); } } g_FixAtStart;

// Returns the index of the first table entry of the wanted depth whose masks the display has a
// format for, and that format in pfOut; -1 when there is none.
int FindCompatibleAVFormat( PixelFormat &pfOut, bool bHighColor )
{
	for( int i = 0; g_AVPixelFormats[i].bpp; ++i )
	{
		const AVPixelFormat_t &fmt = g_AVPixelFormats[i];
		if( fmt.bHighColor != bHighColor )
			continue;
		pfOut = DISPLAY->FindPixelFormat( fmt.bpp, fmt.masks[0], fmt.masks[1], fmt.masks[2], fmt.masks[3], true );
		if( pfOut != NUM_PIX_FORMATS )
			return i;
	}
	return -1;
}
}

// The threading preference is read once here, so changing it later does not affect a texture that
// already exists.
MovieTexture_FFMpeg::MovieTexture_FFMpeg( const RageTextureID &id ):
	RageMovieTexture( id ),
	m_pDecoder( new MovieDecoder_FFMpeg ),
	m_bThreaded( PREFSMAN ? PREFSMAN->m_bThreadedMovieDecode.Get() : true ),
	m_BufferFinished( "BufferFinished" )
{
	m_DecoderThread.SetName( ssprintf( "MovieTexture_FFMpeg(%s)", id.filename.c_str() ) );
}

MovieTexture_FFMpeg::~MovieTexture_FFMpeg()
{
	// The thread uses both the decoder and the surface, so it must have ended before either goes
	// away.
	StopThread();
	m_pDecoder->DestroyDecoder();
	delete m_pSurface;
	if( m_uTexHandle )
		DISPLAY->DeleteTexture( m_uTexHandle );
}

CStdString MovieTexture_FFMpeg::Init()
{
	CStdString sError = m_pDecoder->CreateDecoder( GetID().filename );
	if( !sError.empty() )
		return sError;
	m_pDecoder->Init();

	if( LOG )
	{
		LOG->Trace( "Bitrate: %i", m_pDecoder->GetBitRate() );
		LOG->Trace( "Codec pixel format: %s", m_pDecoder->GetPixelFormatName().c_str() );
	}

	// Decoding one frame now makes an unplayable file fail inside Init, while the factory can
	// still try another driver.
	const int iRet = m_pDecoder->GetFrame();
	if( iRet == -1 )
		return ssprintf( "%s: error getting first frame", GetID().filename.c_str() );
	if( iRet == 0 )
		return ssprintf( "%s: EOF getting first frame", GetID().filename.c_str() );

	// Set by hand because GetFrame was called directly: DecodeFrame refuses to work while m_State
	// is DECODER_QUIT, which it is until StartThread.
	m_ImageState = IMAGE_DECODED;
	CreateTexture();
	if( LOG )
	{
		LOG->Trace( "Resolution: %ix%i (%ix%i, %ix%i)", m_iSourceWidth, m_iSourceHeight,
			m_iImageWidth, m_iImageHeight, m_iTextureWidth, m_iTextureHeight );
		LOG->Trace( "Texture pixel format: %i", m_iAVTexfmt );
	}
	BuildFrameRects();

	// Both steps come before StartThread, so the surface has a single user and the state is back
	// at IMAGE_NONE when the thread begins with the second frame.
	ConvertFrame();
	UploadFrame();

	StartThread();
	return CStdString();
}

// Does nothing while a handle exists. After Invalidate has zeroed the handle, UploadFrame calls
// this again, and the surface from the first call is used again.
void MovieTexture_FFMpeg::CreateTexture()
{
	if( m_uTexHandle )
		return;

	// A limit that is not a power of two would let the texture pass it.
	const int iMaxSize = RageTexture::PowerOfTwoLimit( std::min( DISPLAY->GetMaxTextureSize(), GetID().iMaxSize ) );
	// Width and height are limited separately and ConvertFrame scales to fit: 1920x1080 under a
	// limit of 1024 becomes a 1024x1024 image. A 640x480 movie under the same limit keeps its size
	// inside a 1024x512 texture.
	m_iSourceWidth = m_pDecoder->GetWidth();
	m_iSourceHeight = m_pDecoder->GetHeight();
	m_iImageWidth = std::min( m_iSourceWidth, iMaxSize );
	m_iImageHeight = std::min( m_iSourceHeight, iMaxSize );
	m_iTextureWidth = NextPowerOfTwo( m_iImageWidth );
	m_iTextureHeight = NextPowerOfTwo( m_iImageHeight );

	const bool bHighColor = TEXTUREMAN == nullptr || TEXTUREMAN->GetPrefs().m_iMovieColorDepth == 32;
	PixelFormat pf = NUM_PIX_FORMATS;
	m_iAVTexfmt = FindCompatibleAVFormat( pf, bHighColor );
	// An exact layout of the other depth is preferred to a conversion by the display.
	if( m_iAVTexfmt == -1 )
		m_iAVTexfmt = FindCompatibleAVFormat( pf, !bHighColor );
	if( m_iAVTexfmt == -1 )
	{
		// No exact layout: let the display convert.
		for( int i = 0; g_AVPixelFormats[i].bpp; ++i )
		{
			// The first entry of the wanted depth is taken, RGB32 for high colour and RGB555
			// otherwise. Only the surface uses it; the texture's own format is chosen below from
			// what the display supports.
			if( g_AVPixelFormats[i].bHighColor == bHighColor )
			{
				m_iAVTexfmt = i;
				break;
			}
		}
		ASSERT_M( m_iAVTexfmt != -1 && g_AVPixelFormats[m_iAVTexfmt].bpp, "AVPixelFormats[m_AVTexfmt].bpp" );
		switch( g_AVPixelFormats[m_iAVTexfmt].bpp )
		{
		case 16:
			pf = DISPLAY->SupportsTextureFormat( FMT_RGB5 ) ? FMT_RGB5 : FMT_RGBA4;
			break;
		case 24:
		case 32:
			if( DISPLAY->SupportsTextureFormat( FMT_RGB8 ) ) pf = FMT_RGB8;
			else if( DISPLAY->SupportsTextureFormat( FMT_RGBA8 ) ) pf = FMT_RGBA8;
			else if( DISPLAY->SupportsTextureFormat( FMT_RGB5 ) ) pf = FMT_RGB5;
			else pf = FMT_RGBA4;
			break;
		default:
			FAIL_M( ssprintf( "%i", g_AVPixelFormats[m_iAVTexfmt].bpp ) );
		}
	}

	const AVPixelFormat_t &fmt = g_AVPixelFormats[m_iAVTexfmt];
	if( m_pSurface == nullptr )
	{
		if( LOG )
			LOG->Trace( "format %i, %08x %08x %08x %08x", fmt.bpp, fmt.masks[0], fmt.masks[1], fmt.masks[2], fmt.masks[3] );
		m_pSurface = CreateSurface( m_iTextureWidth, m_iTextureHeight, fmt.bpp, fmt.masks[0], fmt.masks[1], fmt.masks[2], fmt.masks[3] );
		// ConvertFrame writes only the image area, so the padding up to the power-of-two size
		// keeps these zeros.
		memset( m_pSurface->pixels, 0, size_t( m_pSurface->pitch ) * m_pSurface->h );
	}
	m_uTexHandle = DISPLAY->CreateTexture( pf, m_pSurface, false );
}

// True only when a new frame waits in IMAGE_DECODED. False leaves the state at IMAGE_NONE, which
// also happens after a successful rewind: the next call then decodes the first frame.
bool MovieTexture_FFMpeg::DecodeFrame()
{
	ASSERT_M( m_ImageState == IMAGE_NONE, ssprintf( "%i", m_ImageState.load() ) );
	if( m_State == DECODER_QUIT || m_bStopped )
		return false;

	int iRet = m_pDecoder->GetFrame();
	if( iRet == -1 )
		return false;

	if( iRet == 0 )
	{
		// Without looping the end simply yields no frame, and the last picture stays up.
		if( !m_bLoop )
			return false;
		if( LOG )
			LOG->Trace( "File \"%s\" looping", GetID().filename.c_str() );
		m_bWantRewind = true;
	}

	if( !m_bWantRewind )
	{
		m_ImageState = IMAGE_DECODED;
		return true;
	}

	// Cleared before the reopen, so a SetPosition arriving meanwhile is kept for the next call.
	m_bWantRewind = false;
	// Read before the reopen, which puts the decoder back to its starting state.
	const float fDelay = m_pDecoder->GetLastFrameDelay();
	m_pDecoder->DestroyDecoder();
	const CStdString sError = m_pDecoder->CreateDecoder( GetID().filename );
	if( !sError.empty() )
	{
		// Keep the last frame on screen rather than end the program.
		if( LOG )
			LOG->Warn( "Error rewinding stream %s: %s", GetID().filename.c_str(), sError.c_str() );
		m_pDecoder->DestroyDecoder();
		m_bStopped = true;
		return false;
	}
	m_pDecoder->Init();
	// The first frame is at 0, so a clock of minus the delay gives the last frame its full time.
	// With a delay of 0.04 the first frame is due 0.04 movie seconds from now.
	m_fClock = -fDelay;
	return false;
}

// Returns the seconds still to wait when positive, 0 to show the frame now, or -1 to drop it.
float MovieTexture_FFMpeg::CheckFrameTime()
{
	ASSERT_M( m_ImageState == IMAGE_DECODED, ssprintf( "%i", m_ImageState.load() ) );
	const float fRate = m_fRate;
	// Paused: any positive value means "not yet", and the division below is avoided.
	if( fRate == 0 )
		return 1;

	const float fClock = m_fClock;
	// Dividing by the rate turns movie time into real time: a frame at 2.0 with the clock at 1.5
	// and a rate of 2 is due in 0.25 seconds.
	const float fOffset = (m_pDecoder->GetTimestamp() - fClock) / fRate;
	if( fOffset > 0.00001f )
	{
		if( m_bFrameSkipMode )
		{
			if( LOG )
				LOG->Trace( "stopped skipping frames" );
			m_bFrameSkipMode = false;
		}
		return fOffset;
	}

	// Half a second late starts skipping, for example a frame at 2.4 with the clock at 3.0. It
	// lasts until a frame comes out early again, and meanwhile odd-numbered frames are dropped.
	if( -fOffset >= 0.5f && !m_bFrameSkipMode )
	{
		if( LOG )
			LOG->Trace( "(%s) Time is %f, and the movie is at %f.  Entering frame skip mode.",
				GetID().filename.c_str(), fClock, m_pDecoder->GetTimestamp() );
		m_bFrameSkipMode = true;
	}

	if( m_bFrameSkipMode )
		return (m_pDecoder->GetFrameNumber() % 2) ? -1 : 0;
	return 0;
}

void MovieTexture_FFMpeg::DiscardFrame()
{
	ASSERT_M( m_ImageState == IMAGE_DECODED, ssprintf( "%i", m_ImageState.load() ) );
	m_ImageState = IMAGE_NONE;
}

void MovieTexture_FFMpeg::ConvertFrame()
{
	ASSERT_M( m_ImageState == IMAGE_DECODED, ssprintf( "%i", m_ImageState.load() ) );
	m_pDecoder->ConvertFrame( m_pSurface, m_iImageWidth, m_iImageHeight, g_AVPixelFormats[m_iAVTexfmt].pf );
	m_iShownFrame = m_pDecoder->GetFrameNumber();
	// Set last, because IMAGE_READY is what allows the main thread to read the surface.
	m_ImageState = IMAGE_READY;
}

void MovieTexture_FFMpeg::UploadFrame()
{
	ASSERT_M( m_ImageState == IMAGE_READY, ssprintf( "%i", m_ImageState.load() ) );
	if( m_uTexHandle == 0 )
		CreateTexture();
	DISPLAY->UpdateTexture( m_uTexHandle, m_pSurface, 0, 0, m_iImageWidth, m_iImageHeight );
	m_ImageState = IMAGE_NONE;
}

void MovieTexture_FFMpeg::Update( float fDeltaTime )
{
	int iUploads = 0;
	// At most three frames per call, so catching up cannot hold the caller indefinitely.
	for( int i = 0; i < 3; ++i )
	{
		if( !m_bThreaded )
		{
			if( m_ImageState == IMAGE_NONE && !DecodeFrame() )
				break;
			if( m_ImageState == IMAGE_DECODED )
			{
				const float fTime = CheckFrameTime();
				if( fTime > 0 )
					return;
				// A discard leaves IMAGE_NONE, so the test below ends this call.
				if( fTime == -1 )
					DiscardFrame();
				else
					ConvertFrame();
			}
		}

		if( m_ImageState != IMAGE_READY )
			break;
		UploadFrame();
		++iUploads;
		// Posted after UploadFrame has set IMAGE_NONE, which the thread asserts as soon as it
		// wakes.
		if( m_bThreaded )
			m_BufferFinished.Post();
	}
	if( iUploads == 3 && LOG )
		LOG->SetKeyedLine( "ffmpeg_looping", "MovieTexture_FFMpeg::Update looping" );
}

void MovieTexture_FFMpeg::AdvanceSeconds( float fSeconds )
{
	// The clock runs in movie time: 0.02 seconds at a rate of 1.5 adds 0.03.
	m_fClock = m_fClock + fSeconds * m_fRate;
	Update( fSeconds );
}

void MovieTexture_FFMpeg::SetPosition( float fSeconds )
{
	ASSERT( m_State != DECODER_QUIT );
	if( fSeconds != 0 )
	{
		if( LOG )
			LOG->Warn( "MovieTexture_FFMpeg::SetPosition(%f): non-0 seeking unsupported; ignored", fSeconds );
		return;
	}
	if( LOG )
		LOG->Trace( "Seek to %f", fSeconds );
	// The first frame still on screen: already at the start, and whatever
	// the decoder holds is the right next frame.
	if( m_iShownFrame <= 0 )
		return;
	// Only a request: DecodeFrame does the reopening, so the decoder is not touched from here
	// while the thread may be using it.
	m_bWantRewind = true;
}

CStdString MovieTexture_FFMpeg::GetCodecName() const
{
	return m_pDecoder->GetCodecName();
}

CStdString MovieTexture_FFMpeg::GetCodecPixelFormat() const
{
	return m_pDecoder->GetPixelFormatName();
}

int MovieTexture_FFMpeg::GetFrameNumber() const
{
	return m_pDecoder->GetFrameNumber();
}

void MovieTexture_FFMpeg::StartThread()
{
	ASSERT_M( m_State == DECODER_QUIT, "m_State == DECODER_QUIT" );
	// Needed without a thread too, since DecodeFrame returns at once in DECODER_QUIT. It must
	// precede Create, or the new thread could see DECODER_QUIT and leave.
	m_State = DECODER_RUNNING;
	if( m_bThreaded )
		m_DecoderThread.Create( DecoderThread_start, this );
}

void MovieTexture_FFMpeg::StopThread()
{
	if( !m_DecoderThread.IsCreated() )
	{
		m_State = DECODER_QUIT;
		return;
	}
	if( LOG )
		LOG->Trace( "Shutting down decoder thread ..." );
	// The order matters: the state first, then a post to wake a thread blocked on the semaphore,
	// which then sees DECODER_QUIT and leaves its loop, then the join.
	m_State = DECODER_QUIT;
	m_BufferFinished.Post();
	m_DecoderThread.Wait();
	m_ImageState = IMAGE_NONE;
	// Takes back the post above if the thread was not waiting for it, so the semaphore ends at 0.
	m_BufferFinished.TryWait();
	if( LOG )
		LOG->Trace( "Decoder thread shut down." );
}

int MovieTexture_FFMpeg::DecoderThread_start( void *p )
{
	((MovieTexture_FFMpeg *) p)->DecoderThread();
	return 0;
}

void MovieTexture_FFMpeg::DecoderThread()
{
	// Linux has no priority boost to turn off.
	while( m_State != DECODER_QUIT )
	{
		if( m_ImageState == IMAGE_NONE )
			DecodeFrame();
		if( m_ImageState != IMAGE_DECODED )
		{
			usleep( 10000 );
			continue;
		}

		const float fTime = CheckFrameTime();
		if( fTime == -1 )
		{
			DiscardFrame();
			continue;
		}
		if( fTime > 0 )
		{
			// Short naps instead of the whole wait, so a changed clock, a new rate or a shutdown
			// is noticed within about 10 ms.
			usleep( 10000 );
			continue;
		}

		// A leftover post would let the wait below return early, and the next frame could
		// overwrite the surface during its upload. Shutdown is exempt because StopThread posts
		// without uploading.
		ASSERT_M( m_State == DECODER_QUIT || m_BufferFinished.GetValue() == 0,
			ssprintf( "%i, %i", m_State.load(), m_BufferFinished.GetValue() ) );
		ConvertFrame();
		// Until the main thread has uploaded the surface.
		m_BufferFinished.Wait();
		ASSERT_M( m_State == DECODER_QUIT || m_ImageState == IMAGE_NONE,
			ssprintf( "%i, %i", m_State.load(), m_ImageState.load() ) );
	}
}
