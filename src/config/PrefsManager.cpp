/*
 * Holds the program's settings with their built-in values and moves them between memory, four ini
 * files and the command line. Reading works in layers: a later source replaces a value only where
 * it names the preference, so the order of the calls in ReadPrefsFromDisk decides who wins. The
 * loops run over the global preference registry rather than over the members here, so preferences
 * defined elsewhere are read, saved and reset too. Command-line values are remembered next to the
 * values they displaced, which lets a save write the latter back.
 */
#include "core/global.h"
#include "config/PrefsManager.h"
#include "core/CommandLine.h"
#include "config/IniFile.h"
#include "files/RageFile.h"
#include "files/RageFileHelpers.h"
#include "files/RageFileManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"

// The constructor does not set this, so it stays null until the code that creates the manager
// assigns it.
PrefsManager *PREFSMAN = nullptr;
// A plain copy of AutoRestartOnCrash, taken at the end of ReadPrefsFromDisk. Setting the
// preference afterwards does not change it.
bool g_bAutoRestart = false;

// The defaults and static files are only ever read here, one before and one after the saved files.
// The other two are both read and written, and SavePrefsToDisk pairs each with its PreferenceFile
// value.
const char *const DEFAULTS_INI_PATH = "Data/Defaults.ini";
const char *const PREFS_INI_PATH = "Data/Trevalion.ini";
const char *const PROGRAM_PREFS_INI_PATH = "Data/VornexPrefs.ini";
const char *const STATIC_INI_PATH = "Data/Static.ini";
// Both reading and saving use this one section. A saved file that has text but lacks the section
// is treated as damaged, see WhyNotPreferences.
const char *const PREFS_SECTION = "Options";

