/*
 * Drains another reader into one string, then answers reads and seeks by moving a byte offset
 * through it. Open has to succeed first, since it sets the rate and channel count that the length
 * and seek sums use. Only Open adds to the string; later calls just read it.
 */
#include "core/global.h"
#include "sound/RageSoundReader_Preload.h"
#include <algorithm>

RageSoundReader_Preload::RageSoundReader_Preload():
	m_pBuffer( std::make_shared<std::string>() ), m_iPosition( 0 ), m_iSampleRate( 0 ), m_iChannels( 0 ) {}

bool RageSoundReader_Preload::PreloadSound( SoundReader *&pSound )
{
	RageSoundReader_Preload *pPreload = new RageSoundReader_Preload;
	if( !pPreload->Open( pSound ) )
	{
		// Open has consumed some of it.
		pSound->SetPosition_Fast( 0 );
		delete pPreload;
		return false;
	}
	pSound = pPreload;
	return true;
}

bool RageSoundReader_Preload::Open( SoundReader *pSource )
{
	ASSERT( pSource );
	m_iSampleRate = pSource->GetSampleRate();
	m_iChannels = (int) pSource->GetNumChannels();

	const int iLength = pSource->GetLength_Fast();
	if( iLength != -1 )
	{
		// A known length turns a long sound away before any of it is read here: 3000 ms of 44100
		// Hz stereo comes to 529200 bytes, above the limit of 262144.
		const float fBytes = float( iLength ) / 1000 * m_iSampleRate * BytesPerFrame();
		if( fBytes > MAX_PRELOAD_BYTES )
			return false;
		m_pBuffer->reserve( (size_t) std::max( fBytes, 0.0f ) );
	}

	char buf[1024];
	for( ;; )
	{
		const int iGot = pSource->Read( buf, sizeof(buf) );
		if( iGot == -1 )
			return SetError( pSource->GetError() );
		if( iGot == 0 )
			break;
		m_pBuffer->append( buf, iGot );
		// The length may have been unknown or too low, so the real size is checked too.
		if( m_pBuffer->size() > (size_t) MAX_PRELOAD_BYTES )
			return false;
	}

	m_iPosition = 0;
	delete pSource;
	return true;
}

int RageSoundReader_Preload::GetLength() const
{
	const int iFrames = (int) m_pBuffer->size() / BytesPerFrame();
	return int( float( iFrames ) * 1000 / float( m_iSampleRate ) );
}

int RageSoundReader_Preload::SetPosition_Accurate( int iMS )
{
	const int iFrame = int( float( std::max( iMS, 0 ) ) / 1000 * float( m_iSampleRate ) );
	// Going through whole frames keeps the channels aligned: 500 ms at 44100 Hz stereo is frame
	// 22050, byte 88200.
	const int64_t iBytes = int64_t( iFrame ) * BytesPerFrame();
	if( iBytes >= (int64_t) m_pBuffer->size() )
	{
		m_iPosition = (int) m_pBuffer->size();
		return 0;
	}
	m_iPosition = (int) iBytes;
	// The byte offset reached: 0 only at the start.
	return m_iPosition;
}

int RageSoundReader_Preload::Read( char *pBuf, unsigned iLen )
{
	// The position never passes the end of the data, so this subtraction cannot wrap.
	const unsigned iCopy = std::min<unsigned>( iLen, (unsigned) m_pBuffer->size() - m_iPosition );
	memcpy( pBuf, m_pBuffer->data() + m_iPosition, iCopy );
	m_iPosition += iCopy;
	return (int) iCopy;
}

SoundReader *RageSoundReader_Preload::Copy() const
{
	RageSoundReader_Preload *pRet = new RageSoundReader_Preload( *this );
	return pRet;
}
