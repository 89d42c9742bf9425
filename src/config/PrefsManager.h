#ifndef PREFS_MANAGER_H
#define PREFS_MANAGER_H

// The engine's preferences (global PREFSMAN). Each is a Preference<T> read at
// the moment of use. Preferences that only one source file reads are defined
// at file scope there instead.

#include "core/global.h"
#include "config/Preference.h"
#include "core/PlayerNumber.h"

class IniFile;

// The preference files, read in this order, each later one winning.
extern const char *const DEFAULTS_INI_PATH; // shipped defaults; never written
extern const char *const PREFS_INI_PATH;    // PREFFILE_MAIN
extern const char *const PROGRAM_PREFS_INI_PATH; // PREFFILE_PROGRAM
extern const char *const STATIC_INI_PATH;   // operator's fixed settings; never written
extern const char *const PREFS_SECTION;     // "Options"

// A plain copy of "AutoRestartOnCrash", refreshed whenever the preference
// files are read, so the fatal-error path never touches preference objects.
extern bool g_bAutoRestart;

class PrefsManager
{
public:
	// Every preference at its default.
	PrefsManager();
	~PrefsManager();
	PrefsManager( const PrefsManager & ) = delete;
	PrefsManager &operator=( const PrefsManager & ) = delete;

	// The four preference files, then the command line.
	void ReadPrefsFromDisk();
	// Sets every preference found in the "Options" section.
	void ReadPrefsFromIni( const IniFile &ini );
	void ReadPrefsFromFile( const CStdString &sPath );
	// The same for a file the preferences are saved to: one that makes no
	// sense as a preference file is moved aside to "NAME.bad", with a
	// warning, and what could be read of it is used.
	void ReadSavedPrefsFile( const CStdString &sPath );
	// "--Name=value" arguments set the preference of that name for this run
	// only: saving writes the value the files and menus gave it instead.
	void ApplyCommandLineOverrides();
	// Each preference to its own file; defaults and static files stay as they
	// are. False when a file could not be written, with the file and the
	// reason in *pError.
	bool SavePrefsToDisk( CStdString *pError = nullptr );
	// The value saving writes: the files' and menus' value of a preference
	// the command line overrides, else its current value.
	CStdString GetSavedValue( const IPreference &pref ) const;
	// Every default, then the defaults file and the static file.
	void ResetToFactoryDefaults();

	// "SoundVolume", whose unset value -1 reads as full volume.
	float GetSoundVolume() const;
	CStdString GetDefaultLocalProfileID( PlayerNumber pn ) const;

	enum BoostAppPriority: int { BOOST_NO, BOOST_YES, BOOST_AUTO };
	// Values of the int preference "BackgroundMode".
	enum BackgroundMode: int { BGMODE_OFF, BGMODE_ANIMATIONS, BGMODE_RANDOMMOVIES, NUM_BACKGROUND_MODES };
	enum BannerCache: int
	{
		BNCACHE_OFF,
		BNCACHE_LOW_RES_PRELOAD,        // low-resolution copies, all loaded at start-up
		BNCACHE_LOW_RES_LOAD_ON_DEMAND, // low-resolution copies, loaded when shown
		BNCACHE_FULL,                   // full-resolution banners without the cache
		NUM_BANNER_CACHE_MODES
	};
	enum CourseSortOrders: int
	{
		COURSE_SORT_SONGS, COURSE_SORT_METER, COURSE_SORT_METER_SUM, COURSE_SORT_RANK, COURSE_SORT_TITLE,
		NUM_COURSE_SORT_ORDERS
	};
	enum MusicWheelUsesSections: int { WHEEL_SECTIONS_NEVER, WHEEL_SECTIONS_ALWAYS, WHEEL_SECTIONS_ABC_ONLY };
	enum MarvelousTiming: int { MARVELOUS_NEVER, MARVELOUS_COURSES_ONLY, MARVELOUS_EVERYWHERE };
	enum ScoringType: int { SCORING_MAX2, SCORING_5TH };
	enum Premium: int { PREMIUM_NONE, PREMIUM_DOUBLE, PREMIUM_JOINT, NUM_PREMIUMS };
	enum CoinMode: int { COIN_MODE_HOME, COIN_MODE_PAY, COIN_MODE_FREE, NUM_COIN_MODES };

