/*
 * Forwards the song library's questions to functions that higher layers install at run time, so
 * the library need not link against profiles, game state or theme. Each setter stores one function
 * pointer, except the one for the current song, which takes a pair; each query calls its pointer
 * or, when that is null, returns a default. The pointers are shared by the whole program and have
 * no lock, so they should be installed before other threads ask. Queries may be made before
 * installation, but their answers can change once a layer has started.
 */
#include "core/global.h"
#include "songs/SongServices.h"
#include "charts/Game.h"
#include "charts/GameManager.h"
#include "charts/Style.h"
#include <vector>

namespace
{
// Null means "not installed". These are constant initialisers, so the pointers are null before any
// constructor of a global object runs, and a setter called from such a constructor is not
// overwritten later.
SongServices::IsPersistentProfileFn g_pIsPersistent = nullptr;
SongServices::NumTimesPlayedFn g_pNumTimesPlayed = nullptr;
SongServices::LastPlayedFn g_pLastPlayed = nullptr;
SongServices::GradesFn g_pGrades = nullptr;
SongServices::CurrentStepsTypeFn g_pCurrentStepsType = nullptr;
SongServices::ReplaceMarkersFn g_pReplaceMarkers = nullptr;
SongServices::StageSeedFn g_pStageSeed = nullptr;
SongServices::CurrentGameFn g_pCurrentGame = nullptr;
SongServices::CourseDifficultyShownFn g_pCourseDifficultyShown = nullptr;
SongServices::SongLockedFn g_pSongLocked = nullptr;
SongServices::CourseLockedFn g_pCourseLocked = nullptr;
SongServices::MetricFn g_pMetric = nullptr;
SongServices::MetricColorFn g_pMetricColor = nullptr;
SongServices::CourseHasMachineScoresFn g_pCourseHasScores = nullptr;
SongServices::CourseLastPlayedFn g_pCourseLastPlayed = nullptr;
SongServices::ApplyModifiersFn g_pApplyModifiers = nullptr;
SongServices::ProfileDirFn g_pProfileDir = nullptr;
SongServices::PlayerNameFn g_pPlayerName = nullptr;
SongServices::MachineProfileFn g_pSaveMachineProfile = nullptr;
SongServices::MachineProfileFn g_pLoadMachineProfile = nullptr;
SongServices::PreferredSongGroupFn g_pPreferredGroup = nullptr;
SongServices::CurrentSongFn g_pGetCurrentSong = nullptr;
SongServices::SetCurrentSongFn g_pSetCurrentSong = nullptr;
// Holds the current song while no setter is installed. The pointer is borrowed; nothing here
// deletes the song.
Song *g_pDefaultCurrentSong = nullptr;
SongServices::UnlockEntriesFn g_pUnlockEntries = nullptr;
SongServices::ModifierNamesFn g_pModifierNames = nullptr;
SongServices::ThemedModsFn g_pThemedMods = nullptr;
}

// Passing nullptr to a setter takes the function out again and brings back the default of the
// matching query.
void SongServices::SetProfileDirFn( ProfileDirFn fn ) { g_pProfileDir = fn; }
void SongServices::SetPlayerNameFn( PlayerNameFn fn ) { g_pPlayerName = fn; }
void SongServices::SetSaveMachineProfileFn( MachineProfileFn fn ) { g_pSaveMachineProfile = fn; }
void SongServices::SetLoadMachineProfileFn( MachineProfileFn fn ) { g_pLoadMachineProfile = fn; }
void SongServices::SetPreferredSongGroupFn( PreferredSongGroupFn fn ) { g_pPreferredGroup = fn; }
// The two functions belong together: with just one of them installed, a song set through
// SetCurrentSong would not come back from GetCurrentSong. The song kept here is dropped at the
// same time, so removing the functions later starts from no current song.
void SongServices::SetCurrentSongFns( CurrentSongFn get, SetCurrentSongFn set )
{
	g_pGetCurrentSong = get;
	g_pSetCurrentSong = set;
	g_pDefaultCurrentSong = nullptr;
}
void SongServices::SetUnlockEntriesFn( UnlockEntriesFn fn ) { g_pUnlockEntries = fn; }
void SongServices::SetModifierNamesFn( ModifierNamesFn fn ) { g_pModifierNames = fn; }
void SongServices::SetThemedModsFn( ThemedModsFn fn ) { g_pThemedMods = fn; }

