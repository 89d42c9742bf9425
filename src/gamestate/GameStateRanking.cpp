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
#include "charts/Steps.h"
#include "charts/Style.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "songs/Trail.h"
#include "themes/ThemeManager.h"
#include <functional>
#include <set>

// Returns a ratio that isn't capped: 300 calories burned against a goal of 200 gives 1.5. A
// missing profile, missing statistics, another goal type or a goal of zero gives 0, so a caller
// can't tell those cases from no progress.
float GameState::GetGoalPercentComplete( PlayerNumber pn ) const
{
	const Profile *pProfile = PROFILEMAN ? PROFILEMAN->GetProfile( pn ) : nullptr;
	if( pProfile == nullptr || STATSMAN == nullptr )
		return 0;
	// The current stage counts once, also on the results, where the
	// accumulated stages already hold it.
	float fActual = 0, fGoal = 0;
	switch( pProfile->m_GoalType )
	{
	case GOAL_CALORIES:
		fActual = STATSMAN->GetPlayedSoFar( pn, &PlayerStageStats::fCaloriesBurned );
		fGoal = (float) pProfile->m_iGoalCalories;
		break;
	case GOAL_TIME:
		fActual = STATSMAN->GetPlayedSoFar( &StageStats::fGameplaySeconds );
		fGoal = (float) pProfile->m_iGoalSeconds;
		break;
	default: return 0;
	}
	return fGoal == 0 ? 0 : fActual / fGoal;
}

// Compares the live song timing and global offset with the baseline that SaveSyncChanges and
// RevertSyncChanges also work from. In a course the answer is false whatever the values are. The
// original timing is dereferenced only while a song is set, so the order of the tests matters.
bool GameState::IsSyncDataChanged() const
{
	if( IsCourseMode() )
		return false;
	if( m_pCurSong.Get() && !( m_pCurSong.Get()->m_Timing == *m_pTimingDataOriginal ) )
		return true;
	return PREFSMAN->m_fGlobalOffsetSeconds.Get() != m_fGlobalOffsetSecondsBaseline;
}

