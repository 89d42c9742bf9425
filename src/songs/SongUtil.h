#ifndef SONG_UTIL_H
#define SONG_UTIL_H

// Operations on whole songs that are not part of the record itself.

#include "core/global.h"
#include "charts/NoteData.h"
#include "charts/GameConstantsAndTypes.h"
#include "core/PlayerNumber.h"
#include <vector>

class Song;
class Steps;

namespace SongUtil
{
	// The name of the first field in which the two songs' stored data
	// differ ("" when none does): everything a chart file holds, the charts
	// compared by their type, difficulty, meter, description, radar values
	// and notes. Where the songs live (folder, group) is not compared.
	CStdString GetFirstDifference( const Song &a, const Song &b );

	// The chart's Lua views timed by a song: a cell's time is the song time
	// of its beat plus "GlobalOffsetSeconds" (and 0.009 s more with
	// "SyncToPelkoHardware"), as the scripts expect. Without a song (or
	// bSeconds false) times are beats.
	void ListNotesInRange( const NoteData &nd, int iStartRow, int iEndRow, bool bSeconds, const Song &song,
		std::vector<NoteData::NoteRecord> &aOut );
	CStdString NotesToLuaText( const NoteData &nd, const CStdString &sName, int iStartRow, int iEndRow, const Song *pSong );
	// What those views add to the song time: "GlobalOffsetSeconds", plus
	// 0.009 s with "SyncToPelkoHardware".
	float LuaViewExtraSeconds();

	// Drops the charts the unlock system still locks.
	void RemoveLockedSteps( const Song *pSong, std::vector<Steps *> &vpStepsInOut );

	// Sorting for the music wheel, the song manager and the catalog.
	// Upper case without a leading "."; a text led by anything but a letter
	// or a digit gets "~" in front, so it sorts after them.
	CStdString MakeSortString( CStdString s );
	// Transliterated main title (subtitle when those are equal), then the
	// song file path ignoring case.
	bool CompareSongPointersByTitle( const Song *pA, const Song *pB );
	bool CompareSongPointersByBPM( const Song *pA, const Song *pB );
	bool CompareSongPointersByGroup( const Song *pA, const Song *pB );
	bool CompareSongPointersByGroupAndTitle( const Song *pA, const Song *pB );
	void SortSongPointerArrayByTitle( std::vector<Song *> &v );
	void SortSongPointerArrayByBPM( std::vector<Song *> &v );
	void SortSongPointerArrayByMusicLength( std::vector<Song *> &v );
	void SortSongPointerArrayByGroupAndTitle( std::vector<Song *> &v );
	// Most top-tier grades of the machine profile first. pSections, when
	// given, gets each song's section name of the TopGrades order, in the
	// new order (the grades are read once for both).
	void SortSongPointerArrayByGrade( std::vector<Song *> &v, std::vector<CStdString> *pSections = nullptr );
	void SortSongPointerArrayByArtist( std::vector<Song *> &v );
	void SortSongPointerArrayByDisplayArtist( std::vector<Song *> &v );
	void SortSongPointerArrayByGenre( std::vector<Song *> &v );
	// Only when the slot holds a persistent profile.
	void SortSongPointerArrayByNumPlays( std::vector<Song *> &v, ProfileSlot slot, bool bDescending );
	// "NUM", then letters, then "OTHER".
	// pSections, when given, gets each song's section name in the new order.
	void SortSongPointerArrayBySectionName( std::vector<Song *> &v, SortOrder so, std::vector<CStdString> *pSections = nullptr );
	// The same order, from section names already made (one per song, in the
	// order of v); asSections follows the songs.
	void SortSongPointerArrayBySections( std::vector<Song *> &v, std::vector<CStdString> &asSections );
	// pSections, when given, gets each song's section name of the meter
	// order of dc, in the new order (read while the song's charts are at hand).
	void SortSongPointerArrayByMeter( std::vector<Song *> &v, Difficulty dc, std::vector<CStdString> *pSections = nullptr );
	// The machine profile's most recent plays first.
	void SortSongPointerArrayByLastPlayed( std::vector<Song *> &v );
	// The music wheel section the song falls into for the order.
	CStdString GetSectionNameFromSongAndSort( const Song *pSong, SortOrder so );
}

#endif
