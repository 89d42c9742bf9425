/*
 * Opens a movie through the engine's file layer, decodes its first video stream and scales
 * pictures into a surface. CreateDecoder builds the chain of file, I/O context, demuxer and codec,
 * and DestroyDecoder takes it down. GetFrame alternates between DecodePacket, which takes frames
 * from the codec, and ReadPacket, which fetches its next input. They share m_iEOF: 0 while packets
 * come, 1 once the file has ended and the codec is being drained, 2 when no frame is left.
 * GetTimestamp and ConvertFrame then serve the frame decoded last.
 */
#include "arch/MovieTexture/MovieDecoder_FFMpeg.h"
#include "display/RageSurface.h"
#include "files/RageFile.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}
#include <mutex>

namespace
{
const int IO_BUFFER_SIZE = 32 * 1024;

CStdString AVError( int iErr )
{
	char szBuf[AV_ERROR_MAX_STRING_SIZE] = {};
	av_strerror( iErr, szBuf, sizeof( szBuf ) );
	return szBuf;
}

// FFmpeg's own messages go to the log, one line each.
void LogCallback( void *pAvcl, int iLevel, const char *szFmt, va_list va )
{
	if( iLevel > av_log_get_level() || LOG == nullptr )
		return;
	CStdString sLine = vssprintf( szFmt, va );
	TrimRight( sLine );
	if( !sLine.empty() )
		LOG->Trace( "ffmpeg: %s", sLine.c_str() );
}

void InitFFMpeg()
{
	// Log level and callback belong to the whole process, so they are set once however many
	// decoders are created, from whichever threads.
	static std::once_flag s_Once;
	std::call_once( s_Once, [] {
		av_log_set_level( AV_LOG_WARNING );
		av_log_set_callback( LogCallback );
	} );
}

// The "rage" input: an AVIOContext over a RageFile opened read-only.
int RageRead( void *pOpaque, uint8_t *pBuf, int iSize )
{
	RageFile *f = (RageFile *) pOpaque;
	const int iGot = f->Read( pBuf, iSize );
	if( iGot < 0 )
		return AVERROR( EIO );
	// FFmpeg expects the end of a file as an error code, not as a read of 0 bytes.
	if( iGot == 0 )
		return AVERROR_EOF;
	return iGot;
}

int64_t RageSeek( void *pOpaque, int64_t iOffset, int iWhence )
{
	RageFile *f = (RageFile *) pOpaque;
	// FFmpeg may add this flag to the origin; left in, it would defeat the comparisons below.
	iWhence &= ~AVSEEK_FORCE;
	// A question about the length, which must not move the file position.
	if( iWhence == AVSEEK_SIZE )
		return f->GetFileSize();
	// Seek takes an int, so a larger offset is refused rather than cut: 3000000000 would turn into
	// a negative position.
	if( iOffset < INT32_MIN || iOffset > INT32_MAX )
		return AVERROR( EINVAL );
	int iOrigin;
	switch( iWhence )
	{
	case SEEK_SET: iOrigin = SEEK_SET; break;
	case SEEK_CUR: iOrigin = SEEK_CUR; break;
	case SEEK_END: iOrigin = SEEK_END; break;
	default: return AVERROR( EINVAL );
	}
	const int iRet = f->Seek( (int) iOffset, iOrigin );
	return iRet < 0 ? AVERROR( EIO ) : iRet;
}

// Demuxers that name other files (playlists, concatenation lists,
// references) open them here: none is allowed, or a downloaded movie could
// make the engine read any file or address it can reach.
int RefuseOpen( AVFormatContext *s, AVIOContext **pb, const char *szURL, int iFlags, AVDictionary **ppOptions )
{
	if( LOG )
		LOG->Trace( "Refused to open \"%s\" from within a movie", szURL );
	return AVERROR( EPERM );
}
}

MovieDecoder_FFMpeg::MovieDecoder_FFMpeg()
{
	m_pPacket = av_packet_alloc();
	m_pFrame = av_frame_alloc();
}

