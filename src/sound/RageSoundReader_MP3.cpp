#include "core/global.h"
#include "sound/RageSoundReader_MP3.h"
#include "core/RageUtil.h"
#include <algorithm>
#include <mad.h>

namespace
{
const int INPUT_BUFFER_SIZE = 16384;
const int OUTPUT_BUFFER_SIZE = 8192;
// More than this many bytes read in one decode without a frame: not MP3.
const int MAX_BYTES_WITHOUT_FRAME = 25000;
const int TOC_ENTRIES = 200;

enum { XING_FRAMES = 1, XING_BYTES = 2, XING_TOC = 4, XING_SCALE = 8 };
struct xing
{
	long flags;
	unsigned long frames;
	unsigned long bytes;
	unsigned char toc[100];
	long scale;
	bool bIsInfo;
};

// Fills the record from a frame's ancillary data; false (flags cleared) when
// it is not a Xing or Info header.
bool xing_parse( xing &x, mad_bitptr ptr, unsigned int bitlen )
{
	x.flags = 0;
	x.frames = x.bytes = 0;
	x.scale = 0;
	x.bIsInfo = false;
	if( bitlen < 64 )
		return false;

	const unsigned long iMagic = mad_bit_read( &ptr, 32 );
	if( iMagic != 0x58696e67 /* Xing */ && iMagic != 0x496e666f /* Info */ )
		return false;
	x.bIsInfo = iMagic == 0x496e666f;
	x.flags = mad_bit_read( &ptr, 32 );
	bitlen -= 64;

	auto fail = [&x]() { x.flags = 0; return false; };
	if( x.flags & XING_FRAMES )
	{
		if( bitlen < 32 ) return fail();
		x.frames = mad_bit_read( &ptr, 32 );
		bitlen -= 32;
	}
	if( x.flags & XING_BYTES )
	{
		if( bitlen < 32 ) return fail();
		x.bytes = mad_bit_read( &ptr, 32 );
		bitlen -= 32;
	}
	if( x.flags & XING_TOC )
	{
		if( bitlen < 800 ) return fail();
		for( int i = 0; i < 100; ++i )
			x.toc[i] = (unsigned char) mad_bit_read( &ptr, 8 );
		bitlen -= 800;
	}
	if( x.flags & XING_SCALE )
	{
		if( bitlen < 32 ) return fail();
		x.scale = mad_bit_read( &ptr, 32 );
	}
	return true;
}

enum tagtype { TAGTYPE_NONE, TAGTYPE_ID3V1, TAGTYPE_ID3V2, TAGTYPE_ID3V2_FOOTER };

tagtype tagtype_at( const unsigned char *data, long iLength )
{
	if( iLength >= 3 && data[0] == 'T' && data[1] == 'A' && data[2] == 'G' )
		return TAGTYPE_ID3V1;

	if( iLength >= 10 &&
	    ((data[0] == 'I' && data[1] == 'D' && data[2] == '3') ||
	     (data[0] == '3' && data[1] == 'D' && data[2] == 'I')) &&
	    data[3] < 0xff && data[4] < 0xff &&
	    data[6] < 0x80 && data[7] < 0x80 && data[8] < 0x80 && data[9] < 0x80 )
		return data[0] == 'I' ? TAGTYPE_ID3V2 : TAGTYPE_ID3V2_FOOTER;

	return TAGTYPE_NONE;
}

// The size of the tag starting here, or 0 when none starts here.
long id3_tag_query( const unsigned char *data, long iLength )
{
	switch( tagtype_at( data, iLength ) )
	{
	case TAGTYPE_ID3V1:
		return 128;
	case TAGTYPE_ID3V2:
	{
		long iSize = (long( data[6] ) << 21) | (long( data[7] ) << 14) | (long( data[8] ) << 7) | long( data[9] );
		iSize += 10;
		if( data[5] & 0x10 )
			iSize += 10; // footer present
		return iSize;
	}
	default:
		return 0;
	}
}

inline int16_t scale( mad_fixed_t sample )
{
	sample += 1L << (MAD_F_FRACBITS - 16);
	if( sample >= MAD_F_ONE )
		return 32767;
	if( sample < -MAD_F_ONE )
		return -32768;
	return (int16_t) (sample >> (MAD_F_FRACBITS + 1 - 16));
}

mad_timer_t TimerFromMS( int iMS )
{
	mad_timer_t t;
	mad_timer_set( &t, iMS / 1000, iMS % 1000, 1000 );
	return t;
}

mad_timer_t TimerSum( mad_timer_t a, mad_timer_t b )
{
	mad_timer_add( &a, b );
	return a;
}
}

