/*
 * Mixes sounds placed at millisecond offsets into one 16-bit stream. AddSound loads one reader per
 * file; Finish settles the channel count and rate, has short sounds preloaded and sorts the
 * timeline, so it must come before Read or a seek. m_iCurrentFrame is the output position and
 * m_iNextSound the first sound not yet started. A sound that starts gets its own copy of the
 * loaded reader, which is deleted when it ends. Read works in blocks that stop where the next
 * sound starts, so that it begins on its exact frame.
 */
#include "core/global.h"
#include "sound/RageSoundReader_Chain.h"
#include "sound/RageSoundReader_FileReader.h"
#include "sound/RageSoundReader_Preload.h"
#include "sound/RageSoundReader_Resample.h"
#include "sound/RageSoundMixBuffer.h"
#include "sound/RageSoundUtil.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include <algorithm>
#include <climits>
#include <cmath>
#include <set>

namespace
{
const float PAN_EPSILON = 0.0001f;
const int MIX_BLOCK_FRAMES = 1024;
// Holds a stereo block of 1024 frames; a mono block read into it has room to be widened to stereo
// in place.
const int SCRATCH_SAMPLES = 2048;
// A double holds INT_MAX exactly; a float would round it up to 2147483648, which no longer fits an
// int.
const double MAX_OFFSET_MS = INT_MAX;
}

RageSoundReader_Chain::RageSoundReader_Chain():
	m_iPreferredSampleRate( 44100 ), m_iActualSampleRate( -1 ), m_iChannels( 0 ),
	m_iCurrentFrame( 0 ), m_iNextSound( 0 ) {}

RageSoundReader_Chain::~RageSoundReader_Chain()
{
	ReleaseAllSounds();
	for( auto &it : m_LoadedReaders )
		delete it.second;
}

bool RageSoundReader_Chain::AddSound( const CStdString &sPath, float fOffsetSecs, float fPan )
{
	// Offsets are whole milliseconds in an int, and lengths are offset plus
	// the sound's length in one: an offset beyond that (or none at all)
	// would land somewhere else on the timeline.
	if( !std::isfinite( fOffsetSecs ) || std::fabs( (double) fOffsetSecs ) * 1000 > MAX_OFFSET_MS )
	{
		if( LOG )
			LOG->Warn( "RageSoundReader_Chain: sound \"%s\" at %g seconds is out of range; left out", sPath.c_str(), fOffsetSecs );
		return false;
	}
	// One reader per file, whatever case the callers spell it in; the file
	// itself is opened as named, for case-sensitive file systems.
	const CStdString sKey = sPath.ToLower();
	if( m_LoadedReaders.find( sKey ) == m_LoadedReaders.end() )
	{
		CStdString sError;
		SoundReader *pReader = SoundReader_FileReader::OpenFile( sPath, sError );
		if( pReader == nullptr )
		{
			if( LOG )
				LOG->Warn( "RageSoundReader_Chain: error opening sound \"%s\": %s", sPath.c_str(), sError.c_str() );
			return false;
		}
		m_LoadedReaders[sKey] = pReader;
	}

	// An offset of 1.5 is stored as 1500 ms; a negative one is kept and means the sound began
	// before the timeline.
	m_Sounds.push_back( ChainedSound { sKey, (int) std::lround( (double) fOffsetSecs * 1000 ), fPan } );
	return true;
}

void RageSoundReader_Chain::Finish()
{
	m_Sounds.erase( std::remove_if( m_Sounds.begin(), m_Sounds.end(),
		[this]( const ChainedSound &s ) { return m_LoadedReaders.find( s.sPath ) == m_LoadedReaders.end(); } ),
		m_Sounds.end() );

	m_iChannels = 1;
	for( const auto &it : m_LoadedReaders )
		m_iChannels = std::max( m_iChannels, it.second->GetNumChannels() );
	// A panned sound needs two channels even when all files are mono.
	for( const ChainedSound &s : m_Sounds )
		if( std::fabs( s.fPan ) > PAN_EPSILON )
			m_iChannels = 2;

	std::set<int> aiRates;
	for( const auto &it : m_LoadedReaders )
		aiRates.insert( it.second->GetSampleRate() );
	if( aiRates.size() == 1 )
		m_iActualSampleRate = *aiRates.begin();
	else
	{
		// With readers at 44100 and 22050, say, all are wrapped, including those already at the
		// preferred rate, so every copy made later runs at one rate.
		m_iActualSampleRate = m_iPreferredSampleRate;
		for( auto &it : m_LoadedReaders )
		{
			RageSoundReader_Resample *pResample = RageSoundReader_Resample::MakeResampler( RageSoundReader_Resample::QUALITY_HIGH );
			pResample->Open( it.second );
			pResample->SetSampleRate( m_iActualSampleRate );
			it.second = pResample;
		}
	}

	// Short keysounds are decoded once and shared by all their activations.
	for( auto &it : m_LoadedReaders )
		RageSoundReader_Preload::PreloadSound( it.second );

	// SetPosition_Accurate stops at the first later offset and Read looks only at the next sound,
	// so both need this order.
	std::stable_sort( m_Sounds.begin(), m_Sounds.end(),
		[]( const ChainedSound &a, const ChainedSound &b ) { return a.iOffsetMS < b.iOffsetMS; } );

	// Start at 0 like a seek would, so sounds placed before the start play
	// their remaining part from the first frame.
	SetPosition_Accurate( 0 );
}