// The song goes first: if its file can't be written, the method leaves before the preferences are
// saved and before the baseline moves. IsSyncDataChanged then still reports the change, and the
// save can be tried again.
void GameState::SaveSyncChanges()
{
	Song *pSong = m_pCurSong.Get();
	// The file is written only if the timing differs, as the last operand runs only when the first
	// two hold. An unchanged song is never rewritten.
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

// Puts the baseline back in memory and writes no file. Without a current song only the global
// offset is restored.
void GameState::RevertSyncChanges()
{
	PREFSMAN->m_fGlobalOffsetSeconds.Set( m_fGlobalOffsetSecondsBaseline );
	if( m_pCurSong.Get() )
		m_pCurSong.Get()->m_Timing = *m_pTimingDataOriginal;
}

namespace
{
// Adds a feat for each entry of the list that waits for the player's name.
void AddFeats( HighScoreList &hsl, const CStdString &sMarker, const RankingFeat &proto, const char *szWho,
	const std::function<CStdString( int iRank )> &feat, std::vector<RankingFeat> &out )
{
	for( size_t i = 0; i < hsl.vHighScores.size(); ++i )
	{
		HighScore &hs = hsl.vHighScores[i];
		// The marker is the sole sign that an entry is still waiting for this player's name. Once
		// StoreRankingName has overwritten it, the entry yields no more feats.
		if( hs.m_sName != sMarker )
			continue;
		RankingFeat f = proto;
		// A ranking category isn't tied to one chart, so its feat keeps the grade the caller put
		// into the prototype.
		if( f.m_Type != RankingFeat::CATEGORY )
			f.grade = hs.m_Grade;
		f.iScore = hs.m_iScore;
		f.fPercentDP = hs.m_fPercentDP;
		// Ranks shown to the player start at 1: the entry at index 0 of the machine list reads "MR
		// #1 in ...".
		f.Feat = szWho + feat( (int) i + 1 );
		// Points into the list itself, so it holds only until that list gains or loses entries.
		// StoreRankingName uses this address to recognize the entry.
		f.pStringToFill = &hs.m_sName;
		out.push_back( f );
	}
}
}

// Appends to the given vector without clearing it. The result depends on the markers still in the
// profiles, so it has to be asked for before the names are filled in. A disabled player gets
// nothing.
void GameState::GetRankingFeats( PlayerNumber pn, std::vector<RankingFeat> &out ) const
{
	if( !IsPlayerEnabled( pn ) || PROFILEMAN == nullptr || STATSMAN == nullptr )
		return;
	CHECKPOINT_M( ssprintf( "PlayMode %i", (int) m_PlayMode ).c_str() );
	const CStdString sMarker = HighScore::GetFillInMarker( pn );
	Profile *pMachine = PROFILEMAN->GetMachineProfile();
	// A player without a persistent profile leaves a null here, and the loops below skip it. The
	// positions must match those of the prefixes: machine first, then player.
	Profile *pPlayer = PROFILEMAN->IsPersistentProfile( pn ) ? PROFILEMAN->GetProfile( pn ) : nullptr;
	Profile *vpProfiles[] = { pMachine, pPlayer };
	const char *szWho[] = { "MR", "PR" };

	switch( m_PlayMode )
	{
	case PLAY_MODE_REGULAR:
	{
		// A chart played in two stages must be looked up once, or each of its waiting entries
		// would be reported twice. The set orders by address, so the feats don't follow the order
		// of play.
		std::set<std::pair<Song *, Steps *>> pairs;
		for( const StageStats &ss: STATSMAN->m_vPlayedStageStats )
		{
			const std::vector<Steps *> &vSteps = ss.m_player[pn].vpPlayedSteps;
			// Songs and charts are paired by index, and the shorter of the two vectors ends the
			// loop.
			for( size_t i = 0; i < ss.vpPlayedSongs.size() && i < vSteps.size(); ++i )
			{
				// A stage record without its song or chart names no record.
				if( ss.vpPlayedSongs[i] == nullptr || vSteps[i] == nullptr )
				{
					LOG->Warn( "GetRankingFeats: a played stage has no song or steps" );
					continue;
				}
				pairs.insert( { ss.vpPlayedSongs[i], vSteps[i] } );
			}
		}
		for( const auto &sas: pairs )
		{
			RankingFeat proto;
			proto.m_Type = RankingFeat::SONG;
			proto.pSong = sas.first;
			proto.pSteps = sas.second;
			if( sas.first->HasBanner() )
				proto.Banner = sas.first->GetBannerPath();
			const CStdString sTitle = sas.first->GetDisplayFullTitle();
			const CStdString sDifficulty = DifficultyToString( sas.second->GetDifficulty() );
			for( int i = 0; i < 2; ++i )
				if( vpProfiles[i] )
					AddFeats( vpProfiles[i]->GetStepsHighScoreList( sas.first, sas.second ), sMarker, proto, szWho[i],
						[&]( int iRank ) { return ssprintf( " #%d in %s %s", iRank, sTitle.c_str(), sDifficulty.c_str() ); }, out );
		}

		// Without a style there is no steps type to pick the category lists by. The song feats
		// added above stay in the result.
		const Style *pStyle = GetCurrentStyle();
		if( pStyle == nullptr )
			break;
		// The accumulated copy must outlive the reference to its charts taken below.
		const StageStats accum = StatsManager::AccumulateStageStats( STATSMAN->m_vPlayedStageStats );
		int iMeter = 0;
		const std::vector<Steps *> &vSteps = accum.m_player[pn].vpPlayedSteps;
		for( const Steps *pSteps: vSteps )
			if( pSteps )
				iMeter += pSteps->GetMeter();
		// Whole-number division: meters of 7, 8 and 8 add up to 23 and give 7. The average only
		// appears in the text of the feats and doesn't choose the category. With no charts it
		// stays 0 and the division is skipped.
		if( !vSteps.empty() )
			iMeter /= (int) vSteps.size();
		// All categories are searched, since the markers decide which of them the player entered.
		// Category 0 is shown as "Type A".
		for( int rc = 0; rc < NUM_RANKING_CATEGORIES; ++rc )
		{
			RankingFeat proto;
			proto.m_Type = RankingFeat::CATEGORY;
			proto.grade = GRADE_NO_DATA;
			for( int i = 0; i < 2; ++i )
				if( vpProfiles[i] )
					AddFeats( vpProfiles[i]->GetCategoryHighScoreList( pStyle->m_StepsType, (RankingCategory) rc ), sMarker, proto,
						szWho[i], [&]( int iRank ) { return ssprintf( " #%d in Type %c (%d)", iRank, 'A' + rc, iMeter ); }, out );
		}
		break;
	}
	case PLAY_MODE_NONSTOP:
	case PLAY_MODE_ONI:
	case PLAY_MODE_ENDLESS:
	{
		Course *pCourse = m_pCurCourse.Get();
		Trail *pTrail = m_pCurTrail[pn].Get();
		// Reachable from Lua before a course is chosen: no feats.
		if( pCourse == nullptr || pTrail == nullptr )
		{
			LOG->Warn( "GetRankingFeats: no course or trail in a course mode" );
			break;
		}
		RankingFeat proto;
		proto.m_Type = RankingFeat::COURSE;
		proto.pCourse = pCourse;
		// Only a starting value: AddFeats replaces it with the entry's own grade for a course.
		proto.grade = GRADE_NO_DATA;
		if( pCourse->HasBanner() )
			proto.Banner = pCourse->m_sBannerFile;
		CStdString sName = pCourse->GetDisplayFullTitle();
		// The regular difficulty goes unnamed, so only other trails get a suffix after the title.
		if( pTrail->m_CourseDifficulty != COURSE_DIFFICULTY_REGULAR )
			sName += " " + CourseDifficultyToString( pTrail->m_CourseDifficulty );
		for( int i = 0; i < 2; ++i )
			if( vpProfiles[i] )
				AddFeats( vpProfiles[i]->GetCourseHighScoreList( pCourse, pTrail ), sMarker, proto, szWho[i],
					[&]( int iRank ) { return ssprintf( " #%d in %s", iRank, sName.c_str() ); }, out );
		break;
	}
	// These modes are valid but keep no records here, so they leave without the warning of the
	// default case.
	case PLAY_MODE_BATTLE:
	case PLAY_MODE_RAVE:
		break;
	default:
		// A theme asks for feats through Lua at any time, also before a play
		// mode is chosen: that is no reason to stop the program.
		LOG->Warn( "GetRankingFeats: invalid current play mode %i", (int) m_PlayMode );
		break;
	}
}

// Builds the whole list of feats for each player, so it costs as much as GetRankingFeats and turns
// false once the names are stored.
bool GameState::AnyPlayerHasRankingFeats() const
{
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		std::vector<RankingFeat> v;
		GetRankingFeats( (PlayerNumber) p, v );
		if( !v.empty() )
			return true;
	}
	return false;
}

