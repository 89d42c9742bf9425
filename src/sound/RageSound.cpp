/*
 * Decodes a sound on demand and keeps track of which part is being heard. The driver pulls through
 * ReadAndCommit, which calls GetPCM until the request is filled; GetPCM takes frames from a small
 * ring buffer, refills it from the reader, and handles looping, padding, fade and balance. Each
 * piece is reported to the sound manager and comes back through CommitPlayingPosition into the
 * position map, which position queries search by driver frame. Where both locks are needed,
 * m_Mutex is taken before m_DecodeMutex; GetPCM holds only the latter.
 */
#include "core/global.h"
#include "sound/RageSound.h"
#include "sound/RageSoundManager.h"
#include "sound/RageSoundReader_FileReader.h"
#include "sound/RageSoundReader_Preload.h"
#include "sound/RageSoundReader_Resample.h"
#include "sound/RageSoundReader_Silence.h"
#include "sound/RageSoundUtil.h"
#include "arch/ArchHooks/ArchHooks.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageMath.h"
#include "core/RageUtil.h"

#include <cmath>
#include <vector>

// 1024 bytes are 256 stereo frames of 4 bytes. FillBuffer decodes another block only while this
// much room is free.
static const int DATA_BUFFER_BYTES = 1024;
static const int SCRATCH_BYTES = 10240;

RageSound::RageSound():
	m_iStoppedPosition( 0 ), m_bPlaying( false ), m_bPaused( false ),
	m_Mutex( "RageSound" ), m_DecodeMutex( "RageSoundDecode" ), m_pSource( nullptr ),
	m_DataBuffer( DATA_BUFFER_BYTES ), m_iDecodePosition( 0 ), m_iMaxDriverFrame( 0 ), m_iID( 0 )
{
	// The ID and the registration come from the sound manager, so it must exist before the first
	// sound is made.
	ASSERT( SOUNDMAN );
	m_iID = SOUNDMAN->GetUniqueID();
	SOUNDMAN->RegisterSound( this );
}

RageSound::RageSound( const RageSound &cpy ): RageSound()
{
	// The new sound has its own ID already; the assignment keeps it.
	*this = cpy;
}

// Takes over parameters, position and a reader of its own, but not the playing state: the result
// is stopped. Only cpy is locked, so no other thread may be using the target meanwhile.
RageSound &RageSound::operator=( const RageSound &cpy )
{
	// Without this, self-assignment would delete the reader and then try to copy it.
	if( this == &cpy )
		return *this;
	ScopedLock lock( cpy.m_Mutex, "RageSound::operator =", 0 );
	ScopedLock decode( cpy.m_DecodeMutex );
	m_Param = cpy.m_Param;
	m_iDecodePosition = cpy.m_iDecodePosition;
	m_iStoppedPosition = cpy.m_iStoppedPosition.load();
	m_iMaxDriverFrame = 0;
	m_bPlaying = false;
	m_DataBuffer.clear();
	delete m_pSource;
	m_pSource = cpy.m_pSource ? cpy.m_pSource->Copy() : nullptr;
	m_sFilePath = cpy.m_sFilePath;
	m_Mutex.SetName( cpy.m_Mutex.GetName() );
	return *this;
}

RageSound::~RageSound()
{
	// Unload comes first: stopping a playing sound registers it again under a new ID, so
	// unregistering earlier would leave the manager with a destroyed sound.
	Unload();
	if( SOUNDMAN )
		SOUNDMAN->UnregisterSound( this );
}

bool RageSound::Load( const CStdString &sPath, bool bPrecache )
{
	if( LOG )
		LOG->Trace( "RageSound::LoadSound( '%s', %d )", sPath.c_str(), (int) bPrecache );
	CStdString sError;
	SoundReader *pReader = SoundReader_FileReader::OpenFile( sPath, sError );
	if( pReader == nullptr )
	{
		if( LOG )
			LOG->Warn( "RageSound::Load: error opening sound \"%s\": %s", sPath.c_str(), sError.c_str() );
		pReader = new RageSoundReader_Silence;
	}
	AttachReader( pReader );
	if( bPrecache )
	{
		ScopedLock decode( m_DecodeMutex );
		// AttachReader has already added any resampler, so the preload works on data at the
		// driver's rate.
		RageSoundReader_Preload::PreloadSound( m_pSource );
	}
	// Set after AttachReader, whose Unload empties the path. The Auto stop mode depends on it.
	m_sFilePath = sPath;
	m_Mutex.SetName( ssprintf( "RageSound (%s)", Basename( sPath ).c_str() ) );
	return true;
}