	// Core and system
	Preference<bool> m_bAutoRestartOnCrash;
	Preference<bool> m_bShowLogOutput;
	Preference<bool> m_bLogToDisk;
	Preference<bool> m_bForceLogFlush;
	Preference<bool> m_bLogCheckpoints;
	Preference<bool> m_bLogSkips;
	Preference<bool> m_bLogDebugStuff;
	Preference<CStdString> m_sAdditionalFolders;
	// Message IDs whose dialogs the user suppressed for good, comma-separated.
	Preference<CStdString> m_sIgnoredDialogs;
	Preference<CStdString> m_sAdditionalSongFolders;
	Preference<int> m_iBoostAppPriority;
	Preference<float> m_fConstantUpdateDeltaSeconds;
	Preference<bool> m_bDelayedScreenLoad;
	Preference<int> m_iLastSeenMemory;
	Preference<CStdString> m_sLastSeenInputDevices;
	Preference<CStdString> m_sLastSeenVideoDriver;
	Preference<CStdString> m_sLanguage;
	Preference<CStdString> m_sMachineName;
	Preference<CStdString> m_sProductID;
	Preference<bool> m_bTimestamping;
	Preference<bool> m_bShowStats;
	Preference<bool> m_bShowBuildNumber;
	Preference<bool> m_bDebugLights;
	Preference<bool> m_bDebugInputDrivers;
	Preference<bool> m_bMonkeyInput;
	Preference<bool> m_bWireFrame;
	Preference<bool> m_bHideDefaultNoteSkin;
	Preference<bool> m_bWarnOnMissingMetric;
	Preference<bool> m_bDelayedModelDelete;
	Preference<bool> m_bEasterEggs;
	Preference<bool> m_bEasterEggs2;
	Preference<bool> m_bSignProfileData;
	Preference<bool> m_bScreenTestMode;

	// Display
	Preference<CStdString> m_sVideoRenderers;
	Preference<bool> m_bAllowUnacceleratedRenderer;
	Preference<bool> m_bWindowed;
	Preference<int> m_iDisplayWidth;
	Preference<int> m_iDisplayHeight;
	Preference<int> m_iDisplayColorDepth;
	Preference<int> m_iRefreshRate;
	Preference<bool> m_bVsync;
	Preference<bool> m_bInterlaced;
	Preference<bool> m_bSmoothLines;
	Preference<bool> m_bTrilinearFiltering;
	Preference<bool> m_bAnisotropicFiltering;
	Preference<bool> m_bPAL;
	Preference<float> m_fDisplayAspectRatio;
	Preference<int> m_iTextureColorDepth;
	Preference<int> m_iMovieColorDepth;
	Preference<bool> m_bDelayedTextureDelete;
	Preference<int> m_iMaxTextureResolution;
	// Image files whose pictures would decode to more pixels are refused
	// before any pixel memory is allocated.
	Preference<int> m_iMaxImagePixels;
	Preference<bool> m_bForceMipMaps;
	Preference<int> m_iCenterImageTranslateX;
	Preference<int> m_iCenterImageTranslateY;
	Preference<int> m_iCenterImageAddWidth;
	Preference<int> m_iCenterImageAddHeight;
	Preference<bool> m_bDefaultTextureFiltering;
	Preference<bool> m_bAllowWindowPositionChange;
	Preference<bool> m_bThreadedMovieDecode;
	Preference<bool> m_bCelShadeModels;
	Preference<BannerCache> m_BannerCache;
	Preference<bool> m_bPalettedBannerCache;
	Preference<float> m_fBGBrightness;
	Preference<int> m_iBackgroundMode;
	Preference<int> m_iNumBackgrounds;
	Preference<bool> m_bShowDanger;
	Preference<int> m_iShowDancingCharacters;
	Preference<bool> m_bShowBanners;

