/*
 * Parses the chunks of a RIFF WAVE file and streams its samples as interleaved 16-bit PCM. Open
 * walks the chunk list into one WavData and picks a WavReader subclass by format tag; length, seek
 * and read calls then go to that reader, and its errors are copied outward. The reader works
 * through references to the outer object's file, path and WavData, so the file position is shared
 * state, and Init must leave it at the start of the sample data before the first Read. Read gives
 * 0 at the end of the data and -1 on error, while SetPosition answers 0 for a position at or past
 * the end.
 */
#include "core/global.h"
#include "sound/RageSoundReader_WAV.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include <algorithm>

namespace
{
CStdString ReadFixedString( RageFileBasic &f, int iSize, CStdString &sError )
{
	// An earlier error makes this return an empty string without reading, so callers can chain
	// reads and check sError once.
	if( !sError.empty() )
		return CStdString();
	CStdString s( iSize, '\0' );
	ReadExact( f, &s[0], iSize, sError );
	return s;
}
}

// Holds references, not copies: the object that owns the file, path and WavData must outlive this
// reader and must not move.
class WavReader
{
public:
	WavReader( RageFileBasic &f, const CStdString &sPath, const WavData &data ): m_File( f ), m_sPath( sPath ), m_WavData( data ) {}
	virtual ~WavReader() {}
	virtual int Read( char *pBuf, int iLen ) = 0;
	virtual int GetLength() const = 0;
	virtual bool Init() = 0;
	virtual int SetPosition( int iMS ) = 0;
	const CStdString &GetError() const { return m_sError; }

protected:
	// Bytes of sample data left before the end of the data chunk.
	int BytesLeftInData() const
	{
		// Goes negative when a read has run past the chunk, as an ADPCM header cut off by the
		// chunk's end can do; the clamp reports that as no data.
		const int iLeft = m_WavData.m_iDataChunkSize - (m_File.Tell() - m_WavData.m_iDataChunkPos);
		return std::max( iLeft, 0 );
	}
	void SeekToDataEnd() { m_File.Seek( m_WavData.m_iDataChunkPos + m_WavData.m_iDataChunkSize ); }

	RageFileBasic &m_File;
	const CStdString &m_sPath;
	const WavData &m_WavData;
	CStdString m_sError;
};

namespace
{
class WavReaderPCM: public WavReader
{
public:
	WavReaderPCM( RageFileBasic &f, const CStdString &sPath, const WavData &data ): WavReader( f, sPath, data ) {}

	bool Init()
	{
		if( m_WavData.m_iBitsPerSample != 8 && m_WavData.m_iBitsPerSample != 16 )
		{
			m_sError = ssprintf( "Unsupported sample size %i", m_WavData.m_iBitsPerSample );
			return false;
		}
		// Open leaves the file position after the last chunk it walked, so it has to be brought
		// back to the samples.
		m_File.Seek( m_WavData.m_iDataChunkPos );
		return true;
	}

	int Read( char *pBuf, int iLen )
	{
		const bool b8Bit = m_WavData.m_iBitsPerSample == 8;
		// Each 8-bit file byte becomes two output bytes.
		int iWant = b8Bit ? iLen / 2 : iLen;
		// Stops at the chunk's end, so that chunks following the samples are not played as sound.
		iWant = std::min( iWant, BytesLeftInData() );
		const int iGot = m_File.Read( pBuf, iWant );
		if( iGot == -1 )
		{
			m_sError = m_File.GetError();
			return -1;
		}

		// A 16-bit sample needs two bytes, so an odd last byte is left out of the count.
		if( !b8Bit )
			return iGot & ~1;

		// Widen from the last byte to the first, so it can be done in place.
		int16_t *pOut = (int16_t *) pBuf;
		const uint8_t *pIn = (const uint8_t *) pBuf;
		// Output i covers bytes 2i and 2i+1, which overlap only inputs already converted. The
		// scale maps 0 to -32768, 128 to 128 and 255 to 32767.
		for( int i = iGot - 1; i >= 0; --i )
			pOut[i] = (int16_t) (pIn[i] * 65535 / 255 - 32768);
		return iGot * 2;
	}

