#ifndef PROFILE_H
#define PROFILE_H

// The lasting record of one player or of the machine: names and weight,
// counters, the high-score lists of every chart, trail and ranking
// category, screenshots, calories by day, recent scores and a Lua table
// themes fill. It lives in a profile folder ("Stats.xml", "Editable.ini",
// "Extra.ini"), which it loads and saves itself.

#include "core/global.h"
#include "charts/GameConstantsAndTypes.h"
#include "charts/StyleKey.h"
#include "crypto/CryptRand.h"
#include "gamestate/HighScoreList.h"
#include "gamestate/Screenshot.h"
#include "songs/CourseKey.h"
#include "songs/SongKey.h"
#include "songs/StepsKey.h"
#include "songs/TrailKey.h"
#include <deque>
#include <map>
#include <memory>
#include <set>

class Course;
class LuaTable;
class Song;
class Steps;
class Trail;
class XmlNode;
class XmlSink;

class Profile
{
public:
	enum LoadResult { success, failed_no_profile, failed_tampered };

	Profile();
	~Profile();
	Profile( const Profile & ) = default;
	Profile &operator=( const Profile & ) = default;

	// Editable data (Editable.ini, Extra.ini).
	CStdString m_sDisplayName;
	CStdString m_sLastUsedHighScoreName;
	int m_iWeightPounds;
	bool m_bUseCatalogXML;
	std::vector<CStdString> m_sAdditionalSpeedMods;

	// General data.
	CStdString m_sGuid;
	std::map<CStdString, CStdString> m_sDefaultModifiers;
	SortOrder m_SortOrder;
	Difficulty m_LastDifficulty;
	CourseDifficulty m_LastCourseDifficulty;
	SongKey m_lastSong;
	CourseKey m_lastCourse;
	int m_iTotalPlays, m_iTotalPlaySeconds, m_iTotalGameplaySeconds, m_iCurrentCombo;
	float m_fTotalCaloriesBurned;
	GoalType m_GoalType;
	int m_iGoalCalories, m_iGoalSeconds, m_iTotalDancePoints;
	int m_iNumExtraStagesPassed, m_iNumExtraStagesFailed, m_iNumToasties;
	int m_iTotalTapsAndHolds, m_iTotalJumps, m_iTotalHolds, m_iTotalRolls, m_iTotalMines, m_iTotalHands;
	std::set<int> m_UnlockedSongs;
	CStdString m_sLastPlayedMachineGuid;
	DateTime m_LastPlayedDate;
	int m_iNumSongsPlayedByPlayMode[NUM_PLAY_MODES];
	std::map<StyleKey, int> m_iNumSongsPlayedByStyle;
	int m_iNumSongsPlayedByDifficulty[NUM_DIFFICULTIES];
	static const int MAX_METER = 30;
	int m_iNumSongsPlayedByMeter[MAX_METER + 1];
	int m_iNumTotalSongsPlayed;
	int m_iNumStagesPassedByPlayMode[NUM_PLAY_MODES];
	int m_iNumStagesPassedByGrade[NUM_GRADES];

	// Scores and history.
	struct HighScoresForASong { std::map<StepsKey, HighScoreList> m_StepsHighScores; int GetNumTimesPlayed() const; };
	struct HighScoresForACourse { std::map<TrailKey, HighScoreList> m_TrailHighScores; int GetNumTimesPlayed() const; };
	std::map<SongKey, HighScoresForASong> m_SongHighScores;
	std::map<CourseKey, HighScoresForACourse> m_CourseHighScores;
	HighScoreList m_CategoryHighScores[NUM_STEPS_TYPES][NUM_RANKING_CATEGORIES];
	std::vector<Screenshot> m_vScreenshots;
	std::map<DateTime, float> m_mapDayToCaloriesBurned;
	struct HighScoreForASongAndSteps { SongKey songKey; StepsKey stepsKey; HighScore hs; };
	struct HighScoreForACourseAndTrail { CourseKey courseKey; TrailKey trailKey; HighScore hs; };
	std::deque<HighScoreForASongAndSteps> m_RecentSongScores;
	std::deque<HighScoreForACourseAndTrail> m_RecentCourseScores;

