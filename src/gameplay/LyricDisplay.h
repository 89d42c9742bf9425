#ifndef LYRIC_DISPLAY_H
#define LYRIC_DISPLAY_H

// The current song's lyrics, one line at a time on music time: each line
// tweens in early by the length of "InCommand", is wiped from a dimmed
// copy to its own colour while it is sung, holds and tweens out.

#include "actors/ActorFrame.h"
#include "actors/BitmapText.h"

class LyricDisplay: public ActorFrame
{
public:
	LyricDisplay();
	void Update( float fDeltaTime ) override;
	void Reset();

	const BitmapText &GetText( int i ) const { return m_textLyrics[i]; }
	int GetNextLine() const { return m_iCurLyricNumber; }

private:
	BitmapText m_textLyrics[2]; // dimmed copy, wipe copy
	int m_iCurLyricNumber = 0;
	float m_fLastSecond = -500;
};

#endif
