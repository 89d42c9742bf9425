#ifndef EDIT_REPORT_H
#define EDIT_REPORT_H

// menutool's side of the step editor: the song and chart it opens
// (--song DIR --steps TYPE:DIFFICULTY), keys pressed and let go on given
// frames (--key "FRAME KEY down|up"), and what the editor shows as it
// changes: cursor, snap, markers, sounds, menus opened, then the chart,
// timing, labels and background changes.

#include "core/global.h"
#include <memory>
#include <string>
#include <vector>

class Screen;
class Song;

struct EditKey
{
	int iFrame;
	int iKey;
	bool bDown;
};
bool ParseEditKey( const std::string &s, EditKey &out );

// Mounts the folder read-write at a copy-free place, loads the song and
// makes the chart the current one in the editor's style; false with a
// message on stderr when either is missing.
bool LoadEditSong( const std::string &sDir, const std::string &sSteps, std::unique_ptr<Song> &pOut );
// The same read-only use for play: the song and P1's chart of the current
// style (single unless chosen) at a difficulty (nearest Medium when "").
bool LoadPlaySong( const std::string &sDir, const std::string &sDifficulty, std::unique_ptr<Song> &pOut );

void SendEditKey( const EditKey &k );

class EditReport
{
public:
	// Lines new since the last call, each prefixed with the frame.
	void PrintChanges( int iFrame, Screen *pTop );
	// The chart, timing, labels and background changes at the end.
	void PrintFinal();

private:
	class ScreenEdit *m_pEdit = nullptr;
	std::string m_sLastState;
	size_t m_iSoundsSeen = 0, m_iMenusSeen = 0;
};

#endif
