// GameState: who plays, coins and modes, stages, results and health.

#include "core/global.h"
#include "gamestate/GameState.h"
#include "charts/Steps.h"
#include "charts/Style.h"
#include "core/RageException.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/StatsManager.h"
#include "songs/Course.h"
#include "songs/SongLibrary.h"
#include "songs/Trail.h"
#include "themes/ThemeManager.h"
#include <cmath>

// Answers questions about the play in progress: who is human, CPU or enabled, what joining costs,
// which stage this is, and who won, failed or is in danger. The GameState methods here are const
// and work from the style, play mode, stage index, preferences and stage statistics at the moment
// of the call, so an answer can change as soon as one of those does. The player tests build on
// each other: IsHumanPlayer feeds IsPlayerEnabled, both feed IsCpuPlayer, and the GetNext
// functions turn them into searches that start after a given player, with -1 meaning from the
// beginning. Event mode overrides paid play, premiums and stage limits.
static PlayerNumber NextPlayer( int pn, bool (*test)( PlayerNumber ) )
{
	for( int p = pn + 1; p < NUM_PLAYERS; ++p )
		if( test( (PlayerNumber) p ) )
			return (PlayerNumber) p;
	return PLAYER_INVALID;
}
PlayerNumber GetNextHumanPlayer( int pn ) { return NextPlayer( pn, []( PlayerNumber p ) { return GAMESTATE->IsHumanPlayer( p ); } ); }
PlayerNumber GetNextEnabledPlayer( int pn ) { return NextPlayer( pn, []( PlayerNumber p ) { return GAMESTATE->IsPlayerEnabled( p ); } ); }
PlayerNumber GetNextCpuPlayer( int pn ) { return NextPlayer( pn, []( PlayerNumber p ) { return GAMESTATE->IsCpuPlayer( p ); } ); }
PlayerNumber GetNextPotentialCpuPlayer( int pn ) { return NextPlayer( pn, []( PlayerNumber p ) { return !GAMESTATE->IsHumanPlayer( p ); } ); }

int GameState::GetNumSidesJoined() const
{
	return (int) m_bSideIsJoined[PLAYER_1] + (int) m_bSideIsJoined[PLAYER_2];
}

// Once a side has joined, joining stays open only until a style is set.
bool GameState::PlayersCanJoin() const
{
	return GetNumSidesJoined() == 0 || GetCurrentStyle() == nullptr;
}

// Before a style is chosen, the joined sides decide. Afterwards the style does: one-player styles
// count only the master player, and two-player styles count both. An out-of-range pn is simply not
// human, so callers may pass PLAYER_INVALID.
bool GameState::IsHumanPlayer( PlayerNumber pn ) const
{
	if( pn < 0 || pn >= NUM_PLAYERS )
		return false;
	const Style *pStyle = GetCurrentStyle();
	if( pStyle == nullptr )
		return m_bSideIsJoined[pn];
	switch( pStyle->m_StyleType )
	{
	case STYLE_TYPE_ONE_PLAYER_ONE_SIDE:
	case STYLE_TYPE_ONE_PLAYER_TWO_SIDES:
		return pn == m_MasterPlayerNumber;
	case STYLE_TYPE_TWO_PLAYERS_TWO_SIDES:
		return true;
	default:
		RageFatalError( "Invalid style chosen!" );
	}
}

// Battle and rave always have two opponents, so a side without a human is enabled there too and
// becomes the CPU player. In other modes enabled and human mean the same.
bool GameState::IsPlayerEnabled( PlayerNumber pn ) const
{
	if( m_PlayMode == PLAY_MODE_BATTLE || m_PlayMode == PLAY_MODE_RAVE )
		return pn >= 0 && pn < NUM_PLAYERS;
	return IsHumanPlayer( pn );
}

bool GameState::IsCpuPlayer( PlayerNumber pn ) const { return IsPlayerEnabled( pn ) && !IsHumanPlayer( pn ); }
bool GameState::AnyPlayersAreCpu() const { return GetNextCpuPlayer( -1 ) != PLAYER_INVALID; }