int RageSoundReader_Chain::GetLengthInternal( bool bFast ) const
{
	std::map<CStdString, int> aiLengths;
	for( const auto &it : m_LoadedReaders )
		aiLengths[it.first] = bFast ? it.second->GetLength_Fast() : it.second->GetLength();

	int iLength = 0;
	for( const ChainedSound &s : m_Sounds )
	{
		// A sound at 2000 ms lasting 500 ms ends at 2500. One whose length is unknown (-1) or zero
		// does not count; the sum is taken in 64 bits and capped.
		const int iSoundLength = aiLengths[s.sPath];
		if( iSoundLength <= 0 )
			continue;
		iLength = (int) std::min<int64_t>( std::max<int64_t>( iLength, int64_t( s.iOffsetMS ) + iSoundLength ), INT_MAX );
	}
	return iLength;
}

bool RageSoundReader_Chain::IsStreamingFromDisk() const
{
	for( const auto &it : m_LoadedReaders )
		if( it.second->IsStreamingFromDisk() )
			return true;
	return false;
}

int RageSoundReader_Chain::ActivateSound( const ChainedSound &s )
{
	// A copy lets one file sound several times at once, each with its own position.
	SoundReader *pSound = m_LoadedReaders[s.sPath]->Copy();
	if( pSound == nullptr )
	{
		if( LOG )
			LOG->Warn( "RageSoundReader_Chain: error copying sound \"%s\": %s", s.sPath.c_str(), m_LoadedReaders[s.sPath]->GetError().c_str() );
		return -1;
	}
	m_ActiveSounds.push_back( ActiveChainedSound { pSound, s.fPan } );
	return (int) m_ActiveSounds.size() - 1;
}

void RageSoundReader_Chain::ReleaseSound( unsigned n )
{
	ASSERT_M( n < m_ActiveSounds.size(), ssprintf( "%u, %u", n, (unsigned) m_ActiveSounds.size() ) );
	delete m_ActiveSounds[n].pSound;
	m_ActiveSounds.erase( m_ActiveSounds.begin() + n );
}

void RageSoundReader_Chain::ReleaseAllSounds()
{
	while( !m_ActiveSounds.empty() )
		ReleaseSound( (unsigned) m_ActiveSounds.size() - 1 );
}

unsigned RageSoundReader_Chain::FindNextSound() const
{
	// Sounds starting exactly on the current frame are not skipped, so Read still starts them.
	unsigned i = 0;
	while( i < m_Sounds.size() && GetStartFrame( m_Sounds[i] ) < m_iCurrentFrame )
		++i;
	return i;
}

int RageSoundReader_Chain::SetPosition_Accurate( int iMS )
{
	ReleaseAllSounds();
	// In 64 bits: at 44100 Hz an int product would overflow beyond about 48 seconds.
	m_iCurrentFrame = int64_t( iMS ) * m_iActualSampleRate / 1000;

	// Sounds already under way start part-way; one that has ended, or that
	// starts exactly here, is dropped again (Read starts the latter).
	for( const ChainedSound &s : m_Sounds )
	{
		if( s.iOffsetMS > iMS )
			break;
		const int n = ActivateSound( s );
		if( n == -1 )
			continue;
		// When iMS is 0, a sound at -500 ms is moved to its 500 ms mark. The new entry is the last
		// one, so releasing it shifts no other.
		if( m_ActiveSounds[n].pSound->SetPosition_Accurate( iMS - s.iOffsetMS ) <= 0 )
			ReleaseSound( n );
	}

	m_iNextSound = FindNextSound();
	if( m_ActiveSounds.empty() && m_iNextSound == m_Sounds.size() )
		return 0;
	return iMS;
}

