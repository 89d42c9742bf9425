#ifndef SONG_H
#define SONG_H

// One song folder in memory: titles and credits, the files that belong to
// it, its tempo map, how it is offered in lists, its timed background and
// foreground changes, labels, spell cards, attacks, lyrics and every chart.

#include "core/global.h"
#include "charts/Attack.h"
#include "core/AutoPtrCopyOnWrite.h"
#include "core/LiveObject.h"
#include "songs/BackgroundChange.h"
#include "charts/GameConstantsAndTypes.h"
#include "core/PlayerNumber.h"
#include "core/RageTypes.h"
#include "charts/TimingData.h"
#include <bitset>
#include <set>
#include <vector>

class Steps;
class Style;
struct DisplayBpms;

// #SELECTABLE.
enum SongSelectionMode
{
	SHOW_ALWAYS,   // "YES"
	SHOW_ROULETTE, // "ROULETTE": only in roulette and random picks
	SHOW_NEVER,    // "NO"
	NUM_SongSelectionMode,
	SongSelectionMode_INVALID = NUM_SongSelectionMode + 1
};
// The tag values "YES", "ROULETTE", "NO".
CStdString SongSelectionModeToString( SongSelectionMode ssm );
SongSelectionMode StringToSongSelectionMode( const CStdString &s );

// #DISPLAYBPM.
enum DisplayBpmKind
{
	DISPLAY_BPM_ACTUAL,    // no tag: the range of the timing data
	DISPLAY_BPM_SPECIFIED, // one or two numbers
	DISPLAY_BPM_RANDOM     // "*": shown as changing at random
};

enum BackgroundLayer
{
	BACKGROUND_LAYER_1,
	BACKGROUND_LAYER_2,
	NUM_BackgroundLayer
};

struct SongLabel
{
	float m_fBeat = 0;
	CStdString m_sName;
	bool m_bIsSong = false; // marks the start of a song inside a long file

	bool operator==( const SongLabel &o ) const { return m_fBeat == o.m_fBeat && m_sName == o.m_sName && m_bIsSong == o.m_bIsSong; }
};

struct SpellCard
{
	float m_fStartBeat = 0;
	float m_fEndBeat = 0;
	CStdString m_sName;
	int m_iDifficulty = 0;
	RageColor m_Color;

	bool operator==( const SpellCard &o ) const
	{
		return m_fStartBeat == o.m_fStartBeat && m_fEndBeat == o.m_fEndBeat && m_sName == o.m_sName &&
			m_iDifficulty == o.m_iDifficulty && m_Color == o.m_Color;
	}
};

// One lyric line, from the song's ".lrc" file.
struct LyricSegment
{
	float m_fStartTime = 0; // song seconds
	CStdString m_sLyric;    // "|" breaks the line
	RageColor m_Color;

	bool operator==( const LyricSegment &o ) const { return m_fStartTime == o.m_fStartTime && m_sLyric == o.m_sLyric && m_Color == o.m_Color; }
};

struct lua_State;

// Lua may hold a song past its life: LiveObject lets the binding tell.
class Song: public LiveObject<Song>
{
public:
	// A copy (construction or assignment) copies every field, the chart
	// pointers included. A copy-constructed song does not own those charts,
	// so an editor snapshot may be dropped without deleting the charts of
	// the song it was taken from; assignment leaves ownership as it was.
	Song() = default;
	Song( const Song &other ) = default;
	Song &operator=( const Song &other ) = default;
	// Deletes the charts when this song owns them.
	~Song();

	// As a Lua "Song" object (defined with the Lua binding).
	void PushSelf( lua_State *L );

	// Reads a ".jx" file or, with bFromCache, the song's cache file.
	bool LoadFromJXFile( const CStdString &sPath, bool bFromCache = false );

