#ifndef BACKGROUND_H
#define BACKGROUND_H

// The song background the gameplay screens and the editor own: a frame
// holding the one BackgroundImpl that does the work.

#include "actors/ActorFrame.h"

class BackgroundImpl;
class Song;

class Background: public ActorFrame
{
public:
	Background();
	~Background() override;

	void Init();
	virtual void LoadFromSong( const Song *pSong );
	virtual void Unload();
	void SetBrightness( float fBrightness );
	void FadeToActualBrightness();

	BackgroundImpl &GetImpl() { return *m_pImpl; }

private:
	BackgroundImpl *m_pImpl;
};

#endif
