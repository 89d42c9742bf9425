/*
 * Pulls blocks from the source and pushes them through a resampler object until the caller's
 * buffer is full or the output ends. Open gives both sides the source's rate, and SetSampleRate
 * then changes only the output side.
 */
#include "core/global.h"
#include "sound/RageSoundReader_Resample_Fast.h"

void RageSoundReader_Resample_Fast::Open( SoundReader *pSource )
{
	ASSERT( pSource );
	m_pSource = pSource;
	m_iSampleRate = pSource->GetSampleRate();
	m_Resamp.SetInputSampleRate( m_iSampleRate );
	m_Resamp.SetOutputSampleRate( m_iSampleRate );
	m_Resamp.SetChannels( (int) pSource->GetNumChannels() );
}

void RageSoundReader_Resample_Fast::SetSampleRate( int iHZ )
{
	m_iSampleRate = iHZ;
	m_Resamp.SetOutputSampleRate( iHZ );
}

int RageSoundReader_Resample_Fast::Read( char *pBuf, unsigned iLen )
{
	// One block per reading thread, shared by every fast resampler on it.
	static thread_local int16_t s_aInput[8192];

	int iBytesRead = 0;
	while( iLen > 0 )
	{
		// Waiting output is taken first; the source is read only when this gives 0, and -1 ends
		// the loop with whatever was gathered.
		const int iGot = m_Resamp.read( pBuf, iLen );
		if( iGot == -1 )
			break;
		if( iGot > 0 )
		{
			pBuf += iGot;
			iLen -= iGot;
			iBytesRead += iGot;
			continue;
		}

		const int iSourceBytes = m_pSource->Read( (char *) s_aInput, sizeof(s_aInput) );
		if( iSourceBytes == -1 )
		{
			SetError( m_pSource->GetError() );
			return -1;
		}
		if( iSourceBytes == 0 )
			m_Resamp.eof();
		else
			m_Resamp.write( s_aInput, iSourceBytes );
	}
	return iBytesRead;
}

SoundReader *RageSoundReader_Resample_Fast::Copy() const
{
	SoundReader *pSource = CopySource();
	if( pSource == nullptr )
		return nullptr;
	RageSoundReader_Resample_Fast *pRet = new RageSoundReader_Resample_Fast;
	pRet->Open( pSource );
	// This must follow Open, which sets the target back to the source's own rate.
	pRet->SetSampleRate( m_iSampleRate );
	return pRet;
}