int RageSoundReader_Chain::ReadBlock( int16_t *pBuffer, int iFrames )
{
	if( m_iNextSound < m_Sounds.size() )
	{
		const int64_t iStart = GetStartFrame( m_Sounds[m_iNextSound] );
		ASSERT_M( iStart >= m_iCurrentFrame, ssprintf( "%i %i", (int) iStart, (int) m_iCurrentFrame ) );
		// With 300 frames left before the next start, a request for 1024 becomes 300; at the start
		// itself it becomes 0, and Read then activates the sound.
		iFrames = (int) std::min<int64_t>( iFrames, iStart - m_iCurrentFrame );
	}
	if( iFrames <= 0 )
		return 0;

	const int iBytesPerFrame = m_iChannels * (int) sizeof(int16_t);

	// The music alone between keysounds goes straight through.
	if( m_ActiveSounds.size() == 1 && m_ActiveSounds[0].fPan == 0 &&
	    m_ActiveSounds[0].pSound->GetNumChannels() == m_iChannels &&
	    m_ActiveSounds[0].pSound->GetSampleRate() == m_iActualSampleRate )
	{
		const int iGot = m_ActiveSounds[0].pSound->Read( (char *) pBuffer, iFrames * iBytesPerFrame );
		if( iGot <= 0 )
		{
			ReleaseSound( 0 );
			return 0;
		}
		return iGot / iBytesPerFrame;
	}

	if( m_ActiveSounds.empty() )
	{
		memset( pBuffer, 0, iFrames * iBytesPerFrame );
		return iFrames;
	}

	iFrames = std::min( iFrames, MIX_BLOCK_FRAMES );
	SoundMixBuffer mix;
	int iMaxFramesRead = 0;
	for( unsigned i = 0; i < m_ActiveSounds.size(); )
	{
		SoundReader *pSound = m_ActiveSounds[i].pSound;
		const int iSoundChannels = (int) pSound->GetNumChannels();
		int16_t aScratch[SCRATCH_SAMPLES];
		const int iSamples = std::min( iFrames * iSoundChannels, SCRATCH_SAMPLES );
		const int iGot = pSound->Read( (char *) aScratch, iSamples * sizeof(int16_t) );
		if( iGot <= 0 )
		{
			// A read error ends that sound only.
			ReleaseSound( i );
			// The following sound has moved into slot i, so i stays.
			continue;
		}

		const int iFramesRead = iGot / (int) sizeof(int16_t) / iSoundChannels;
		// The block is as long as the longest read; a sound that ends earlier adds nothing to the
		// rest of it.
		iMaxFramesRead = std::max( iMaxFramesRead, iFramesRead );
		if( iSoundChannels == 1 && m_iChannels == 2 )
			RageSoundUtil::ConvertMonoToStereo( aScratch, iFramesRead );
		if( std::fabs( m_ActiveSounds[i].fPan ) > PAN_EPSILON )
			RageSoundUtil::Pan( aScratch, iFramesRead, m_ActiveSounds[i].fPan );
		// Each sound is written from offset 0, so the samples add up.
		mix.write( aScratch, iFramesRead * m_iChannels );
		++i;
	}

	mix.read( pBuffer );
	return iMaxFramesRead;
}

int RageSoundReader_Chain::Read( char *pBuf, unsigned iLen )
{
	ASSERT( m_iChannels > 0 );
	const int iBytesPerFrame = m_iChannels * (int) sizeof(int16_t);
	int iFramesWanted = (int) (std::min<unsigned>( iLen, INT32_MAX ) / iBytesPerFrame);
	int iFramesDone = 0;
	int16_t *pOut = (int16_t *) pBuf;
	while( iFramesWanted > 0 )
	{
		if( m_ActiveSounds.empty() && m_iNextSound == m_Sounds.size() )
			break;

		// A block can be 0 frames long, because a sound ended or the next one is due; the loop
		// then goes on with one sound fewer or one started.
		const int iGot = ReadBlock( pOut, iFramesWanted );
		m_iCurrentFrame += iGot;
		iFramesWanted -= iGot;
		iFramesDone += iGot;
		pOut += iGot * m_iChannels;

		while( m_iNextSound < m_Sounds.size() && GetStartFrame( m_Sounds[m_iNextSound] ) == m_iCurrentFrame )
		{
			ActivateSound( m_Sounds[m_iNextSound] );
			// Advances even when the copy failed, or the loop would not end.
			++m_iNextSound;
		}
	}
	return iFramesDone * iBytesPerFrame;
}

SoundReader *RageSoundReader_Chain::Copy() const
{
	if( m_iActualSampleRate == -1 )
	{
		SetError( "A chained sound cannot be copied before it is finished" );
		return nullptr;
	}

	RageSoundReader_Chain *pRet = new RageSoundReader_Chain;
	for( const auto &it : m_LoadedReaders )
	{
		SoundReader *pCopy = it.second->Copy();
		if( pCopy == nullptr )
		{
			SetError( ssprintf( "Copying \"%s\" failed: %s", it.first.c_str(), it.second->GetError().c_str() ) );
			// Its destructor also deletes the reader copies made so far.
			delete pRet;
			return nullptr;
		}
		pRet->m_LoadedReaders[it.first] = pCopy;
	}
	pRet->m_iPreferredSampleRate = m_iPreferredSampleRate;
	pRet->m_iActualSampleRate = m_iActualSampleRate;
	pRet->m_iChannels = m_iChannels;
	pRet->m_Sounds = m_Sounds;
	// Needs the rate, sounds and readers set above; sounds active in the source are not carried
	// over.
	pRet->SetPosition_Accurate( 0 );
	return pRet;
}