void RageSound::AttachReader( SoundReader *pReader )
{
	Unload();
	m_iStoppedPosition = 0;
	ScopedLock decode( m_DecodeMutex );
	m_iDecodePosition = 0;
	// The driver is asked with the reader's own rate. If a 48000 Hz file gets the answer 44100, a
	// resampler is put in front of it; equal rates need none.
	const int iWanted = SOUNDMAN ? SOUNDMAN->GetDriverSampleRate( pReader->GetSampleRate() ) : 44100;
	if( iWanted != pReader->GetSampleRate() )
	{
		const int iQuality = PREFSMAN ? PREFSMAN->m_iSoundResampleQuality.Get() : 1;
		RageSoundReader_Resample *pResample = RageSoundReader_Resample::MakeResampler(
			(RageSoundReader_Resample::ResampleQuality) clamp( iQuality, 0, 2 ) );
		pResample->Open( pReader );
		pResample->SetSampleRate( iWanted );
		pReader = pResample;
	}
	m_pSource = pReader;
}

void RageSound::Unload()
{
	// Stop before taking the lock: stopping waits for the decoding pass,
	// which may be restarting this sound's loop.
	if( m_bPlaying )
		StopPlaying();
	ScopedLock lock( m_Mutex, "RageSound::Unload", 0 );
	ScopedLock decode( m_DecodeMutex );
	delete m_pSource;
	m_pSource = nullptr;
	m_sFilePath = "";
	m_DataBuffer.clear();
}

void RageSound::SetParams( const RageSoundParams &p )
{
	{
		ScopedLock decode( m_DecodeMutex );
		m_Param = p;
	}
	ApplyParams();
}

void RageSound::ApplyParams()
{
	ScopedLock decode( m_DecodeMutex );
	if( m_pSource == nullptr )
		return;
	// The reader gets the product, so a mix volume of 0.5 and a sound volume of 0.8 give 0.4,
	// while m_Param keeps the 0.8.
	const float fMix = SOUNDMAN ? SOUNDMAN->GetMixVolume() : 1.0f;
	m_pSource->SetProperty( "Speed", m_Param.GetPlaybackRate() );
	m_pSource->SetProperty( "StartSecond", m_Param.m_fStartSecond );
	m_pSource->SetProperty( "LengthSeconds", m_Param.m_fLengthSeconds );
	m_pSource->SetProperty( "Volume", fMix * m_Param.m_fVolume );
}

float RageSound::GetPlaybackRate() const
{
	ScopedLock decode( m_DecodeMutex );
	return m_Param.GetPlaybackRate();
}

void RageSound::SetStopMode( const CStdString &sName )
{
	StopMode m;
	// An unknown name leaves the present mode as it is.
	if( !RageSoundParams::StringToStopMode( sName, m ) )
	{
		if( LOG )
			LOG->Warn( "Invalid stop mode ! Given: %s", sName.c_str() );
		return;
	}
	ScopedLock decode( m_DecodeMutex );
	m_Param.m_StopMode = m;
}

StopMode RageSound::GetStopMode() const
{
	ScopedLock decode( m_DecodeMutex );
	if( m_Param.m_StopMode != StopMode::Auto )
		return m_Param.m_StopMode;
	// Auto is resolved at each call: "loop" anywhere in the path, folder names included, means
	// Loop. GetPCM repeats this rule, so a change here must be made there too.
	return m_sFilePath.find( "loop" ) != CStdString::npos ? StopMode::Loop : StopMode::Stop;
}

RageSound *RageSound::Play( const RageSoundParams *pParams )
{
	if( !IsLoaded() )
	{
		if( LOG )
			LOG->Warn( "RageSound::Play: sound not loaded" );
		return nullptr;
	}
	m_bPaused = false;
	return SOUNDMAN->PlaySound( *this, pParams );
}

