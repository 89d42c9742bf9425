#include "core/global.h"
#include "sound/RageSoundReader_Resample_Good.h"
#include "core/RageException.h"
#include "core/RageUtil.h"
#include <algorithm>
#include <cmath>
#include <libresample.h>

RageSoundReader_Resample_Good::RageSoundReader_Resample_Good( bool bHighQuality ):
	m_bHighQuality( bHighQuality ), m_pMaster( nullptr ), m_iBufSamples( 0 ), m_bEOF( false ) {}

RageSoundReader_Resample_Good::~RageSoundReader_Resample_Good()
{
	CloseHandles();
	for( ChannelResampler *r : m_apResamplers )
		delete r;
}

void RageSoundReader_Resample_Good::CloseHandles()
{
	for( ChannelResampler *r : m_apResamplers )
	{
		if( r->resamp )
			resample_close( r->resamp );
		r->resamp = nullptr;
	}
	if( m_pMaster )
		resample_close( m_pMaster );
	m_pMaster = nullptr;
}

float RageSoundReader_Resample_Good::GetFactor() const
{
	return float( m_iSampleRate ) / float( m_pSource->GetSampleRate() );
}

void RageSoundReader_Resample_Good::Open( SoundReader *pSource )
{
	ASSERT( pSource );
	m_pSource = pSource;
	m_iSampleRate = pSource->GetSampleRate();
	for( unsigned i = 0; i < pSource->GetNumChannels(); ++i )
		m_apResamplers.push_back( new ChannelResampler );
	// Usable at the source's own rate until a target is set.
	ReopenResampler();
}

void RageSoundReader_Resample_Good::SetSampleRate( int iHZ )
{
	m_iSampleRate = iHZ;
	ReopenResampler();
}

void RageSoundReader_Resample_Good::ReopenResampler()
{
	CloseHandles();
	const float fFactor = GetFactor();
	// A source above ten times the target rate (an Ogg file may name any
	// rate) would put the lower bound at or below 0, which libresample
	// refuses: the null handle crashed the first read.
	const float fMinFactor = fFactor > 0.2f ? fFactor - 0.1f : fFactor / 2;
	m_pMaster = resample_open( m_bHighQuality, fMinFactor, fFactor + 0.1f );
	if( m_pMaster == nullptr )
	{
		SetError( ssprintf( "Can't resample from %i Hz to %i Hz", m_pSource->GetSampleRate(), m_iSampleRate ) );
		return;
	}
	for( ChannelResampler *r : m_apResamplers )
		r->resamp = resample_dup( m_pMaster );
}

void RageSoundReader_Resample_Good::Reset()
{
	m_iBufSamples = 0;
	m_bEOF = false;
	for( ChannelResampler *r : m_apResamplers )
	{
		if( r->resamp )
			resample_close( r->resamp );
		r->resamp = m_pMaster ? resample_dup( m_pMaster ) : nullptr;
	}
}

bool RageSoundReader_Resample_Good::FillBuf()
{
	const int iChannels = (int) m_apResamplers.size();
	if( m_bEOF || m_iBufSamples >= BUFSIZE || iChannels == 0 )
		return true;

	int16_t aTmp[BUFSIZE * 2];
	const int iWantBytes = (BUFSIZE - m_iBufSamples) * iChannels * (int) sizeof(int16_t);
	int iGotBytes = 0;
	while( iGotBytes < iWantBytes )
	{
		const int iGot = m_pSource->Read( (char *) aTmp + iGotBytes, iWantBytes - iGotBytes );
		if( iGot == -1 )
			return SetError( m_pSource->GetError() );
		if( iGot == 0 )
		{
			m_bEOF = true;
			break;
		}
		iGotBytes += iGot;
	}

	const int iFrames = iGotBytes / (iChannels * (int) sizeof(int16_t));
	for( int c = 0; c < iChannels; ++c )
	{
		float *pDest = m_apResamplers[c]->inbuf + m_iBufSamples;
		for( int f = 0; f < iFrames; ++f )
			pDest[f] = aTmp[f * iChannels + c];
	}
	m_iBufSamples += iFrames;
	return true;
}

int RageSoundReader_Resample_Good::Read( char *pBuf, unsigned iLen )
{
	const int iChannels = (int) m_apResamplers.size();
	if( iChannels == 0 )
		return 0;
	// The rates could not be converted (the error text says so).
	if( m_pMaster == nullptr )
		return -1;

	int16_t *pOut = (int16_t *) pBuf;
	int iFramesWanted = (int) (std::min<unsigned>( iLen, INT32_MAX ) / (iChannels * sizeof(int16_t)));
	int iBytesRead = 0;
	const float fFactor = GetFactor();
	while( iFramesWanted > 0 )
	{
		int iOutputs = 0;
		// After the source has ended, libresample still holds a filter's
		// width of output: keep asking until it has none.
		if( m_iBufSamples > 0 || m_bEOF )
		{
			static thread_local float s_aOutput[BUFSIZE];
			const int iMaxOut = std::min( iFramesWanted, (int) BUFSIZE );
			int iUsed = 0;
			for( int c = 0; c < iChannels; ++c )
			{
				ChannelResampler &r = *m_apResamplers[c];
				ASSERT( r.resamp );
				int iChannelUsed = 0;
				const int iGot = resample_process( r.resamp, fFactor, r.inbuf, m_iBufSamples, m_bEOF, &iChannelUsed,
					s_aOutput, iMaxOut );
				// Only a factor outside the handle's bounds fails, and the
				// factor is the one the handle was opened for.
				if( iGot < 0 )
					RageFatalError( "Unexpected resample_process return value: %i", iGot );

				memmove( r.inbuf, r.inbuf + iChannelUsed, (m_iBufSamples - iChannelUsed) * sizeof(float) );
				for( int i = 0; i < iGot; ++i )
				{
					const float fSample = std::clamp( s_aOutput[i], -32768.0f, 32767.0f );
					pOut[i * iChannels + c] = (int16_t) (int) fSample;
				}
				iOutputs = iGot;
				iUsed = iChannelUsed;
			}
			m_iBufSamples -= iUsed;
		}

		if( iOutputs == 0 )
		{
			if( m_bEOF )
				break;
			if( !FillBuf() )
				return -1;
			continue;
		}

		pOut += iOutputs * iChannels;
		iBytesRead += iOutputs * iChannels * (int) sizeof(int16_t);
		iFramesWanted -= iOutputs;
	}
	return iBytesRead;
}

SoundReader *RageSoundReader_Resample_Good::Copy() const
{
	SoundReader *pSource = CopySource();
	if( pSource == nullptr )
		return nullptr;

	// The source copy starts at the beginning, so the copy starts with fresh
	// converters rather than this reader's mid-stream state.
	RageSoundReader_Resample_Good *pRet = new RageSoundReader_Resample_Good( m_bHighQuality );
	pRet->m_pSource = pSource;
	pRet->m_iSampleRate = m_iSampleRate;
	pRet->m_pMaster = m_pMaster ? resample_dup( m_pMaster ) : nullptr;
	if( m_pMaster == nullptr )
		pRet->SetError( GetError() );
	for( size_t i = 0; i < m_apResamplers.size(); ++i )
		pRet->m_apResamplers.push_back( new ChannelResampler );
	pRet->Reset();
	return pRet;
}