// Gives each preference its built-in value and reads no file. The quoted name is also the key in
// the files and on the command line, so after a rename the value saved under the old name is no
// longer found. Each member enters the global registry as it is built, in the order the class
// declares them, whatever the order of this list. A name used twice, ignoring case, trips the
// assertion in IPreference, and so would a second PrefsManager alive beside the first.
PrefsManager::PrefsManager():
	m_bAutoRestartOnCrash( "AutoRestartOnCrash", false ),
	m_bShowLogOutput( "ShowLogOutput", false ),
	m_bLogToDisk( "LogToDisk", true ),
	m_bForceLogFlush( "ForceLogFlush", false ),
	m_bLogCheckpoints( "LogCheckpoints", false ),
	m_bLogSkips( "LogSkips", false ),
	m_bLogDebugStuff( "LogDebugStuff", false ),
	m_sAdditionalFolders( "AdditionalFolders", "" ),
	m_sIgnoredDialogs( "IgnoredDialogs", "" ),
	m_sAdditionalSongFolders( "AdditionalSongFolders", "" ),
	m_iBoostAppPriority( "BoostAppPriority", BOOST_AUTO ),
	m_fConstantUpdateDeltaSeconds( "ConstantUpdateDeltaSeconds", 0 ),
	m_bDelayedScreenLoad( "DelayedScreenLoad", false ),
	m_iLastSeenMemory( "LastSeenMemory", 0 ),
	m_sLastSeenInputDevices( "LastSeenInputDevices", "" ),
	m_sLastSeenVideoDriver( "LastSeenVideoDriver", "" ),
	m_sLanguage( "Language", "" ),
	m_sMachineName( "MachineName", "" ),
	m_sProductID( "ProductID", "" ),
	m_bTimestamping( "Timestamping", false ),
	m_bShowStats( "ShowStats", false ),
	m_bShowBuildNumber( "ShowBuildNumber", false ),
	m_bDebugLights( "DebugLights", false ),
	m_bDebugInputDrivers( "DebugInputDrivers", false ),
	m_bMonkeyInput( "MonkeyInput", false ),
	m_bWireFrame( "WireFrame", false ),
	m_bHideDefaultNoteSkin( "HideDefaultNoteSkin", false ),
	m_bWarnOnMissingMetric( "WarnOnMissingMetric", false ),
	m_bDelayedModelDelete( "DelayedModelDelete", false ),
	m_bEasterEggs( "EasterEggs", true ),
	m_bEasterEggs2( "EasterEggs2", true ),
	m_bSignProfileData( "SignProfileData", false ),
	m_bScreenTestMode( "ScreenTestMode", false ),
	m_sVideoRenderers( "VideoRenderers", "" ),
	m_bAllowUnacceleratedRenderer( "AllowUnacceleratedRenderer", false ),
	m_bWindowed( "Windowed", true ),
	m_iDisplayWidth( "DisplayWidth", 640 ),
	m_iDisplayHeight( "DisplayHeight", 480 ),
	m_iDisplayColorDepth( "DisplayColorDepth", 16 ),
	m_iRefreshRate( "RefreshRate", 0 ),
	m_bVsync( "Vsync", true ),
	m_bInterlaced( "Interlaced", false ),
	m_bSmoothLines( "SmoothLines", false ),
	m_bTrilinearFiltering( "TrilinearFiltering", false ),
	m_bAnisotropicFiltering( "AnisotropicFiltering", false ),
	m_bPAL( "PAL", false ),
	m_fDisplayAspectRatio( "DisplayAspectRatio", 4/3.f ),
	m_iTextureColorDepth( "TextureColorDepth", 16 ),
	m_iMovieColorDepth( "MovieColorDepth", 16 ),
	m_bDelayedTextureDelete( "DelayedTextureDelete", true ),
	m_iMaxTextureResolution( "MaxTextureResolution", 2048 ),
	m_iMaxImagePixels( "MaxImagePixels", 64 * 1024 * 1024 ),
	m_bForceMipMaps( "ForceMipMaps", false ),
	m_iCenterImageTranslateX( "CenterImageTranslateX", 0 ),
	m_iCenterImageTranslateY( "CenterImageTranslateY", 0 ),
	m_iCenterImageAddWidth( "CenterImageAddWidth", 0 ),
	m_iCenterImageAddHeight( "CenterImageAddHeight", 0 ),
	m_bDefaultTextureFiltering( "DefaultTextureFiltering", true ),
	m_bAllowWindowPositionChange( "AllowWindowPositionChange", false ),
	m_bThreadedMovieDecode( "ThreadedMovieDecode", true ),
	m_bCelShadeModels( "CelShadeModels", false ),
	m_BannerCache( "BannerCache", BNCACHE_LOW_RES_PRELOAD ),
	m_bPalettedBannerCache( "PalettedBannerCache", false ),
	m_fBGBrightness( "BGBrightness", 0.8f ),
	m_iBackgroundMode( "BackgroundMode", BGMODE_ANIMATIONS ),
	m_iNumBackgrounds( "NumBackgrounds", 8 ),
	m_bShowDanger( "ShowDanger", true ),
	m_iShowDancingCharacters( "ShowDancingCharacters", 0 ),
	m_bShowBanners( "ShowBanners", true ),
	m_iSoundWriteAhead( "SoundWriteAhead", 0 ),
	m_iSoundResampleQuality( "SoundResampleQuality", 1 ),
	m_fSoundVolume( "SoundVolume", -1 ),
	m_fSoundVolumeAttract( "SoundVolumeAttract", 1.0f ),
	m_iAttractSoundFrequency( "AttractSoundFrequency", 1 ),
	m_bFadePreviewMusic( "FadePreviewMusic", false ),
	m_bCustomSongPreviews( "CustomSongPreviews", false, PREFFILE_PROGRAM ),
	m_sInputDrivers( "InputDrivers", "" ),
	m_bThreadedInput( "ThreadedInput", true ),
	m_bAutoMapOnJoyChange( "AutoMapOnJoyChange", true ),
	m_bOnlyDedicatedMenuButtons( "OnlyDedicatedMenuButtons", false ),
	m_bHBTConnected( "HBTConnected", false ),
	m_sMidiInputPort( "MidiInputPort", "" ),
	m_sSerialPortDevices( "SerialPortDevices", "" ),
	m_fInputDebounceTime( "InputDebounceTime", 0 ),
	m_bInputDuplication( "InputDuplication", false ),
	m_bDelayedBack( "DelayedBack", true ),
	m_bArcadeOptionsNavigation( "ArcadeOptionsNavigation", false ),
	m_bHiddenSongs( "HiddenSongs", false ),
	m_bShowNativeLanguage( "ShowNativeLanguage", true ),
	m_bAutogenSteps( "AutogenSteps", true ),
	m_bSubSortByNumSteps( "SubSortByNumSteps", false ),
	m_bFastLoad( "FastLoad", false ),
	m_bSongEdits( "SongEdits", false ),
	m_bCourseEdits( "CourseEdits", false ),
	m_bAutogenGroupCourses( "AutogenGroupCourses", true ),
	m_fLongVerSongSeconds( "LongVerSongSeconds", 150 ),
	m_fMarathonVerSongSeconds( "MarathonVerSongSeconds", 300 ),
	m_iCustomMaxSizeMB( "CustomMaxSizeMB", 5, PREFFILE_PROGRAM ),
	m_iCustomMaxStepSizeKB( "CustomMaxStepSizeKB", 100, PREFFILE_PROGRAM ),
	m_iCustomMaxSeconds( "CustomMaxSeconds", 120, PREFFILE_PROGRAM ),
	m_iCustomsLoadMax( "CustomsLoadMax", 50, PREFFILE_PROGRAM ),
	m_fCustomsLoadTimeout( "CustomsLoadTimeout", 5.0f, PREFFILE_PROGRAM ),
	m_CourseSortOrder( "CourseSortOrder", COURSE_SORT_SONGS ),
	m_bMoveRandomToEnd( "MoveRandomToEnd", false ),
	m_bLockCourseDifficulties( "LockCourseDifficulties", true ),
	m_bPreferredSortUsesGroups( "PreferredSortUsesGroups", true ),
	m_MusicWheelUsesSections( "MusicWheelUsesSections", WHEEL_SECTIONS_ALWAYS ),
	m_iMusicWheelSwitchSpeed( "MusicWheelSwitchSpeed", 10 ),
	m_bMenuTimer( "MenuTimer", true ),
	m_sCoursesToShowRanking( "CoursesToShowRanking", "" ),
	m_bShowSelectGroup( "ShowSelectGroup", true ),
	m_sAllowedExitCommands( "AllowedExitCommands", "" ),
	m_bEditorSaveOlds( "EditorSaveOlds", true ),
	m_bEditorSaveDWIs( "EditorSaveDWIs", false ),
	m_iEditorAutoSave( "EditorAutoSave", 0 ),
	m_bEditorAutoSaveToNewFile( "EditorAutoSaveToNewFile", false ),
	m_bEditorShowBGChangesPlay( "EditorShowBGChangesPlay", true ),
	m_bEditorShowMeasureLinesPlay( "EditorShowMeasureLinesPlay", true ),
	m_bEditorShowPlayer2Play( "EditorShowPlayer2Play", false ),
	m_bEditorShowSongTitle( "EditorShowSongTitle", true ),
	m_bEditorShowCurBeatTimeAttackList( "EditorShowCurBeatTimeAttackList", false ),
	m_iEditorAssistTickPlayer( "EditorAssistTickPlayer", 0 ),
	m_bEditorCouplesMode( "EditorCouplesMode", false ),
	m_sLastEditedStyle( "LastEditedStyle", "single" ),
	m_sLastEditedDifficulty( "LastEditedDifficulty", "" ),
	m_sLastEditedSong( "LastEditedSong", "" ),
	m_fJudgeWindowScale( "JudgeWindowScale", 1.0f ),
	m_fJudgeWindowAdd( "JudgeWindowAdd", 0.0f ),
	m_fJudgeWindowSecondsMarvelous( "JudgeWindowSecondsMarvelous", 0.0225f ),
	m_fJudgeWindowSecondsPerfect( "JudgeWindowSecondsPerfect", 0.045f ),
	m_fJudgeWindowSecondsGreat( "JudgeWindowSecondsGreat", 0.090f ),
	m_fJudgeWindowSecondsGood( "JudgeWindowSecondsGood", 0.135f ),
	m_fJudgeWindowSecondsBoo( "JudgeWindowSecondsBoo", 0.180f ),
	m_fJudgeWindowSecondsOK( "JudgeWindowSecondsOK", 0.250f ),
	m_fJudgeWindowSecondsRoll( "JudgeWindowSecondsRoll", 0.350f ),
	m_fJudgeWindowSecondsMine( "JudgeWindowSecondsMine", 0.090f ),
	m_fJudgeWindowSecondsAttack( "JudgeWindowSecondsAttack", 0.135f ),
	m_bMercifulBeginner( "MercifulBeginner", false ),
	m_fPadStickSeconds( "PadStickSeconds", 0.0f ),
	m_fGlobalOffsetSeconds( "GlobalOffsetSeconds", 0.0f ),
	m_fVisualDelaySeconds( "VisualDelaySeconds", 0.0f ),
	m_fLightsAheadSeconds( "LightsAheadSeconds", 0.05f ),
	m_bSyncToPelkoHardware( "SyncToPelkoHardware", false, PREFFILE_PROGRAM ),
	m_iAutoPlay( "AutoPlay", 0 ),
	m_bSoloSingle( "SoloSingle", false ),
	m_bShowStageNumberOnGameplayScreen( "ShowStageNumberOnGameplayScreen", true ),
	m_bShowLyrics( "ShowLyrics", true ),
	m_bShowBeginnerHelper( "ShowBeginnerHelper", false ),
	m_bAlwaysShowLifeAndScore( "AlwaysShowLifeAndScore", false ),
	m_bRateModsAffectFGChanges( "RateModsAffectFGChanges", false ),
	m_bComboShowLeadingZeroes( "ComboShowLeadingZeroes", false ),
	m_fShowComboGlowAtPercent( "ShowComboGlowAtPercent", 0.25f ),
	m_bComboContinuesBetweenSongs( "ComboContinuesBetweenSongs", false ),
	m_sDefaultModifiers( "DefaultModifiers", "" ),
	m_bDisqualification( "Disqualification", false ),
	m_MarvelousTiming( "MarvelousTiming", MARVELOUS_EVERYWHERE ),
	m_bFailOffInBeginner( "FailOffInBeginner", false ),
	m_bFailOffForFirstStageEasy( "FailOffForFirstStageEasy", false ),
	m_bMinimum1FullSongInCourses( "Minimum1FullSongInCourses", false ),
	m_bLateJoin( "LateJoin", false ),
	m_bShowCaution( "ShowCaution", true ),
	m_bShowInstructions( "ShowInstructions", true ),
	m_iShowSongOptions( "ShowSongOptions", 1 ),
	m_iGetRankingName( "GetRankingName", 1 ),
	m_iEndlessBreakLength( "EndlessBreakLength", 5 ),
	m_fLifeDifficultyScale( "LifeDifficultyScale", 3.0f ),
	m_fLifeDeltaPercentChangeMarvelous( "LifeDeltaPercentChangeMarvelous", +0.008f ),
	m_fLifeDeltaPercentChangePerfect( "LifeDeltaPercentChangePerfect", +0.008f ),
	m_fLifeDeltaPercentChangeGreat( "LifeDeltaPercentChangeGreat", +0.004f ),
	m_fLifeDeltaPercentChangeGood( "LifeDeltaPercentChangeGood", +0.000f ),
	m_fLifeDeltaPercentChangeBoo( "LifeDeltaPercentChangeBoo", -0.040f ),
	m_fLifeDeltaPercentChangeMiss( "LifeDeltaPercentChangeMiss", -0.080f ),
	m_fLifeDeltaPercentChangeHitMine( "LifeDeltaPercentChangeHitMine", -0.160f ),
	m_fLifeDeltaPercentChangeOK( "LifeDeltaPercentChangeOK", +0.008f ),
	m_fLifeDeltaPercentChangeNG( "LifeDeltaPercentChangeNG", -0.080f ),
	m_fTugMeterPercentChangeMarvelous( "TugMeterPercentChangeMarvelous", +0.010f ),
	m_fTugMeterPercentChangePerfect( "TugMeterPercentChangePerfect", +0.008f ),
	m_fTugMeterPercentChangeGreat( "TugMeterPercentChangeGreat", +0.004f ),
	m_fTugMeterPercentChangeGood( "TugMeterPercentChangeGood", +0.000f ),
	m_fTugMeterPercentChangeBoo( "TugMeterPercentChangeBoo", -0.010f ),
	m_fTugMeterPercentChangeMiss( "TugMeterPercentChangeMiss", -0.020f ),
	m_fTugMeterPercentChangeHitMine( "TugMeterPercentChangeHitMine", -0.040f ),
	m_fTugMeterPercentChangeOK( "TugMeterPercentChangeOK", +0.008f ),
	m_fTugMeterPercentChangeNG( "TugMeterPercentChangeNG", -0.020f ),
	m_fTimeMeterSecondsChangeMarvelous( "TimeMeterSecondsChangeMarvelous", +0.1f ),
	m_fTimeMeterSecondsChangePerfect( "TimeMeterSecondsChangePerfect", +0.0f ),
	m_fTimeMeterSecondsChangeGreat( "TimeMeterSecondsChangeGreat", -0.5f ),
	m_fTimeMeterSecondsChangeGood( "TimeMeterSecondsChangeGood", -1.0f ),
	m_fTimeMeterSecondsChangeBoo( "TimeMeterSecondsChangeBoo", -2.0f ),
	m_fTimeMeterSecondsChangeMiss( "TimeMeterSecondsChangeMiss", -4.0f ),
	m_fTimeMeterSecondsChangeHitMine( "TimeMeterSecondsChangeHitMine", -2.0f ),
	m_fTimeMeterSecondsChangeOK( "TimeMeterSecondsChangeOK", -0.0f ),
	m_fTimeMeterSecondsChangeNG( "TimeMeterSecondsChangeNG", -4.0f ),
	m_bMercifulDrain( "MercifulDrain", true ),
	m_iProgressiveLifebar( "ProgressiveLifebar", 0 ),
	m_iProgressiveStageLifebar( "ProgressiveStageLifebar", 0 ),
	m_iProgressiveNonstopLifebar( "ProgressiveNonstopLifebar", 0 ),
	m_iRegenComboAfterMiss( "RegenComboAfterMiss", 5 ),
	m_iMaxRegenComboAfterMiss( "MaxRegenComboAfterMiss", 10 ),
	m_iRegenComboAfterFail( "RegenComboAfterFail", 10 ),
	m_iMaxRegenComboAfterFail( "MaxRegenComboAfterFail", 10 ),
	m_bTwoPlayerRecovery( "TwoPlayerRecovery", true ),
	m_ScoringType( "ScoringType", SCORING_MAX2 ),
	m_bPercentageScoring( "PercentageScoring", false ),
	m_bDancePointsForOni( "DancePointsForOni", false ),
	m_iSongsPerPlay( "SongsPerPlay", 3 ),
	m_bAllowExtraStage( "AllowExtraStage", true ),
	m_bPickExtraStage( "PickExtraStage", false ),
	m_iPercentScoreWeightMarvelous( "PercentScoreWeightMarvelous", 3 ),
	m_iPercentScoreWeightPerfect( "PercentScoreWeightPerfect", 2 ),
	m_iPercentScoreWeightGreat( "PercentScoreWeightGreat", 1 ),
	m_iPercentScoreWeightGood( "PercentScoreWeightGood", 0 ),
	m_iPercentScoreWeightBoo( "PercentScoreWeightBoo", 0 ),
	m_iPercentScoreWeightMiss( "PercentScoreWeightMiss", 0 ),
	m_iPercentScoreWeightHitMine( "PercentScoreWeightHitMine", -2 ),
	m_iPercentScoreWeightOK( "PercentScoreWeightOK", 3 ),
	m_iPercentScoreWeightNG( "PercentScoreWeightNG", 0 ),
	m_iGradeWeightMarvelous( "GradeWeightMarvelous", 2 ),
	m_iGradeWeightPerfect( "GradeWeightPerfect", 2 ),
	m_iGradeWeightGreat( "GradeWeightGreat", 1 ),
	m_iGradeWeightGood( "GradeWeightGood", 0 ),
	m_iGradeWeightBoo( "GradeWeightBoo", -4 ),
	m_iGradeWeightMiss( "GradeWeightMiss", -8 ),
	m_iGradeWeightHitMine( "GradeWeightHitMine", -8 ),
	m_iGradeWeightOK( "GradeWeightOK", 6 ),
	m_iGradeWeightNG( "GradeWeightNG", 0 ),
	m_fSuperMeterPercentChangeMarvelous( "SuperMeterPercentChangeMarvelous", +0.05f ),
	m_fSuperMeterPercentChangePerfect( "SuperMeterPercentChangePerfect", +0.04f ),
	m_fSuperMeterPercentChangeGreat( "SuperMeterPercentChangeGreat", +0.02f ),
	m_fSuperMeterPercentChangeGood( "SuperMeterPercentChangeGood", +0.00f ),
	m_fSuperMeterPercentChangeBoo( "SuperMeterPercentChangeBoo", -0.00f ),
	m_fSuperMeterPercentChangeMiss( "SuperMeterPercentChangeMiss", -0.20f ),
	m_fSuperMeterPercentChangeHitMine( "SuperMeterPercentChangeHitMine", -0.40f ),
	m_fSuperMeterPercentChangeOK( "SuperMeterPercentChangeOK", +0.04f ),
	m_fSuperMeterPercentChangeNG( "SuperMeterPercentChangeNG", -0.20f ),
	m_fMercifulSuperMeter( "MercifulSuperMeter", 1.0f ),
	m_iCoinsPerCredit( "CoinsPerCredit", 1 ),
	m_bDelayedCreditsReconcile( "DelayedCreditsReconcile", false ),
	m_Premium( "Premium", PREMIUM_NONE ),
	m_CoinMode( "CoinMode", COIN_MODE_HOME ),
	m_bEventMode( "EventMode", false ),
	m_bUseUnlockSystem( "UseUnlockSystem", false ),
	m_iMaxHighScoresPerListForMachine( "MaxHighScoresPerListForMachine", 10 ),
	m_iMaxHighScoresPerListForPlayer( "MaxHighScoresPerListForPlayer", 3 ),
	m_bBreakComboToGetItem( "BreakComboToGetItem", false ),
	m_bAllowExtraPlayerOptions( "AllowExtraPlayerOptions", false ),
	m_fMinPercentageForMachineSongHighScore( "MinPercentageForMachineSongHighScore", 0.5f ),
	m_fMinPercentageForMachineCourseHighScore( "MinPercentageForMachineCourseHighScore", 0.0001f ),
	m_iMaxRecentScoresForMachine( "MaxRecentScoresForMachine", 100 ),
	m_iMaxRecentScoresForPlayer( "MaxRecentScoresForPlayer", 20 ),
	m_bAllowMultipleHighScoreWithSameName( "AllowMultipleHighScoreWithSameName", true ),
	m_sDefaultLocalProfileIDP1( "DefaultLocalProfileIDP1", "" ),
	m_sDefaultLocalProfileIDP2( "DefaultLocalProfileIDP2", "" ),
	m_sLastConnectedServer( "LastConnectedServer", "" ),
	m_fServerWaitSeconds( "ServerWaitSeconds", 2.0f ),
	m_iServerPort( "ServerPort", 8765 )
{
	// Themes arrive in packages; which programs run on the machine is the
	// operator's decision.
	m_sAllowedExitCommands.SetOperatorOnly();
}

