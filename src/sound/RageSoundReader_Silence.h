#ifndef RAGE_SOUND_READER_SILENCE_H
#define RAGE_SOUND_READER_SILENCE_H

// Stands in for a file that could not be opened: a sound that loaded and is
// silent, of length 0.

#include "sound/RageSoundReader.h"

class RageSoundReader_Silence: public SoundReader
{
public:
	int GetLength() const override { return 0; }
	int GetLength_Fast() const override { return 0; }
	int SetPosition_Accurate( int iMS ) override { return 0; }
	int SetPosition_Fast( int iMS ) override { return 0; }
	int Read( char *pBuf, unsigned iLen ) override { return 0; }
	SoundReader *Copy() const override { return new RageSoundReader_Silence; }
	int GetSampleRate() const override { return 44100; }
	unsigned GetNumChannels() const override { return 2; }
	bool IsStreamingFromDisk() const override { return false; }
};

#endif
