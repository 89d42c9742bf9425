#ifndef SCREEN_SONG_OPTIONS_H
#define SCREEN_SONG_OPTIONS_H

// The song-wide options between the player options and the stage; notes a
// fail type changed here for the game state.

#include "core/global.h"
#include "menus/ScreenOptionsMaster.h"

class ScreenSongOptions: public ScreenOptionsMaster
{
public:
	explicit ScreenSongOptions( const CStdString &sName );
	void Init() override;

protected:
	void ExportOptions( int iRow, const std::vector<PlayerNumber> &vpns ) override;
	void GoToNextScreen() override;
	void GoToPrevScreen() override;
};

#endif