struct madlib_t
{
	madlib_t()
	{
		memset( inbuf, 0, sizeof(inbuf) );
		memset( outbuf, 0, sizeof(outbuf) );
		mad_stream_init( &Stream );
		mad_frame_init( &Frame );
		mad_synth_init( &Synth );
		Timer = mad_timer_zero;
		framelength = mad_timer_zero;
		std::fill( tocmap, tocmap + TOC_ENTRIES, -1 );
		std::fill( toctime, toctime + TOC_ENTRIES, mad_timer_zero );
		memset( &xingtag, 0, sizeof(xingtag) );
	}
	~madlib_t()
	{
		mad_synth_finish( &Synth );
		mad_frame_finish( &Frame );
		mad_stream_finish( &Stream );
	}

	unsigned char inbuf[INPUT_BUFFER_SIZE];
	unsigned char outbuf[OUTPUT_BUFFER_SIZE];
	int outpos = 0;
	int outleft = 0;

	mad_stream Stream;
	mad_frame Frame;
	mad_synth Synth;
	// Start time of the frame most recently decoded.
	mad_timer_t Timer;

	// The clock holds the true start time of the current frame: decoding has
	// run on from the start or from a seek-table entry. Only then are frames
	// recorded in the seek table.
	bool bClockExact = true;
	// File offset and start time of the first frame decoded in each percent of
	// length; -1 = unknown.
	int tocmap[TOC_ENTRIES];
	mad_timer_t toctime[TOC_ENTRIES];
	// File offset of inbuf[0].
	int inbuf_filepos = 0;
	int filesize = 0;
	// File offset of the first audio frame.
	int header_bytes = 0;
	bool first_frame = true;

	bool has_xing = false;
	xing xingtag;

	int length = -1;
	mad_timer_t framelength;
	int bitrate = -1;
};

RageSoundReader_MP3::RageSoundReader_MP3(): SampleRate( 0 ), Channels( 0 ), mad( new madlib_t ) {}

RageSoundReader_MP3::~RageSoundReader_MP3()
{
	delete mad;
}

int RageSoundReader_MP3::fill_buffer()
{
	int iKept = 0;
	if( mad->Stream.next_frame != nullptr )
	{
		iKept = (int) (mad->Stream.bufend - mad->Stream.next_frame);
		memmove( mad->inbuf, mad->Stream.next_frame, iKept );
		mad->inbuf_filepos += (int) (mad->Stream.next_frame - mad->inbuf);
	}

	const bool bWasAtEOF = m_File.AtEOF();
	const int iSpace = INPUT_BUFFER_SIZE - MAD_BUFFER_GUARD - iKept;
	int iRead = iSpace > 0 ? m_File.Read( mad->inbuf + iKept, iSpace ) : 0;
	if( iRead == -1 )
	{
		SetError( m_File.GetError() );
		return -1;
	}

	// libmad needs zero guard bytes after the last frame to decode it.
	if( m_File.AtEOF() && !bWasAtEOF )
	{
		memset( mad->inbuf + iKept + iRead, 0, MAD_BUFFER_GUARD );
		iRead += MAD_BUFFER_GUARD;
	}

	if( iRead == 0 )
		return 0;

	mad_stream_buffer( &mad->Stream, mad->inbuf, iKept + iRead );
	return iRead;
}

int RageSoundReader_MP3::get_this_frame_byte() const
{
	int iRet = mad->inbuf_filepos;
	if( mad->Stream.this_frame != nullptr )
		iRet += (int) (mad->Stream.this_frame - mad->inbuf);
	return iRet;
}

