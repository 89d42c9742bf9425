#ifndef MUSIC_WHEEL_H
#define MUSIC_WHEEL_H

// The wheel of the music selection screens: songs, courses, section headers
// and the special entries (roulette, random, portal, mode menu) under one
// of the 19 sort orders. A sort's list is built when that sort is first
// shown or asked for, from what held at Load, and afterwards only filtered
// (the open section) and switched between. It spins the
// roulette, jumps to random songs, flies its rows off and on for a sort
// change and locks onto the song of an extra stage. The owning screen
// reacts to the screen messages it posts.

#include "core/global.h"
#include "charts/GameConstantsAndTypes.h"
#include "core/HugePageAllocator.h"
#include "engine/ScreenMessage.h"
#include "widgets/MusicWheelItem.h"
#include "widgets/WheelBase.h"
#include "widgets/WheelItemData.h"
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class Course;
struct DisplayBpms;
class Song;
struct ExtraStageOptions;

extern const ScreenMessage SM_SongChanged;
extern const ScreenMessage SM_SortOrderChanging;
extern const ScreenMessage SM_SortOrderChanged;

class MusicWheel: public WheelBase
{
public:
	MusicWheel();
	~MusicWheel() override;

	void Load( const CStdString &sType ) override;
	void DrawItem( int i ) override;
	void ChangeMusic( int iDist ) override;
	bool IsSettled() const override;
	// True when the choice can end the screen (a song, course or portal).
	bool Select() override;
	void UpdateSwitch() override;
	void UpdateItems( float fDeltaTime ) override;
	void TweenOnScreenItems( bool bChangingSort ) override;
	void TweenOffScreenItems( bool bChangingSort ) override;
	void OnAutoScrollReleased() override { PostSongChanged(); }
	void UpdateScrollbar() override;
	virtual void LoadFromMetrics( const CStdString &sType );

	bool ChangeSort( SortOrder so );
	bool NextSort();
	void SetOpenGroup( const CStdString &sGroup, SortOrder so = SORT_INVALID );
	bool SelectSong( const Song *pSong );
	bool SelectCourse( const Course *pCourse );
	// Opens the section of the first record that matches and selects it.
	bool SelectRecord( const std::function<bool( const WheelItemData & )> &matches );
	bool SelectSection( const CStdString &sSection );
	bool SelectModeMenuItem();
	bool SelectCurrentSongOrCourse();

	// A portal chooses its song once per landing on it.
	Song *GetSelectedSong();
	Course *GetSelectedCourse() const;
	CStdString GetSelectedSection() const;
	WheelItemType GetSelectedType() const;
	const WheelItemData *GetSelectedData() const;
	Song *PickRandomSong();
	void StartRoulette();
	void StartRandom();
	bool IsRouletting() const;
	void FinishTweenNow();
	void RebuildWheelItems( int iDist = REBUILD_ALL ) override;
	void RefreshGrades();

	// A sort's records: for a large library several MB, made afresh after
	// every Load, hence in huge pages where the system offers them.
	typedef std::vector<WheelItemData, HugePageAllocator<WheelItemData>> RecordList;

	// The records shown, and a sort's list (built now if it was not yet:
	// the same as Load would have built it).
	const std::vector<WheelItemData *> &GetShownList() const { return m_CurWheelItemData; }
	const RecordList &GetSortList( SortOrder so ) const;
	MusicWheelItem *GetMusicRow( int i ) const { return static_cast<MusicWheelItem *>( m_WheelBaseItems[i] ); }
	int FirstShownIndex() const;
	const CStdString &GetLastModeMenuItem() const { return m_sLastModeMenuItem; }
	int GetSwitchesLeftInSpinDown() const { return m_iSwitchesLeftInSpinDown; }
	// "%i:%.3f " per list built since Load, in the order they were built.
	const CStdString &GetBuildTimes() const { return m_sBuildTimes; }