// The blacklist: each non-empty line found in the name blanks it. The
// computer's own names are not the player's to take: while the list is read,
// either of them is swapped for the theme's replacement name.
static const char *const SPECIAL_NAMES[] = { "CPU", "COMPUTER" };
static const char *const REPLACEMENT_METRIC = "NameToReplaceCPU";

// Matches the whole name only, so "CPU2" passes. Without the theme's metric the replacement is
// empty. Returns true even then, because the name has been dealt with.
static bool ReplaceSpecialName( CStdString &sName )
{
	for( const char *szSpecial: SPECIAL_NAMES )
	{
		if( sName != szSpecial )
			continue;
		const CStdString sNew = THEME && THEME->HasMetric( "Preferences", REPLACEMENT_METRIC ) ?
			THEME->GetMetric( "Preferences", REPLACEMENT_METRIC ) : CStdString();
		LOG->Trace( "entered '%s' is a reserved name; replaced by '%s'", sName.c_str(), sNew.c_str() );
		sName = sNew;
		return true;
	}
	return false;
}

// Changes the name in place. If the list can't be opened the name stays as it was entered.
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
		// An empty line has to be skipped, because an empty string is found in every name and
		// would blank them all. The match may be anywhere: a line "BAD" blanks "XBADX".
		if( !sLine.empty() && sName.find( sLine ) != CStdString::npos )
		{
			LOG->Trace( "entered '%s' matches blacklisted item '%s'", sName.c_str(), sLine.c_str() );
			sName = "";
			break;
		}
		// Runs after the test of the line, so a listed part of a reserved name blanks it before it
		// can be replaced. Reading stops after a replacement, and the theme's name isn't held
		// against the remaining lines.
		if( ReplaceSpecialName( sName ) )
			break;
	}
}

