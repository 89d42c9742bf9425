#ifndef AUTO_KEYSOUNDS_H
#define AUTO_KEYSOUNDS_H

// The song's music mixed with every keysound the chart plays by itself
// (notes of the automatic-keysound type), each at its own second, as one
// sound: the gameplay screen plays it as the music.

#include "core/global.h"
#include "charts/NoteData.h"
#include "core/PlayerNumber.h"
#include "sound/RageSound.h"

class Song;

class AutoKeysounds
{
public:
	// The automatic keysound notes of a player, set per song before loading.
	NoteData m_ndAutoKeysoundsOnly[NUM_PLAYERS];

	// Builds the track of the song; false when the music itself cannot be
	// read (the sound is then empty and plays silence).
	bool LoadAutoplaySounds( const Song *pSong );
	void Update( float fDeltaTime ) {}
	RageSound *GetSound() { return &m_sSound; }

private:
	RageSound m_sSound;
};

#endif