bool RageSoundReader_MP3::handle_first_frame()
{
	xing_parse( mad->xingtag, mad->Stream.anc_ptr, mad->Stream.anc_bitlen );
	// An Info header is played as audio; so is a Xing header that lacks a
	// usable frame count, since its length and bitrate could not be divided by.
	if( mad->xingtag.bIsInfo || !(mad->xingtag.flags & XING_FRAMES) || mad->xingtag.frames == 0 )
		return false;

	mad_timer_t t = mad->Frame.header.duration;
	mad_timer_multiply( &t, (signed long) std::min<unsigned long>( mad->xingtag.frames, INT32_MAX ) );
	const long iLength = mad_timer_count( t, MAD_UNITS_MILLISECONDS );
	const int iHeaderBytes = std::max( mad->header_bytes, get_this_frame_byte() );
	if( iLength <= 0 || iLength > INT32_MAX )
		return false;
	const float fBitrate = (float) ((mad->filesize - iHeaderBytes) * 8.0f) / ((float) iLength / 1000);
	// The estimate seek divides by bytes per millisecond.
	if( !(fBitrate >= 8000.0f && fBitrate < 2e9f) )
		return false;

	mad->header_bytes = iHeaderBytes;
	mad->has_xing = true;
	mad->length = (int) iLength;
	mad->bitrate = (int) fBitrate;
	return true;
}

void RageSoundReader_MP3::fill_frame_index_cache()
{
	if( !mad->bClockExact || mad->length <= 0 )
		return;

	const int64_t iMS = mad_timer_count( mad->Timer, MAD_UNITS_MILLISECONDS );
	const int64_t iPercent = iMS * 100 / mad->length;
	if( iPercent < 0 || iPercent >= TOC_ENTRIES || mad->tocmap[iPercent] != -1 )
		return;
	mad->tocmap[iPercent] = get_this_frame_byte();
	mad->toctime[iPercent] = mad->Timer;
}

int RageSoundReader_MP3::do_mad_frame_decode( bool bHeadersOnly )
{
	int iBytesRead = 0;
	for( ;; )
	{
		int ret;
		if( bHeadersOnly && !mad->first_frame )
			ret = mad_header_decode( &mad->Frame.header, &mad->Stream );
		else
			ret = mad_frame_decode( &mad->Frame, &mad->Stream );

		if( ret == -1 )
		{
			const mad_error err = mad->Stream.error;
			if( err == MAD_ERROR_BUFLEN || err == MAD_ERROR_BUFPTR )
			{
				if( iBytesRead > MAX_BYTES_WITHOUT_FRAME )
				{
					SetError( "Can't find data" );
					return -1;
				}
				const int iGot = fill_buffer();
				if( iGot <= 0 )
					return iGot;
				iBytesRead += iGot;
				continue;
			}
			if( err == MAD_ERROR_LOSTSYNC )
			{
				// Tags are not frames: skip them whole, and they do not count
				// toward the limit.
				const long iTagSize = id3_tag_query( mad->Stream.this_frame, (long) (mad->Stream.bufend - mad->Stream.this_frame) );
				if( iTagSize )
				{
					mad_stream_skip( &mad->Stream, iTagSize );
					iBytesRead -= (int) std::min<long>( iTagSize, INT32_MAX / 2 );
				}
				continue;
			}
			if( err == MAD_ERROR_BADDATAPTR )
			{
				// The first frames after a seek lack their reservoir data.
			}
			else if( err == MAD_ERROR_BADCRC )
			{
				mad_frame_mute( &mad->Frame );
				mad_synth_mute( &mad->Synth );
				continue;
			}
			else if( MAD_RECOVERABLE( err ) )
				continue;
			else
			{
				SetError( mad_stream_errorstr( &mad->Stream ) );
				return -1;
			}
		}

		if( mad->first_frame )
		{
			if( handle_first_frame() )
				continue;
			mad->first_frame = false;
			mad->Timer = mad_timer_zero;
			mad->header_bytes = get_this_frame_byte();
		}
		else
			mad_timer_add( &mad->Timer, mad->Frame.header.duration );

		fill_frame_index_cache();
		return 1;
	}
}