MovieDecoder_FFMpeg::~MovieDecoder_FFMpeg()
{
	DestroyDecoder();
	av_packet_free( &m_pPacket );
	av_frame_free( &m_pFrame );
	sws_freeContext( m_pSws );
}

CStdString MovieDecoder_FFMpeg::CreateDecoder( const CStdString &sPath )
{
	InitFFMpeg();
	m_sPath = sPath;

	RageFile *pFile = new RageFile;
	if( !pFile->Open( sPath, RageFile::READ ) )
	{
		const CStdString sError = pFile->GetError();
		if( LOG )
			LOG->Trace( "Error opening \"%s\": %s", sPath.c_str(), sError.c_str() );
		delete pFile;
		return ssprintf( "AVCodec: Couldn't open \"%s\" (%s)", sPath.c_str(), sError.c_str() );
	}

	m_pContext = avformat_alloc_context();
	uint8_t *pBuffer = (uint8_t *) av_malloc( IO_BUFFER_SIZE );
	// From here on the file is reached through the context's opaque pointer, and DestroyDecoder
	// deletes it from there.
	m_pIO = avio_alloc_context( pBuffer, IO_BUFFER_SIZE, 0, pFile, RageRead, nullptr, RageSeek );
	m_pIO->seekable = AVIO_SEEKABLE_NORMAL;
	m_pContext->pb = m_pIO;
	// Tells FFmpeg that pb is ours, so closing the input leaves it for DestroyDecoder to free.
	m_pContext->flags |= AVFMT_FLAG_CUSTOM_IO;
	m_pContext->io_open = RefuseOpen;
	// Nested inputs copy these lists: no protocol at all.
	m_pContext->protocol_whitelist = av_strdup( "none" );

	AVFormatContext *pContext = m_pContext;
	int iRet = avformat_open_input( &pContext, sPath.c_str(), nullptr, nullptr );
	if( iRet < 0 )
	{
		// A failed open frees the context but not our I/O.
		m_pContext = nullptr;
		DestroyDecoder();
		return ssprintf( "AVCodec: Couldn't open \"%s\" (%s)", sPath.c_str(), AVError( iRet ).c_str() );
	}

	iRet = avformat_find_stream_info( m_pContext, nullptr );
	// This and the later failures return with the finished parts still in place; DestroyDecoder,
	// which the destructor also calls, copes with whichever of them exist.
	if( iRet < 0 )
		return ssprintf( "AVCodec (%s): Couldn't find codec parameters (%s)", sPath.c_str(), AVError( iRet ).c_str() );

	for( unsigned i = 0; i < m_pContext->nb_streams; ++i )
	{
		if( m_pContext->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO )
		{
			m_pStream = m_pContext->streams[i];
			break;
		}
	}
	if( m_pStream == nullptr )
		return ssprintf( "AVCodec (%s): Couldn't find any video streams", sPath.c_str() );

	const AVCodecParameters *pPar = m_pStream->codecpar;
	if( pPar->codec_id == AV_CODEC_ID_NONE )
		return ssprintf( "AVCodec (%s): Unsupported codec %08x", sPath.c_str(), pPar->codec_tag );
	const AVCodec *pDecoder = avcodec_find_decoder( pPar->codec_id );
	if( pDecoder == nullptr )
		return ssprintf( "AVCodec (%s): Couldn't find decoder %i", sPath.c_str(), (int) pPar->codec_id );

	if( LOG )
		LOG->Trace( "Opening codec %s", pDecoder->name );
	m_pCodec = avcodec_alloc_context3( pDecoder );
	iRet = avcodec_parameters_to_context( m_pCodec, pPar );
	if( iRet >= 0 )
	{
		m_pCodec->thread_count = 1;
		iRet = avcodec_open2( m_pCodec, pDecoder, nullptr );
	}
	if( iRet < 0 )
		return ssprintf( "AVCodec (%s): Couldn't open codec \"%s\" (%s)", sPath.c_str(), pDecoder->name, AVError( iRet ).c_str() );
	if( m_pCodec->width <= 0 || m_pCodec->height <= 0 || m_pCodec->pix_fmt == AV_PIX_FMT_NONE )
		return ssprintf( "AVCodec (%s): Couldn't find codec parameters (no picture size)", sPath.c_str() );

	return CStdString();
}