int GameState::GetNumPlayersEnabled() const
{
	int n = 0;
	FOREACH_EnabledPlayer( pn )
		++n;
	return n;
}

int GameState::GetNumHumanPlayers() const
{
	int n = 0;
	FOREACH_HumanPlayer( pn )
		++n;
	return n;
}

// Needs at least one human; having none is a fatal error, not PLAYER_INVALID.
PlayerNumber GameState::GetFirstHumanPlayer() const
{
	const PlayerNumber pn = GetNextHumanPlayer( -1 );
	if( pn == PLAYER_INVALID )
		RageFatalError( "GAMESTATE->GetFirstHumanPlayer(): No human players were found!" );
	return pn;
}

PlayerNumber GameState::GetFirstDisabledPlayer() const
{
	for( int p = 0; p < NUM_PLAYERS; ++p )
		if( !IsPlayerEnabled( (PlayerNumber) p ) )
			return (PlayerNumber) p;
	return PLAYER_INVALID;
}

bool GameState::PlayerUsingBothSides() const
{
	if( GetCurrentStyle() == nullptr )
		RageFatalError( "Can't call GAMESTATE->PlayerUsingBothSides() if the style isn't set!" );
	return GetCurrentStyle()->m_StyleType == STYLE_TYPE_ONE_PLAYER_TWO_SIDES;
}

const Game *GameState::GetCurrentGame() const
{
	if( m_pCurGame == nullptr )
		RageFatalError( "Can't call GAMESTATE->GetCurrentGame() if the game isn't set!" );
	return m_pCurGame;
}

// A human without a profile name gets a numbered fallback, so the result is never empty.
CStdString GameState::GetPlayerDisplayName( PlayerNumber pn ) const
{
	if( !IsPlayerEnabled( pn ) )
		RageFatalError( "Can't call GAMESTATE->GetPlayerDisplayName() on a disabled player (%i)!", (int) pn );
	if( !IsHumanPlayer( pn ) )
		return "CPU";
	const CStdString sName = PROFILEMAN ? PROFILEMAN->GetPlayerName( pn ) : CStdString();
	if( !sName.empty() )
		return sName;
	return pn == PLAYER_1 ? "Player 1" : "Player 2";
}

bool GameState::IsEventMode() const
{
	return m_bTemporaryEventMode || (PREFSMAN && PREFSMAN->m_bEventMode.Get());
}

// Event mode turns pay into free play but leaves the other coin modes alone. Without preferences
// the mode is home.
PrefsManager::CoinMode GameState::GetCoinMode() const
{
	const PrefsManager::CoinMode cm = PREFSMAN ? PREFSMAN->m_CoinMode.Get() : PrefsManager::COIN_MODE_HOME;
	if( IsEventMode() && cm == PrefsManager::COIN_MODE_PAY )
		return PrefsManager::COIN_MODE_FREE;
	return cm;
}

PrefsManager::Premium GameState::GetPremium() const
{
	if( IsEventMode() || !PREFSMAN )
		return PrefsManager::PREMIUM_NONE;
	return PREFSMAN->m_Premium.Get();
}

// With the joint premium one credit covers both sides, so the second player joins free once one
// side is in. PREFSMAN can be used unchecked at the end because GetCoinMode reports pay only when
// it exists.
int GameState::GetCoinsNeededToJoin() const
{
	if( GetCoinMode() != PrefsManager::COIN_MODE_PAY )
		return 0;
	if( GetPremium() == PrefsManager::PREMIUM_JOINT && GetNumSidesJoined() == 1 )
		return 0;
	// A credit costs at least one coin, whatever the setting says.
	return std::max( 1, PREFSMAN->m_iCoinsPerCredit.Get() );
}

bool GameState::IsCourseMode() const
{
	return m_PlayMode == PLAY_MODE_NONSTOP || m_PlayMode == PLAY_MODE_ONI || m_PlayMode == PLAY_MODE_ENDLESS;
}