	// Sound
	Preference<int> m_iSoundWriteAhead;
	Preference<int> m_iSoundResampleQuality;
	Preference<float> m_fSoundVolume;
	Preference<float> m_fSoundVolumeAttract;
	Preference<int> m_iAttractSoundFrequency;
	Preference<bool> m_bFadePreviewMusic;
	Preference<bool> m_bCustomSongPreviews;

	// Input
	Preference<CStdString> m_sInputDrivers;
	Preference<bool> m_bThreadedInput;
	Preference<bool> m_bAutoMapOnJoyChange;
	Preference<bool> m_bOnlyDedicatedMenuButtons;
	Preference<bool> m_bHBTConnected;
	// The ALSA sequencer port ("client:port") or raw MIDI device ("hw:...") of
	// the MIDI driver; empty: the first sender found.
	Preference<CStdString> m_sMidiInputPort;
	// The serial device of each pressure-pad port, comma-separated, in port
	// order; empty: /dev/ttyS0 to /dev/ttyS15.
	Preference<CStdString> m_sSerialPortDevices;
	Preference<float> m_fInputDebounceTime;
	Preference<bool> m_bInputDuplication;
	Preference<bool> m_bDelayedBack;
	Preference<bool> m_bArcadeOptionsNavigation;

	// Songs, courses and the wheel
	Preference<bool> m_bHiddenSongs;
	Preference<bool> m_bShowNativeLanguage;
	Preference<bool> m_bAutogenSteps;
	Preference<bool> m_bSubSortByNumSteps;
	Preference<bool> m_bFastLoad;
	Preference<bool> m_bSongEdits;
	Preference<bool> m_bCourseEdits;
	Preference<bool> m_bAutogenGroupCourses;
	Preference<float> m_fLongVerSongSeconds;
	Preference<float> m_fMarathonVerSongSeconds;
	Preference<int> m_iCustomMaxSizeMB;
	Preference<int> m_iCustomMaxStepSizeKB;
	Preference<int> m_iCustomMaxSeconds;
	Preference<int> m_iCustomsLoadMax;
	Preference<float> m_fCustomsLoadTimeout;
	Preference<CourseSortOrders> m_CourseSortOrder;
	Preference<bool> m_bMoveRandomToEnd;
	Preference<bool> m_bLockCourseDifficulties;
	Preference<bool> m_bPreferredSortUsesGroups;
	Preference<MusicWheelUsesSections> m_MusicWheelUsesSections;
	Preference<int> m_iMusicWheelSwitchSpeed;
	Preference<bool> m_bMenuTimer;
	Preference<CStdString> m_sCoursesToShowRanking;
	Preference<bool> m_bShowSelectGroup;
	// Absolute paths of the programs an exit-command screen may start,
	// separated by ","; empty: none.
	Preference<CStdString> m_sAllowedExitCommands;

	// Editor
	Preference<bool> m_bEditorSaveOlds;
	Preference<bool> m_bEditorSaveDWIs;
	Preference<int> m_iEditorAutoSave;
	Preference<bool> m_bEditorAutoSaveToNewFile;
	Preference<bool> m_bEditorShowBGChangesPlay;
	Preference<bool> m_bEditorShowMeasureLinesPlay;
	Preference<bool> m_bEditorShowPlayer2Play;
	Preference<bool> m_bEditorShowSongTitle;
	Preference<bool> m_bEditorShowCurBeatTimeAttackList;
	Preference<int> m_iEditorAssistTickPlayer;
	Preference<bool> m_bEditorCouplesMode;
	Preference<CStdString> m_sLastEditedStyle;
	Preference<CStdString> m_sLastEditedDifficulty;
	Preference<CStdString> m_sLastEditedSong;