void MovieDecoder_FFMpeg::DestroyDecoder()
{
	avcodec_free_context( &m_pCodec );
	// The stream belongs to m_pContext, so it is only forgotten here. The input is closed before
	// the I/O beneath it is freed.
	m_pStream = nullptr;
	if( m_pContext )
		avformat_close_input( &m_pContext );
	if( m_pIO )
	{
		delete (RageFile *) m_pIO->opaque;
		// The buffer is freed through the context because FFmpeg may have replaced the one first
		// handed over, and avio_context_free doesn't free it.
		av_freep( &m_pIO->buffer );
		avio_context_free( &m_pIO );
	}
}

void MovieDecoder_FFMpeg::Init()
{
	m_iEOF = 0;
	m_iFrameNumber = -1;
	m_fTimestamp = 0;
	m_fLastFrameDelay = 0;
	m_fTimestampOffset = 0;
	av_packet_unref( m_pPacket );
	m_bHavePacket = false;
	m_bDrainSent = false;
}

int MovieDecoder_FFMpeg::ReadPacket()
{
	if( m_iEOF > 0 )
		return 0;
	for(;;)
	{
		// The old packet's data is released before each read. Packets of other streams, such as
		// sound, are passed over until a video packet or the end comes.
		av_packet_unref( m_pPacket );
		m_bHavePacket = false;
		if( av_read_frame( m_pContext, m_pPacket ) < 0 )
		{
			m_iEOF = 1;
			return 0;
		}
		if( m_pPacket->stream_index == m_pStream->index )
		{
			m_bHavePacket = true;
			return 1;
		}
	}
}

int MovieDecoder_FFMpeg::DecodePacket()
{
	for(;;)
	{
		// Frames are taken before input is offered, as one packet may yield several frames or none
		// yet. A return of 0 asks for another packet or, with m_iEOF at 2, says that the movie is
		// over.
		int iRet = avcodec_receive_frame( m_pCodec, m_pFrame );
		if( iRet == 0 )
		{
			const int64_t iPTS = m_pFrame->best_effort_timestamp;
			// A frame without a time follows the one before it by that frame's duration, so this
			// must run before m_fLastFrameDelay is replaced below.
			if( iPTS != AV_NOPTS_VALUE )
				m_fTimestamp = float( iPTS * av_q2d( m_pStream->time_base ) );
			else
				m_fTimestamp += m_fLastFrameDelay;

			// One frame's duration: the stream's frame rate, else the frame's own.
			double fDelay = 0;
			const AVRational rate = m_pStream->avg_frame_rate.num ? m_pStream->avg_frame_rate : m_pStream->r_frame_rate;
			if( rate.num > 0 && rate.den > 0 )
				fDelay = av_q2d( av_inv_q( rate ) );
			else if( m_pFrame->pkt_duration > 0 )
				fDelay = m_pFrame->pkt_duration * av_q2d( m_pStream->time_base );
			// repeat_pict counts extra half frames: at 25 frames a second, 0.04 s with a count of
			// 1 becomes 0.06 s.
			m_fLastFrameDelay = float( fDelay + fDelay * 0.5 * m_pFrame->repeat_pict );
			return 1;
		}
		if( iRet == AVERROR_EOF )
		{
			m_iEOF = 2;
			return 0;
		}
		if( iRet != AVERROR( EAGAIN ) )
		{
			if( LOG )
				LOG->Warn( "avcodec_decode_video: %i", iRet );
			return -1;
		}

		// The decoder wants input.
		if( m_iEOF == 0 )
		{
			if( !m_bHavePacket )
				return 0;
			iRet = avcodec_send_packet( m_pCodec, m_pPacket );
			m_bHavePacket = false;
			av_packet_unref( m_pPacket );
			if( iRet < 0 && iRet != AVERROR( EAGAIN ) )
			{
				if( LOG )
					LOG->Warn( "avcodec_decode_video: %i", iRet );
				return -1;
			}
		}
		else if( m_iEOF == 1 && !m_bDrainSent )
		{
			// A null packet starts draining, which brings out the frames that the codec held back
			// for reordering. It is sent once, and m_bDrainSent remembers that.
			avcodec_send_packet( m_pCodec, nullptr );
			m_bDrainSent = true;
		}
		else
		{
			m_iEOF = 2;
			return 0;
		}
	}
}