// Saves nothing: a change not yet written by SavePrefsToDisk is lost. The members take themselves
// out of the registry in their own destructors.
PrefsManager::~PrefsManager()
{
}

// Applies one layer on top of the current values. A key that is absent leaves its preference
// alone, and a key that matches no preference is ignored.
void PrefsManager::ReadPrefsFromIni( const IniFile &ini )
{
	const XmlNode *pSection = ini.GetChild( PREFS_SECTION );
	if( pSection == nullptr )
		return;
	// Refused text does not fall back to the layer below but to the built-in default: with
	// SongsPerPlay=5 in the defaults file and 99999999999 in a saved one, the result is 3, not 5.
	// GetAll returns the live registry and a changed value calls the broadcast hook from inside
	// this loop, so the hook must not create or destroy preferences.
	for( IPreference *pPref : IPreference::GetAll() )
		pPref->ReadFrom( pSection );
}

// For the files this program does not write. One that is missing or fails to read is skipped
// without a warning and all values stay as they were; no save can overwrite it, so it needs none
// of the care of ReadSavedPrefsFile.
void PrefsManager::ReadPrefsFromFile( const CStdString &sPath )
{
	IniFile ini;
	if( ini.ReadFile( sPath ) )
		ReadPrefsFromIni( ini );
}

