#ifndef RANDOM_SAMPLE_H
#define RANDOM_SAMPLE_H

// A set of alternative sounds, one played at random, avoiding the same one
// twice in a row where it can.

#include "core/global.h"
#include <vector>

class RageSound;

class RandomSample
{
public:
	RandomSample();
	virtual ~RandomSample();

	// A path without an extension is a folder of sounds.
	bool Load( const CStdString &sPath, int iMaxToLoad = 1000 );
	void UnloadAll();
	void PlayRandom();
	void PlayCopyOfRandom();
	void Stop();
	int GetNumSamples() const { return (int) m_pSamples.size(); }

private:
	bool LoadSoundDir( CStdString sDir, int iMaxToLoad );
	bool LoadSound( const CStdString &sSoundFilePath );
	int GetNextToPlay();

	std::vector<RageSound *> m_pSamples;
	int m_iIndexLastPlayed;
};

#endif