CStdString SongServices::GetProfileDir( ProfileSlot slot )
{
	return g_pProfileDir ? g_pProfileDir( slot ) : CStdString();
}

CStdString SongServices::GetPlayerName( PlayerNumber pn )
{
	return g_pPlayerName ? g_pPlayerName( pn ) : CStdString();
}

void SongServices::SaveMachineProfile()
{
	if( g_pSaveMachineProfile )
		g_pSaveMachineProfile();
}

void SongServices::LoadMachineProfile()
{
	if( g_pLoadMachineProfile )
		g_pLoadMachineProfile();
}

CStdString SongServices::GetPreferredSongGroup()
{
	// This text must equal GROUP_ALL_MUSIC. GetExtraStageInfo compares the result with that
	// constant, and a different text would be taken for the name of a real group.
	return g_pPreferredGroup ? g_pPreferredGroup() : CStdString( "--ALL MUSIC--" );
}

Song *SongServices::GetCurrentSong()
{
	return g_pGetCurrentSong ? g_pGetCurrentSong() : g_pDefaultCurrentSong;
}

void SongServices::SetCurrentSong( Song *pSong )
{
	// The song goes to one place or the other: with a setter installed, g_pDefaultCurrentSong
	// keeps its value.
	if( g_pSetCurrentSong )
		g_pSetCurrentSong( pSong );
	else
		g_pDefaultCurrentSong = pSong;
}

void SongServices::GetUnlockEntries( std::vector<UnlockEntryInfo> &out )
{
	// Cleared here so that the caller gets an empty list when no function is installed, and an
	// installed function can simply append. The two list queries below do the same.
	out.clear();
	if( g_pUnlockEntries )
		g_pUnlockEntries( out );
}

void SongServices::GetModifierNames( std::vector<CStdString> &out )
{
	out.clear();
	if( g_pModifierNames )
		g_pModifierNames( out );
}

void SongServices::GetThemedMods( const CStdString &sModifiers, std::vector<CStdString> &out )
{
	out.clear();
	if( g_pThemedMods )
		g_pThemedMods( sModifiers, out );
}

void SongServices::SetIsPersistentProfileFn( IsPersistentProfileFn fn ) { g_pIsPersistent = fn; }
void SongServices::SetNumTimesPlayedFn( NumTimesPlayedFn fn ) { g_pNumTimesPlayed = fn; }
void SongServices::SetLastPlayedFn( LastPlayedFn fn ) { g_pLastPlayed = fn; }
void SongServices::SetGradesFn( GradesFn fn ) { g_pGrades = fn; }
void SongServices::SetCurrentStepsTypeFn( CurrentStepsTypeFn fn ) { g_pCurrentStepsType = fn; }
void SongServices::SetReplaceMarkersFn( ReplaceMarkersFn fn ) { g_pReplaceMarkers = fn; }
void SongServices::SetStageSeedFn( StageSeedFn fn ) { g_pStageSeed = fn; }
void SongServices::SetCurrentGameFn( CurrentGameFn fn ) { g_pCurrentGame = fn; }
void SongServices::SetCourseDifficultyShownFn( CourseDifficultyShownFn fn ) { g_pCourseDifficultyShown = fn; }
void SongServices::SetSongLockedFn( SongLockedFn fn ) { g_pSongLocked = fn; }
void SongServices::SetCourseLockedFn( CourseLockedFn fn ) { g_pCourseLocked = fn; }
void SongServices::SetMetricFn( MetricFn fn ) { g_pMetric = fn; }
void SongServices::SetMetricColorFn( MetricColorFn fn ) { g_pMetricColor = fn; }
void SongServices::SetCourseHasMachineScoresFn( CourseHasMachineScoresFn fn ) { g_pCourseHasScores = fn; }
void SongServices::SetCourseLastPlayedFn( CourseLastPlayedFn fn ) { g_pCourseLastPlayed = fn; }
void SongServices::SetApplyModifiersFn( ApplyModifiersFn fn ) { g_pApplyModifiers = fn; }

bool SongServices::IsPersistentProfile( ProfileSlot slot )
{
	// With no function installed the answer is false, and LoadPlayerSongs and LoadPlayerCourses
	// then leave without reading a folder.
	return g_pIsPersistent != nullptr && g_pIsPersistent( slot );
}