void RageSound::StartPlaying()
{
	{
		ScopedLock decode( m_DecodeMutex );
		// -1 means that no volume was chosen.
		if( m_Param.m_fVolume == -1 )
			m_Param.m_fVolume = SOUNDMAN->GetMixVolume();
		if( !m_Param.m_StartTime.IsZero() && m_Param.m_StartTime.Ago() > 0 && LOG )
			LOG->Trace( "Sound \"%s\" has a start time %f seconds in the past",
				m_sFilePath.c_str(), m_Param.m_StartTime.Ago() );
	}
	ASSERT( !m_bPlaying );
	{
		ScopedLock lock( m_Mutex );
		// Starts afresh, so that a caller waiting for the end frame does not see that of an
		// earlier playing.
		m_iOutputEndFrame = 0;
	}
	// Must be set before StartMixing: the driver may ask for data at once, and GetPCM asserts that
	// the sound is playing.
	m_bPlaying = true;
	m_bPaused = false;
	SOUNDMAN->StartMixing( this );
}

void RageSound::RenewID()
{
	// Records still queued under the old ID no longer reach this sound, so they cannot enter the
	// position map of its next playing. Unregistering has to happen while the old ID is still set.
	SOUNDMAN->UnregisterSound( this );
	m_iID = SOUNDMAN->GetUniqueID();
	SOUNDMAN->RegisterSound( this );
}

void RageSound::StopPlaying()
{
	if( !m_bPlaying )
		return;
	// Read while the sound still counts as playing and the map is filled; afterwards the query
	// would just return the old stored value. Despite the name it yields frames.
	m_iStoppedPosition = (int) GetPositionSecondsInternal( nullptr );
	// The driver must let go of the sound before its state is cleared.
	SOUNDMAN->StopMixing( this );
	ScopedLock lock( m_Mutex, "RageSound::StopPlaying", 0 );
	m_bPlaying = false;
	// Otherwise the next playing could be held at the highest driver frame of this one.
	m_iMaxDriverFrame = 0;
	m_PositionMap.Clear();
	RenewID();
}

bool RageSound::Pause( bool bPause )
{
	if( !IsLoaded() )
	{
		if( LOG )
			LOG->Warn( "RageSound::Pause: sound not loaded" );
		return false;
	}
	m_bPaused = bPause;
	return SOUNDMAN->Pause( this, bPause );
}

// The driver has already let go here, so unlike StopPlaying this needs no StopMixing, and the ID
// stays the same.
void RageSound::SoundIsFinishedPlaying()
{
	if( !m_bPlaying )
		return;
	ScopedLock lock( m_Mutex, "RageSound::SoundIsFinishedPlaying", 0 );
	m_iStoppedPosition = (int) GetPositionSecondsInternal( nullptr );
	m_bPlaying = false;
	m_PositionMap.Clear();
}

void RageSound::SetDecodeError( const CStdString &sError )
{
	m_sError = sError;
	if( LOG )
		LOG->Warn( "Decoding %s failed: %s", m_sFilePath.c_str(), sError.c_str() );
}

bool RageSound::SetPositionSeconds( float fSeconds )
{
	if( !IsLoaded() )
	{
		if( LOG )
			LOG->Warn( "RageSound::SetPositionSeconds(%f): sound not loaded", fSeconds );
		return false;
	}
	// 1.5 seconds at 44100 Hz become frame 66150. Negative seconds are allowed and give leading
	// silence.
	return SetPositionFrames( int( double( GetSampleRate() ) * fSeconds ) );
}

bool RageSound::SetPositionFrames( int iFrames )
{
	ScopedLock lock( m_Mutex, "RageSound::SetPositionFrames", 0 );
	ScopedLock decode( m_DecodeMutex );
	return SeekDecoder( iFrames );
}

