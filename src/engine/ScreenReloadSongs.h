#ifndef SCREEN_RELOAD_SONGS_H
#define SCREEN_RELOAD_SONGS_H

// Reloads the whole song and course library with its progress shown on the
// game window, then goes to the screen its metric "NextScreen" names. The
// reload waits for the second update, so the screen has been drawn once.

#include "core/global.h"
#include "engine/Screen.h"

class ScreenReloadSongsLoadingWindow;

class ScreenReloadSongs: public Screen
{
public:
	explicit ScreenReloadSongs( const CStdString &sName );
	~ScreenReloadSongs() override;
	void Init() override;
	void Update( float fDeltaTime ) override;

private:
	void ReloadSongs();

	int m_iUpdates = 0;
	Actor *m_pText = nullptr;
	ScreenReloadSongsLoadingWindow *m_pLoadingWindow = nullptr;
};

#endif