	// Judging and gameplay
	Preference<float> m_fJudgeWindowScale;
	Preference<float> m_fJudgeWindowAdd;
	Preference<float> m_fJudgeWindowSecondsMarvelous;
	Preference<float> m_fJudgeWindowSecondsPerfect;
	Preference<float> m_fJudgeWindowSecondsGreat;
	Preference<float> m_fJudgeWindowSecondsGood;
	Preference<float> m_fJudgeWindowSecondsBoo;
	Preference<float> m_fJudgeWindowSecondsOK;
	Preference<float> m_fJudgeWindowSecondsRoll;
	Preference<float> m_fJudgeWindowSecondsMine;
	Preference<float> m_fJudgeWindowSecondsAttack;
	Preference<bool> m_bMercifulBeginner;
	Preference<float> m_fPadStickSeconds;
	Preference<float> m_fGlobalOffsetSeconds;
	Preference<float> m_fVisualDelaySeconds;
	// How far ahead of the music the lamps run.
	Preference<float> m_fLightsAheadSeconds;
	Preference<bool> m_bSyncToPelkoHardware;
	Preference<int> m_iAutoPlay;
	Preference<bool> m_bSoloSingle;
	Preference<bool> m_bShowStageNumberOnGameplayScreen;
	Preference<bool> m_bShowLyrics;
	Preference<bool> m_bShowBeginnerHelper;
	Preference<bool> m_bAlwaysShowLifeAndScore;
	Preference<bool> m_bRateModsAffectFGChanges;
	Preference<bool> m_bComboShowLeadingZeroes;
	Preference<float> m_fShowComboGlowAtPercent;
	Preference<bool> m_bComboContinuesBetweenSongs;
	Preference<CStdString> m_sDefaultModifiers;
	Preference<bool> m_bDisqualification;
	Preference<MarvelousTiming> m_MarvelousTiming;
	Preference<bool> m_bFailOffInBeginner;
	Preference<bool> m_bFailOffForFirstStageEasy;
	Preference<bool> m_bMinimum1FullSongInCourses;
	Preference<bool> m_bLateJoin;
	Preference<bool> m_bShowCaution;
	Preference<bool> m_bShowInstructions;
	Preference<int> m_iShowSongOptions;
	Preference<int> m_iGetRankingName;
	Preference<int> m_iEndlessBreakLength;

	// Life
	Preference<float> m_fLifeDifficultyScale;
	Preference<float> m_fLifeDeltaPercentChangeMarvelous;
	Preference<float> m_fLifeDeltaPercentChangePerfect;
	Preference<float> m_fLifeDeltaPercentChangeGreat;
	Preference<float> m_fLifeDeltaPercentChangeGood;
	Preference<float> m_fLifeDeltaPercentChangeBoo;
	Preference<float> m_fLifeDeltaPercentChangeMiss;
	Preference<float> m_fLifeDeltaPercentChangeHitMine;
	Preference<float> m_fLifeDeltaPercentChangeOK;
	Preference<float> m_fLifeDeltaPercentChangeNG;
	Preference<float> m_fTugMeterPercentChangeMarvelous;
	Preference<float> m_fTugMeterPercentChangePerfect;
	Preference<float> m_fTugMeterPercentChangeGreat;
	Preference<float> m_fTugMeterPercentChangeGood;
	Preference<float> m_fTugMeterPercentChangeBoo;
	Preference<float> m_fTugMeterPercentChangeMiss;
	Preference<float> m_fTugMeterPercentChangeHitMine;
	Preference<float> m_fTugMeterPercentChangeOK;
	Preference<float> m_fTugMeterPercentChangeNG;
	Preference<float> m_fTimeMeterSecondsChangeMarvelous;
	Preference<float> m_fTimeMeterSecondsChangePerfect;
	Preference<float> m_fTimeMeterSecondsChangeGreat;
	Preference<float> m_fTimeMeterSecondsChangeGood;
	Preference<float> m_fTimeMeterSecondsChangeBoo;
	Preference<float> m_fTimeMeterSecondsChangeMiss;
	Preference<float> m_fTimeMeterSecondsChangeHitMine;
	Preference<float> m_fTimeMeterSecondsChangeOK;
	Preference<float> m_fTimeMeterSecondsChangeNG;
	Preference<bool> m_bMercifulDrain;
	Preference<int> m_iProgressiveLifebar;
	Preference<int> m_iProgressiveStageLifebar;
	Preference<int> m_iProgressiveNonstopLifebar;
	Preference<int> m_iRegenComboAfterMiss;
	Preference<int> m_iMaxRegenComboAfterMiss;
	Preference<int> m_iRegenComboAfterFail;
	Preference<int> m_iMaxRegenComboAfterFail;
	Preference<bool> m_bTwoPlayerRecovery;

