#ifndef RAGE_SOUND_BASE_H
#define RAGE_SOUND_BASE_H

// What a sound driver sees of a playing sound.

#include "core/global.h"
#include "core/RageTimer.h"
#include <cstdint>

class RageSoundBase
{
public:
	virtual ~RageSoundBase() {}
	// The driver has played everything the sound produced, or dropped it.
	virtual void SoundIsFinishedPlaying() = 0;
	// Up to iFrames stereo frames; false once nothing more will come (the
	// frames of that call still play).
	virtual bool GetPCM( int16_t *pBuffer, int iFrames, int &iSourceFrame, int &iGotFrames ) = 0;
	// Fills the bytes through GetPCM and records where each piece is heard;
	// the bytes filled.
	virtual int ReadAndCommit( char *pBuffer, int iBytes, int64_t iOutputFrame ) = 0;
	virtual int GetSampleRate() const = 0;
	virtual RageTimer GetStartTime() const { return RageZeroTimer; }
	virtual float GetVolume() const = 0;
	virtual int GetID() const = 0;
	virtual CStdString GetLoadedFilePath() const = 0;
	virtual bool IsStreamingFromDisk() const = 0;
};

#endif