	// Cannot be zero after Init: Open demands at least 4000 Hz and one channel, and Init demands 8
	// or 16 bits. GetLength and SetPosition divide by it.
	int BytesPerSecond() const { return m_WavData.m_iSampleRate * m_WavData.m_iChannels * m_WavData.m_iBitsPerSample / 8; }

	int GetLength() const
	{
		return (int) (int64_t( m_WavData.m_iDataChunkSize ) * 1000 / BytesPerSecond());
	}

	int SetPosition( int iMS )
	{
		iMS = std::max( iMS, 0 );
		const int64_t iBytesPerSecond = BytesPerSecond();
		const int iFrameSize = m_WavData.m_iChannels * m_WavData.m_iBitsPerSample / 8;
		int64_t iOffset = int64_t( iMS ) * iBytesPerSecond / 1000;
		// Rounds to a whole frame, since starting inside one would split a sample or swap the
		// channels. At 44100 Hz, 16-bit stereo, 3 ms is byte 529, which becomes 528.
		iOffset = iFrameSize * ((iOffset + iFrameSize / 2) / iFrameSize);

		if( iOffset >= m_WavData.m_iDataChunkSize )
		{
			SeekToDataEnd();
			return 0;
		}
		m_File.Seek( m_WavData.m_iDataChunkPos + (int) iOffset );
		// Rounded to the nearest ms: truncating could answer 0 ("at the end")
		// for a small request.
		return (int) ((iOffset * 1000 + iBytesPerSecond / 2) / iBytesPerSecond);
	}
};

// Decodes one block at a time into m_aBuffer and serves reads from there. A block starts with a
// 7-byte header per channel holding its first two frames; the rest is 4-bit codes, one per sample.
class WavReaderADPCM: public WavReader
{
public:
	WavReaderADPCM( RageFileBasic &f, const CStdString &sPath, const WavData &data ):
		WavReader( f, sPath, data ), m_iFramesPerBlock( 0 ), m_iBufferAvail( 0 ), m_iBufferUsed( 0 ) {}

	bool Init()
	{
		if( m_WavData.m_iBitsPerSample != 4 )
		{
			m_sError = ssprintf( "Unsupported ADPCM sample size %i", m_WavData.m_iBitsPerSample );
			return false;
		}

		m_File.Seek( m_WavData.m_iExtraFmtPos );
		m_iFramesPerBlock = (int16_t) ReadLE16( m_File, m_sError );
		const int16_t iNumCoef = (int16_t) ReadLE16( m_File, m_sError );
		if( !m_sError.empty() )
			return false;

		// Formats the block decoder cannot walk are refused here rather than
		// divided by or overrun later.
		if( iNumCoef <= 0 )
		{
			m_sError = ssprintf( "Invalid ADPCM coefficient count %i", iNumCoef );
			return false;
		}
		// The block header alone yields two frames, and the decoder stores both without checking
		// the buffer's size.
		if( m_iFramesPerBlock < 2 )
		{
			m_sError = ssprintf( "Invalid ADPCM frames per block %i", m_iFramesPerBlock );
			return false;
		}
		// Keeps the size of m_aBlock from going negative, and keeps the block align, a divisor in
		// GetLength, above zero.
		if( m_WavData.m_iBlockAlign < HeaderSize() )
		{
			m_sError = ssprintf( "Invalid ADPCM block align %i", m_WavData.m_iBlockAlign );
			return false;
		}

		for( int i = 0; i < iNumCoef; ++i )
		{
			m_aCoef1.push_back( (int16_t) ReadLE16( m_File, m_sError ) );
			m_aCoef2.push_back( (int16_t) ReadLE16( m_File, m_sError ) );
		}
		if( !m_sError.empty() )
			return false;

		m_aBuffer.resize( m_WavData.m_iChannels * m_iFramesPerBlock );
		m_aBlock.resize( m_WavData.m_iBlockAlign - HeaderSize() );
		SetEmpty();
		m_File.Seek( m_WavData.m_iDataChunkPos );
		return true;
	}