// Setting 0 is off, 1 is on in courses only, and 2 is on everywhere, which is also the value used
// without preferences.
bool GameState::IsMarvelousTimingOn() const
{
	switch( PREFSMAN ? (int) PREFSMAN->m_MarvelousTiming.Get() : 2 )
	{
	case 0: return false;
	case 1: return IsCourseMode();
	case 2: return true;
	default: RageFatalError( "Invalid value for the MarvelousTiming setting!" );
	}
}

bool GameState::DifficultiesLocked() const
{
	if( m_PlayMode == PLAY_MODE_RAVE )
		return true;
	if( IsCourseMode() )
		return PREFSMAN && PREFSMAN->m_bLockCourseDifficulties.Get();
	return false;
}

static int SongsPerPlay()
{
	return PREFSMAN ? PREFSMAN->m_iSongsPerPlay.Get() : 3;
}

// A long song is cut to the stages that remain: with 3 songs per play and stage index 2, a
// two-stage song counts as 1. The lower limit of 1 matters in extra stages, where nothing remains.
int GameState::GetNumStagesForCurrentSong() const
{
	const Song *pSong = m_pCurSong.Get();
	if( pSong == nullptr )
		return 1;
	int iNumStagesOfThisSong = SongLibrary::GetNumStagesForSong( pSong );
	ASSERT( iNumStagesOfThisSong >= 1 && iNumStagesOfThisSong <= 3 );
	iNumStagesOfThisSong = std::min( iNumStagesOfThisSong, SongsPerPlay() - m_iCurrentStageIndex );
	return std::max( iNumStagesOfThisSong, 1 );
}

// Counts the length of the current song, so with 3 songs per play a two-stage song at index 1 is
// already final, since 1 + 2 is 3. The answer can change with the song selection.
bool GameState::IsFinalStage() const
{
	if( IsEventMode() || IsCourseMode() )
		return false;
	return m_iCurrentStageIndex + GetNumStagesForCurrentSong() == SongsPerPlay();
}

bool GameState::IsExtraStage() const { return !IsEventMode() && m_iCurrentStageIndex == SongsPerPlay(); }
bool GameState::IsExtraStage2() const { return !IsEventMode() && m_iCurrentStageIndex == SongsPerPlay() + 1; }

// The order of the tests matters. Demo and event mode hide everything else, and the course modes
// must be settled before the stage index is compared with the songs per play.
Stage GameState::GetCurrentStage() const
{
	if( m_bDemonstrationOrJukebox ) return STAGE_DEMO;
	if( IsEventMode() ) return STAGE_EVENT;
	if( m_PlayMode == PLAY_MODE_ONI ) return STAGE_ONI;
	if( m_PlayMode == PLAY_MODE_NONSTOP ) return STAGE_NONSTOP;
	if( m_PlayMode == PLAY_MODE_ENDLESS ) return STAGE_ENDLESS;
	if( IsFinalStage() ) return STAGE_FINAL;
	if( IsExtraStage() ) return STAGE_EXTRA1;
	if( IsExtraStage2() ) return STAGE_EXTRA2;
	// Stage numbers end at 6; later stages of very long plays stay "6".
	return (Stage) std::min<int>( std::max( m_iCurrentStageIndex, 0 ), STAGE_6 );
}

int GameState::GetNumStagesLeft() const
{
	if( IsExtraStage() || IsExtraStage2() )
		return 3;
	if( IsEventMode() )
		return 999;
	return SongsPerPlay() - m_iCurrentStageIndex;
}

// iSongsPlayed counts from one, so 1 is subtracted; starting at 0 keeps the index from going
// negative before the first song. The player who got furthest decides.
int GameState::GetCourseSongIndex() const
{
	int iIndex = 0;
	if( STATSMAN )
		FOREACH_EnabledPlayer( pn )
			iIndex = std::max( iIndex, STATSMAN->m_CurStageStats.m_player[pn].iSongsPlayed - 1 );
	return iIndex;
}

