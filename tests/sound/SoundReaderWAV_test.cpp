/*
 * Checks the WAV reader on PCM files assembled byte by byte in memory and on Microsoft ADPCM files
 * encoded by sox. Most tests pass their bytes to OpenWav, which writes them to a TestDir and opens
 * them, then compare lengths, samples and seek results with values worked out from the input. The
 * ADPCM tests start from an AdpcmFixture and may patch its encoded bytes before opening them.
 * Reads and seeks share the reader's position, so their order within a test matters.
 */
#include "core/global.h"
#include "sound/RageSoundReader_WAV.h"
#include "SoundTestUtil.h"
#include <gtest/gtest.h>
#include <memory>

using namespace SoundTest;

namespace
{
std::unique_ptr<RageSoundReader_WAV> OpenWav( const TestDir &dir, const std::string &sName, const std::string &sBytes,
	SoundReader_FileReader::OpenResult expect = SoundReader_FileReader::OPEN_OK )
{
	dir.WriteFile( sName, sBytes );
	std::unique_ptr<RageSoundReader_WAV> p( new RageSoundReader_WAV );
	// Non-fatal, so the reader comes back even if the open result is not the expected one.
	EXPECT_EQ( p->Open( dir.VPath( sName ) ), expect ) << p->GetError();
	return p;
}

// Microsoft ADPCM encoded by sox, and sox's own decode of it.
struct AdpcmFixture
{
	TestDir dir;
	std::string sEncoded, sDecodedBySox;
	// The checks here are EXPECT because gtest's ASSERT macros return from the function, which a
	// constructor does not allow. After a failed sox run the test therefore goes on with whatever
	// the files hold.
	AdpcmFixture( int iChannels, int iFrames )
	{
		dir.WriteFile( "in.wav", MakeWav16( 22050, iChannels, Sine( iFrames, iChannels, 0.013 ) ) );
		EXPECT_EQ( Shell( "sox -D -R " + ShellQuote( dir.HostPath( "in.wav" ) ) + " -e ms-adpcm " + ShellQuote( dir.HostPath( "a.wav" ) ) ), 0 );
		// Raw output has no header, so the file's bytes are the samples themselves.
		EXPECT_EQ( Shell( "sox -D -R " + ShellQuote( dir.HostPath( "a.wav" ) ) + " -t raw -e signed -b 16 " + ShellQuote( dir.HostPath( "a.raw" ) ) ), 0 );
		sEncoded = dir.ReadFile( "a.wav" );
		sDecodedBySox = dir.ReadFile( "a.raw" );
	}
};
}

TEST( SoundReaderWAV, ChunksInAnyOrderWithOddPadding )
{
	TestDir dir;
	// 4410 frames at 44100 Hz give the 100 ms expected below.
	const std::vector<int16_t> aSamples = Sine( 4410, 2, 0.01 );
	// "data" before "fmt ", and an odd-length chunk skipped with its pad byte.
	const std::string sFile = Riff( Chunk( "data", PCM16( aSamples ) ) + Chunk( "LIST", "abc" ) + Chunk( "fmt ", FmtBody( 1, 2, 44100, 16 ) ) );
	auto p = OpenWav( dir, "a.wav", sFile );
	EXPECT_EQ( p->GetSampleRate(), 44100 );
	EXPECT_EQ( p->GetNumChannels(), 2u );
	EXPECT_EQ( p->GetLength(), 100 );
	EXPECT_EQ( ReadAll( p.get() ), aSamples );
}

TEST( SoundReaderWAV, TruncatedDataChunkUsesBytesPresent )
{
	TestDir dir;
	LogCapture log;
	const std::vector<int16_t> aSamples = Sine( 800, 1, 0.01 );
	// The data header is written by hand because Chunk would store the true size. It claims 16000
	// bytes, but 800 samples supply 1600, which is 100 ms at 8000 Hz.
	std::string sFile = Riff( Chunk( "fmt ", FmtBody( 1, 1, 8000, 16 ) ) + "data" + LE32( 16000 ) + PCM16( aSamples ) );
	auto p = OpenWav( dir, "t.wav", sFile );
	EXPECT_EQ( p->GetLength(), 100 );
	EXPECT_EQ( ReadAll( p.get() ).size(), aSamples.size() );
	EXPECT_NE( log.Text().find( "truncated (1600 < data chunk size 16000)" ), std::string::npos );
}

