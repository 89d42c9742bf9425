#ifndef SONG_UTIL_H
#define SONG_UTIL_H

// Operations on whole songs that are not part of the record itself.

#include "core/global.h"
#include "charts/NoteData.h"
#include "charts/GameConstantsAndTypes.h"
#include "charts/Grade.h"
#include "core/PlayerNumber.h"
#include <algorithm>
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

	// The parts of those orders and sections, for callers that read each
	// song once and sort on what they gathered.
	float MaxDisplayBpm( const Song *pSong );
	CStdString BpmSectionName( float fMaxBpm );
	// The TopGrades section of the machine profile's counts.
	CStdString GradeSectionName( const int aiCounts[NUM_GRADES] );
	// The section of the meter order of dc: the chart's meter, or "N/A".
	CStdString MeterSectionName( const Song *pSong, Difficulty dc );
	// The same in two steps, for callers that name each meter once: the
	// meter the section shows for charts of st (INT_MIN for "N/A"), and its name.
	int MeterSectionMeter( const Song *pSong, StepsType st, Difficulty dc );
	CStdString MeterSectionNameOf( int iMeter );
	// What the meter order of dc compares, as text.
	CStdString MeterSortKey( const Song *pSong, StepsType st, Difficulty dc, bool bByTaps );
	// What that text is made of, for callers that make it once per
	// distinct key.
	struct MeterSortParts
	{
		int iMeter = 0, iDifficulty = 0;
		float fTaps = 0;
		bool bOnlyBeginner = false, bByTaps = false;
	};
	MeterSortParts GetMeterSortParts( const Song *pSong, StepsType st, Difficulty dc, bool bByTaps, bool bOnlyBeginner );
	CStdString MeterSortKeyOf( const MeterSortParts &parts );
	// What the section orders compare for a section name.
	CStdString SectionSortKey( const CStdString &sSection );
	// Dense ranks of texts: equal texts share one, and ranks order as the
	// texts (through pfnKey, when given) compare.
	void RankTexts( const std::vector<CStdString> &asTexts, std::vector<unsigned> &aiRanks, CStdString (*pfnKey)( const CStdString & ) = nullptr );
	// The positions of asSections in the order SortSongPointerArrayBySections
	// gives them.
	void OrderBySections( const std::vector<CStdString> &asSections, std::vector<unsigned> &order );
	// Puts v, with its section names (one per element), in that order.
	template<class T>
	void SortBySections( std::vector<T> &v, std::vector<CStdString> &asSections )
	{
		std::vector<unsigned> order;
		OrderBySections( asSections, order );
		if( std::is_sorted( order.begin(), order.end() ) )
			return;
		std::vector<T> vOut;
		vOut.reserve( v.size() );
		std::vector<CStdString> asOut( v.size() );
		for( size_t i = 0; i < order.size(); ++i )
		{
			vOut.push_back( v[order[i]] );
			asOut[i].swap( asSections[order[i]] );
		}
		v.swap( vOut );
		asSections.swap( asOut );
	}
}

#endif