// Compares contents and not addresses, so it also recognizes a copy of an entry. The name takes
// part, which is why the stored copies must already hold the final one.
bool GameState::IsFilledHighScore( const HighScore &hs ) const
{
	for( const HighScore &f: m_vFilledHighScores )
		if( f.m_sName == hs.m_sName && f.m_iScore == hs.m_iScore && f.m_DateTime == hs.m_DateTime && f.m_sPlayerGuid == hs.m_sPlayerGuid )
			return true;
	return false;
}

// Works in a fixed order: clean the name, find the waiting entries, fill them, then tidy the
// machine's lists. The name is passed by value, so the caller's string isn't trimmed or blanked.
void GameState::StoreRankingName( PlayerNumber pn, CStdString sName )
{
	sName.Trim();
	if( THEME && THEME->HasMetric( "GameState", "UseNameBlacklist" ) && THEME->GetMetricB( "GameState", "UseNameBlacklist" ) )
		CheckNameBlacklist( sName );
	// Remembers the name after the blacklist, so it may be empty or the theme's replacement.
	m_sLastEnteredName[pn] = sName;

	// Only this game's feats take the name: a marker left in another list
	// (a game that ended before its name was entered) is not this player's
	// record of this game.
	std::vector<RankingFeat> vFeats;
	// Must come before any filling, since the feats are found by the markers that Fill overwrites.
	GetRankingFeats( pn, vFeats );
	std::set<const CStdString *> setToFill;
	for( const RankingFeat &f: vFeats )
		if( f.pStringToFill )
			setToFill.insert( f.pStringToFill );
	// Recognizes an entry by the address of its name, so equal markers elsewhere stay untouched.
	// The name is set before the entry is copied, otherwise IsFilledHighScore would compare
	// against the marker.
	auto Fill = [&]( HighScoreList &hsl ) {
		for( HighScore &hs: hsl.vHighScores )
			if( setToFill.count( &hs.m_sName ) )
			{
				hs.m_sName = sName;
				m_vpsNamesThatWereFilled.push_back( &hs.m_sName );
				m_vFilledHighScores.push_back( hs );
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
	// Duplicates can be judged only now, because markers are exempt from the one-per-name rule. If
	// "AAA" holds rank 2 and the new rank 1 becomes "AAA" too, rank 2 is dropped. Clamping comes
	// last, so the freed place goes to a lower entry and not to nobody.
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

// Only the first screen of the loop counts, so the counter rises once per round and not once per
// screen.
void GameState::VisitAttractScreen( const CStdString &sScreenName )
{
	if( THEME && THEME->HasMetric( "Common", "FirstAttractScreen" ) && sScreenName == THEME->GetMetric( "Common", "FirstAttractScreen" ) )
		++m_iNumTimesThroughAttract;
}

bool GameState::IsTimeToPlayAttractSounds() const
{
	// A counter of -1 means that no round has been counted yet, and sound is then allowed whatever
	// the frequency is.
	if( m_iNumTimesThroughAttract == -1 )
		return true;
	const int iFrequency = PREFSMAN->m_iAttractSoundFrequency;
	// Zero or less turns the sounds off and also keeps a zero out of the remainder below. A
	// frequency of 3 plays them on rounds 0, 3 and 6.
	if( iFrequency <= 0 )
		return false;
	return m_iNumTimesThroughAttract % iFrequency == 0;
}