TEST( SoundReaderWAV, EightBitWidensToSixteen )
{
	TestDir dir;
	// The explicit length 3 keeps the leading zero byte, which would otherwise end the literal.
	// With the 57 others this makes 60 one-byte samples.
	std::string sData = std::string( "\x00\x80\xFF", 3 ) + std::string( 57, '\x80' );
	auto p = OpenWav( dir, "e.wav", Riff( Chunk( "fmt ", FmtBody( 1, 1, 8000, 8 ) ) + Chunk( "data", sData ) ) );
	char buf[100];
	// 100 output bytes take 50 file bytes.
	ASSERT_EQ( p->Read( buf, 100 ), 100 );
	const int16_t *s = (const int16_t *) buf;
	// The expected values fit v * 257 - 32768: 0 gives -32768, 0x80 gives 32896 - 32768 = 128, and
	// 0xFF gives 32767. The middle value is thus not quite silence.
	EXPECT_EQ( s[0], -32768 );
	EXPECT_EQ( s[1], 128 );
	EXPECT_EQ( s[2], 32767 );
	// 60 file bytes widen to 120; 100 are taken, so a short read of 20 comes before the end.
	EXPECT_EQ( p->Read( buf, 100 ), 20 );
	EXPECT_EQ( p->Read( buf, 100 ), 0 );
}

TEST( SoundReaderWAV, PcmSeekRoundsToFrameAndStopsAtEnd )
{
	TestDir dir;
	// One second of stereo where sample i holds i, wrapped to 16 bits. Frame f starts with sample
	// 2 * f, so the first value read after a seek shows where it landed: 88 means frame 44.
	std::vector<int16_t> aSamples( 2 * 44100 );
	for( size_t i = 0; i < aSamples.size(); ++i )
		aSamples[i] = (int16_t) i;
	auto p = OpenWav( dir, "s.wav", MakeWav16( 44100, 2, aSamples ) );

	// 1 ms is 44.1 frames: the nearest frame is 44, and the answer is not 0.
	EXPECT_EQ( p->SetPosition_Accurate( 1 ), 1 );
	int16_t frame[2];
	ASSERT_EQ( p->Read( (char *) frame, 4 ), 4 );
	EXPECT_EQ( frame[0], 88 );

	EXPECT_EQ( p->SetPosition_Fast( 500 ), 500 );
	ASSERT_EQ( p->Read( (char *) frame, 4 ), 4 );
	// Sample 44100 does not fit in 16 bits and is stored as 44100 - 65536 = -21436, hence the
	// cast.
	EXPECT_EQ( frame[0], (int16_t) (22050 * 2) );

	// 1000 ms is frame 44100, one past the last, so the exact end already counts as beyond it.
	for( int iMS: { 1000, 5000 } )
	{
		EXPECT_EQ( p->SetPosition_Accurate( iMS ), 0 ) << iMS;
		EXPECT_EQ( p->Read( (char *) frame, 4 ), 0 ) << iMS;
	}
}

