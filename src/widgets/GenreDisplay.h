#ifndef GENRE_DISPLAY_H
#define GENRE_DISPLAY_H

// A help text that fills itself from the current song (its artist) or the
// current course (the artists of its trail, "???" for a secret entry),
// following the game state's change messages.

#include "core/global.h"
#include "widgets/HelpDisplay.h"

class Song;
class Trail;

class GenreDisplay: public HelpDisplay
{
public:
	GenreDisplay();
	~GenreDisplay() override {}

	// One tip per artist; none for no song or trail.
	void SetFromSong( const Song *pSong );
	void SetFromTrail( const Trail *pTrail );
	void PlayCommand( const CStdString &sCommandName, Actor *pParent = nullptr ) override;

protected:
	const char *MetricsGroupForNode() const override { return "GenreDisplay"; }
};

#endif
