#ifndef MUSIC_LIST_H
#define MUSIC_LIST_H

// The songs of one song group as a grid of text columns: prepared once with
// the text of every group, then switched from group to group. The last cell
// of a full grid says how many songs did not fit.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "actors/BitmapText.h"
#include <vector>

class Song;

class MusicList: public ActorFrame
{
public:
	static const int MAX_COLUMNS = 5;

	MusicList();
	~MusicList() override;

	void Load();
	void AddGroup();
	// Fills the last group added; the songs come in the order to show.
	void AddSongsToGroup( const std::vector<Song *> &vpSongs );
	void SetGroupNo( int iGroup );
	void TweenOnScreen();
	void TweenOffScreen();

	int GetGroupNo() const { return m_iCurGroup; }
	int GetNumColumns() const { return m_iNumColumns; }
	const BitmapText &GetColumn( int i ) const { return m_textTitles[i]; }
	const CStdString &GetColumnText( int iGroup, int iColumn ) const { return m_Groups[iGroup].asColumnText[iColumn]; }

	// A title longer than 40 characters: its first 37 and "...". Counts
	// characters, not bytes, so no UTF-8 character is split.
	static CStdString ShortenTitle( const CStdString &sTitle );

private:
	struct Group
	{
		CStdString asColumnText[MAX_COLUMNS];
		int iNumSongs = 0;
	};

	BitmapText m_textTitles[MAX_COLUMNS];
	std::vector<Group> m_Groups;
	int m_iCurGroup = 0;
	int m_iNumColumns = 0;
};

#endif
