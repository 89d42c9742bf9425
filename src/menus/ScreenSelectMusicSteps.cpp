// Each player's steps or trail on music selection: preselection by the
// preferred difficulty, the difficulty change and the per-player read-outs.

#include "core/global.h"
#include "menus/ScreenSelectMusic.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "gamestate/GameState.h"
#include "gamestate/HighScoreList.h"
#include "gamestate/Profile.h"
#include "gamestate/ProfileManager.h"
#include "charts/Steps.h"
#include "songs/Course.h"
#include "songs/Trail.h"
#include "themes/ThemeManager.h"
#include <climits>
#include <cstdlib>

// Built anew on each call, so a player who has joined since the last one is included.
std::vector<PlayerNumber> ScreenSelectMusic::HumanPlayers() const
{
	std::vector<PlayerNumber> v;
	for( PlayerNumber pn: AllPlayers() )
		if( GAMESTATE->IsHumanPlayer( pn ) )
			v.push_back( pn );
	return v;
}

// Limits an index to the list: with four entries, 6 becomes 3 and -1 becomes 0. An empty list has
// no valid index, so the result is then negative, and callers must test for emptiness before using
// it.
static int ClampIndex( int i, int iSize )
{
	if( i > iSize - 1 )
		i = iSize - 1;
	return i < 0 && iSize > 0 ? 0 : i;
}

// Picks the entry whose difficulty lies nearest to the preferred one. Only the index is stored;
// the current steps or trail follow when the selection change is handled.
void ScreenSelectMusic::PreselectByPreferredDifficulty()
{
	const bool bCourse = GAMESTATE->m_pCurCourse.Get() != nullptr;
	for( PlayerNumber pn: HumanPlayers() )
	{
		const int iSize = bCourse ? int( m_vTrailList.size() ) : int( m_vStepsList.size() );
		const int iWant = bCourse ? int( GAMESTATE->m_PreferredCourseDifficulty[pn].Get() ) : int( GAMESTATE->m_PreferredDifficulty[pn].Get() );
		int iBest = -1, iBestDist = INT_MAX;
		for( int i = 0; i < iSize; ++i )
		{
			const int d = bCourse ? int( m_vTrailList[i]->m_CourseDifficulty ) : int( m_vStepsList[i]->GetDifficulty() );
			// The strict comparison lets the earlier entry win a tie: wanting 3 from a list of 1,
			// 2 and 4, the distances are 2, 1 and 1, so index 1 is kept.
			if( std::abs( d - iWant ) < iBestDist )
			{
				iBestDist = std::abs( d - iWant );
				iBest = i;
			}
		}
		m_iSelectedIndex[pn] = ClampIndex( iBest, iSize );
	}
}

// Moves one step easier (negative dir) or harder, depending on the kind of wheel entry. The new
// preference is stored first, then the selection handler refreshes the read-outs.
void ScreenSelectMusic::ChangeDifficulty( PlayerNumber pn, int dir )
{
	LOG->Trace( "ScreenSelectMusic::ChangeDifficulty( %d, %d )", pn, dir );
	ASSERT( GAMESTATE->IsHumanPlayer( pn ) );
	const bool bLocked = GAMESTATE->DifficultiesLocked();
	// Besides collecting the players to refresh, this copies the index of pn to them when
	// difficulties are locked. It must therefore be called after the new index has been stored.
	const auto Targets = [&]() {
		std::vector<PlayerNumber> v;
		for( PlayerNumber p: HumanPlayers() )
			if( p == pn || bLocked )
			{
				m_iSelectedIndex[p] = m_iSelectedIndex[pn];
				v.push_back( p );
			}
		return v;
	};
	RageSound &snd = dir < 0 ? m_soundDifficultyEasier : m_soundDifficultyHarder;

	switch( m_MusicWheel.GetSelectedType() )
	{
	case TYPE_SONG:
	case TYPE_PORTAL:
	{
		const int iNew = m_iSelectedIndex[pn] + dir;
		// An index that clamping would alter lies outside the list: with three charts and index 2,
		// a step of +1 gives 3, which clamps to 2, so the press is dropped without a sound.
		if( ClampIndex( iNew, int( m_vStepsList.size() ) ) != iNew )
			return;
		m_iSelectedIndex[pn] = iNew;
		const Difficulty dc = m_vStepsList[iNew]->GetDifficulty();
		GAMESTATE->m_PreferredDifficulty[pn].Set( dc );
		// Covers players who have not joined too, so that they share the preference if they come
		// in later.
		if( bLocked )
			for( PlayerNumber p: AllPlayers() )
				GAMESTATE->m_PreferredDifficulty[p].Set( dc );
		PlayScreenSound( snd );
		OnStepsSelectionChanged( Targets() );
		break;
	}
	case TYPE_COURSE:
	{
		const int iNew = m_iSelectedIndex[pn] + dir;
		if( ClampIndex( iNew, int( m_vTrailList.size() ) ) != iNew )
			return;
		m_iSelectedIndex[pn] = iNew;
		const CourseDifficulty cd = m_vTrailList[iNew]->m_CourseDifficulty;
		GAMESTATE->m_PreferredCourseDifficulty[pn].Set( cd );
		if( PREFSMAN->m_bLockCourseDifficulties )
			for( PlayerNumber p: AllPlayers() )
				GAMESTATE->m_PreferredCourseDifficulty[p].Set( cd );
		PlayScreenSound( snd );
		OnTrailSelectionChanged( Targets() );
		break;
	}
	// These entries have no charts of their own to step through, so only the preferred difficulty
	// moves.
	case TYPE_SECTION:
	case TYPE_ROULETTE:
	case TYPE_RANDOM:
	{
		std::vector<CStdString> asShown;
		split( THEME->GetMetric( "Common", "DifficultiesToShow" ), ",", asShown );
		int d = GAMESTATE->m_PreferredDifficulty[pn].Get();
		// Skips difficulties the theme does not show: if 1 and 3 are listed but 2 is not, +1 from
		// 1 ends at 3. Running off either end returns before anything is changed.
		for( ;; )
		{
			d += dir;
			if( d < 0 || d >= NUM_DIFFICULTIES )
				return;
			bool bFound = false;
			for( const CStdString &s: asShown )
				bFound |= StringToDifficulty( s ) == Difficulty( d );
			if( bFound )
				break;
		}
		GAMESTATE->m_PreferredDifficulty[pn].Set( Difficulty( d ) );
		if( bLocked )
			for( PlayerNumber p: AllPlayers() )
				GAMESTATE->m_PreferredDifficulty[p].Set( Difficulty( d ) );
		PlayScreenSound( snd );
		OnStepsSelectionChanged( Targets() );
		break;
	}
	case TYPE_SORT:
		break;
	default:
		LOG->Warn( "%i", int( m_MusicWheel.GetSelectedType() ) );
		break;
	}
}