	// Loading a song folder ("/Root/Group/Song/"): from its cache file while
	// the folder is unchanged (or at once with "FastLoad"), else through the
	// first chart reader that finds a file, then tidied up and cached. False
	// when the folder holds no chart file or the song has no music. Loads of
	// different folders may run at the same time.
	bool LoadFromSongDir( CStdString sDir );
	// Whether sDir has the shape LoadFromSongDir needs: a song folder in a
	// group ("/Root/Group/Song", the trailing slash optional).
	static bool IsSongDirInGroup( const CStdString &sDir );
	// A player's song from a memory card: no cache, no generated charts, and
	// every file the chart names stays inside the folder.
	bool LoadFromCustomSongDir( CStdString sDir, const CStdString &sGroupName, PlayerNumber pn );
	// Completes a freshly read song: paths, music and its length, preview,
	// titles, guessed images and movie, duplicate charts, the song file.
	void TidyUpData() { TidyUpData( std::set<CStdString>() ); }
	void TidyUpData( const std::set<CStdString> &BlacklistedImages );
	// Whether a player song may be played; on false sReason says why.
	bool CheckCustomSongLimits( CStdString &sReason ) const;
	// The rules of the section "songs" of "Data/Translation.dat".
	void TranslateTitles();
	// Whether the last load of a folder read the song's cache file.
	bool WasLoadedFromCache() const { return m_bLoadedFromCache; }
	// Reads the rules file again at the next use; not while songs load.
	static void ReloadTitleRules();

	// Saving, to the song file (GetSongFilePath) and its "dwi" and "gmd"
	// forms. An autosave writes the file's ".auto" companion and leaves the
	// file itself alone. Backups go to ".old": a JX file's only with
	// "EditorSaveOlds" and never on autosave, a DWI file's always but never on
	// autosave, a GMD file's only with "EditorSaveOlds", autosave or not.
	// Each is false when its file could not be written.
	//
	// The editor's Save: recalculates, writes the JX file (and the DWI file
	// with "EditorSaveDWIs"), the cache, then moves the folder's ".bms" and
	// ".ksf" files aside to ".old" so the folder loads through its JX file.
	bool SaveToSongFile();
	// The JX (and DWI) ".auto" files, with no recalculation and no cache.
	bool AutoSaveToSongFile();
	bool SaveToJXFile( const CStdString &sPath, bool bSavingCache, bool bAutosave ) const;
	bool SaveToDWIFile( bool bAutosave ) const;
	bool SaveToGMDFile( bool bAutosave );
	bool SaveToSegmentedGMDFile( bool bAutosave );
	bool SaveToSkeletonGMDFile( bool bAutosave );
	// The song with its cache-only tags to GetCacheFilePath, and the folder's
	// hash to the cache index once the file is written.
	bool SaveToCacheFile() const;
	CStdString GetCacheFilePath() const;

	// Every chart's radar values for the length (at most 1 s: the steps
	// length, else the music length), and the first and last note beats of
	// the charts that count: neither generated, player edits nor lights.
	void ReCalculateRadarValuesAndLastBeat( float fLengthSeconds );

	// Paths. A file name from a song file becomes a path: empty stays empty;
	// a bare name lies in the song folder; "../x" is taken from the song
	// folder; other names with a slash are from the root. The result is
	// simplified, and a path that climbs above the root is empty.
	const CStdString &GetSongDir() const { return m_sSongDir; }
	CStdString GetSongFilePath() const;
	CStdString GetAssetPath( const CStdString &sFile ) const;
	CStdString GetMusicPath() const { return GetAssetPath( m_sMusicFile ); }
	CStdString GetBannerPath() const { return GetAssetPath( m_sBannerFile ); }
	CStdString GetLyricsPath() const { return GetAssetPath( m_sLyricsFile ); }
	CStdString GetCDTitlePath() const { return GetAssetPath( m_sCDTitleFile ); }
	CStdString GetBackgroundPath() const { return GetAssetPath( m_sBackgroundFile ); }
	// Keysound files count as music.
	bool HasMusic() const;
	bool HasBanner() const;
	bool HasLyrics() const;
	bool HasCDTitle() const;
	bool HasBackground() const;
	bool HasBackgroundChanges() const;