	// The themes' table ("GetSaved"); null only while no Lua state exists.
	std::shared_ptr<LuaTable> m_pData;

	void InitAll();
	void InitEditableData();
	void InitGeneralData();

	CStdString GetDisplayNameOrHighScoreName() const;
	int GetCalculatedWeightPounds() const { return m_iWeightPounds == 0 ? 120 : m_iWeightPounds; }
	// Whether this is the profile manager's machine profile; a loader may
	// say so before the manager knows the object (gametool, fuzzing).
	bool IsMachine() const;
	void SetTreatAsMachine( bool b ) { m_bTreatAsMachine = b; }

	HighScoreList &GetStepsHighScoreList( const Song *pSong, const Steps *pSteps );
	const HighScoreList &GetStepsHighScoreList( const Song *pSong, const Steps *pSteps ) const;
	int GetStepsNumTimesPlayed( const Song *pSong, const Steps *pSteps ) const;
	void AddStepsHighScore( const Song *pSong, const Steps *pSteps, const HighScore &hs, int &iIndexOut );
	void IncrementStepsPlayCount( const Song *pSong, const Steps *pSteps );
	void AddStepsRecentScore( const Song *pSong, const Steps *pSteps, const HighScore &hs );

	HighScoreList &GetCourseHighScoreList( const Course *pCourse, const Trail *pTrail );
	const HighScoreList &GetCourseHighScoreList( const Course *pCourse, const Trail *pTrail ) const;
	int GetCourseNumTimesPlayed( const Course *pCourse ) const;
	int GetCourseNumTimesPlayed( const CourseKey &key ) const;
	void AddCourseHighScore( const Course *pCourse, const Trail *pTrail, const HighScore &hs, int &iIndexOut );
	void IncrementCoursePlayCount( const Course *pCourse, const Trail *pTrail );
	void AddCourseRecentScore( const Course *pCourse, const Trail *pTrail, const HighScore &hs );

	HighScoreList &GetCategoryHighScoreList( StepsType st, RankingCategory rc );
	const HighScoreList &GetCategoryHighScoreList( StepsType st, RankingCategory rc ) const;
	int GetCategoryNumTimesPlayed( StepsType st ) const;
	void AddCategoryHighScore( StepsType st, RankingCategory rc, const HighScore &hs, int &iIndexOut );
	void IncrementCategoryPlayCount( StepsType st, RankingCategory rc );

	int GetSongNumTimesPlayed( const Song *pSong ) const;
	int GetSongNumTimesPlayed( const SongKey &key ) const;
	// The latest play among the lists played; the zero date when none.
	DateTime GetSongLastPlayedDateTime( const Song *pSong ) const;
	DateTime GetCourseLastPlayedDateTime( const Course *pCourse ) const;
	void GetGrades( const Song *pSong, StepsType st, int iCountsOut[NUM_GRADES] ) const;

	// Completion over the installed library; a percentage of nothing is 0.
	float GetSongsPossible( StepsType st, Difficulty dc ) const;
	float GetSongsActual( StepsType st, Difficulty dc ) const;
	float GetSongsPercentComplete( StepsType st, Difficulty dc ) const;
	int GetTotalStepsWithTopGrade( StepsType st, Difficulty dc, Grade g ) const;
	// Courses count when not generated and every entry is a fixed song.
	float GetCoursesPossible( StepsType st, CourseDifficulty cd ) const;
	float GetCoursesActual( StepsType st, CourseDifficulty cd ) const;
	float GetCoursesPercentComplete( StepsType st, CourseDifficulty cd ) const;
	int GetTotalTrailsWithTopGrade( StepsType st, CourseDifficulty cd, Grade g ) const;

