#ifndef MOVIE_DECODER_FFMPEG_H
#define MOVIE_DECODER_FFMPEG_H

// One movie's demuxer and video decoder over FFmpeg.  The file is read
// through the virtual file system; the demuxer may open nothing else, so a
// playlist or concatenation file cannot reach another file or address.

#include "core/global.h"

struct AVFormatContext;
struct AVIOContext;
struct AVCodecContext;
struct AVStream;
struct AVPacket;
struct AVFrame;
struct SwsContext;
struct RageSurface;

class MovieDecoder_FFMpeg
{
public:
	MovieDecoder_FFMpeg();
	~MovieDecoder_FFMpeg();
	MovieDecoder_FFMpeg( const MovieDecoder_FFMpeg & ) = delete;
	MovieDecoder_FFMpeg &operator=( const MovieDecoder_FFMpeg & ) = delete;

	// Opens the file and its first video stream's decoder; "" or an error.
	CStdString CreateDecoder( const CStdString &sPath );
	void DestroyDecoder();
	// Back to the state before the first frame (also after every reopen).
	void Init();

	// 1 a frame, 0 the end of the movie, -1 an error.
	int GetFrame();
	// Seconds; the first frame is always at 0.
	float GetTimestamp() const;
	float GetLastFrameDelay() const { return m_fLastFrameDelay; }
	int GetFrameNumber() const { return m_iFrameNumber; }

	int GetWidth() const;
	int GetHeight() const;
	int GetBitRate() const;
	CStdString GetPixelFormatName() const;
	CStdString GetCodecName() const;

	// Scales and converts the current picture into the top-left iWidth x
	// iHeight of the surface, in the FFmpeg pixel format given.
	void ConvertFrame( RageSurface *pSurface, int iWidth, int iHeight, int iAVPixelFormat );

private:
	int ReadPacket();
	int DecodePacket();

	CStdString m_sPath;
	AVFormatContext *m_pContext = nullptr;
	AVIOContext *m_pIO = nullptr; // over the RageFile, which it holds
	AVCodecContext *m_pCodec = nullptr;
	AVStream *m_pStream = nullptr;
	AVPacket *m_pPacket = nullptr;
	bool m_bHavePacket = false;  // a packet of the stream waits to be sent
	bool m_bDrainSent = false;   // the decoder was told the input ended
	AVFrame *m_pFrame = nullptr;
	SwsContext *m_pSws = nullptr;

	int m_iEOF = 0; // 0 reading, 1 draining the decoder, 2 drained
	int m_iFrameNumber = -1;
	float m_fTimestamp = 0;
	float m_fLastFrameDelay = 0;
	float m_fTimestampOffset = 0;
};

#endif