void RageSoundReader_MP3::synth_output()
{
	mad->outpos = mad->outleft = 0;
	if( (int) MAD_NCHANNELS( &mad->Frame.header ) != Channels )
		return;

	mad_synth_frame( &mad->Synth, &mad->Frame );
	const mad_pcm &pcm = mad->Synth.pcm;
	int16_t *pOut = (int16_t *) mad->outbuf;
	for( int i = 0; i < pcm.length; ++i )
		for( int c = 0; c < pcm.channels; ++c )
			pOut[mad->outleft++] = scale( pcm.samples[c][i] );
	mad->outleft *= sizeof(int16_t);
}

SoundReader_FileReader::OpenResult RageSoundReader_MP3::Open( const CStdString &sFilename )
{
	m_sFilename = sFilename;
	if( !m_File.Open( sFilename ) )
	{
		SetError( ssprintf( "Couldn't open file: %s", m_File.GetError().c_str() ) );
		return OPEN_FAILED;
	}

	// Lengths, estimates and seeks all lean on the size. A file driver that
	// cannot tell it fails this one file, not the program.
	mad->filesize = m_File.GetFileSize();
	if( mad->filesize == -1 )
	{
		SetError( ssprintf( "Couldn't get the size of the file: %s", m_File.GetError().c_str() ) );
		return OPEN_FAILED;
	}
	mad->outpos = 0;

	const int ret = do_mad_frame_decode();
	if( ret == -1 )
	{
		SetError( GetError() + " (not an MP3 stream?)" );
		return OPEN_UNKNOWN_FORMAT;
	}
	if( ret == 0 )
	{
		SetError( "Failed to read any data at all" );
		return OPEN_UNKNOWN_FORMAT;
	}

	if( mad->bitrate == -1 )
		mad->bitrate = (int) mad->Frame.header.bitrate;
	SampleRate = (int) mad->Frame.header.samplerate;
	mad->framelength = mad->Frame.header.duration;
	Channels = mad->Frame.header.mode == MAD_MODE_SINGLE_CHANNEL ? 1 : 2;

	// The first frame's samples are the first ones read.
	synth_output();

	if( mad->length == -1 && mad->bitrate / 8 > 0 )
		mad->length = (int) ((float) (mad->filesize - mad->header_bytes) / (float) (mad->bitrate / 8) * 1000);
	// The length was not known while the first frame decoded: record it now.
	fill_frame_index_cache();

	return OPEN_OK;
}

int RageSoundReader_MP3::Read( char *pBuf, unsigned iLen )
{
	ASSERT( (iLen % (sizeof(int16_t) * 2)) == 0 );
	int iBytesRead = 0;
	while( iLen > 0 )
	{
		if( mad->outleft > 0 )
		{
			if( Channels == 2 )
			{
				const int iCopy = std::min( mad->outleft, (int) std::min<unsigned>( iLen, INT32_MAX ) );
				memcpy( pBuf, mad->outbuf + mad->outpos, iCopy );
				mad->outpos += iCopy;
				mad->outleft -= iCopy;
				pBuf += iCopy;
				iLen -= iCopy;
				iBytesRead += iCopy;
			}
			else
			{
				// Each mono sample goes out as left and right.
				const int iSamples = std::min<int>( mad->outleft / 2, iLen / 4 );
				const int16_t *pIn = (const int16_t *) (mad->outbuf + mad->outpos);
				int16_t *pOut = (int16_t *) pBuf;
				for( int i = 0; i < iSamples; ++i )
					pOut[i*2] = pOut[i*2+1] = pIn[i];
				mad->outpos += iSamples * 2;
				mad->outleft -= iSamples * 2;
				pBuf += iSamples * 4;
				iLen -= iSamples * 4;
				iBytesRead += iSamples * 4;
			}
			continue;
		}

		const int ret = do_mad_frame_decode();
		if( ret == 0 )
			break;
		if( ret == -1 )
			return -1;
		synth_output();
	}
	return iBytesRead;
}

void RageSoundReader_MP3::MADLIB_rewind()
{
	m_File.Seek( 0 );
	mad_frame_mute( &mad->Frame );
	mad_synth_mute( &mad->Synth );
	mad->Timer = mad_timer_zero;
	mad->outpos = mad->outleft = 0;
	mad_stream_finish( &mad->Stream );
	mad_stream_init( &mad->Stream );
	mad->inbuf_filepos = 0;
	mad->first_frame = true;
	mad->bClockExact = true;
}