bool RageSound::SeekDecoder( int iFrames )
{
	if( m_pSource == nullptr )
	{
		if( LOG )
			LOG->Warn( "RageSound::SetPositionFrames(%d): sound not loaded", iFrames );
		return false;
	}
	// The decode position counts frames as played, after the speed change, while the reader is
	// sought in source time. At playback rate 2 and 44100 Hz, frame 88200 gives decode position
	// 44100 but 2000 ms in the reader; GetPositionSeconds multiplies by the rate to get back to 2
	// seconds.
	const int iTarget = int( float( iFrames ) / m_Param.GetPlaybackRate() );
	if( iTarget == m_iDecodePosition )
		return true;
	m_iDecodePosition = iTarget;
	// Atomic because a loop restart in GetPCM writes it without holding m_Mutex.
	m_iStoppedPosition = iTarget;

	// Before 0 the reader starts at 0; the rest is leading silence.
	int iMS = int( double( iFrames ) * 1000 / double( m_pSource->GetSampleRate() ) );
	iMS = std::max( iMS, 0 );

	// Frames buffered so far belong to the old position and would be heard after the jump.
	m_DataBuffer.clear();
	const int iRet = m_Param.m_bAccurateSync ? m_pSource->SetPosition_Accurate( iMS ) : m_pSource->SetPosition_Fast( iMS );
	if( iRet == -1 )
	{
		SetDecodeError( m_pSource->GetError() );
		return false;
	}
	// 0 is the proper answer for a seek to the start, so it means end of file only for a later
	// target.
	if( iRet == 0 && iMS != 0 )
	{
		if( LOG )
			LOG->Warn( "SetPositionFrames: %i ms is beyond EOF in %s", iMS, m_sFilePath.c_str() );
		return false;
	}
	return true;
}

// In place, each channel's groups of iIn samples become iOut samples.
static void ChangeSpeed( int16_t *pBuffer, int &iBytes, int iIn, int iOut )
{
	if( iIn == iOut )
		return;
	static std::vector<int16_t> s_Scratch;
	const int iSamples = iBytes / 2;
	if( (int) s_Scratch.size() < iSamples )
		s_Scratch.resize( iSamples );
	std::copy( pBuffer, pBuffer + iSamples, s_Scratch.begin() );
	ASSERT( iIn <= 40 );

	// The data must be stereo by now; FillBuffer converts mono before calling.
	const int iChannels = 2;
	const int iFramesIn = iSamples / iChannels;
	for( int c = 0; c < iChannels; ++c )
	{
		int iOutPos = 0;
		// Only whole groups are converted. FillBuffer asks for multiples of iIn frames, so a full
		// read leaves nothing over.
		for( int iGroup = 0; iGroup + iIn <= iFramesIn; iGroup += iIn )
		{
			// Output o is taken at input position o * iIn / iOut. From 2 to 3 samples, the second
			// output lies at 0.667 and mixes a third of the first input with two thirds of the
			// second.
			float fPos = 0;
			for( int o = 0; o < iOut; ++o, fPos += float( iIn ) / float( iOut ) )
			{
				const int i = (int) fPos;
				const float f = fPos - std::floor( fPos );
				const int16_t a = s_Scratch[(iGroup + std::min( i, iIn - 1 )) * iChannels + c];
				int iVal = int( a * (1 - f) );
				if( o != iOut - 1 && i + 1 < iIn )
					iVal += int( s_Scratch[(iGroup + i + 1) * iChannels + c] * f );
				pBuffer[(iOutPos++) * iChannels + c] = (int16_t) clamp( iVal, -32768, 32767 );
			}
		}
	}
	iBytes = iBytes * iOut / iIn;
}