// Has to be asked while the stage index still points at the stage just played, because the final
// and extra stage tests depend on it. One player on two sides can't earn an extra stage.
bool GameState::HasEarnedExtraStage() const
{
	if( IsEventMode() || !PREFSMAN || !PREFSMAN->m_bAllowExtraStage.Get() || m_PlayMode != PLAY_MODE_REGULAR )
		return false;
	if( GetCurrentStyle() && GetCurrentStyle()->m_StyleType == STYLE_TYPE_ONE_PLAYER_TWO_SIDES )
		return false;
	if( !IsFinalStage() && !IsExtraStage() )
		return false;
	if( !STATSMAN || !THEME )
		return false;
	// From the final stage, the grade tier earns the extra stage; from the
	// extra stage, the second tier earns the second, while it is allowed.
	const bool bFinal = IsFinalStage();
	if( !bFinal && (!m_bAllowExtraStage2 || !THEME->HasMetric( "Preferences", "ExtraStage2GradeTier" )) )
		return false;
	if( !bFinal && THEME->HasMetric( "Preferences", "AllowExtraStage2" ) && !THEME->GetMetricB( "Preferences", "AllowExtraStage2" ) )
		return false;
	const char *szTier = bFinal ? "ExtraStageGradeTier" : "ExtraStage2GradeTier";
	if( !THEME->HasMetric( "Preferences", szTier ) )
		return false;
	// A lower grade value is better, so a tier of 2 accepts grades 0 to 2. One qualifying player
	// is enough for all.
	const int iTier = THEME->GetMetricI( "Preferences", szTier );
	// A player who failed the stage earns nothing by it, whatever the grade
	// of the steps before the fail: a failed extra stage ends the game.
	FOREACH_EnabledPlayer( pn )
	{
		const PlayerStageStats &pss = STATSMAN->m_CurStageStats.m_player[pn];
		if( !pss.bFailed && (int) pss.GetGrade() <= iTier )
			return true;
	}
	return false;
}

StageResult GameState::GetStageResult( PlayerNumber pn ) const
{
	// In these modes the shared tug bar decides. It is player 1's share: at 0.7 player 1 wins and
	// player 2 loses, while anything within 0.0001 of the middle is a draw.
	if( m_PlayMode == PLAY_MODE_BATTLE || m_PlayMode == PLAY_MODE_RAVE )
	{
		if( fabsf( m_fTugLifePercentP1 - 0.5f ) < 0.0001f )
			return RESULT_DRAW;
		switch( pn )
		{
		case PLAYER_1: return m_fTugLifePercentP1 < 0.5f ? RESULT_LOSE : RESULT_WIN;
		case PLAYER_2: return m_fTugLifePercentP1 >= 0.5f ? RESULT_LOSE : RESULT_WIN;
		default: RageFatalError( "Invalid PlayerNumber provided in GAMESTATE->GetStageResult(): %i", (int) pn );
		}
	}
	if( !STATSMAN )
		return RESULT_DRAW;
	// Starts as a win, becomes a draw on equal dance points, and is a loss as soon as somebody has
	// more.
	StageResult win = RESULT_WIN;
	const int iMine = STATSMAN->m_CurStageStats.m_player[pn].iActualDancePoints;
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		if( p == pn )
			continue;
		const int iOther = STATSMAN->m_CurStageStats.m_player[p].iActualDancePoints;
		if( iOther > iMine )
			return RESULT_LOSE;
		if( iOther == iMine )
			win = RESULT_DRAW;
	}
	return win;
}

// A draw gives no player a win, so the result is then PLAYER_INVALID.
PlayerNumber GameState::GetBestPlayer() const
{
	for( int p = 0; p < NUM_PLAYERS; ++p )
		if( GetStageResult( (PlayerNumber) p ) == RESULT_WIN )
			return (PlayerNumber) p;
	return PLAYER_INVALID;
}

