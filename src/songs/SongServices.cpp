#include "core/global.h"
#include "songs/SongServices.h"
#include "charts/Game.h"
#include "charts/GameManager.h"
#include "charts/Style.h"
#include <vector>

namespace
{
SongServices::IsPersistentProfileFn g_pIsPersistent = nullptr;
SongServices::NumTimesPlayedFn g_pNumTimesPlayed = nullptr;
SongServices::LastPlayedFn g_pLastPlayed = nullptr;
SongServices::GradesFn g_pGrades = nullptr;
SongServices::CurrentStepsTypeFn g_pCurrentStepsType = nullptr;
SongServices::ReplaceMarkersFn g_pReplaceMarkers = nullptr;
}

void SongServices::SetIsPersistentProfileFn( IsPersistentProfileFn fn ) { g_pIsPersistent = fn; }
void SongServices::SetNumTimesPlayedFn( NumTimesPlayedFn fn ) { g_pNumTimesPlayed = fn; }
void SongServices::SetLastPlayedFn( LastPlayedFn fn ) { g_pLastPlayed = fn; }
void SongServices::SetGradesFn( GradesFn fn ) { g_pGrades = fn; }
void SongServices::SetCurrentStepsTypeFn( CurrentStepsTypeFn fn ) { g_pCurrentStepsType = fn; }
void SongServices::SetReplaceMarkersFn( ReplaceMarkersFn fn ) { g_pReplaceMarkers = fn; }

bool SongServices::IsPersistentProfile( ProfileSlot slot )
{
	return g_pIsPersistent != nullptr && g_pIsPersistent( slot );
}

int SongServices::GetNumTimesPlayed( ProfileSlot slot, const Song *pSong )
{
	return g_pNumTimesPlayed ? g_pNumTimesPlayed( slot, pSong ) : 0;
}

bool SongServices::GetLastPlayed( ProfileSlot slot, const Song *pSong, DateTime &out )
{
	return g_pLastPlayed != nullptr && g_pLastPlayed( slot, pSong, out );
}

void SongServices::GetGrades( const Song *pSong, StepsType st, int aiCountsOut[NUM_GRADES] )
{
	for( int g = 0; g < NUM_GRADES; ++g )
		aiCountsOut[g] = 0;
	if( g_pGrades )
		g_pGrades( pSong, st, aiCountsOut );
}

StepsType SongServices::GetCurrentStepsType()
{
	if( g_pCurrentStepsType )
		return g_pCurrentStepsType();
	std::vector<const Style *> apStyles;
	GameManager::GetStylesForGame( GameManager::GetDefaultGame(), apStyles );
	return apStyles.empty() ? STEPS_TYPE_INVALID : apStyles[0]->m_StepsType;
}

void SongServices::ReplaceMarkers( CStdString &sText )
{
	if( g_pReplaceMarkers )
		g_pReplaceMarkers( sText );
}