int SongServices::GetNumTimesPlayed( ProfileSlot slot, const Song *pSong )
{
	return g_pNumTimesPlayed ? g_pNumTimesPlayed( slot, pSong ) : 0;
}

bool SongServices::GetLastPlayed( ProfileSlot slot, const Song *pSong, DateTime &out )
{
	// Without a function out is left untouched, so the caller may read it only after a result of
	// true.
	return g_pLastPlayed != nullptr && g_pLastPlayed( slot, pSong, out );
}

void SongServices::GetGrades( const Song *pSong, StepsType st, int aiCountsOut[NUM_GRADES] )
{
	// The counts are zeroed first, so an installed function can add to them or fill in just the
	// grades that occur. The parameter is a plain pointer despite its written size: the caller
	// must supply room for NUM_GRADES numbers.
	for( int g = 0; g < NUM_GRADES; ++g )
		aiCountsOut[g] = 0;
	if( g_pGrades )
		g_pGrades( pSong, st, aiCountsOut );
}

StepsType SongServices::GetCurrentStepsType()
{
	if( g_pCurrentStepsType )
		return g_pCurrentStepsType();
	// Without a game state, the first style listed for the current game decides the steps type. A
	// game with no styles gives STEPS_TYPE_INVALID, which callers must be ready for.
	std::vector<const Style *> apStyles;
	GameManager::GetStylesForGame( GetCurrentGame(), apStyles );
	return apStyles.empty() ? STEPS_TYPE_INVALID : apStyles[0]->m_StepsType;
}

void SongServices::ReplaceMarkers( CStdString &sText )
{
	if( g_pReplaceMarkers )
		g_pReplaceMarkers( sText );
}

int SongServices::GetStageSeed()
{
	return g_pStageSeed ? g_pStageSeed() : 0;
}

const Game *SongServices::GetCurrentGame()
{
	return g_pCurrentGame ? g_pCurrentGame() : GameManager::GetDefaultGame();
}

bool SongServices::IsCourseDifficultyShown( CourseDifficulty cd )
{
	// The test is the other way round from the lock queries below: a missing function means true,
	// so that all course difficulties are shown until the theme says otherwise.
	return g_pCourseDifficultyShown == nullptr || g_pCourseDifficultyShown( cd );
}

bool SongServices::IsSongLocked( const Song *pSong )
{
	// Nothing is locked by default. UpdateBestLists and GetRandomSong leave out locked songs, so
	// the best lists should be made again after the lock function is installed.
	return g_pSongLocked != nullptr && g_pSongLocked( pSong );
}

bool SongServices::IsCourseLocked( const Course *pCourse )
{
	return g_pCourseLocked != nullptr && g_pCourseLocked( pCourse );
}

bool SongServices::GetMetric( const CStdString &sGroup, const CStdString &sName, CStdString &sOut )
{
	// Without a function sOut keeps what the caller put in it. GetExtraStageInfo ignores the
	// result and relies on this by passing strings that start out empty.
	return g_pMetric != nullptr && g_pMetric( sGroup, sName, sOut );
}

RageColor SongServices::GetMetricColor( const CStdString &sGroup, const CStdString &sName )
{
	RageColor c;
	// The colour is used only when the function reports success; on false, whatever it may have
	// written to c is dropped in favour of white.
	if( g_pMetricColor != nullptr && g_pMetricColor( sGroup, sName, c ) )
		return c;
	return RageColor( 1, 1, 1, 1 );
}

bool SongServices::CourseHasMachineScores( const Course *pCourse )
{
	return g_pCourseHasScores != nullptr && g_pCourseHasScores( pCourse );
}

bool SongServices::GetCourseLastPlayed( const Course *pCourse, DateTime &out )
{
	return g_pCourseLastPlayed != nullptr && g_pCourseLastPlayed( pCourse, out );
}

bool SongServices::ApplyModifiers( const CStdString &sModifiers, NoteData &nd, StepsType st, int iStartRow, int iEndRow )
{
	// The result says whether a function was there to call, not whether it changed any notes,
	// since the function itself returns nothing.
	if( g_pApplyModifiers == nullptr )
		return false;
	g_pApplyModifiers( sModifiers, nd, st, iStartRow, iEndRow );
	return true;
}