	int Read( char *pBuf, int iLen )
	{
		int iGot = 0;
		while( iGot < iLen )
		{
			// Refills only when the buffer is used up. A successful decode that leaves nothing
			// available marks the end of the data.
			if( m_iBufferUsed == m_iBufferAvail && !DecodeADPCMBlock() )
				return -1;
			if( m_iBufferAvail == 0 )
				break;
			const int iCopy = std::min( iLen - iGot, m_iBufferAvail - m_iBufferUsed );
			memcpy( pBuf + iGot, (const char *) m_aBuffer.data() + m_iBufferUsed, iCopy );
			m_iBufferUsed += iCopy;
			iGot += iCopy;
		}
		return iGot;
	}

	int GetLength() const
	{
		const int iChannels = m_WavData.m_iChannels;
		const int iBlocks = m_WavData.m_iDataChunkSize / m_WavData.m_iBlockAlign;
		const int iRemainder = m_WavData.m_iDataChunkSize % m_WavData.m_iBlockAlign;
		int64_t iFrames = int64_t( iBlocks ) * m_iFramesPerBlock;
		// A short last block gives two frames from its header plus two samples per byte. In
		// stereo, 114 bytes are 14 of header and 100 of codes, so 100 * 2 / 2 + 2 = 102 frames. A
		// header with nothing after it counts for nothing, as in the decoder.
		if( iRemainder > HeaderSize() )
			iFrames += (iRemainder - HeaderSize()) * 2 / iChannels + 2;
		return (int) (iFrames * 1000 / m_WavData.m_iSampleRate);
	}

	// Blocks can only be decoded from their header, so this seeks to the block holding the frame,
	// decodes it and skips within it. At 44100 Hz, stereo, with 500 frames per block, 25 ms is
	// frame 1102: block 2, then 102 frames or 408 bytes in.
	int SetPosition( int iMS )
	{
		iMS = std::max( iMS, 0 );
		const int64_t iFrame = int64_t( m_WavData.m_iSampleRate ) * iMS / 1000;
		SetEmpty();
		const int64_t iBlock = iFrame / m_iFramesPerBlock;
		const int64_t iBlockStart = iBlock * m_WavData.m_iBlockAlign;
		// A start equal to the chunk size passes here; the decode then yields nothing and the skip
		// check below reports the end.
		if( iBlockStart > m_WavData.m_iDataChunkSize )
		{
			SetEnd();
			return 0;
		}

		m_File.Seek( m_WavData.m_iDataChunkPos + (int) iBlockStart );
		if( !DecodeADPCMBlock() )
			return -1;

		const int64_t iSkipBytes = (iFrame - iBlock * m_iFramesPerBlock) * m_WavData.m_iChannels * sizeof(int16_t);
		// Landing on the end of the decoded data is the end of the stream.
		if( iSkipBytes >= m_iBufferAvail )
		{
			SetEnd();
			return 0;
		}
		m_iBufferUsed = (int) iSkipBytes;
		return iMS;
	}

private:
	int HeaderSize() const { return 7 * m_WavData.m_iChannels; }
	void SetEmpty() { m_iBufferAvail = m_iBufferUsed = 0; }
	void SetEnd() { SetEmpty(); SeekToDataEnd(); }

