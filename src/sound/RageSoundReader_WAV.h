#ifndef RAGE_SOUND_READER_WAV_H
#define RAGE_SOUND_READER_WAV_H

// RIFF WAVE files: 8- and 16-bit PCM and Microsoft ADPCM, streamed from disk.

#include "sound/RageSoundReader_FileReader.h"
#include "files/RageFile.h"

struct WavData
{
	int32_t m_iDataChunkPos = 0;
	int32_t m_iDataChunkSize = 0;
	// Just after the 18 format bytes read, where an ADPCM coefficient block begins.
	int32_t m_iExtraFmtPos = 0;
	int32_t m_iSampleRate = 0;
	int16_t m_iChannels = 0;
	int16_t m_iBitsPerSample = 0;
	int16_t m_iBlockAlign = 0;
	int16_t m_iExtraFmtBytes = 0;
};

class WavReader;

class RageSoundReader_WAV: public SoundReader_FileReader
{
public:
	RageSoundReader_WAV();
	~RageSoundReader_WAV();

	OpenResult Open( const CStdString &sFilename );
	int GetLength() const;
	int SetPosition_Accurate( int iMS );
	int SetPosition_Fast( int iMS ) { return SetPosition_Accurate( iMS ); }
	int Read( char *pBuf, unsigned iLen );
	SoundReader *Copy() const;
	int GetSampleRate() const { return m_WavData.m_iSampleRate; }
	unsigned GetNumChannels() const { return m_WavData.m_iChannels; }
	bool IsStreamingFromDisk() const { return true; }

private:
	RageFile m_File;
	CStdString m_sFilename;
	WavData m_WavData;
	WavReader *m_pImpl;
};

#endif