TEST( SoundReaderWAV, RefusesWhatItCannotPlay )
{
	struct Case { const char *szName; std::string sBytes; SoundReader_FileReader::OpenResult ret; const char *szError; };
	const std::string sData = Chunk( "data", std::string( 64, '\0' ) );
	// FmtBody ends with a zero extension size; the ADPCM rows append frames per block, coefficient
	// count and, where present, one coefficient pair. 0xFFFF is read as a signed -1. A block
	// header takes 7 bytes per channel, so 13 is one short for stereo.
	const Case aCases[] = {
		{ "not riff", "RIFX" + std::string( 40, '\0' ), SoundReader_FileReader::OPEN_UNKNOWN_FORMAT, "Not a WAV file" },
		{ "not wave", "RIFF" + LE32( 4 ) + "AVI ", SoundReader_FileReader::OPEN_UNKNOWN_FORMAT, "Not a WAV file" },
		{ "no fmt", Riff( sData ), SoundReader_FileReader::OPEN_FAILED, "Unexpected end of file" },
		{ "3 channels", Riff( Chunk( "fmt ", FmtBody( 1, 3, 8000, 16 ) ) + sData ), SoundReader_FileReader::OPEN_FAILED, "Unsupported channel count: 3" },
		{ "slow", Riff( Chunk( "fmt ", FmtBody( 1, 1, 3999, 16 ) ) + sData ), SoundReader_FileReader::OPEN_FAILED, "Invalid sample rate: 3999" },
		{ "float", Riff( Chunk( "fmt ", FmtBody( 3, 1, 8000, 32 ) ) + sData ), SoundReader_FileReader::OPEN_FAILED, "Unsupported data format 3" },
		{ "24-bit", Riff( Chunk( "fmt ", FmtBody( 1, 1, 8000, 24 ) ) + sData ), SoundReader_FileReader::OPEN_FAILED, "Unsupported sample size 24" },
		{ "adpcm 8-bit", Riff( Chunk( "fmt ", FmtBody( 2, 1, 8000, 8, 256 ) + LE16( 500 ) + LE16( 1 ) + LE32( 0 ) ) + sData ), SoundReader_FileReader::OPEN_FAILED, "Unsupported ADPCM sample size 8" },
		// Formats the block decoder cannot walk.
		{ "adpcm no coefficients", Riff( Chunk( "fmt ", FmtBody( 2, 1, 8000, 4, 256 ) + LE16( 500 ) + LE16( 0 ) ) + sData ), SoundReader_FileReader::OPEN_FAILED, "Invalid ADPCM coefficient count 0" },
		{ "adpcm negative coefficients", Riff( Chunk( "fmt ", FmtBody( 2, 1, 8000, 4, 256 ) + LE16( 500 ) + LE16( 0xFFFF ) ) + sData ), SoundReader_FileReader::OPEN_FAILED, "Invalid ADPCM coefficient count -1" },
		{ "adpcm one frame per block", Riff( Chunk( "fmt ", FmtBody( 2, 1, 8000, 4, 256 ) + LE16( 1 ) + LE16( 1 ) + LE32( 0 ) ) + sData ), SoundReader_FileReader::OPEN_FAILED, "Invalid ADPCM frames per block 1" },
		{ "adpcm block under header", Riff( Chunk( "fmt ", FmtBody( 2, 2, 8000, 4, 13 ) + LE16( 500 ) + LE16( 1 ) + LE32( 0 ) ) + sData ), SoundReader_FileReader::OPEN_FAILED, "Invalid ADPCM block align 13" },
	};
	TestDir dir;
	for( const Case &c : aCases )
	{
		dir.WriteFile( "r.wav", c.sBytes );
		// A new reader per case, so no error text carries over from the one before.
		RageSoundReader_WAV r;
		EXPECT_EQ( r.Open( dir.VPath( "r.wav" ) ), c.ret ) << c.szName;
		EXPECT_EQ( r.GetError(), c.szError ) << c.szName;
	}

	RageSoundReader_WAV missing;
	EXPECT_EQ( missing.Open( dir.VPath( "none.wav" ) ), SoundReader_FileReader::OPEN_FAILED );
	EXPECT_EQ( missing.GetError().find( "wav: opening \"" ), 0u ) << missing.GetError();
}