int MovieDecoder_FFMpeg::GetFrame()
{
	for(;;)
	{
		const int iRet = DecodePacket();
		if( iRet == 1 )
			break;
		if( iRet == -1 )
			return -1;
		ASSERT_M( iRet == 0, "ret == 0" );
		if( m_iEOF > 1 )
			return 0;
		// The result isn't needed: at the end of the file this sets m_iEOF to 1, and the next
		// DecodePacket then drains the codec.
		ReadPacket();
	}

	++m_iFrameNumber;
	if( m_iFrameNumber == 1 )
	{
		// Streams that do not start at 0 are moved so the second frame
		// follows the first by one frame.
		const float fDiff = m_fTimestamp - m_fLastFrameDelay;
		// With a second frame at 10.04 s and a delay of 0.04 s the offset becomes 10, and
		// GetTimestamp returns 0.04.
		if( fDiff > 0 )
		{
			if( LOG )
				LOG->Trace( "Expect %f, got %f -> %f", m_fLastFrameDelay, m_fTimestamp, fDiff );
			m_fTimestampOffset = fDiff;
		}
	}
	return 1;
}

float MovieDecoder_FFMpeg::GetTimestamp() const
{
	// The offset is known only from the second frame on, so the first is placed at 0 whatever time
	// the stream gave it.
	if( m_iFrameNumber == 0 )
		return 0;
	return m_fTimestamp - m_fTimestampOffset;
}

// Usable only between a successful CreateDecoder and DestroyDecoder, because these getters read
// m_pCodec directly.
int MovieDecoder_FFMpeg::GetWidth() const { return m_pCodec->width; }
int MovieDecoder_FFMpeg::GetHeight() const { return m_pCodec->height; }
int MovieDecoder_FFMpeg::GetBitRate() const { return (int) m_pCodec->bit_rate; }

CStdString MovieDecoder_FFMpeg::GetPixelFormatName() const
{
	const char *szName = av_get_pix_fmt_name( m_pCodec->pix_fmt );
	return szName ? szName : "none";
}

CStdString MovieDecoder_FFMpeg::GetCodecName() const
{
	return m_pCodec && m_pCodec->codec ? m_pCodec->codec->name : "";
}

void MovieDecoder_FFMpeg::ConvertFrame( RageSurface *pSurface, int iWidth, int iHeight, int iAVPixelFormat )
{
	// The picture may change size or format midstream; scale whatever
	// arrives into the image part of the surface, never past it.
	if( m_pFrame->width <= 0 || m_pFrame->height <= 0 || m_pFrame->format < 0 )
		return;
	// The scaler is reused while sizes and formats stay the same. On a change the call frees the
	// old one and returns another, so the result has to replace m_pSws.
	m_pSws = sws_getCachedContext( m_pSws, m_pFrame->width, m_pFrame->height, (AVPixelFormat) m_pFrame->format,
		iWidth, iHeight, (AVPixelFormat) iAVPixelFormat, SWS_BILINEAR, nullptr, nullptr, nullptr );
	if( m_pSws == nullptr )
		return;
	// Only the first plane is given, so iAVPixelFormat has to be a packed format, and the surface
	// needs room for iHeight rows of its pitch.
	uint8_t *aDst[4] = { pSurface->pixels, nullptr, nullptr, nullptr };
	int aDstPitch[4] = { pSurface->pitch, 0, 0, 0 };
	sws_scale( m_pSws, m_pFrame->data, m_pFrame->linesize, 0, m_pFrame->height, aDst, aDstPitch );
}