	// Expects the file at a block header and, after a whole block, leaves it at the next one.
	// False means a read error; true with m_iBufferAvail at 0 means no more sound.
	bool DecodeADPCMBlock()
	{
		// A read error is never cleared: every later block fails too.
		if( !m_sError.empty() )
			return false;

		SetEmpty();
		if( BytesLeftInData() == 0 )
			return true;

		const int iChannels = m_WavData.m_iChannels;
		// Two entries are enough because Open refuses more than two channels.
		uint8_t iPredictor[2];
		int16_t iDelta[2], iSamp1[2], iSamp2[2];
		// Header fields are grouped by kind, not by channel: all predictors, then all deltas, then
		// the newer samples, then the older ones.
		for( int c = 0; c < iChannels; ++c )
			iPredictor[c] = ReadByte( m_File, m_sError );
		for( int c = 0; c < iChannels; ++c )
			iDelta[c] = (int16_t) ReadLE16( m_File, m_sError );
		for( int c = 0; c < iChannels; ++c )
			iSamp1[c] = (int16_t) ReadLE16( m_File, m_sError );
		for( int c = 0; c < iChannels; ++c )
			iSamp2[c] = (int16_t) ReadLE16( m_File, m_sError );
		if( !m_sError.empty() )
			return false;

		if( BytesLeftInData() == 0 || m_File.AtEOF() )
			return true;

		int16_t iCoef1[2], iCoef2[2];
		for( int c = 0; c < iChannels; ++c )
		{
			if( iPredictor[c] >= m_aCoef1.size() )
			{
				if( LOG )
					LOG->Trace( "%s: predictor out of range", m_sPath.c_str() );
				// Entry 0 exists because Init refuses an empty coefficient table.
				iPredictor[c] = 0;
			}
			iCoef1[c] = m_aCoef1[iPredictor[c]];
			iCoef2[c] = m_aCoef2[iPredictor[c]];
		}

		const int iWant = std::min( (int) m_aBlock.size(), BytesLeftInData() );
		const int iGot = m_File.Read( m_aBlock.data(), iWant );
		if( iGot == -1 )
		{
			m_sError = m_File.GetError();
			return false;
		}
		if( iGot == 0 )
			return true;

		// iSamp2 is the older sample, so it is output first.
		int iOut = 0;
		for( int c = 0; c < iChannels; ++c )
			m_aBuffer[iOut++] = iSamp2[c];
		for( int c = 0; c < iChannels; ++c )
			m_aBuffer[iOut++] = iSamp1[c];

		// Step multipliers in 256ths, indexed by the unsigned code: small codes shrink the step
		// and large ones grow it. A step of 100 becomes 89 after code 0 and 300 after code 8.
		static const int aAdaptation[16] = { 230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230 };
		int iNibble = 0;
		const int iNibbles = iGot * 2;
		// Starts at 2 because the header supplied two frames. The frame limit keeps iOut inside
		// m_aBuffer; the nibble limit ends a short block.
		for( int i = 2; i < m_iFramesPerBlock && iNibble < iNibbles; ++i )
		{
			for( int c = 0; c < iChannels && iNibble < iNibbles; ++c )
			{
				const uint8_t iByte = m_aBlock[iNibble / 2];
				// The high half of each byte comes first; in stereo it belongs to channel 0 and
				// the low half to channel 1.
				const int iCode = (iNibble % 2 == 0) ? (iByte >> 4) : (iByte & 0x0F);
				++iNibble;
				// Codes are 4-bit two's complement, so 15 is -1. With samples 1000 and 900,
				// coefficients 512 and -256 and a step of 16, the prediction is 1100 and the
				// result 1084.
				const int iSigned = iCode >= 8 ? iCode - 16 : iCode;

				// Two full-scale products overflow 32 bits.
				int64_t iPredict = (int64_t( iSamp1[c] ) * iCoef1[c] + int64_t( iSamp2[c] ) * iCoef2[c]) / 256 + iSigned * iDelta[c];
				iPredict = std::clamp<int64_t>( iPredict, -32768, 32767 );
				m_aBuffer[iOut++] = (int16_t) iPredict;

				iDelta[c] = (int16_t) ((aAdaptation[iCode] * iDelta[c]) / 256);
				// Without a floor the step could shrink to 0, where multiplying keeps it, and
				// later codes would have no effect.
				iDelta[c] = std::max<int16_t>( iDelta[c], 16 );
				// The history shifts in this order, or the previous sample would be lost.
				iSamp2[c] = iSamp1[c];
				iSamp1[c] = (int16_t) iPredict;
			}
		}

		m_iBufferAvail = iOut * (int) sizeof(int16_t);
		return true;
	}