void RageSoundReader_MP3::seek_stream_to_byte( int iByte )
{
	if( m_File.Seek( iByte ) == -1 )
	{
		// Decoding goes on from where the file stands.
		SetError( m_File.GetError() );
		return;
	}
	mad_frame_mute( &mad->Frame );
	mad_synth_mute( &mad->Synth );
	mad_stream_finish( &mad->Stream );
	mad_stream_init( &mad->Stream );
	mad->outpos = mad->outleft = 0;
	mad->inbuf_filepos = iByte;
	mad->bClockExact = false;
	if( mad->tocmap[0] != -1 )
		mad->first_frame = iByte <= mad->tocmap[0];
}

int RageSoundReader_MP3::bytes_per_ms() const
{
	return (mad->bitrate / 8) / 1000;
}

int RageSoundReader_MP3::SetPosition_Fast( int iMS )
{
	if( iMS <= 0 )
	{
		MADLIB_rewind();
		return 0;
	}
	if( mad->has_xing )
		return SetPosition_xing( iMS );
	// Too low a bitrate to estimate from: seek exactly instead.
	if( bytes_per_ms() <= 0 )
		return SetPosition_Accurate( iMS );
	return SetPosition_estimate( iMS );
}

int RageSoundReader_MP3::SetPosition_estimate( int iMS )
{
	// Land two frames early: the first primes the bit reservoir.
	const int iFrameMS = (int) mad_timer_count( mad->framelength, MAD_UNITS_MILLISECONDS );
	const int iTarget = std::max( iMS - 2 * iFrameMS, 0 );
	seek_stream_to_byte( mad->header_bytes + iTarget * bytes_per_ms() );

	for( int i = 0; i < 2; ++i )
	{
		const int ret = do_mad_frame_decode();
		if( ret < 0 )
			return ret;
		// The first frame's bitrate can be far above a VBR file's average,
		// putting the estimate past the end of a file that does reach iMS.
		if( ret == 0 )
			return SetPosition_Accurate( iMS );
	}
	synth_output();
	mad->outleft = 0;

	const int iPos = (get_this_frame_byte() - mad->header_bytes) / bytes_per_ms();
	mad->Timer = TimerFromMS( iPos );
	return iPos;
}

int RageSoundReader_MP3::SetPosition_xing( int iMS )
{
	ASSERT( mad->has_xing );
	const int64_t iPercent = int64_t( iMS ) * 100 / mad->length;
	if( iPercent < 0 )
		return iMS;
	const int64_t iByte = iPercent < 100 ? int64_t( mad->xingtag.toc[iPercent] ) * mad->filesize / 256 : 2000000000;

	seek_stream_to_byte( (int) std::max<int64_t>( iByte - 4096, 0 ) );
	do
	{
		const int ret = do_mad_frame_decode();
		if( ret <= 0 )
			return ret;
	} while( get_this_frame_byte() < iByte );
	synth_output();

	// Near the target, not on it: the clock is not exact.
	mad->Timer = TimerFromMS( (int) (int64_t( mad->length ) * iPercent / 100) );
	return iMS;
}

bool RageSoundReader_MP3::seek_to_table_entry( int iEntry )
{
	// Start early enough that the bit reservoir (up to 511 bytes) and the
	// overlap of the frame before the entry are decoded again, so what
	// follows matches a decode from the start exactly.
	const int LEAD_IN_BYTES = 8192;
	const int iByte = mad->tocmap[iEntry];
	seek_stream_to_byte( std::max( iByte - LEAD_IN_BYTES, 0 ) );
	do
	{
		if( do_mad_frame_decode() <= 0 )
			return false;
		synth_output();
	} while( get_this_frame_byte() < iByte );

	if( get_this_frame_byte() != iByte )
		return false;
	mad->Timer = mad->toctime[iEntry];
	mad->bClockExact = true;
	return true;
}