// True also at the end of the data, so callers must look at the buffer to learn whether anything
// arrived.
bool RageSound::FillBuffer( int iFrames )
{
	ASSERT( m_pSource );
	char inbuf[SCRATCH_BYTES];
	while( iFrames > 0 && m_DataBuffer.num_writable() >= (unsigned) DATA_BUFFER_BYTES )
	{
		int iReadSize = DATA_BUFFER_BYTES;
		const int iIn = m_Param.m_iRateIn, iOut = m_Param.m_iRateOut;
		// Reads as much as gives about one block after the change, in whole groups. For 2 to 3,
		// 2048 / 3 = 682 is rounded down to 680 bytes, which become 1020.
		if( iIn != iOut )
			iReadSize = (iIn * DATA_BUFFER_BYTES / iOut) / (iIn * 4) * (iIn * 4);
		ASSERT( iReadSize < (int) sizeof(inbuf) );
		const bool bMono = m_pSource->GetNumChannels() == 1;
		// Conversion to stereo doubles the data in place, so half is read: 512 bytes become 1024.
		if( bMono )
			iReadSize /= 2;

		int iGot = m_pSource->Read( inbuf, iReadSize );
		if( iGot == 0 )
			return true;
		if( iGot == -1 )
		{
			SetDecodeError( m_pSource->GetError() );
			return false;
		}
		if( bMono )
		{
			RageSoundUtil::ConvertMonoToStereo( (int16_t *) inbuf, iGot / 2 );
			iGot *= 2;
		}
		ChangeSpeed( (int16_t *) inbuf, iGot, iIn, iOut );
		iGot -= iGot % 4;
		// A rate change can give more than one block: keep what fits.
		iGot = std::min( iGot, (int) m_DataBuffer.num_writable() );
		m_DataBuffer.write( inbuf, iGot );
		iFrames -= iGot / 4;
	}
	return true;
}

int RageSound::FramesLeftInLength() const
{
	// Callers first check that a length is set. With start 10 and length 5 at 44100 Hz the end is
	// frame 661500, so 220500 are left at frame 441000. Past the end the result is negative.
	const float fEnd = m_Param.m_fStartSecond + m_Param.m_fLengthSeconds;
	return int( double( m_pSource ? m_pSource->GetSampleRate() : 44100 ) * fEnd ) - m_iDecodePosition;
}

// With a null buffer this only counts what is available. The decode position is not moved here;
// GetPCM does that once the block is final.
int RageSound::ReadBuffered( int16_t *pBuffer, int iFrames )
{
	if( m_Param.m_fLengthSeconds != -1 )
		iFrames = std::max( 0, std::min( iFrames, FramesLeftInLength() ) );
	if( m_iDecodePosition < 0 )
	{
		const int iSilence = std::min( iFrames, -m_iDecodePosition );
		if( pBuffer )
			memset( pBuffer, 0, iSilence * 4 );
		return iSilence;
	}
	ASSERT( m_pSource );
	const int iGot = std::min( iFrames, (int) m_DataBuffer.num_readable() / 4 );
	if( pBuffer )
		m_DataBuffer.read( (char *) pBuffer, iGot * 4 );
	return iGot;
}