	std::vector<int16_t> m_aCoef1, m_aCoef2;
	int16_t m_iFramesPerBlock;
	std::vector<int16_t> m_aBuffer;
	std::vector<uint8_t> m_aBlock;
	// Byte offsets into m_aBuffer, not sample counts; equal values mean it is used up.
	int m_iBufferAvail, m_iBufferUsed;
};
}

RageSoundReader_WAV::RageSoundReader_WAV(): m_pImpl( nullptr ) {}

RageSoundReader_WAV::~RageSoundReader_WAV()
{
	// Runs before the members are destroyed, so the file and WavData the reader refers to still
	// exist.
	delete m_pImpl;
}

// OPEN_UNKNOWN_FORMAT means the content belongs to some other reader; OPEN_FAILED means a WAVE
// file that cannot be used, or one that did not open. m_pImpl is set only after both chunks have
// been found.
SoundReader_FileReader::OpenResult RageSoundReader_WAV::Open( const CStdString &sFilename )
{
	m_sFilename = sFilename;
	if( !m_File.Open( sFilename ) )
	{
		SetError( ssprintf( "wav: opening \"%s\" failed: %s", sFilename.c_str(), m_File.GetError().c_str() ) );
		return OPEN_FAILED;
	}

	CStdString sError;
	// A file too short for the tag also fails this comparison and is reported as not being a WAV
	// file.
	if( ReadFixedString( m_File, 4, sError ) != "RIFF" )
	{
		SetError( "Not a WAV file" );
		return OPEN_UNKNOWN_FORMAT;
	}
	ReadLE32( m_File, sError );
	if( ReadFixedString( m_File, 4, sError ) != "WAVE" )
	{
		SetError( "Not a WAV file" );
		return OPEN_UNKNOWN_FORMAT;
	}

	const int64_t iFileSize = m_File.GetFileSize();
	bool bGotFormatChunk = false, bGotDataChunk = false;
	uint16_t iFormatTag = 0;
	// The two chunks may come in either order, with others skipped between them. If one is absent,
	// the walk ends when a header read fails at the end of the file.
	while( !bGotFormatChunk || !bGotDataChunk )
	{
		const CStdString sChunkID = ReadFixedString( m_File, 4, sError );
		const uint32_t iChunkSize = ReadLE32( m_File, sError );
		if( !sError.empty() )
		{
			SetError( sError );
			return OPEN_FAILED;
		}

		// Chunk bodies are padded to an even length. A length past the end of
		// the file makes the next header read fail, as it should.
		int64_t iNextChunk = (m_File.Tell() + int64_t( iChunkSize ) + 1) & ~int64_t( 1 );
		// A body at 20 of size 25 puts the next header at 46. The limit keeps a huge size from
		// seeking beyond the file, but does not go back before the current position.
		iNextChunk = std::min( iNextChunk, std::max<int64_t>( iFileSize, m_File.Tell() ) );

		if( sChunkID == "fmt " )
		{
			if( bGotFormatChunk && LOG )
				LOG->Warn( "File %s has more than one fmt chunk", m_sFilename.c_str() );
			bGotFormatChunk = true;

			iFormatTag = ReadLE16( m_File, sError );
			m_WavData.m_iChannels = (int16_t) ReadLE16( m_File, sError );
			m_WavData.m_iSampleRate = (int32_t) ReadLE32( m_File, sError );
			ReadLE32( m_File, sError ); // average bytes per second
			m_WavData.m_iBlockAlign = (int16_t) ReadLE16( m_File, sError );
			m_WavData.m_iBitsPerSample = (int16_t) ReadLE16( m_File, sError );
			m_WavData.m_iExtraFmtBytes = (int16_t) ReadLE16( m_File, sError );
			if( !sError.empty() )
			{
				SetError( sError );
				return OPEN_FAILED;
			}
			// Besides limiting the output, this protects the decoder's two-element arrays and the
			// divisions by channel count.
			if( m_WavData.m_iChannels < 1 || m_WavData.m_iChannels > 2 )
			{
				SetError( ssprintf( "Unsupported channel count: %i", m_WavData.m_iChannels ) );
				return OPEN_FAILED;
			}
			if( m_WavData.m_iSampleRate < 4000 || m_WavData.m_iSampleRate > 100000 )
			{
				SetError( ssprintf( "Invalid sample rate: %i", m_WavData.m_iSampleRate ) );
				return OPEN_FAILED;
			}
			m_WavData.m_iExtraFmtPos = m_File.Tell();
		}
		else if( sChunkID == "data" )
		{
			bGotDataChunk = true;
			m_WavData.m_iDataChunkPos = m_File.Tell();
			const int64_t iPresent = iFileSize - m_WavData.m_iDataChunkPos;
			if( iPresent < int64_t( iChunkSize ) )
			{
				if( LOG )
					LOG->Warn( "File %s truncated (%i < data chunk size %i)", m_sFilename.c_str(), (int) iPresent, (int) iChunkSize );
				m_WavData.m_iDataChunkSize = (int32_t) iPresent;
			}
			else
				m_WavData.m_iDataChunkSize = (int32_t) iChunkSize;
		}

		// Goes by the chunk's stated size, not by what was read. The fmt branch takes 18 bytes, so
		// after a 16-byte body this steps back two bytes to the next header.
		m_File.Seek( (int) iNextChunk );
	}

	switch( iFormatTag )
	{
	case 1:
		m_pImpl = new WavReaderPCM( m_File, m_sFilename, m_WavData );
		break;
	case 2:
		m_pImpl = new WavReaderADPCM( m_File, m_sFilename, m_WavData );
		break;
	case 85:
		// MPEG layer 3 in a WAVE wrapper: let the MP3 reader have it.
		SetError( "" );
		return OPEN_UNKNOWN_FORMAT;
	default:
		SetError( ssprintf( "Unsupported data format %i", iFormatTag ) );
		return OPEN_FAILED;
	}

	// A reader that fails here stays in m_pImpl and is freed by the destructor.
	if( !m_pImpl->Init() )
	{
		SetError( m_pImpl->GetError() );
		return OPEN_FAILED;
	}
	return OPEN_OK;
}