namespace
{
// Why the text of a preference file makes no sense as one; "" when it does
// (a blank file is an empty one).
CStdString WhyNotPreferences( const CStdString &sData, const IniFile &ini )
{
	// The search covers the string's full length, so it finds a NUL in any place. It comes first:
	// a file with a NUL is reported even when its section was found.
	if( sData.find( '\0' ) != CStdString::npos )
		return "it holds binary data";
	// The three bytes after the blanks are the UTF-8 byte order mark, so a file holding just the
	// mark and line breaks still counts as blank. A file with the single word "hello" does not,
	// and gets the reason below.
	if( ini.GetChild( PREFS_SECTION ) == nullptr && sData.find_first_not_of( " \t\r\n\xEF\xBB\xBF" ) != CStdString::npos )
		return ssprintf( "it has no [%s] section", PREFS_SECTION );
	return CStdString();
}
}

// Reads a file that SavePrefsToDisk will later write over. Whatever can be parsed is applied, and
// a file that makes no sense is also moved aside with a warning, so its text outlives the next
// save.
void PrefsManager::ReadSavedPrefsFile( const CStdString &sPath )
{
	// A missing file is normal, as before the first save. Without this test the failed open below
	// would be reported as an unreadable file.
	if( !DoesFileExist( sPath ) )
		return;
	CStdString sData, sWhy;
	IniFile ini;
	{
		// The file is read whole into a string because WhyNotPreferences needs the raw bytes as
		// well as the parsed result. The block ends the life of f before the move below.
		RageFile f;
		if( !f.Open( sPath, RageFile::READ ) || f.Read( sData, -1 ) < 0 )
			sWhy = f.GetError();
	}
	if( sWhy.empty() )
	{
		ini.ReadFromString( sData );
		// The values are applied before the text is judged, so a partly damaged file still
		// contributes the settings that could be read.
		ReadPrefsFromIni( ini );
		sWhy = WhyNotPreferences( sData, ini );
	}
	if( sWhy.empty() )
		return;
	// Saving would put the defaults over whatever the user wrote in it.
	const CStdString sAside = sPath + ".bad";
	// If the move fails, the file stays in place and the next save replaces it; the warning then
	// says that it was not kept.
	const bool bKept = FILEMAN->Move( sPath, sAside );
	// Preferences can be read before there is a log, hence the test. The string made by ssprintf
	// lives until the whole Warn call ends, which keeps its c_str valid; a pointer taken in an
	// earlier statement would dangle.
	if( LOG )
		LOG->Warn( "The preferences file \"%s\" is unreadable (%s): %s; what could not be read of it is at its defaults.",
			sPath.c_str(), sWhy.c_str(), bKept ? ssprintf( "kept as \"%s\"", sAside.c_str() ).c_str() : "it could not be kept aside" );
}