	// The seed of the shuffle StartRandom gives the roulette list; the
	// clock by default.
	typedef unsigned (*ShuffleSeedFn)();
	static void SetShuffleSeedFn( ShuffleSeedFn pfn );

	// Which sort a play mode forces: the course modes their own sort; in any
	// other mode a course sort becomes none.
	static SortOrder ForceAppropriateSort( PlayMode pm, SortOrder so );

private:
	struct BuildMemo;
	struct BuildMemoDeleter
	{
		void operator()( BuildMemo *p ) const;
	};
	// Forgets every list and notes what the lists depend on as it is now.
	void ResetLists();
	// A sort's list, built on first use; the time goes to m_sBuildTimes.
	RecordList &SortList( SortOrder so );
	void BuildWheelItemDatas( RecordList &arrayWheelItemDatas, SortOrder so, BuildMemo &memo );
	struct SongKeys;
	void GatherSongKeys( BuildMemo &memo );
	void GetPopularSongs( std::vector<Song *> &arraySongs, const BuildMemo &memo ) const;
	void BuildSongSort( RecordList &out, SortOrder so, BuildMemo &memo );
	void OrderSongs( std::vector<unsigned> &order, std::vector<unsigned> *pSections, SortOrder so, BuildMemo &memo );
	void BuildModeMenu( RecordList &out );
	void BuildCourseSort( RecordList &out, SortOrder so, const BuildMemo &memo );
	RageColor NextSectionColor( int &iSectionColorIndex ) const;
	int WrapShown( int i ) const;
	void PostSongChanged();
	void Lock();
	void LoadRow( int iRow, int iIndex );
	bool IsExtraStage() const;
	bool GetExtraStageSong( Song *&pSong, Steps *&pSteps );
	bool GetExtraStageSong( Song *&pSong, Steps *&pSteps, ExtraStageOptions &opts );
	static void ApplyExtraStageOptions( const ExtraStageOptions &opts );

	RecordList m_WheelItemDatas[NUM_SORT_ORDERS];
	bool m_bListBuilt[NUM_SORT_ORDERS] = {};
	// What the lists not yet built are made from: the settings noted at
	// Load, and the songs' sort keys once a song sort needs them.
	std::unique_ptr<BuildMemo, BuildMemoDeleter> m_pMemo;
	// What a song record carries whatever the sort: its flags and its
	// group's colour.
	struct SongRecordInfo
	{
		WheelNotifyIcon::Flags flags;
		RageColor color;
	};
	SongRecordInfo MakeSongRecordInfo( const Song *pSong, const DisplayBpms &bpms, const RageColor &groupColor, int iStages, StepsType st ) const;
	std::vector<WheelItemData *> m_CurWheelItemData;
	CStdString m_sLastModeMenuItem;
	CStdString m_sBuildTimes;
	RageSound m_soundChangeSort;
	// The song a portal landed on, until the selection leaves it.
	Song *m_pPortalSong = nullptr;
	const WheelItemData *m_pPortalRecord = nullptr;

	ThemeMetric<float> ROULETTE_SWITCH_SECONDS;
	ThemeMetric<int> ROULETTE_SLOW_DOWN_SWITCHES;
	int m_iRouletteSlowDownSwitches = 2;
	ThemeMetric<int> NUM_SECTION_COLORS;
	std::vector<RageColor> m_SectionColors;
	ThemeMetric<RageColor> SONG_REAL_EXTRA_COLOR;
	ThemeMetric<RageColor> SORT_MENU_COLOR;
	ThemeMetric<bool> SHOW_ROULETTE, SHOW_RANDOM, SHOW_PORTAL, RANDOM_PICKS_LOCKED_SONGS;
	ThemeMetric<int> MOST_PLAYED_SONGS_TO_SHOW;
	ThemeMetric<CStdString> MODE_MENU_CHOICE_NAMES;
	std::vector<CStdString> m_asModeMenuChoiceNames;
	std::vector<CStdString> m_asModeMenuChoices; // command texts, per name
	CStdString m_sType;
};

#endif