int RageSoundReader_WAV::GetLength() const
{
	ASSERT( m_pImpl != NULL );
	return m_pImpl->GetLength();
}

int RageSoundReader_WAV::SetPosition_Accurate( int iMS )
{
	ASSERT( m_pImpl != NULL );
	const int iRet = m_pImpl->SetPosition( iMS );
	if( iRet == -1 )
		SetError( m_pImpl->GetError() );
	return iRet;
}

int RageSoundReader_WAV::Read( char *pBuf, unsigned iLen )
{
	ASSERT( m_pImpl != NULL );
	// Limits the length first, as a larger unsigned value would turn negative as an int.
	const int iRet = m_pImpl->Read( pBuf, (int) std::min<unsigned>( iLen, INT32_MAX ) );
	if( iRet == -1 )
		SetError( m_pImpl->GetError() );
	return iRet;
}

// Opens the file again by name, so the copy has its own file position and starts at the beginning.
// The caller owns the result, which is null if the file cannot be opened.
SoundReader *RageSoundReader_WAV::Copy() const
{
	RageSoundReader_WAV *pRet = new RageSoundReader_WAV;
	if( pRet->Open( m_sFilename ) != OPEN_OK )
	{
		// The file may have gone since this reader opened it.
		SetError( pRet->GetError() );
		delete pRet;
		return nullptr;
	}
	return pRet;
}