// Goes from the weakest source to the strongest: defaults, the two saved files, static, command
// line. A value in the static file therefore beats what the user saved, and an argument beats
// both. Nothing is reset first, so on a second call a preference that no source names keeps its
// current value.
void PrefsManager::ReadPrefsFromDisk()
{
	ReadPrefsFromFile( DEFAULTS_INI_PATH );
	ReadSavedPrefsFile( PREFS_INI_PATH );
	ReadSavedPrefsFile( PROGRAM_PREFS_INI_PATH );
	ReadPrefsFromFile( STATIC_INI_PATH );
	ApplyCommandLineOverrides();
	// Comes last so that an argument for AutoRestartOnCrash counts as well.
	g_bAutoRestart = m_bAutoRestartOnCrash;
}

// Puts the arguments over the values now in force and notes both texts for saving. It can be
// called again after the values were reloaded, and keeps one entry per preference.
void PrefsManager::ApplyCommandLineOverrides()
{
	for( IPreference *pPref : IPreference::GetAll() )
	{
		CStdString sArg;
		if( !GetCommandArgument( pPref->GetName(), &sArg ) )
			continue;
		const CStdString sBefore = pPref->ToString();
		pPref->LoadFromString( sArg );
		// The second text is read back from the preference, not copied from the argument: 0.5 for
		// a float becomes "0.500000". SavePrefsToDisk compares it with ToString, and the raw
		// argument would not match.
		Override o = { sBefore, pPref->ToString() };

		auto it = m_aOverrides.begin();
		while( it != m_aOverrides.end() && it->first != pPref )
			++it;
		// Say the file gave 3 and the argument is 5, so the entry is {3, 5}. Called again with 5
		// still in force, the value before equals the argument's, and the entry must stay, or 5
		// would be recorded as the file's value. If a reload brought 4 in between, the entry
		// becomes {4, 5}.
		if( it == m_aOverrides.end() )
			m_aOverrides.push_back( std::make_pair( pPref, o ) );
		else if( sBefore != it->second.m_sArgValue )
			it->second = o; // the files or the theme changed it since the last time
	}
}

