#ifndef MUSIC_BANNER_WHEEL_H
#define MUSIC_BANNER_WHEEL_H

// The song chooser of the older music selection: five song banners on a
// cropped scrolling list, the selected song in the middle of its turn,
// scrolled left and right, with a jump to the next song group and the
// selected song's sample as preview music. With five songs or fewer the
// list holds every banner, repeated; with more it holds a window of five
// that is refilled as the selection moves.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "widgets/ScrollingList.h"
#include <vector>

class Song;

class MusicBannerWheel: public ActorFrame
{
public:
	// Loads the game state's preferred group.
	MusicBannerWheel();
	~MusicBannerWheel() override;

	void BannersLeft();
	void BannersRight();
	void ScanToNextGroup();
	// Null when the wheel has no songs.
	Song *GetSelectedSong() const;
	void SetScanning( bool bScanning );
	void StartBouncing() { m_ScrollingList.StartBouncing(); }
	void StopBouncing() { m_ScrollingList.StopBouncing(); }
	int CheckSongsExist() const { return m_iHasSongs; }
	// The selected song's sample as the music, unless it already plays.
	void PlayMusic();

	const std::vector<Song *> &GetSongs() const { return m_vpSongs; }
	int GetCurrentPosition() const { return m_iCurrentPosition; }
	int GetScrollPosition() const { return m_iScrollingListPos; }
	const ScrollingList &GetScrollingList() const { return m_ScrollingList; }
	// The banner paths last given to each slot of the list.
	const std::vector<CStdString> &GetSlotPaths() const { return m_asSlotPaths; }

private:
	void LoadSongData();
	void SetSlot( int iSlot, const Song *pSong );
	int SongIndex( int iOffset ) const;

	bool m_bScanning = false;
	ScrollingList m_ScrollingList;
	int m_iCurrentPosition = 0;
	int m_iScrollingListPos = 0;
	int m_iHasSongs = 0;
	int m_iSingleLoad = 0;
	std::vector<Song *> m_vpSongs;
	std::vector<CStdString> m_asSlotPaths;
};

#endif
