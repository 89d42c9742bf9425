#ifndef RAGE_SOUND_READER_PRELOAD_H
#define RAGE_SOUND_READER_PRELOAD_H

// A short sound decoded into memory once; every copy shares the data and
// keeps only its own position.

#include "sound/RageSoundReader.h"
#include <memory>
#include <string>

class RageSoundReader_Preload: public SoundReader
{
public:
	RageSoundReader_Preload();

	// Replaces pSound with a preloaded copy of it (deleting it) and returns
	// true; or rewinds it, leaves it in place and returns false.
	static bool PreloadSound( SoundReader *&pSound );

	// Decodes the whole source and deletes it; false when it is too long or
	// fails (the source has then been partly read and is not deleted).
	bool Open( SoundReader *pSource );

	int GetLength() const;
	int GetLength_Fast() const { return GetLength(); }
	int SetPosition_Accurate( int iMS );
	int SetPosition_Fast( int iMS ) { return SetPosition_Accurate( iMS ); }
	int Read( char *pBuf, unsigned iLen );
	SoundReader *Copy() const;
	int GetSampleRate() const { return m_iSampleRate; }
	unsigned GetNumChannels() const { return m_iChannels; }
	bool IsStreamingFromDisk() const { return false; }

	// About 1.5 s of 44100 Hz stereo.
	static const int MAX_PRELOAD_BYTES = 256 * 1024;

	// Readers sharing this reader's data (this one included).
	long GetShareCount() const { return m_pBuffer.use_count(); }

private:
	int BytesPerFrame() const { return m_iChannels * (int) sizeof(int16_t); }

	// Copies on several threads share it; the count is atomic.
	std::shared_ptr<std::string> m_pBuffer;
	int m_iPosition;
	int m_iSampleRate;
	int m_iChannels;
};

#endif