	// Titles, as the preference "ShowNativeLanguage" asks.
	CStdString GetTranslitMainTitle() const { return m_sMainTitleTranslit.empty() ? m_sMainTitle : m_sMainTitleTranslit; }
	CStdString GetTranslitSubTitle() const { return m_sSubTitleTranslit.empty() ? m_sSubTitle : m_sSubTitleTranslit; }
	CStdString GetTranslitArtist() const { return m_sArtistTranslit.empty() ? m_sArtist : m_sArtistTranslit; }
	CStdString GetDisplayMainTitle() const;
	CStdString GetDisplaySubTitle() const;
	CStdString GetDisplayArtist() const;
	CStdString GetDisplayFullTitle() const;
	CStdString GetTranslitFullTitle() const;
	// sGroup (when given) and the folder name or the transliterated full
	// title, ignoring case.
	bool Matches( const CStdString &sGroup, const CStdString &sSong ) const;

	// Where the song is offered; "HiddenSongs" off shows every song.
	SongSelectionMode GetEffectiveSelectionMode() const;
	bool IsAlwaysShown() const { return GetEffectiveSelectionMode() == SHOW_ALWAYS; }
	bool HasOnlyBeginnerSteps() const;
	bool IsShownInList() const;
	bool IsShownInRoulette() const;

	// Length classes, by "MarathonVerSongSeconds" and "LongVerSongSeconds".
	bool IsMarathon() const;
	bool IsLong() const;
	float GetMusicLengthSeconds() const { return m_fMusicLengthSeconds; }
	float GetStepsSeconds() const;

	float GetBeatFromElapsedTime( float fSeconds ) const { return m_Timing.GetBeatFromElapsedTime( fSeconds ); }
	float GetElapsedTimeFromBeat( float fBeat ) const { return m_Timing.GetElapsedTimeFromBeat( fBeat ); }
	// The shown range: the specified one, else the timing's.
	void GetDisplayBpms( DisplayBpms &out ) const;
	bool HasSignificantBpmChangesOrStops() const;

	// Charts. STEPS_TYPE_INVALID means any type, DIFFICULTY_INVALID any
	// difficulty, a meter bound of -1 is open; difficulty, meter and hash
	// are those of the chart a generated chart was made from. Searches go in
	// list order and the first match wins.
	void GetSteps( std::vector<Steps *> &out, StepsType st = STEPS_TYPE_INVALID, Difficulty dc = DIFFICULTY_INVALID,
		int iMeterLow = -1, int iMeterHigh = -1, const CStdString &sDescription = CStdString(),
		bool bIncludeAutogen = true, unsigned uHash = 0, int iMaxToGet = -1 ) const;
	Steps *GetOneSteps( StepsType st = STEPS_TYPE_INVALID, Difficulty dc = DIFFICULTY_INVALID,
		int iMeterLow = -1, int iMeterHigh = -1, const CStdString &sDescription = CStdString(),
		unsigned uHash = 0, bool bIncludeAutogen = true ) const;
	Steps *GetStepsByDifficulty( StepsType st, Difficulty dc, bool bIncludeAutogen = true ) const;
	Steps *GetStepsByMeter( StepsType st, int iMeterLow, int iMeterHigh ) const;
	Steps *GetStepsByDescription( StepsType st, const CStdString &sDescription ) const;
	// The nearest difficulty; the earliest of equally near charts. Edits only
	// for Edit; with bIgnoreLocked, locked charts are passed over.
	Steps *GetClosestSteps( StepsType st, Difficulty dc, bool bIgnoreLocked = false ) const;
	void GetUnlockedStepsByStepsType( std::vector<Steps *> &out, StepsType st ) const;
	bool HasStepsType( StepsType st ) const;
	bool HasStepsTypeAndDifficulty( StepsType st, Difficulty dc ) const;
	bool HasStepsTypeForStyle( const Style *pStyle ) const;
	bool HasEdits( StepsType st ) const;
	bool IsEasy( StepsType st ) const;
	// The same, on the song's display BPMs already read.
	bool IsEasy( StepsType st, const DisplayBpms &bpms ) const;
	// The charts made so far: generated types not yet asked for are missing.
	const std::vector<Steps *> &GetAllSteps() const { return m_vpSteps; }
	// STEPS_TYPE_INVALID gives every chart, all generated types made first.
	const std::vector<Steps *> &GetStepsByStepsType( StepsType st ) const;
	// The song takes the chart over.
	void AddSteps( Steps *pSteps );

