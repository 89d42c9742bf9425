#ifndef SELECT_MUSIC_REPORT_H
#define SELECT_MUSIC_REPORT_H

// One line on the music selection's state: the selected row, each joined
// player's steps (or trail) and score text, the machine rank and the
// pending loads. Empty for any other screen.

#include "core/global.h"

class Screen;

CStdString SelectMusicReport( Screen *pScreen );

#endif