bool RageSound::GetPCM( int16_t *pBuffer, int iFrames, int &iSourceFrame, int &iGotFrames )
{
	ASSERT_M( m_bPlaying, ssprintf( "%p", (void *) this ) );
	ScopedLock decode( m_DecodeMutex );
	iGotFrames = 0;
	iSourceFrame = m_iDecodePosition;
	int iRestarts = 0;
	int iGot = 0;
	while( true )
	{
		// Before position 0 only silence is due, so nothing is decoded yet.
		if( m_iDecodePosition >= 0 && m_DataBuffer.num_readable() == 0 )
			FillBuffer( iFrames );
		iGot = ReadBuffered( pBuffer, iFrames );
		if( iGot > 0 )
			break;

		// The data has run out; a length past the end is padded with silence.
		if( m_Param.m_fLengthSeconds != -1 )
		{
			const int iOwed = std::min( iFrames, FramesLeftInLength() );
			if( iOwed > 0 )
			{
				memset( pBuffer, 0, iOwed * 4 );
				iGot = iOwed;
				break;
			}
		}

		const StopMode mode = m_Param.m_StopMode != StopMode::Auto ? m_Param.m_StopMode :
			(m_sFilePath.find( "loop" ) != CStdString::npos ? StopMode::Loop : StopMode::Stop);
		if( mode == StopMode::Stop )
			return false;
		// The decode position goes on through this silence, so the reported position keeps running
		// after the data ends.
		if( mode == StopMode::Continue )
		{
			memset( pBuffer, 0, iFrames * 4 );
			iGot = iFrames;
			break;
		}
		ASSERT( mode == StopMode::Loop );
		// Counted within one call, so ordinary looping is not limited.
		if( ++iRestarts > 3 )
		{
			if( LOG )
				LOG->Warn( "Sound %s is busy looping.  Sound stopped (start = %f, length = %f)",
					m_sFilePath.c_str(), m_Param.m_fStartSecond, m_Param.m_fLengthSeconds );
			return false;
		}
		// Only the decode lock is held: the sound's own lock may be held by
		// a thread that waits for this decoding pass.
		SeekDecoder( int( double( m_pSource->GetSampleRate() ) * m_Param.m_fStartSecond ) );
		if( m_iDecodePosition >= 0 && m_DataBuffer.num_readable() == 0 )
			FillBuffer( iFrames );
		// Peeks without consuming. A start point beyond the end of the file ends the sound here.
		if( ReadBuffered( nullptr, iFrames ) == 0 )
		{
			if( LOG )
				LOG->Warn( "Can't loop data in %s; no data available at start point %f",
					m_sFilePath.c_str(), m_Param.m_fStartSecond );
			return false;
		}
	}

	if( m_Param.m_fFadeSeconds != 0 && m_Param.m_fLengthSeconds != -1 )
	{
		const float fRate = (float) m_pSource->GetSampleRate();
		const float fEnd = m_Param.m_fStartSecond + m_Param.m_fLengthSeconds;
		const float fFadeStart = fEnd - m_Param.m_fFadeSeconds;
		const float fFirst = m_iDecodePosition / fRate;
		const float fLast = (m_iDecodePosition + iGot) / fRate;
		// The volume falls in a straight line over the fade. With start 0, length 10 and fade 2, a
		// block from 9.0 to 9.1 seconds goes from 0.5 to 0.45; before second 8 the values exceed 1
		// and are clamped.
		float fStartVol = 1 - (fFirst - fFadeStart) / (fEnd - fFadeStart);
		float fEndVol = 1 - (fLast - fFadeStart) / (fEnd - fFadeStart);
		fStartVol = clamp( fStartVol, 0.0f, 1.0f );
		fEndVol = clamp( fEndVol, 0.0f, 1.0f );
		if( fStartVol <= 0.9999f || fEndVol <= 0.9999f )
			RageSoundUtil::Fade( pBuffer, iGot, fStartVol, fEndVol );
	}
	RageSoundUtil::Pan( pBuffer, iGot, m_Param.m_fBalance );

	// Read again because a loop restart may have moved the position since the start of the call.
	iSourceFrame = m_iDecodePosition;
	iGotFrames = iGot;
	m_iDecodePosition += iGot;
	return true;
}

int RageSound::ReadAndCommit( char *pBuffer, int iBytes, int64_t iOutputFrame )
{
	ASSERT( m_bPlaying );
	int iFilled = 0;
	while( iFilled < iBytes )
	{
		int iSource = 0, iGot = 0;
		const bool bMore = GetPCM( (int16_t *) (pBuffer + iFilled), (iBytes - iFilled) / 4, iSource, iGot );
		// Pieces are committed one by one because the source frame can jump: 256 frames across a
		// loop may be 100 from the end and 156 from the start. They go to the manager, since
		// writing the map here would need m_Mutex, which a thread waiting for this pass may hold.
		SOUNDMAN->CommitPlayingPosition( m_iID, iOutputFrame, iSource, iGot );
		iFilled += iGot * 4;
		iOutputFrame += iGot;
		if( !bMore )
			break;
	}
	return iFilled;
}

void RageSound::CommitPlayingPosition( int64_t iOutputFrame, int iSourceFrame, int iFrames )
{
	ScopedLock lock( m_Mutex );
	m_PositionMap.Insert( iOutputFrame, iSourceFrame, iFrames );
	m_iOutputEndFrame = std::max( m_iOutputEndFrame, iOutputFrame + iFrames );
}

int64_t RageSound::GetOutputEndFrame() const
{
	ScopedLock lock( m_Mutex );
	return m_iOutputEndFrame;
}

bool RageSound::HasPositionRecords() const
{
	ScopedLock lock( m_Mutex );
	return !m_PositionMap.IsEmpty();
}