	// Whether the unlock system holds a chart back. The unlock manager
	// installs the test; until then nothing is locked.
	typedef bool (*StepsLockedFn)( const Song *pSong, const Steps *pSteps );
	static void SetStepsLockedFn( StepsLockedFn fn ) { s_pStepsLocked = fn; }
	static bool IsStepsLocked( const Song *pSong, const Steps *pSteps );

	// Background changes. A layer's list stays sorted by start beat; adding
	// to a layer replaces a change on the same beat, the foreground and
	// better-background lists keep both.
	const std::vector<BackgroundChange> &GetBackgroundChanges( BackgroundLayer bl ) const;
	std::vector<BackgroundChange> &GetBackgroundChanges( BackgroundLayer bl );
	const std::vector<BackgroundChange> &GetForegroundChanges() const { return m_ForegroundChanges.Get(); }
	std::vector<BackgroundChange> &GetForegroundChanges() { return m_ForegroundChanges.GetWritable(); }
	const std::vector<BackgroundChange> &GetBetterBackgroundChanges() const { return m_BetterBackgroundChanges.Get(); }
	std::vector<BackgroundChange> &GetBetterBackgroundChanges() { return m_BetterBackgroundChanges.GetWritable(); }
	void AddBackgroundChange( BackgroundLayer bl, const BackgroundChange &seg );
	void AddForegroundChange( const BackgroundChange &seg );
	void AddBetterBackgroundChange( const BackgroundChange &seg );
	void ClearForegroundChanges() { m_ForegroundChanges.GetWritable().clear(); }
	void ClearBetterBackgroundChanges() { m_BetterBackgroundChanges.GetWritable().clear(); }

	// Steps upkeep. Generated charts fill the types the song lacks (with
	// "AutogenSteps"), from the real type nearest in column count; they are
	// never saved, and bracket every change of the real charts. A type's
	// charts are made when that type is first asked for (most songs are only
	// ever asked for the current game's few types), so the list of all
	// charts holds only the generated types asked for so far.
	void AddAutoGenNotes();
	void AutoGen( StepsType ntTo, StepsType ntFrom );
	void RemoveAutoGenNotes();
	// Identical charts of one difficulty go, further ones become edits;
	// of edits with one hash the latest stays.
	void AdjustDuplicateSteps();
	int GetNumStepsLoadedFromProfile( ProfileSlot slot ) const;
	bool IsEditAlreadyLoaded( const Steps *pSteps ) const;
	bool IsEditDescriptionUnique( StepsType st, const CStdString &sDescription, const Steps *pExclude ) const;
	// Edit descriptions hold at most 12 characters: a taken one gets a number
	// in place of its last characters.
	void MakeUniqueEditDescription( StepsType st, CStdString &sDescription ) const;
	void DeleteSteps( const Steps *pSteps );
	// Every chart from that slot (PROFILE_SLOT_INVALID: from any slot).
	void FreeAllLoadedFromProfile( ProfileSlot slot = PROFILE_SLOT_INVALID );
	// Deletes every chart and returns every field to its default.
	void Reset();
	// Forgets the charts without deleting them (the editor took them over).
	void DetachAllSteps();

	void SortLabels();
	void AddLyricSegment( const LyricSegment &seg ) { m_LyricSegments.push_back( seg ); }
	bool IsCustomSong() const { return m_bIsCustomSong; }

