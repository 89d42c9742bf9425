#ifndef MOVIE_TEXTURE_FFMPEG_H
#define MOVIE_TEXTURE_FFMPEG_H

// A movie decoded by FFmpeg into one display texture, paced against a clock
// that its owner advances.  With "ThreadedMovieDecode" on, a thread of its
// own decodes, times and converts each frame, and the main thread only
// uploads; the two hand the surface over through the image state and the
// "BufferFinished" semaphore.

#include "display/RageMovieTexture.h"
#include "core/RageThreads.h"
#include <atomic>
#include <memory>

class MovieDecoder_FFMpeg;
struct RageSurface;

class MovieTexture_FFMpeg: public RageMovieTexture
{
public:
	explicit MovieTexture_FFMpeg( const RageTextureID &id );
	~MovieTexture_FFMpeg() override;

	CStdString Init() override;
	void Update( float fDeltaTime ) override;
	void Reload() override {}
	void Invalidate() override { m_uTexHandle = 0; }
	unsigned GetTextureHandle() const override { return m_uTexHandle; }
	void SetPosition( float fSeconds ) override;
	void AdvanceSeconds( float fSeconds ) override;
	void SetPlaybackRate( float fRate ) override { m_fRate = fRate; }
	void SetLooping( bool bLooping = true ) override { m_bLoop = bLooping; }

	// For tools and tests.
	float GetClock() const { return m_fClock; }
	int GetAVTextureFormat() const { return m_iAVTexfmt; }
	CStdString GetCodecName() const;
	CStdString GetCodecPixelFormat() const;
	int GetFrameNumber() const;
	// The number of the frame last converted for showing.
	int GetShownFrame() const { return m_iShownFrame; }

	enum ImageState { IMAGE_NONE, IMAGE_DECODED, IMAGE_READY };
	enum DecoderState { DECODER_QUIT, DECODER_RUNNING };

private:
	bool DecodeFrame();
	float CheckFrameTime();
	void DiscardFrame();
	void ConvertFrame();
	void UploadFrame();
	void CreateTexture();
	void StartThread();
	void StopThread();
	static int DecoderThread_start( void *p );
	void DecoderThread();

	std::unique_ptr<MovieDecoder_FFMpeg> m_pDecoder;
	std::atomic<float> m_fRate{ 1.0f };
	std::atomic<int> m_ImageState{ IMAGE_NONE };
	std::atomic<bool> m_bLoop{ true };
	std::atomic<bool> m_bWantRewind{ false };
	bool m_bThreaded;
	std::atomic<int> m_State{ DECODER_QUIT };
	unsigned m_uTexHandle = 0;
	RageSurface *m_pSurface = nullptr;
	int m_iAVTexfmt = -1;
	RageSemaphore m_BufferFinished;
	std::atomic<float> m_fClock{ 0 };
	bool m_bFrameSkipMode = false;
	bool m_bStopped = false; // a loop that could not reopen the file
	std::atomic<int> m_iShownFrame{ -1 };
	RageThread m_DecoderThread;
};

#endif
