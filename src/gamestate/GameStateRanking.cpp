// The end of a game: names for new records, sync changes, goals and the
// attract loop's sound counter.
#include "core/global.h"
#include "gamestate/GameState.h"
#include "charts/TimingData.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "files/RageFile.h"
#include "gamestate/Profile.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/StatsManager.h"
#include "songs/Song.h"
#include "themes/ThemeManager.h"

float GameState::GetGoalPercentComplete( PlayerNumber pn ) const
{
	const Profile *pProfile = PROFILEMAN ? PROFILEMAN->GetProfile( pn ) : nullptr;
	if( pProfile == nullptr || STATSMAN == nullptr )
		return 0;
	const PlayerStageStats &cur = STATSMAN->m_CurStageStats.m_player[pn];
	const StageStats &accum = STATSMAN->m_AccumPlayedStageStats;
	float fActual = 0, fGoal = 0;
	switch( pProfile->m_GoalType )
	{
	case GOAL_CALORIES:
		fActual = cur.fCaloriesBurned + accum.m_player[pn].fCaloriesBurned;
		fGoal = (float) pProfile->m_iGoalCalories;
		break;
	case GOAL_TIME:
		fActual = STATSMAN->m_CurStageStats.fGameplaySeconds + accum.fGameplaySeconds;
		fGoal = (float) pProfile->m_iGoalSeconds;
		break;
	default: return 0;
	}
	return fGoal == 0 ? 0 : fActual / fGoal;
}

bool GameState::IsSyncDataChanged() const
{
	if( IsCourseMode() )
		return false;
	if( m_pCurSong.Get() && !( m_pCurSong.Get()->m_Timing == *m_pTimingDataOriginal ) )
		return true;
	return PREFSMAN->m_fGlobalOffsetSeconds.Get() != m_fGlobalOffsetSecondsBaseline;
}

void GameState::SaveSyncChanges()
{
	Song *pSong = m_pCurSong.Get();
	if( pSong && !( pSong->m_Timing == *m_pTimingDataOriginal ) && !pSong->SaveToSongFile() )
	{
		// Keep the baseline: the change is still unsaved.
		LOG->Warn( "Couldn't save the sync changes of \"%s\"", pSong->GetSongDir().c_str() );
		return;
	}
	if( PREFSMAN->m_fGlobalOffsetSeconds.Get() != m_fGlobalOffsetSecondsBaseline )
		PREFSMAN->SavePrefsToDisk();
	ResetSyncBaseline();
}

void GameState::RevertSyncChanges()
{
	PREFSMAN->m_fGlobalOffsetSeconds.Set( m_fGlobalOffsetSecondsBaseline );
	if( m_pCurSong.Get() )
		m_pCurSong.Get()->m_Timing = *m_pTimingDataOriginal;
}

// The blacklist: each non-empty line found in the name blanks it.
static void CheckNameBlacklist( CStdString &sName )
{
	const CStdString sFile = "Data/NamesBlacklist.dat";
	RageFile file;
	if( !file.Open( sFile ) )
		return;
	CStdString sLine;
	for( ;; )
	{
		const int iRet = file.GetLine( sLine );
		if( iRet == 0 )
			break;
		if( iRet < 0 )
		{
			LOG->Warn( "Error reading \"%s\": %s", sFile.c_str(), file.GetError().c_str() );
			break;
		}
		sLine.Trim();
		if( !sLine.empty() && sName.find( sLine ) != CStdString::npos )
		{
			LOG->Trace( "entered '%s' matches blacklisted item '%s'", sName.c_str(), sLine.c_str() );
			sName = "";
			break;
		}
	}
}

void GameState::StoreRankingName( PlayerNumber pn, CStdString sName )
{
	sName.Trim();
	if( THEME && THEME->HasMetric( "GameState", "UseNameBlacklist" ) && THEME->GetMetricB( "GameState", "UseNameBlacklist" ) )
		CheckNameBlacklist( sName );
	m_sLastEnteredName[pn] = sName;

	// Fill the player's waiting markers in every list of both profiles.
	const CStdString sMarker = HighScore::GetFillInMarker( pn );
	auto Fill = [&]( HighScoreList &hsl ) {
		for( HighScore &hs: hsl.vHighScores )
			if( hs.m_sName == sMarker )
			{
				hs.m_sName = sName;
				m_vpsNamesThatWereFilled.push_back( &hs.m_sName );
			}
	};
	Profile *vpProfiles[] = { PROFILEMAN ? PROFILEMAN->GetMachineProfile() : nullptr, PROFILEMAN ? PROFILEMAN->GetProfile( pn ) : nullptr };
	for( Profile *pProfile: vpProfiles )
	{
		if( pProfile == nullptr )
			continue;
		for( auto &song: pProfile->m_SongHighScores )
			for( auto &steps: song.second.m_StepsHighScores )
				Fill( steps.second );
		for( auto &course: pProfile->m_CourseHighScores )
			for( auto &trail: course.second.m_TrailHighScores )
				Fill( trail.second );
		for( auto &row: pProfile->m_CategoryHighScores )
			for( HighScoreList &hsl: row )
				Fill( hsl );
	}

	if( PROFILEMAN == nullptr )
		return;
	Profile *pMachine = PROFILEMAN->GetMachineProfile();
	const bool bOneEach = !PREFSMAN->m_bAllowMultipleHighScoreWithSameName;
	auto Tidy = [bOneEach]( HighScoreList &hsl ) {
		if( bOneEach )
			hsl.RemoveAllButOneOfEachName();
		hsl.ClampSize( true );
	};
	for( auto &song: pMachine->m_SongHighScores )
		for( auto &steps: song.second.m_StepsHighScores )
			Tidy( steps.second );
	for( auto &course: pMachine->m_CourseHighScores )
		for( auto &trail: course.second.m_TrailHighScores )
			Tidy( trail.second );
}

void GameState::VisitAttractScreen( const CStdString &sScreenName )
{
	if( THEME && THEME->HasMetric( "Common", "FirstAttractScreen" ) && sScreenName == THEME->GetMetric( "Common", "FirstAttractScreen" ) )
		++m_iNumTimesThroughAttract;
}

bool GameState::IsTimeToPlayAttractSounds() const
{
	if( m_iNumTimesThroughAttract == -1 )
		return true;
	const int iFrequency = PREFSMAN->m_iAttractSoundFrequency;
	if( iFrequency <= 0 )
		return false;
	return m_iNumTimesThroughAttract % iFrequency == 0;
}
