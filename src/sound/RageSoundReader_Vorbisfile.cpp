#include "core/global.h"
#include "sound/RageSoundReader_Vorbisfile.h"
#include "files/RageFile.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include <algorithm>
#include <cerrno>
#include <climits>
#include <vorbis/vorbisfile.h>

namespace
{
size_t OggRead( void *ptr, size_t size, size_t nmemb, void *datasource )
{
	RageFileBasic *f = (RageFileBasic *) datasource;
	if( size == 0 )
		return 0;
	const int iRet = f->Read( ptr, size * nmemb );
	if( iRet == -1 )
	{
		// vorbisfile tells a read error from the end of the file by errno.
		errno = EIO;
		return 0;
	}
	return iRet / size;
}

int OggSeek( void *datasource, ogg_int64_t offset, int whence )
{
	if( offset < INT_MIN || offset > INT_MAX )
		return -1;
	RageFileBasic *f = (RageFileBasic *) datasource;
	return f->Seek( (int) offset, whence ) == -1 ? -1 : 0;
}

int OggClose( void *datasource )
{
	delete (RageFileBasic *) datasource;
	return 0;
}

long OggTell( void *datasource )
{
	return ((RageFileBasic *) datasource)->Tell();
}

CStdString OggErrorText( int iError )
{
	switch( iError )
	{
	case OV_EREAD: return "Read error";
	case OV_EFAULT: return "Internal error";
	case OV_EIMPL: return "Feature not implemented";
	case OV_EINVAL: return "Invalid argument";
	case OV_ENOTVORBIS: return "Not Vorbis data";
	case OV_EBADHEADER: return "Invalid Vorbis bitstream header";
	case OV_EVERSION: return "Vorbis version mismatch";
	case OV_ENOTAUDIO: return "OV_ENOTAUDIO";
	case OV_EBADPACKET: return "OV_EBADPACKET";
	case OV_EBADLINK: return "Link corrupted";
	case OV_ENOSEEK: return "Stream is not seekable";
	default: return ssprintf( "unknown error %i", iError );
	}
}

CStdString FormatOggError( const char *szMessage, int iError )
{
	return ssprintf( "%s (%s)", szMessage, OggErrorText( iError ).c_str() );
}
}

RageSoundReader_Vorbisfile::RageSoundReader_Vorbisfile():
	vf( nullptr ), m_bEOF( false ), m_iReadOffset( 0 ), m_iChannels( 0 ) {}

RageSoundReader_Vorbisfile::~RageSoundReader_Vorbisfile()
{
	if( vf != nullptr )
		ov_clear( vf );
	delete vf;
}

SoundReader_FileReader::OpenResult RageSoundReader_Vorbisfile::Open( const CStdString &sFilename )
{
	m_sFilename = sFilename;
	RageFile *pFile = new RageFile;
	if( !pFile->Open( sFilename ) )
	{
		SetError( ssprintf( "ogg: opening \"%s\" failed: %s", sFilename.c_str(), pFile->GetError().c_str() ) );
		delete pFile;
		return OPEN_FAILED;
	}
	return OpenDecoder( pFile );
}

SoundReader_FileReader::OpenResult RageSoundReader_Vorbisfile::OpenDecoder( RageFileBasic *pFile )
{
	vf = new OggVorbis_File;
	memset( vf, 0, sizeof(*vf) );

	ov_callbacks callbacks;
	callbacks.read_func = OggRead;
	callbacks.seek_func = OggSeek;
	callbacks.close_func = OggClose;
	callbacks.tell_func = OggTell;

	const int ret = ov_open_callbacks( pFile, vf, nullptr, 0, callbacks );
	if( ret < 0 )
	{
		// On failure vorbisfile leaves the data source to us.
		SetError( FormatOggError( "ov_open failed", ret ) );
		delete pFile;
		SAFE_DELETE( vf );
		return ret == OV_ENOTVORBIS ? OPEN_UNKNOWN_FORMAT : OPEN_FAILED;
	}

	m_bEOF = false;
	// Opening a chained file whose first link is short leaves vorbisfile at
	// its last link (the length counts every link): start from the first.
	if( ov_seekable( vf ) && ov_pcm_tell( vf ) != 0 )
	{
		const int iSeek = ov_pcm_seek( vf, 0 );
		if( iSeek < 0 && LOG )
			LOG->Warn( "%s", FormatOggError( ssprintf( "ogg: \"%s\" cannot be read from its start", m_sFilename.c_str() ).c_str(), iSeek ).c_str() );
	}
	m_iReadOffset = ov_pcm_tell( vf );
	const vorbis_info *vi = ov_info( vf, -1 );
	m_iChannels = vi ? vi->channels : 0;
	// Everything downstream takes one or two channels.
	if( m_iChannels < 1 || m_iChannels > 2 )
	{
		SetError( ssprintf( "Unsupported channel count %i", m_iChannels ) );
		ov_clear( vf );
		SAFE_DELETE( vf );
		return OPEN_FAILED;
	}
	return OPEN_OK;
}