	void AddStepTotals( int iTotalTapsAndHolds, int iTotalJumps, int iTotalHolds, int iTotalRolls, int iTotalMines, int iTotalHands, float fCaloriesBurned );
	float GetCaloriesBurnedForDay( DateTime day ) const;
	float GetCaloriesBurnedToday() const { return GetCaloriesBurnedForDay( DateTime::GetNowDate() ); }
	CStdString GetDisplayTotalCaloriesBurnedToday() const;
	void AddScreenshot( const Screenshot &screenshot ) { m_vScreenshots.push_back( screenshot ); }
	bool IsCodeUnlocked( int iCode ) const { return m_UnlockedSongs.count( iCode ) != 0; }
	bool GetDefaultModifiers( const CStdString &sGame, CStdString &sModifiersOut ) const;
	void SetDefaultModifiers( const CStdString &sGame, const CStdString &sModifiers );
	int GetTotalNumStagesPassed() const;

	// Stats.xml (the tree and its sections).
	XmlNode *SaveStatsXmlCreateNode() const;
	// The same content straight to a sink: a save writes its text this way,
	// without the tree.
	void WriteStatsXml( XmlSink &sink ) const;
	LoadResult LoadStatsXmlFromNode( const XmlNode *pNode );
	// The text form of Data ("" when no Lua state or no "Serialize").
	CStdString SerializeData() const;
	// Data-only: an empty environment, no bytecode, an instruction limit, so
	// a profile from a card cannot run code; anything but a table leaves an
	// empty table, with a warning.
	void UnserializeData( const CStdString &sText );

	// Folders (each ends in "/").
	LoadResult LoadAllFromDir( const CStdString &sDir, bool bRequireSignature );
	LoadResult LoadEditableDataFromDir( const CStdString &sDir );
	bool SaveAllToDir( const CStdString &sDir, bool bSignData );
	bool SaveStatsXmlToDir( const CStdString &sDir, bool bSignData ) const;
	bool SaveEditableDataToDir( const CStdString &sDir ) const;
	void SaveStatsWebPageToDir( const CStdString &sDir ) const;
	// Copies the profile's files the safe way; false when one that exists
	// could not be copied.
	static bool BackupToDir( const CStdString &sFromDir, const CStdString &sToDir );
	static bool CreateNewProfile( const CStdString &sDir, const CStdString &sName );
	static CStdString GetProfileDisplayNameFromDir( const CStdString &sDir );

	// The speeds the theme offers ([ScreenOptionsMaster] "Speed"), asked of
	// the game-command code once it installs itself; none until then, and
	// the speed check is skipped.
	typedef void (*ThemeSpeedModsFn)( std::vector<CStdString> &out );
	static void SetThemeSpeedModsFn( ThemeSpeedModsFn fn );

	// The game whose default modifiers the speed check reads ("" skips it).
	typedef CStdString (*CurrentGameNameFn)();
	static void SetCurrentGameNameFn( CurrentGameNameFn fn );

	// The machine's coin books at the moment of saving, for the report
	// sections "CoinData" and "CoinDataService" (never read back). The
	// books live above the game state; without them the sections are left
	// out.
	struct CoinCounts
	{
		int m_iLastDays[7] = {};   // today first
		int m_iLastWeeks[52] = {}; // this week first
		int m_iDayOfWeek[7] = {};  // Sunday first
		int m_iHour[24] = {};
	};
	typedef bool (*CoinCountsFn)( bool bServiceCredits, CoinCounts &out );
	static void SetCoinCountsFn( CoinCountsFn fn );

private:
	void LoadGeneralDataFromNode( const XmlNode *pNode );
	void LoadSongScoresFromNode( const XmlNode *pNode );
	void LoadCourseScoresFromNode( const XmlNode *pNode );
	void LoadCategoryScoresFromNode( const XmlNode *pNode );
	void LoadScreenshotDataFromNode( const XmlNode *pNode );
	void LoadCalorieDataFromNode( const XmlNode *pNode );
	void LoadRecentSongScoresFromNode( const XmlNode *pNode );
	void LoadRecentCourseScoresFromNode( const XmlNode *pNode );
	void CheckDefaultSpeedMod();
	void WriteGeneralData( XmlSink &sink ) const;
	void WriteCategoryScores( XmlSink &sink ) const;

	bool m_bTreatAsMachine = false;
};

#endif
