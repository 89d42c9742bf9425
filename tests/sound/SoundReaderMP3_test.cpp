#include "core/global.h"
#include "sound/RageSoundReader_MP3.h"
#include "SoundTestUtil.h"
#include <gtest/gtest.h>
#include <memory>

using namespace SoundTest;

namespace
{
class SoundReaderMP3: public ::testing::Test
{
protected:
	static void SetUpTestSuite()
	{
		s_pDir = new TestDir;
		ASSERT_TRUE( MakeTune( *s_pDir, "tune.wav", 3 ) );
		ASSERT_TRUE( MakeTune( *s_pDir, "mono.wav", 1, 1 ) );
		ASSERT_TRUE( EncodeMP3( *s_pDir, "tune.wav", "cbr.mp3", "-b 128" ) );
		ASSERT_TRUE( EncodeMP3( *s_pDir, "tune.wav", "vbr.mp3", "-V 2" ) );
		ASSERT_TRUE( EncodeMP3( *s_pDir, "mono.wav", "mono.mp3", "-m m -b 64" ) );
	}
	static void TearDownTestSuite() { delete s_pDir; }

	static std::unique_ptr<RageSoundReader_MP3> Open( const std::string &sName,
		SoundReader_FileReader::OpenResult expect = SoundReader_FileReader::OPEN_OK )
	{
		std::unique_ptr<RageSoundReader_MP3> p( new RageSoundReader_MP3 );
		EXPECT_EQ( p->Open( s_pDir->VPath( sName ) ), expect ) << sName << ": " << p->GetError();
		return p;
	}
	static void Write( const std::string &sName, const std::string &sBytes ) { s_pDir->WriteFile( sName, sBytes ); }
	static std::string Bytes( const std::string &sName ) { return s_pDir->ReadFile( sName ); }

	static TestDir *s_pDir;
};
TestDir *SoundReaderMP3::s_pDir;
}

TEST_F( SoundReaderMP3, RefusesWhatIsNotMp3 )
{
	struct Case { const char *szName; std::string sBytes; const char *szError; };
	const Case aCases[] = {
		// The 25000-byte limit comes before the end of a large file...
		{ "zeros-big", std::string( 60000, '\0' ), "Can't find data (not an MP3 stream?)" },
		// ... and after the end of a small one.
		{ "zeros-small", std::string( 3000, '\0' ), "Failed to read any data at all" },
		{ "empty", std::string(), "Failed to read any data at all" },
	};
	for( const Case &c : aCases )
	{
		Write( c.szName, c.sBytes );
		auto p = Open( c.szName, SoundReader_FileReader::OPEN_UNKNOWN_FORMAT );
		EXPECT_EQ( p->GetError(), c.szError ) << c.szName;
	}
	RageSoundReader_MP3 missing;
	EXPECT_EQ( missing.Open( s_pDir->VPath( "none.mp3" ) ), SoundReader_FileReader::OPEN_FAILED );
	EXPECT_EQ( missing.GetError().find( "Couldn't open file: " ), 0u );
}

TEST_F( SoundReaderMP3, ConstantBitrateLengthAndRestart )
{
	auto p = Open( "cbr.mp3" );
	EXPECT_EQ( p->GetSampleRate(), 44100 );
	EXPECT_EQ( p->GetNumChannels(), 2u );
	// lame pads the stream by up to a few frames.
	EXPECT_NEAR( p->GetLength_Fast(), 3000, 100 );
	EXPECT_NEAR( p->GetLength(), 3000, 100 );

	const std::vector<int16_t> aAll = ReadAll( p.get() );
	EXPECT_EQ( aAll.size() % (1152 * 2), 0u );
	EXPECT_EQ( p->GetLength(), int( aAll.size() / 2 * 1000 / 44100 ) );
	EXPECT_EQ( p->SetPosition_Fast( 0 ), 0 );
	EXPECT_EQ( ReadAll( p.get() ), aAll );
}

