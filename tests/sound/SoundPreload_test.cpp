/*
 * Checks that a short sound is read whole into memory and a long one is left streaming from its
 * file. PreloadSound takes the reader pointer by reference: on success it points to the preloaded
 * reader, on refusal it still points to the untouched source, so the tests take ownership only
 * after the call. The later tests cover seeking and copies, which share one block of samples but
 * keep their own positions and may outlive the reader they came from.
 */
#include "core/global.h"
#include "sound/RageSoundReader_Preload.h"
#include "sound/RageSoundReader_WAV.h"
#include "SoundTestUtil.h"
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace SoundTest;

namespace
{
// The caller owns the reader. A failed open is only recorded, and the reader is returned all the
// same.
SoundReader *OpenWav( const TestDir &dir, const std::string &sName, const std::vector<int16_t> &a )
{
	dir.WriteFile( sName, MakeWav16( 44100, 2, a ) );
	RageSoundReader_WAV *p = new RageSoundReader_WAV;
	EXPECT_EQ( p->Open( dir.VPath( sName ) ), SoundReader_FileReader::OPEN_OK ) << p->GetError();
	return p;
}

// A source without a cheap length, to show that reading stops at the limit.
class NoLengthReader: public SoundReader
{
public:
	// Takes ownership of the wrapped reader.
	explicit NoLengthReader( SoundReader *p ): m_p( p ) {}
	int GetLength() const { return m_p->GetLength(); }
	int GetLength_Fast() const { return -1; }
	int SetPosition_Accurate( int iMS ) { return m_p->SetPosition_Accurate( iMS ); }
	// Counts the bytes asked for, not those delivered, so the total is an upper bound on what was
	// read.
	int Read( char *pBuf, unsigned iLen ) { m_iBytesRead += iLen; return m_p->Read( pBuf, iLen ); }
	SoundReader *Copy() const { return nullptr; }
	int GetSampleRate() const { return m_p->GetSampleRate(); }
	bool IsStreamingFromDisk() const { return true; }
	std::unique_ptr<SoundReader> m_p;
	unsigned m_iBytesRead = 0;
};
}

TEST( SoundPreload, ShortSoundsOnly )
{
	TestDir dir;
	const std::vector<int16_t> aShort = Sine( 44100, 2, 0.01 );
	SoundReader *p = OpenWav( dir, "short.wav", aShort );
	ASSERT_TRUE( RageSoundReader_Preload::PreloadSound( p ) );
	std::unique_ptr<SoundReader> pShort( p );
	EXPECT_FALSE( pShort->IsStreamingFromDisk() );
	EXPECT_EQ( pShort->GetLength(), 1000 );
	EXPECT_EQ( ReadAll( pShort.get() ), aShort );

	// Twice the limit: refused before reading, and the source is used as before.
	const std::vector<int16_t> aLong = Sine( 88200, 2, 0.01 );
	SoundReader *pLongSource = OpenWav( dir, "long.wav", aLong );
	SoundReader *pLong = pLongSource;
	EXPECT_FALSE( RageSoundReader_Preload::PreloadSound( pLong ) );
	// A refusal must leave the caller's own reader in place, still at its start, as the full read
	// below shows.
	EXPECT_EQ( pLong, pLongSource );
	std::unique_ptr<SoundReader> pOwn( pLong );
	EXPECT_EQ( ReadAll( pLong ), aLong );

	// Without a cheap length it reads until it passes the limit, then rewinds.
	SoundReader *pNoLength = new NoLengthReader( OpenWav( dir, "long2.wav", aLong ) );
	EXPECT_FALSE( RageSoundReader_Preload::PreloadSound( pNoLength ) );
	std::unique_ptr<SoundReader> pOwn2( pNoLength );
	// Passing the limit shows only after the read that crosses it, hence the allowance of 1024
	// bytes.
	EXPECT_LE( ((NoLengthReader *) pNoLength)->m_iBytesRead, (unsigned) RageSoundReader_Preload::MAX_PRELOAD_BYTES + 1024 );
	EXPECT_EQ( ReadAll( pNoLength ), aLong );
}

TEST( SoundPreload, SeeksAndIndependentCopies )
{
	TestDir dir;
	std::vector<int16_t> a( 44100 * 2 );
	// Each sample holds its own index, wrapped to 16 bits, so a value read back tells where it
	// came from.
	for( size_t i = 0; i < a.size(); ++i )
		a[i] = (int16_t) i;
	SoundReader *p = OpenWav( dir, "s.wav", a );
	ASSERT_TRUE( RageSoundReader_Preload::PreloadSound( p ) );
	std::unique_ptr<SoundReader> pFirst( p );

	// The result is the byte offset reached: 22 050 frames of 4 bytes.
	EXPECT_EQ( pFirst->SetPosition_Accurate( 500 ), 88200 );
	int16_t frame[2];
	ASSERT_EQ( pFirst->Read( (char *) frame, 4 ), 4 );
	EXPECT_EQ( frame[0], (int16_t) 44100 );

	std::unique_ptr<SoundReader> pSecond( pFirst->Copy() );
	ASSERT_EQ( pSecond->Read( (char *) frame, 4 ), 4 );
	// The copy starts where the original stood, one frame after the seek: frame 22051, sample
	// 44102.
	EXPECT_EQ( frame[0], (int16_t) 44102 );
	// The sound is exactly 1000 ms long, so its end counts as past the data just as 1500 does: the
	// seek gives 0 and nothing is left to read.
	for( int iMS: { 1000, 1500 } )
	{
		EXPECT_EQ( pFirst->SetPosition_Fast( iMS ), 0 );
		EXPECT_EQ( pFirst->Read( (char *) frame, 4 ), 0 );
	}

	// The copy must keep the shared samples alive after the original is gone.
	pFirst.reset();
	EXPECT_EQ( pSecond->SetPosition_Accurate( 0 ), 0 );
	EXPECT_EQ( ReadAll( pSecond.get() ), a );
}

TEST( SoundPreload, CopiesOnManyThreadsShareOneBlock )
{
	TestDir dir;
	SoundReader *p = OpenWav( dir, "t.wav", Sine( 4410, 2, 0.01 ) );
	ASSERT_TRUE( RageSoundReader_Preload::PreloadSound( p ) );
	std::unique_ptr<RageSoundReader_Preload> pMaster( (RageSoundReader_Preload *) p );

	std::vector<std::thread> aThreads;
	for( int t = 0; t < 8; ++t )
		aThreads.emplace_back( [&] {
			for( int i = 0; i < 2000; ++i )
			{
				// Each copy is released at the end of its pass, so the share count rises and falls
				// on eight threads at once, 16000 times in all.
				std::unique_ptr<SoundReader> pCopy( pMaster->Copy() );
				char buf[64];
				pCopy->Read( buf, sizeof(buf) );
			}
		} );
	for( std::thread &t : aThreads )
		t.join();
	// Exactly 1 means that no increment or decrement was lost; it can be checked only after every
	// thread has joined.
	EXPECT_EQ( pMaster->GetShareCount(), 1 );
}
