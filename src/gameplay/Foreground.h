#ifndef FOREGROUND_H
#define FOREGROUND_H

// A song's foreground: actor files from the song folder that start at their
// beats over the playfield, run on music time and vanish once their "On"
// tweens are over. ForegroundB shows the second list and keeps its
// animations to the end of the song.

#include "actors/ActorFrame.h"
#include "songs/BackgroundChange.h"
#include <vector>

class Song;

class Foreground: public ActorFrame
{
public:
	Foreground();
	~Foreground() override;

	// Replaces what an earlier song loaded.
	void LoadFromSong( const Song *pSong );
	void Unload();
	void Update( float fDeltaTime ) override;

	struct LoadedForegroundAnimation
	{
		Actor *m_pActor = nullptr;
		float m_fStartBeat = 0;
		float m_fStopBeat = 0;
		bool m_bFinished = false;
	};
	const std::vector<LoadedForegroundAnimation> &GetAnimations() const { return m_Animations; }

protected:
	virtual const std::vector<BackgroundChange> &GetChanges( const Song *pSong ) const;
	virtual bool HidesFinishedAnimations() const { return true; }

private:
	std::vector<LoadedForegroundAnimation> m_Animations;
	float m_fLastMusicSeconds = -9999;
	const Song *m_pSong = nullptr;
};

#endif