// Each rule raises the fail type with std::max, so a song option that is already higher is kept. A
// fail type that was changed explicitly skips all these rules.
int GameState::GetPlayerFailType( PlayerNumber pn ) const
{
	int ft = m_SongOptions.m_FailType;
	if( m_bChangedFailType )
		return ft;
	if( IsCourseMode() )
	{
		// While the first course song is being played, failing is put off until the end of that
		// song.
		if( PREFSMAN && PREFSMAN->m_bMinimum1FullSongInCourses.Get() && GetCourseSongIndex() == 0 )
			ft = std::max<int>( ft, SongOptions::FAIL_END_OF_SONG );
		return ft;
	}
	const Steps *pSteps = pn >= 0 && pn < NUM_PLAYERS ? m_pCurSteps[pn].Get() : nullptr;
	const Difficulty dc = pSteps ? pSteps->GetDifficulty() : DIFFICULTY_INVALID;
	const bool bFirstStage = !IsEventMode() && m_iCurrentStageIndex == 0;
	if( dc == DIFFICULTY_BEGINNER || dc == DIFFICULTY_EASY )
	{
		ft = std::max<int>( ft, SongOptions::FAIL_END_OF_SONG );
		if( bFirstStage && PREFSMAN && PREFSMAN->m_bFailOffForFirstStageEasy.Get() )
			ft = std::max<int>( ft, SongOptions::FAIL_OFF );
	}
	// Beginner steps on the first stage outside event mode turn failing off without any preference
	// being set; easy steps need theirs.
	if( dc == DIFFICULTY_BEGINNER && (bFirstStage || (PREFSMAN && PREFSMAN->m_bFailOffInBeginner.Get())) )
		ft = std::max<int>( ft, SongOptions::FAIL_OFF );
	return ft;
}

// A music rate below 1.0 disqualifies in any mode. Otherwise the player's current options are
// judged against the chosen course and trail, or song and steps; with no such choice made, nobody
// is disqualified.
bool GameState::IsDisqualified( PlayerNumber pn ) const
{
	if( !IsPlayerEnabled( pn ) || !PREFSMAN || !PREFSMAN->m_bDisqualification.Get() )
		return false;
	if( m_SongOptions.m_fMusicRate < 1.0f )
		return true;
	// IsPlayerEnabled has already rejected an out-of-range pn, which makes this index valid.
	const PlayerOptions &po = m_pPlayerState[pn]->m_PlayerOptions;
	if( IsCourseMode() )
		return m_pCurCourse.Get() && m_pCurTrail[pn].Get() && po.IsEasierForCourseAndTrail( m_pCurCourse.Get(), m_pCurTrail[pn].Get() );
	return m_pCurSong.Get() && m_pCurSteps[pn].Get() && po.IsEasierForSongAndSteps( m_pCurSong.Get(), m_pCurSteps[pn].Get() );
}

bool GameState::IsPlayerInDanger( PlayerNumber pn ) const
{
	return GetPlayerFailType( pn ) != SongOptions::FAIL_OFF && PREFSMAN && PREFSMAN->m_bShowDanger.Get() &&
		m_pPlayerState[pn]->m_HealthState == HEALTH_DANGER;
}

// With failing off a player is never reported dead here, whereas AllAreDead looks at the health
// state alone.
bool GameState::IsPlayerDead( PlayerNumber pn ) const
{
	return GetPlayerFailType( pn ) != SongOptions::FAIL_OFF && m_pPlayerState[pn]->m_HealthState == HEALTH_DEAD;
}

bool GameState::OneIsHot() const
{
	FOREACH_EnabledPlayer( pn )
		if( m_pPlayerState[pn]->m_HealthState == HEALTH_HOT )
			return true;
	return false;
}

// Relies on the health states being ordered so that those below HEALTH_DANGER are the better ones.
// With no enabled players the result is true, as it is for AllAreDead.
bool GameState::AllAreInDangerOrWorse() const
{
	FOREACH_EnabledPlayer( pn )
		if( m_pPlayerState[pn]->m_HealthState < HEALTH_DANGER )
			return false;
	return true;
}

bool GameState::AllAreDead() const
{
	FOREACH_EnabledPlayer( pn )
		if( m_pPlayerState[pn]->m_HealthState != HEALTH_DEAD )
			return false;
	return true;
}

// One human below 30 misses in a row is enough for false, and so is a missing STATSMAN. With no
// humans at all it is true.
bool GameState::AllHumansHaveMissCombo30() const
{
	FOREACH_HumanPlayer( pn )
		if( !STATSMAN || STATSMAN->m_CurStageStats.m_player[pn].iCurMissCombo < 30 )
			return false;
	return true;
}