// The text the preference had before its argument was applied, or its current text when no
// argument named it. Entries are matched by address, so pref must be the registered object itself.
CStdString PrefsManager::GetSavedValue( const IPreference &pref ) const
{
	for( const auto &o : m_aOverrides )
		if( o.first == &pref )
			return o.second.m_sFileValue;
	return pref.ToString();
}

// Writes every registered preference, including those at their defaults and those whose value came
// from the defaults or static file. Floats are saved with six decimals, so the aspect ratio 4/3 is
// stored as 1.333333. Returns false when either file could not be written.
bool PrefsManager::SavePrefsToDisk( CStdString *pError )
{
	// One file in memory per PreferenceFile value, indexed by it. They start empty instead of
	// being loaded from disk, so they hold registered preferences and nothing else.
	IniFile ini[NUM_PREFERENCE_FILES];
	for( IPreference *pPref : IPreference::GetAll() )
	{
		CStdString sValue = pPref->ToString();
		// An argument is meant for one run and must not become permanent. With 3 from the file and
		// 5 from the argument, a value still at 5 is saved as 3; if it was set to 7 since, the
		// texts differ and 7 is saved.
		for( const auto &o : m_aOverrides )
			if( o.first == pPref && o.second.m_sArgValue == sValue )
				sValue = o.second.m_sFileValue;
		ini[pPref->GetFile()].SetValue( PREFS_SECTION, pPref->GetName(), sValue );
	}
	bool bOK = true;
	for( const auto &f : { std::make_pair( PREFFILE_MAIN, PREFS_INI_PATH ), std::make_pair( PREFFILE_PROGRAM, PROGRAM_PREFS_INI_PATH ) } )
	{
		// WriteFile stands first in the condition so that the second file is attempted even after
		// the first has failed. The rest only keeps a later failure from replacing the first error
		// message.
		if( ini[f.first].WriteFile( f.second ) || !bOK )
			continue;
		bOK = false;
		if( pError )
			*pError = ssprintf( "could not write \"%s\": %s", f.second, ini[f.first].GetError().c_str() );
	}
	return bOK;
}

