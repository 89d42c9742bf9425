/*
 * Checks the Ogg Vorbis reader from opening to end of stream, on files put into a fresh TestDir by
 * sox, oggenc or plain joining of bytes. A test opens its file through OpenOgg, which checks the
 * open result, and then drives the reader with seeks and reads. The reader keeps its position
 * between calls, so the order of those steps matters.
 */
#include "core/global.h"
#include "sound/RageSoundReader_Vorbisfile.h"
#include "SoundTestUtil.h"
#include <gtest/gtest.h>
#include <memory>

using namespace SoundTest;

namespace
{
std::unique_ptr<RageSoundReader_Vorbisfile> OpenOgg( const TestDir &dir, const std::string &sName,
	SoundReader_FileReader::OpenResult expect = SoundReader_FileReader::OPEN_OK )
{
	std::unique_ptr<RageSoundReader_Vorbisfile> p( new RageSoundReader_Vorbisfile );
	// A non-fatal check: the reader is returned even after a refused open, so that callers can
	// look at its GetError().
	EXPECT_EQ( p->Open( dir.VPath( sName ) ), expect ) << sName << ": " << p->GetError();
	return p;
}
}

TEST( SoundReaderVorbis, RefusesWhatIsNotVorbis )
{
	TestDir dir;
	dir.WriteFile( "text.ogg", "Not audio at all.\n" );
	auto p = OpenOgg( dir, "text.ogg", SoundReader_FileReader::OPEN_UNKNOWN_FORMAT );
	EXPECT_EQ( p->GetError(), "ov_open failed (Not Vorbis data)" );

	auto pMissing = OpenOgg( dir, "missing.ogg", SoundReader_FileReader::OPEN_FAILED );
	EXPECT_EQ( pMissing->GetError().find( "ogg: opening \"" ), 0u ) << pMissing->GetError();

	// Only one and two channels go further.
	ASSERT_EQ( Shell( "sox -D -R -n -r 8000 -c 3 " + ShellQuote( dir.HostPath( "three.ogg" ) ) + " synth 0.2 sine 300" ), 0 );
	auto pThree = OpenOgg( dir, "three.ogg", SoundReader_FileReader::OPEN_FAILED );
	EXPECT_EQ( pThree->GetError(), "Unsupported channel count 3" );
}

TEST( SoundReaderVorbis, SeeksExactlyAndPastTheEnd )
{
	TestDir dir;
	ASSERT_TRUE( MakeTune( dir, "t.wav", 2, 1, 22050 ) );
	ASSERT_TRUE( EncodeOgg( dir, "t.wav", "t.ogg" ) );
	auto p = OpenOgg( dir, "t.ogg" );
	EXPECT_EQ( p->GetSampleRate(), 22050 );
	EXPECT_EQ( p->GetNumChannels(), 1u );
	EXPECT_EQ( p->GetLength(), 2000 );

	// 500 samples per read here, 2048 in the later calls: the samples must not depend on the block
	// size.
	const std::vector<int16_t> aAll = ReadAll( p.get(), 1000 );
	EXPECT_EQ( aAll.size(), 44100u );
	EXPECT_EQ( p->SetPosition_Accurate( 1500 ), 1500 );
	const std::vector<int16_t> aTail = ReadAll( p.get() );
	// 1500 ms * 22050 / 1000 is frame 33075, which in mono is also the sample index.
	EXPECT_EQ( aTail, std::vector<int16_t>( aAll.begin() + 33075, aAll.end() ) );

	char buf[4];
	// Past the 2000 ms end. A seek to the start returns 0 as well, so the empty read is what tells
	// the two apart.
	EXPECT_EQ( p->SetPosition_Fast( 2500 ), 0 );
	EXPECT_EQ( p->Read( buf, 4 ), 0 );
	EXPECT_EQ( p->SetPosition_Fast( 0 ), 0 );
	EXPECT_EQ( ReadAll( p.get() ), aAll );

	std::unique_ptr<SoundReader> pCopy( p->Copy() );
	ASSERT_TRUE( pCopy );
	EXPECT_EQ( ReadAll( pCopy.get() ), aAll );
}

TEST( SoundReaderVorbis, ChainedStreams )
{
	TestDir dir;
	// One-second tones: vorbisfile leaves a file whose first link is that
	// short open at its last link.
	for( const char *sz: { "a", "b" } )
		ASSERT_EQ( Shell( "sox -D -R -n -r 44100 -c 2 -b 16 " + ShellQuote( dir.HostPath( std::string( sz ) + ".wav" ) ) +
			" synth 1 sine " + ( *sz == 'a' ? "440" : "500" ) ), 0 );
	ASSERT_TRUE( MakeTune( dir, "m.wav", 2, 1 ) );
	for( const char *sz: { "a", "b", "m" } )
		ASSERT_TRUE( EncodeOgg( dir, std::string( sz ) + ".wav", std::string( sz ) + ".ogg" ) );

	// Links of the same channel count play through from the first, as long
	// as the length says.
	dir.WriteFile( "same.ogg", dir.ReadFile( "a.ogg" ) + dir.ReadFile( "b.ogg" ) );
	auto pSame = OpenOgg( dir, "same.ogg" );
	EXPECT_EQ( pSame->GetLength(), 2000 );
	// The temporary reader lives until the end of the full expression, so the raw pointer stays
	// valid throughout ReadAll.
	std::vector<int16_t> aExpected = ReadAll( OpenOgg( dir, "a.ogg" ).get() );
	const std::vector<int16_t> aB = ReadAll( OpenOgg( dir, "b.ogg" ).get() );
	aExpected.insert( aExpected.end(), aB.begin(), aB.end() );
	const std::vector<int16_t> aSame = ReadAll( pSame.get() );
	EXPECT_EQ( aSame.size(), 44100u * 2 * 2 );
	EXPECT_TRUE( aSame == aExpected );
	std::unique_ptr<SoundReader> pCopy( pSame->Copy() );
	ASSERT_TRUE( pCopy );
	EXPECT_EQ( ReadAll( pCopy.get() ).size(), 44100u * 2 * 2 );

	// A link with another count ends the stream with an error, not the program.
	dir.WriteFile( "mixed.ogg", dir.ReadFile( "a.ogg" ) + dir.ReadFile( "m.ogg" ) );
	auto pMixed = OpenOgg( dir, "mixed.ogg" );
	std::vector<char> buf( 4096 );
	int iGot, iTotal = 0;
	// Read by hand, since ReadAll would turn the expected -1 into a test failure.
	while( (iGot = pMixed->Read( buf.data(), buf.size() )) > 0 )
		iTotal += iGot;
	EXPECT_EQ( iGot, -1 );
	// In bytes: one second of 16-bit stereo is 44100 * 2 * 2 = 176400, plus one buffer of slack.
	EXPECT_LE( iTotal, 44100 * 2 * 2 + 4096 );
	EXPECT_NE( pMixed->GetError().find( "changes channel count from 2 to 1; not supported" ), std::string::npos ) << pMixed->GetError();
}