int RageSoundReader_Vorbisfile::GetLength() const
{
	const double fLength = ov_time_total( vf, -1 );
	// The library refuses the query for a stream it cannot seek, which a
	// file can be: the length is unknown then, not a reason to stop.
	if( fLength < 0 )
	{
		SetError( FormatOggError( "ov_time_total failed", (int) fLength ) );
		return -1;
	}
	return (int) (fLength * 1000);
}

int RageSoundReader_Vorbisfile::GetSampleRate() const
{
	ASSERT( vf );
	const vorbis_info *vi = ov_info( vf, -1 );
	ASSERT( vi != NULL );
	return (int) vi->rate;
}

int RageSoundReader_Vorbisfile::SetPosition( int iMS )
{
	m_bEOF = false;
	const int64_t iFrame = int64_t( GetSampleRate() ) * iMS / 1000;
	const int ret = ov_pcm_seek( vf, iFrame );
	if( ret == OV_EINVAL )
	{
		// Beyond the end.
		m_bEOF = true;
		return 0;
	}
	if( ret < 0 )
	{
		SetError( FormatOggError( "ogg: SetPosition failed", ret ) );
		return -1;
	}
	m_iReadOffset = ov_pcm_tell( vf );
	return iMS;
}

int RageSoundReader_Vorbisfile::Read( char *pBuf, unsigned iLen )
{
	int iBytesRead = 0;
	const int iBytesPerFrame = m_iChannels * (int) sizeof(int16_t);
	int iLeft = (int) std::min<unsigned>( iLen, INT32_MAX );
	while( iLeft >= iBytesPerFrame && !m_bEOF )
	{
		const int64_t iPos = ov_pcm_tell( vf );
		if( iPos < m_iReadOffset )
		{
			if( LOG )
				LOG->Trace( "p ahead %p %i < %i, we're ahead by %i", (void *) this, (int) iPos, (int) m_iReadOffset, (int) (m_iReadOffset - iPos) );
			m_iReadOffset = iPos;
		}

		if( iPos > m_iReadOffset )
		{
			// The stream skipped samples: the gap plays as silence.
			const int64_t iFrames = std::min<int64_t>( iPos - m_iReadOffset, iLeft / iBytesPerFrame );
			const int iBytes = (int) iFrames * iBytesPerFrame;
			memset( pBuf, 0, iBytes );
			pBuf += iBytes;
			iLeft -= iBytes;
			iBytesRead += iBytes;
			m_iReadOffset += iFrames;
			continue;
		}

		int iBitstream = 0;
		const long ret = ov_read( vf, pBuf, iLeft, 0, 2, 1, &iBitstream );

		// A file whose links change channel count ends here as a decoding
		// error of its sound: it comes from a song folder, and must not
		// stop the game.
		const vorbis_info *vi = ov_info( vf, -1 );
		if( vi != nullptr && vi->channels != m_iChannels )
		{
			SetError( ssprintf( "File \"%s\" changes channel count from %i to %i; not supported", m_sFilename.c_str(), m_iChannels, vi->channels ) );
			return -1;
		}

		if( ret == OV_HOLE )
			continue;
		if( ret == OV_EBADLINK )
		{
			SetError( "Read: OV_EBADLINK" );
			return -1;
		}
		if( ret < 0 )
		{
			SetError( FormatOggError( "ogg: read failed", (int) ret ) );
			return -1;
		}
		if( ret == 0 )
		{
			m_bEOF = true;
			break;
		}

		pBuf += ret;
		iLeft -= (int) ret;
		iBytesRead += (int) ret;
		m_iReadOffset += ret / iBytesPerFrame;
	}
	return iBytesRead;
}

SoundReader *RageSoundReader_Vorbisfile::Copy() const
{
	// The copy starts at the beginning of the stream.
	RageSoundReader_Vorbisfile *pRet = new RageSoundReader_Vorbisfile;
	if( pRet->Open( m_sFilename ) != OPEN_OK )
	{
		SetError( pRet->GetError() );
		delete pRet;
		return nullptr;
	}
	return pRet;
}
