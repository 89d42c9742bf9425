#ifndef DIFFICULTY_DISPLAY_H
#define DIFFICULTY_DISPLAY_H

// A column of five bars, Beginner to Challenge, each told by a theme
// command whether the selected song has a chart of its difficulty.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "actors/Sprite.h"
#include "charts/GameConstantsAndTypes.h"

class Song;

class DifficultyDisplay: public ActorFrame
{
public:
	enum { NUM_BARS = 5 };
	DifficultyDisplay();
	void ShowSongCharts( const Song *pSong, StepsType st );
	void ShowNoSong();

	const Sprite &GetBar( int i ) const { return m_difficulty[i]; }

private:
	Sprite m_difficulty[NUM_DIFFICULTIES];
};

#endif