TEST( SoundReaderWAV, AdpcmMatchesSoxAndLoops )
{
	for( int iChannels: { 1, 2 } )
	{
		AdpcmFixture fx( iChannels, 11025 );
		auto p = OpenWav( fx.dir, "b.wav", fx.sEncoded );
		EXPECT_EQ( p->GetNumChannels(), (unsigned) iChannels );
		// A decoded mono block of 1012 frames is 2024 bytes, not a multiple of the 1000 asked for,
		// so block ends fall inside the requested ranges.
		const std::vector<int16_t> aAll = ReadAll( p.get(), 1000 );

		// sox rounds each prediction down where the format's reference
		// truncates toward zero, so the two drift apart by a few steps
		// within a block.
		const std::vector<int16_t> aSox = RawSamples( fx.sDecodedBySox );
		// Fatal, because the loop below indexes both arrays by the size of the first.
		ASSERT_EQ( aAll.size(), aSox.size() );
		int iMaxDiff = 0;
		for( size_t i = 0; i < aAll.size(); ++i )
			iMaxDiff = std::max( iMaxDiff, std::abs( aAll[i] - aSox[i] ) );
		EXPECT_LE( iMaxDiff, 128 ) << iChannels;
		EXPECT_EQ( p->GetLength(), int( aAll.size() / iChannels * 1000 / 22050 ) );

		// At the end, then again from the start.
		char buf[4];
		EXPECT_EQ( p->Read( buf, 4 ), 0 );
		EXPECT_EQ( p->SetPosition_Accurate( 0 ), 0 );
		EXPECT_EQ( ReadAll( p.get() ), aAll );

		// Into a block's middle: 250 ms is frame 5512.
		EXPECT_EQ( p->SetPosition_Accurate( 250 ), 250 );
		// An ADPCM sample builds on those before it in its block, so this seek cannot simply jump
		// there. In mono, 5512 = 5 * 1012 + 452: the sixth block has to be decoded from its header
		// and 452 frames dropped.
		const std::vector<int16_t> aTail = ReadAll( p.get() );
		ASSERT_EQ( aTail.size(), aAll.size() - 5512 * iChannels );
		EXPECT_TRUE( std::equal( aTail.begin(), aTail.end(), aAll.end() - aTail.size() ) );
	}
}

TEST( SoundReaderWAV, AdpcmShortLastBlock )
{
	AdpcmFixture fx( 1, 11025 );
	// Ten whole blocks of 512 bytes and one of a header and 100 bytes: 202 frames.
	const size_t iData = fx.sEncoded.find( "data" );
	// The 7-byte mono header carries two samples and each later byte two more: 2 + 505 * 2 = 1012
	// for a whole block, 2 + 100 * 2 = 202 for the short one.
	const int iDataSize = 10 * 512 + 107;
	// Keeps everything through the "data" ID, puts in the new size and skips the old four-byte
	// one.
	std::string sShort = fx.sEncoded.substr( 0, iData + 4 ) + LE32( iDataSize ) + fx.sEncoded.substr( iData + 8, iDataSize );
	auto p = OpenWav( fx.dir, "s.wav", sShort );
	EXPECT_EQ( p->GetLength(), (10 * 1012 + 202) * 1000 / 22050 );
	EXPECT_EQ( ReadAll( p.get() ).size(), 10u * 1012 + 202 );

	// 465 ms is frame 10253, inside the last block; 470 ms is beyond its frames.
	EXPECT_EQ( p->SetPosition_Accurate( 465 ), 465 );
	// Frame 10253 is 133 frames into the last block, which leaves 69 to read.
	EXPECT_EQ( ReadAll( p.get() ).size(), 10u * 1012 + 202 - 10253 );
	EXPECT_EQ( p->SetPosition_Accurate( 470 ), 0 );
	char buf[4];
	EXPECT_EQ( p->Read( buf, 4 ), 0 );
}

TEST( SoundReaderWAV, AdpcmPredictorOutOfRangeUsesPredictorZero )
{
	AdpcmFixture fx( 1, 4000 );
	// The first block's predictor byte sits right after the data chunk
	// header; there are 7 coefficient pairs, so index 7 is out of range.
	const size_t iData = fx.sEncoded.find( "data" ) + 8;
	// Two copies that differ in this one byte, so their decoded samples can be compared directly.
	std::string sZero = fx.sEncoded, sBad = fx.sEncoded;
	sZero[iData] = 0;
	sBad[iData] = 7;
	auto pZero = OpenWav( fx.dir, "zero.wav", sZero );

	// Capturing starts before bad.wav is opened, so the message is found whether opening or
	// reading logs it.
	LogCapture log;
	auto pBad = OpenWav( fx.dir, "bad.wav", sBad );
	EXPECT_EQ( ReadAll( pBad.get() ), ReadAll( pZero.get() ) );
	EXPECT_NE( log.Text().find( "bad.wav: predictor out of range" ), std::string::npos );
}