TEST_F( SoundReaderMP3, XingHeaderGivesLengthAndIsNotHeard )
{
	auto pVbr = Open( "vbr.mp3" );
	auto pCbr = Open( "cbr.mp3" );
	const std::vector<int16_t> aVbr = ReadAll( pVbr.get() );
	const std::vector<int16_t> aCbr = ReadAll( pCbr.get() );
	// The CBR file's Info frame plays (as silence); the VBR file's Xing frame does not.
	EXPECT_EQ( aCbr.size(), aVbr.size() + 1152 * 2 );

	// Right after opening, the length is frames * frame duration from the header.
	auto pFresh = Open( "vbr.mp3" );
	const int iFrames = (int) aVbr.size() / 2 / 1152;
	EXPECT_EQ( pFresh->GetLength(), iFrames * 1152 * 1000 / 44100 );
	// A fast seek by the table of contents lands near the target.
	EXPECT_EQ( pFresh->SetPosition_Fast( 1500 ), 1500 );
	EXPECT_NEAR( (double) ReadAll( pFresh.get() ).size(), aVbr.size() / 2.0, 44100 * 2 * 0.1 );
}

TEST_F( SoundReaderMP3, XingHeaderWithoutFrameCountIsIgnored )
{
	// Clear the frame-count flag of the Xing header: the length must come
	// from scanning, never from a division by a zero length.
	std::string sFile = Bytes( "vbr.mp3" );
	const size_t iXing = sFile.find( "Xing" );
	ASSERT_NE( iXing, std::string::npos );
	sFile[iXing + 7] &= ~1;
	Write( "noframes.mp3", sFile );
	auto p = Open( "noframes.mp3" );
	const std::vector<int16_t> aAll = ReadAll( p.get() );
	EXPECT_EQ( p->GetLength(), int( aAll.size() / 2 * 1000 / 44100 ) );
	EXPECT_EQ( p->SetPosition_Accurate( 1000 ), 1000 );
	EXPECT_NEAR( p->SetPosition_Fast( 2000 ), 2000, 100 );
}

TEST_F( SoundReaderMP3, TagsAreSkipped )
{
	auto pPlain = Open( "cbr.mp3" );
	const std::vector<int16_t> aPlain = ReadAll( pPlain.get() );

	// A large ID3v2 tag in front (its size does not count toward the limit)
	// and an ID3v1 tag behind.
	const uint32_t iTagBody = 40000;
	std::string sV2 = "ID3\x03";
	sV2 += std::string( 2, '\0' );
	for( int iShift: { 21, 14, 7, 0 } )
		sV2 += char( (iTagBody >> iShift) & 0x7F );
	sV2 += std::string( iTagBody, '\0' );
	const std::string sV1 = "TAG" + std::string( 125, 'x' );
	Write( "tagged.mp3", sV2 + Bytes( "cbr.mp3" ) + sV1 );

	auto p = Open( "tagged.mp3" );
	EXPECT_EQ( ReadAll( p.get() ), aPlain );
}

TEST_F( SoundReaderMP3, MonoReadsAsStereo )
{
	auto p = Open( "mono.mp3" );
	EXPECT_EQ( p->GetNumChannels(), 2u );
	const std::vector<int16_t> a = ReadAll( p.get() );
	ASSERT_GT( a.size(), 44100u );
	bool bEqual = true, bAnySound = false;
	for( size_t i = 0; i < a.size(); i += 2 )
	{
		bEqual &= a[i] == a[i+1];
		bAnySound |= a[i] != 0;
	}
	EXPECT_TRUE( bEqual );
	EXPECT_TRUE( bAnySound );
}

TEST_F( SoundReaderMP3, CopyStartsAtTheBeginning )
{
	auto p = Open( "cbr.mp3" );
	const std::vector<int16_t> aAll = ReadAll( p.get() );
	std::unique_ptr<SoundReader> pCopy( p->Copy() );
	ASSERT_TRUE( pCopy );
	EXPECT_EQ( ReadAll( pCopy.get() ), aAll );
}

// The fixtures are the same on every run (no dither, fixed random numbers),
// so a seek estimate measured on them is too.
TEST( SoundFixtures, GeneratedAudioIsTheSameOnEveryRun )
{
	TestDir a, b;
	ASSERT_TRUE( MakeTune( a, "t.wav", 0.5 ) );
	ASSERT_TRUE( MakeTune( b, "t.wav", 0.5 ) );
	EXPECT_TRUE( a.ReadFile( "t.wav" ) == b.ReadFile( "t.wav" ) );
	ASSERT_TRUE( EncodeMP3( a, "t.wav", "t.mp3", "-V 2" ) );
	ASSERT_TRUE( EncodeMP3( b, "t.wav", "t.mp3", "-V 2" ) );
	EXPECT_TRUE( a.ReadFile( "t.mp3" ) == b.ReadFile( "t.mp3" ) );
}