// Returns to the built-in values plus the defaults and static files; the saved files and the
// command line are left out. Nothing is written, so the saved files keep the old values until
// SavePrefsToDisk is called.
void PrefsManager::ResetToFactoryDefaults()
{
	for( IPreference *pPref : IPreference::GetAll() )
		pPref->LoadDefault();
	// Old entries would spoil the next save. With 5 in the file, 3 as argument and 3 as default,
	// the reset value 3 would look like the untouched argument and 5 would be written back.
	m_aOverrides.clear();
	// Same order as in ReadPrefsFromDisk, so the static file wins here too. A preference can
	// broadcast twice during a reset, once for its built-in value and once for the one read here.
	ReadPrefsFromFile( DEFAULTS_INI_PATH );
	ReadPrefsFromFile( STATIC_INI_PATH );
}

float PrefsManager::GetSoundVolume() const
{
	// The built-in value -1 stands for "not set" and plays at full volume. The exact comparison
	// works because -1 has an exact float form and survives being saved as "-1.000000".
	return m_fSoundVolume.Get() == -1 ? 1.0f : m_fSoundVolume.Get();
}

CStdString PrefsManager::GetDefaultLocalProfileID( PlayerNumber pn ) const
{
	switch( pn )
	{
	case PLAYER_1: return m_sDefaultLocalProfileIDP1;
	case PLAYER_2: return m_sDefaultLocalProfileIDP2;
	// No return follows, so FAIL_M must not come back; any value other than the two players ends
	// here.
	default: FAIL_M( ssprintf( "Invalid player number %i", (int) pn ) );
	}
}