	CStdString m_sSongDir;
	SongSelectionMode m_SelectionMode = SHOW_ALWAYS;
	CStdString m_sSongFileName;
	CStdString m_sGroupName;
	CStdString m_sMainTitle, m_sSubTitle, m_sArtist;
	CStdString m_sMainTitleTranslit, m_sSubTitleTranslit, m_sArtistTranslit;
	CStdString m_sGenre;
	CStdString m_sCredit;
	CStdString m_sMusicFile;
	float m_fMusicLengthSeconds = 0;
	float m_fStepsLengthSeconds = 0;
	float m_fFirstBeat = -1;
	float m_fLastBeat = -1;
	float m_fMusicSampleStartSeconds = -1;
	float m_fMusicSampleLengthSeconds = 12;
	DisplayBpmKind m_DisplayBpmKind = DISPLAY_BPM_ACTUAL;
	float m_fSpecifiedBpmMin = 0;
	float m_fSpecifiedBpmMax = 0;
	int m_iRequiredVersionDate = 0; // YYYYMMDD; 0 for none
	std::vector<SongLabel> m_Labels;
	std::vector<SpellCard> m_SpellCards;
	CStdString m_sBannerFile;
	CStdString m_sLyricsFile;
	CStdString m_sBackgroundFile;
	CStdString m_sCDTitleFile;
	AttackArray m_Attacks;
	CStdString m_sCharacter;
	CStdString m_sUnlockMethod;
	CStdString m_sStepsUnlockMethod[NUM_DIFFICULTIES];
	bool m_bHasMusic = false;
	bool m_bHasBanner = false;
	bool m_bHasGmd = false;
	CStdString m_sMusicPlayPath;
	bool m_bIsCustomSong = false;
	PlayerNumber m_OwnerPlayer = PLAYER_INVALID;
	CStdString m_sCustomMusicExtension;
	TimingData m_Timing;
	std::vector<LyricSegment> m_LyricSegments;
	std::vector<CStdString> m_vsKeysoundFile;

private:
	void RemoveFromStepsByType( const Steps *pSteps );
	void DeleteFromAllSteps( const Steps *pSteps );
	void DeleteWithGenerated( const Steps *pSteps );
	bool LoadFromChartFiles( bool bMayWriteCache );
	bool FinishLoading();
	// The folder another song's cache file under our name was made for,
	// when that folder still exists; "" when the file is ours to write.
	CStdString CacheFileOwnedElsewhere( const CStdString &sCacheSongFile ) const;
	// A card song's file names must stay inside its folder.
	void ConfineCustomPaths();
	void GuessImages( const std::set<CStdString> &BlacklistedImages );

	typedef bool (*GMDWriter)( const CStdString &sPath, const Song &song );
	bool SaveToGMDForm( const char *szFunction, GMDWriter write, bool bAutosave );
	void MoveOtherChartFilesAside() const;

	typedef std::vector<BackgroundChange> BackgroundChanges;
	AutoPtrCopyOnWrite<BackgroundChanges> m_BackgroundChanges[NUM_BackgroundLayer];
	AutoPtrCopyOnWrite<BackgroundChanges> m_ForegroundChanges;
	AutoPtrCopyOnWrite<BackgroundChanges> m_BetterBackgroundChanges;

	// Makes st's generated charts if AddAutoGenNotes left them to make.
	void MakePendingAutoGen( StepsType st ) const;
	// AutoGen from the first iSources charts only.
	void AutoGenFrom( StepsType ntTo, StepsType ntFrom, size_t iSources );
	// The real type st's charts are made from: the nearest in column count.
	static StepsType AutoGenSource( StepsType st, const bool bHasNotes[NUM_STEPS_TYPES] );
	// Marks the types that have a chart of their own, not a generated one,
	// among the first iCount charts; whether there is any.
	bool GetTypesWithOwnCharts( bool bHasNotes[NUM_STEPS_TYPES], size_t iCount ) const;

	std::vector<Steps *> m_vpSteps;
	std::vector<Steps *> m_vpStepsByType[NUM_STEPS_TYPES];
	// The types whose generated charts are still to be made.
	mutable std::bitset<NUM_STEPS_TYPES> m_AutoGenPending;
	// How many charts the song had when AddAutoGenNotes ran: the pending
	// types are made from those alone, as if made then, so a chart added
	// later (a player's edit, a new chart in the editor) is no source.
	size_t m_iAutoGenSources = 0;
	// A copy (an editor snapshot) shares the charts without owning them, so
	// deleting the copy cannot free charts the original still uses.
	struct Ownership
	{
		bool m_bOwns = true;
		Ownership() = default;
		Ownership( const Ownership & ): m_bOwns( false ) { }
		Ownership &operator=( const Ownership & ) { return *this; }
	};
	Ownership m_StepsOwnership;
	bool m_bLoadedFromCache = false;

	static StepsLockedFn s_pStepsLocked;
};

#endif