	// Scoring and stages
	Preference<ScoringType> m_ScoringType;
	Preference<bool> m_bPercentageScoring;
	Preference<bool> m_bDancePointsForOni;
	Preference<int> m_iSongsPerPlay;
	Preference<bool> m_bAllowExtraStage;
	Preference<bool> m_bPickExtraStage;
	Preference<int> m_iPercentScoreWeightMarvelous;
	Preference<int> m_iPercentScoreWeightPerfect;
	Preference<int> m_iPercentScoreWeightGreat;
	Preference<int> m_iPercentScoreWeightGood;
	Preference<int> m_iPercentScoreWeightBoo;
	Preference<int> m_iPercentScoreWeightMiss;
	Preference<int> m_iPercentScoreWeightHitMine;
	Preference<int> m_iPercentScoreWeightOK;
	Preference<int> m_iPercentScoreWeightNG;
	Preference<int> m_iGradeWeightMarvelous;
	Preference<int> m_iGradeWeightPerfect;
	Preference<int> m_iGradeWeightGreat;
	Preference<int> m_iGradeWeightGood;
	Preference<int> m_iGradeWeightBoo;
	Preference<int> m_iGradeWeightMiss;
	Preference<int> m_iGradeWeightHitMine;
	Preference<int> m_iGradeWeightOK;
	Preference<int> m_iGradeWeightNG;
	Preference<float> m_fSuperMeterPercentChangeMarvelous;
	Preference<float> m_fSuperMeterPercentChangePerfect;
	Preference<float> m_fSuperMeterPercentChangeGreat;
	Preference<float> m_fSuperMeterPercentChangeGood;
	Preference<float> m_fSuperMeterPercentChangeBoo;
	Preference<float> m_fSuperMeterPercentChangeMiss;
	Preference<float> m_fSuperMeterPercentChangeHitMine;
	Preference<float> m_fSuperMeterPercentChangeOK;
	Preference<float> m_fSuperMeterPercentChangeNG;
	Preference<float> m_fMercifulSuperMeter;

	// Coins, unlocks, high scores and profiles
	Preference<int> m_iCoinsPerCredit;
	Preference<bool> m_bDelayedCreditsReconcile;
	Preference<Premium> m_Premium;
	Preference<CoinMode> m_CoinMode;
	Preference<bool> m_bEventMode;
	Preference<bool> m_bUseUnlockSystem;
	Preference<int> m_iMaxHighScoresPerListForMachine;
	Preference<int> m_iMaxHighScoresPerListForPlayer;
	Preference<bool> m_bBreakComboToGetItem;
	Preference<bool> m_bAllowExtraPlayerOptions;
	Preference<float> m_fMinPercentageForMachineSongHighScore;
	Preference<float> m_fMinPercentageForMachineCourseHighScore;
	Preference<int> m_iMaxRecentScoresForMachine;
	Preference<int> m_iMaxRecentScoresForPlayer;
	Preference<bool> m_bAllowMultipleHighScoreWithSameName;
	Preference<CStdString> m_sDefaultLocalProfileIDP1;
	Preference<CStdString> m_sDefaultLocalProfileIDP2;

	// Network
	Preference<CStdString> m_sLastConnectedServer;
	Preference<float> m_fServerWaitSeconds;
	// The built-in server's port, and the one a bare host name is reached
	// on; no menu sets it.
	Preference<int> m_iServerPort;

private:
	struct Override
	{
		CStdString m_sFileValue; // what saving writes while the argument's value holds
		CStdString m_sArgValue;
	};
	std::vector<std::pair<IPreference *, Override>> m_aOverrides;
};

extern PrefsManager *PREFSMAN; // global and accessible from anywhere

#endif