int64_t RageSound::GetPositionSecondsInternal( bool *bApproximate ) const
{
	ScopedLock lock( m_Mutex, "RageSound::GetPositionSecondsInternal", 0 );
	bool bDummy;
	if( bApproximate == nullptr )
		bApproximate = &bDummy;
	*bApproximate = false;
	if( !m_bPlaying )
		return m_iStoppedPosition;
	// Playing, but no record has been handed over yet: the last known position is the best
	// estimate.
	if( m_PositionMap.IsEmpty() )
	{
		*bApproximate = true;
		return m_iStoppedPosition;
	}

	int64_t iFrame = SOUNDMAN ? SOUNDMAN->GetPosition( this ) : 0;
	if( iFrame < m_iMaxDriverFrame )
	{
		// Shared by all sounds, so at most about one report a second is logged; -10 lets the first
		// one through.
		static std::atomic<float> s_fLastReport { -10.0f };
		const float fNow = RageTimer::GetSecondsSinceStart();
		if( fNow - s_fLastReport > 1.0f )
		{
			s_fLastReport = fNow;
			if( LOG )
				LOG->Trace( "Sound %s: driver returned a lesser position (%i < %i)",
					m_sFilePath.c_str(), (int) iFrame, (int) m_iMaxDriverFrame );
		}
	}
	// Keeps the position from running backwards: if the driver says 1000 and then 990, 1000 is
	// used again.
	iFrame = std::max( iFrame, m_iMaxDriverFrame );
	m_iMaxDriverFrame = iFrame;
	return m_PositionMap.Search( iFrame, bApproximate );
}

float RageSound::GetPositionSeconds( bool *bApproximate, RageTimer *pTimestamp ) const
{
	ScopedLock lock( m_Mutex, "RageSound::GetPositionSeconds", 0 );
	if( pTimestamp && HOOKS )
	{
		// Keeps the timestamp and the driver position close together. Each entry needs its exit
		// below, so no return may be put between them.
		HOOKS->EnterTimeCriticalSection();
		pTimestamp->Touch();
	}
	else if( pTimestamp )
		pTimestamp->Touch();
	const int64_t iFrames = GetPositionSecondsInternal( bApproximate );
	const float fSeconds = float( double( iFrames ) / GetSampleRate() );
	if( pTimestamp && HOOKS )
		HOOKS->ExitTimeCriticalSection();
	// At playback rate 1.5, 10 seconds of output are 15 seconds of the song.
	return GetPlaybackRate() * fSeconds;
}

float RageSound::GetLengthSeconds()
{
	ScopedLock decode( m_DecodeMutex );
	if( m_pSource == nullptr )
	{
		if( LOG )
			LOG->Warn( "RageSound::GetLengthSeconds: sound not loaded" );
		return -1;
	}
	const int iMS = m_pSource->GetLength();
	if( iMS < 0 )
	{
		if( LOG )
			LOG->Warn( "GetLengthSeconds failed on %s: %s", m_sFilePath.c_str(), m_pSource->GetError().c_str() );
		// -1 covers both a missing reader and one that cannot tell its length.
		return -1;
	}
	return iMS / 1000.0f;
}

int RageSound::GetSampleRate() const
{
	if( m_pSource == nullptr )
	{
		if( LOG )
			LOG->Warn( "RageSound::GetSampleRate(): sound not loaded" );
		// A usable rate even without a reader, so that GetPositionSeconds does not divide by zero.
		return 44100;
	}
	return m_pSource->GetSampleRate();
}

RageTimer RageSound::GetStartTime() const
{
	ScopedLock decode( m_DecodeMutex );
	return m_Param.m_StartTime;
}

float RageSound::GetVolume() const
{
	ScopedLock decode( m_DecodeMutex );
	return m_Param.m_fVolume;
}

bool RageSound::IsStreamingFromDisk() const
{
	if( m_pSource == nullptr )
	{
		if( LOG )
			LOG->Warn( "RageSound::IsStreamingFromDisk: sound not loaded" );
		return false;
	}
	return m_pSource->IsStreamingFromDisk();
}