int RageSoundReader_MP3::SetPosition_Accurate( int iMS )
{
	if( iMS <= 0 )
	{
		MADLIB_rewind();
		return 0;
	}

	const mad_timer_t desired = TimerFromMS( iMS );

	// Go on from the current frame when it is exact, at or before the target
	// and its output is at hand; else from the latest seek-table entry at or
	// before the target; else from the start.
	bool bHaveFrame = mad->bClockExact && !mad->first_frame &&
		mad_timer_compare( mad->Timer, desired ) <= 0 && mad->outpos + mad->outleft > 0;
	if( bHaveFrame )
	{
		mad->outleft += mad->outpos;
		mad->outpos = 0;
	}
	else
	{
		int iEntry = TOC_ENTRIES - 1;
		while( iEntry > 0 && (mad->tocmap[iEntry] == -1 || mad_timer_compare( mad->toctime[iEntry], desired ) > 0) )
			--iEntry;
		bHaveFrame = iEntry > 0 && seek_to_table_entry( iEntry );
		if( !bHaveFrame )
			MADLIB_rewind();
	}

	bool bDecoded = false;
	for( int iRound = 0; !bHaveFrame || mad_timer_compare( desired, TimerSum( mad->Timer, mad->framelength ) ) >= 0; ++iRound )
	{
		// Synthesize the frame before the target's, so the filter bank
		// carries into it.
		if( bHaveFrame && iRound > 0 )
		{
			const mad_timer_t next_end = TimerSum( TimerSum( mad->Timer, mad->framelength ), mad->framelength );
			if( mad_timer_compare( desired, next_end ) < 0 )
				synth_output();
		}
		const int ret = do_mad_frame_decode();
		if( ret <= 0 )
			return ret;
		bHaveFrame = true;
		bDecoded = true;
	}
	if( bDecoded )
		synth_output();

	mad_timer_t skip = mad->Timer;
	mad_timer_negate( &skip );
	mad_timer_add( &skip, desired );
	const int iSkipFrames = (int) mad_timer_count( skip, (mad_units) SampleRate );
	const int iSkipBytes = std::min( std::max( iSkipFrames, 0 ) * Channels * (int) sizeof(int16_t), mad->outleft );
	mad->outpos += iSkipBytes;
	mad->outleft -= iSkipBytes;
	return iMS;
}

int RageSoundReader_MP3::GetLengthInternal( bool bFast ) const
{
	// Measured on a copy, so this reader keeps its position.
	RageSoundReader_MP3 *pCopy = (RageSoundReader_MP3 *) Copy();
	if( pCopy == nullptr )
		return -1;
	const int iRet = pCopy->GetLengthConst( bFast );
	if( iRet == -1 )
		SetError( pCopy->GetError() );
	delete pCopy;
	return iRet;
}

int RageSoundReader_MP3::GetLengthConst( bool bFast )
{
	// A middle frame at the first frame's bitrate: the stream looks constant
	// and the size-based estimate holds.
	seek_stream_to_byte( mad->filesize / 2 );
	if( mad->length != -1 && do_mad_frame_decode( true ) == 1 && (int) mad->Frame.header.bitrate == mad->bitrate )
		return mad->length;

	if( bFast )
	{
		SetError( "Can't estimate file length" );
		return -1;
	}

	MADLIB_rewind();
	int ret;
	while( (ret = do_mad_frame_decode( true )) == 1 )
		;
	if( ret == -1 )
		return -1;

	return (int) mad_timer_count( TimerSum( mad->Timer, mad->framelength ), MAD_UNITS_MILLISECONDS );
}

SoundReader *RageSoundReader_MP3::Copy() const
{
	RageSoundReader_MP3 *pRet = new RageSoundReader_MP3;
	pRet->m_sFilename = m_sFilename;
	if( !pRet->m_File.Open( m_sFilename ) )
	{
		SetError( ssprintf( "Couldn't open file: %s", pRet->m_File.GetError().c_str() ) );
		delete pRet;
		return nullptr;
	}

	pRet->mad->filesize = mad->filesize;
	pRet->mad->bitrate = mad->bitrate;
	pRet->SampleRate = SampleRate;
	pRet->mad->framelength = mad->framelength;
	pRet->Channels = Channels;
	pRet->mad->length = mad->length;
	// The seek table holds for the same file and keeps exact seeks short.
	std::copy( mad->tocmap, mad->tocmap + TOC_ENTRIES, pRet->mad->tocmap );
	std::copy( mad->toctime, mad->toctime + TOC_ENTRIES, pRet->mad->toctime );
	return pRet;
}
