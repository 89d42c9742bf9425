#ifndef RANKING_REPORT_H
#define RANKING_REPORT_H

// The ranking page on screen: its type, steps type, the texts it shows and
// how long it lasts. Empty for any other screen, or before the first page.

#include "core/global.h"

class Screen;

CStdString RankingReport( Screen *pScreen );

#endif
