/*
 * Holds what the resampling readers share: seeks and copies go to the source and bring its error
 * text back, and a factory turns a quality setting into a concrete reader.
 */
#include "core/global.h"
#include "sound/RageSoundReader_Resample.h"
#include "sound/RageSoundReader_Resample_Fast.h"
#include "sound/RageSoundReader_Resample_Good.h"
#include "core/RageUtil.h"

int RageSoundReader_Resample::Seek( int (SoundReader::*pSeek)( int ), int iMS )
{
	// The converter is cleared before the source moves, so input from the old position cannot leak
	// into the new one.
	Reset();
	const int iRet = (m_pSource->*pSeek)( iMS );
	if( iRet == -1 )
		SetError( m_pSource->GetError() );
	return iRet;
}

SoundReader *RageSoundReader_Resample::CopySource() const
{
	SoundReader *pSource = m_pSource->Copy();
	if( pSource == nullptr )
		SetError( m_pSource->GetError() );
	return pSource;
}

RageSoundReader_Resample *RageSoundReader_Resample::MakeResampler( ResampleQuality q )
{
	switch( q )
	{
	case QUALITY_FAST:
		return new RageSoundReader_Resample_Fast;
	case QUALITY_NORMAL:
	case QUALITY_HIGH:
		return new RageSoundReader_Resample_Good( q == QUALITY_HIGH );
	default:
		FAIL_M( ssprintf( "Unknown resample quality %i", (int) q ) );
	}
}