// Pads with spaces to nine characters, so 12345 gets four in front and the digits stay
// right-aligned.
void ScreenSelectMusic::ShowScore( PlayerNumber pn, int iScore )
{
	m_textHighScore[pn].SetText( ssprintf( "%*i", 9, iScore ) );
}

// Prefers the player's own saved profile and falls back to the machine's. The result may be null,
// which the callers check.
static const Profile *ScoreProfile( PlayerNumber pn )
{
	if( PROFILEMAN == nullptr )
		return nullptr;
	return PROFILEMAN->IsPersistentProfile( pn ) ? PROFILEMAN->GetProfile( pn ) : PROFILEMAN->GetMachineProfile();
}

void ScreenSelectMusic::OnStepsSelectionChanged( const std::vector<PlayerNumber> &vpns )
{
	for( PlayerNumber pn: vpns )
	{
		ASSERT( GAMESTATE->IsHumanPlayer( pn ) );
		// The index may stem from a longer list: 4 from a song with five charts becomes 2 when
		// this one has three.
		m_iSelectedIndex[pn] = ClampIndex( m_iSelectedIndex[pn], int( m_vStepsList.size() ) );
		Steps *pSteps = m_vStepsList.empty() ? nullptr : m_vStepsList[m_iSelectedIndex[pn]];
		// Set ahead of the read-outs below, because RefreshStatsForSteps takes the steps from the
		// game state.
		GAMESTATE->m_pCurSteps[pn].Set( pSteps );

		// Stays 0 without steps, song, profile or recorded score, so that the score of the
		// previous selection does not linger.
		int iScore = 0;
		const Profile *pProfile = ScoreProfile( pn );
		if( pSteps && pProfile && GAMESTATE->m_pCurSong.Get() )
		{
			const HighScoreList &hsl = const_cast<Profile *>( pProfile )->GetStepsHighScoreList( GAMESTATE->m_pCurSong.Get(), pSteps );
			if( !hsl.vHighScores.empty() )
				iScore = hsl.GetTopScore().m_iScore;
		}
		ShowScore( pn, iScore );
		if( pSteps )
			m_DifficultyIcon[pn].SetFromSteps( pn, pSteps );
		else
			m_DifficultyIcon[pn].SetFromSteps( pn, nullptr );
		m_sprAutogenIcon[pn].StopEffect();
		m_sprAutogenIcon[pn].SetDiffuse( RageColor( 1, 1, 1, pSteps && pSteps->IsAutogen() ? 1.0f : 0.0f ) );
		m_DifficultyMeter[pn].SetFromPlayerChoice( pn );
		RefreshStatsForSteps( pn );
	}
	// Grades and difficulty list are shared, so one refresh after all players are updated is
	// enough.
	m_MusicWheel.RefreshGrades();
	RefreshStatsForSelection();
}

// The course counterpart of OnStepsSelectionChanged, with the same clamping and score rules. It
// leaves the autogen icon and the difficulty list untouched.
void ScreenSelectMusic::OnTrailSelectionChanged( const std::vector<PlayerNumber> &vpns )
{
	for( PlayerNumber pn: vpns )
	{
		ASSERT( GAMESTATE->IsHumanPlayer( pn ) );
		m_iSelectedIndex[pn] = ClampIndex( m_iSelectedIndex[pn], int( m_vTrailList.size() ) );
		Trail *pTrail = m_vTrailList.empty() ? nullptr : m_vTrailList[m_iSelectedIndex[pn]];
		GAMESTATE->m_pCurTrail[pn].Set( pTrail );

		int iScore = 0;
		const Profile *pProfile = ScoreProfile( pn );
		if( pTrail && pProfile && GAMESTATE->m_pCurCourse.Get() )
		{
			const HighScoreList &hsl = pProfile->GetCourseHighScoreList( GAMESTATE->m_pCurCourse.Get(), pTrail );
			if( !hsl.vHighScores.empty() )
				iScore = hsl.GetTopScore().m_iScore;
		}
		ShowScore( pn, iScore );
		m_DifficultyIcon[pn].SetFromTrail( pn, pTrail );
		m_DifficultyMeter[pn].SetFromPlayerChoice( pn );
		RefreshStatsForTrail( pn );
	}
	m_MusicWheel.RefreshGrades();
}
