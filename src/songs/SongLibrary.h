#ifndef SONG_LIBRARY_H
#define SONG_LIBRARY_H

// What courses ask of the song library. The song manager implements it and
// installs itself; until then, and whenever no library is installed, an
// empty library answers (no songs, no groups).

#include "core/global.h"
#include <vector>

class Song;

class SongLibrary
{
public:
	virtual ~SongLibrary() = default;

	// The first song whose group (when given) and folder name or
	// transliterated full title match, ignoring case; null when none.
	virtual Song *FindSong( const CStdString &sGroup, const CStdString &sFolder ) const = 0;
	// Ignoring case.
	virtual bool DoesSongGroupExist( const CStdString &sGroup ) const = 0;
	virtual const std::vector<Song *> &GetAllSongs() const = 0;
	// The songs whose group is exactly sGroup, in library order.
	virtual void GetSongsOfGroup( const CStdString &sGroup, std::vector<Song *> &out ) const = 0;
	// The songs this machine played most, most played first.
	virtual void GetMachineBestSongs( std::vector<Song *> &out ) const = 0;
	// "" for an unknown group or one without a banner.
	virtual CStdString GetSongGroupBannerPath( const CStdString &sGroup ) const = 0;
	// The group's name as lists show it.
	virtual CStdString ShortenGroupName( const CStdString &sGroup ) const = 0;

	// "folder" or "group/folder" (backslashes read as slashes, empty parts
	// dropped); any other number of parts finds nothing.
	Song *FindSongByPath( const CStdString &sPath ) const;
	// 3 for a marathon song, 2 for a long one, else 1.
	static int GetNumStagesForSong( const Song *pSong );

	// The library courses use; null installs the empty one.
	static void SetLibrary( const SongLibrary *pLibrary );
	static const SongLibrary &Get();
};

// A library over a list of songs the caller owns: for tools, tests and
// anything that works on songs outside the song manager. Groups are the
// songs' groups in the order they first appear.
class SongListLibrary: public SongLibrary
{
public:
	void AddSong( Song *pSong );
	void SetGroupBannerPath( const CStdString &sGroup, const CStdString &sPath );
	// The machine's most-played list, most played first.
	void SetMachineBestSongs( const std::vector<Song *> &v ) { m_vpBest = v; }

	Song *FindSong( const CStdString &sGroup, const CStdString &sFolder ) const override;
	bool DoesSongGroupExist( const CStdString &sGroup ) const override;
	const std::vector<Song *> &GetAllSongs() const override { return m_vpSongs; }
	void GetSongsOfGroup( const CStdString &sGroup, std::vector<Song *> &out ) const override;
	void GetMachineBestSongs( std::vector<Song *> &out ) const override { out = m_vpBest; }
	CStdString GetSongGroupBannerPath( const CStdString &sGroup ) const override;
	CStdString ShortenGroupName( const CStdString &sGroup ) const override { return sGroup; }

private:
	std::vector<Song *> m_vpSongs, m_vpBest;
	std::vector<std::pair<CStdString, CStdString>> m_Groups; // name, banner
};

#endif
