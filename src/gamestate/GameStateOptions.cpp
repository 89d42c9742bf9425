// GameState: modifiers, attacks, note-skin schedules and preferred
// difficulties.

#include "core/global.h"
#include "gamestate/GameState.h"
#include "charts/Steps.h"
#include "charts/TimingData.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "gamestate/GameCommand.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "songs/Trail.h"
#include "themes/ThemeManager.h"
#include <algorithm>
#include <cmath>

// Keeps the options each player slot plays with. Modifier strings are parsed into the current
// options, while a stored copy serves as the baseline. Attacks are layered on that baseline:
// launching or removing one rebuilds the current player options from the stored ones, so a choice
// that was not saved with StoreSelectedOptions is lost at the next rebuild. Note-skin changes bump
// one shared counter, and the difficulty methods hold per-player preferences that theme metrics
// can narrow. Methods that take a slot index check it with ValidSlot.
static bool ValidSlot( int iSlot ) { return iSlot >= 0 && iSlot < NUM_MULTI_PLAYERS; }

// The song options are a single object shared by all slots, so the song part of one slot's string
// changes the song for everybody.
void GameState::ApplyModifiers( int iSlot, const CStdString &sModifiers )
{
	ASSERT( ValidSlot( iSlot ) );
	m_pPlayerState[iSlot]->m_PlayerOptions.FromString( sModifiers );
	m_SongOptions.FromString( sModifiers );
}

// Only the current options are reset. The stored copies stay as they were, so a later
// RestoreSelectedOptions brings back the older selection.
void GameState::ResetToDefaultModifiers()
{
	const CStdString sDefault = PREFSMAN ? PREFSMAN->m_sDefaultModifiers.Get() : CStdString();
	for( PlayerState *ps: m_pPlayerState )
	{
		// Init has to come first, or modifiers that the default string does not mention would
		// carry over.
		ps->m_PlayerOptions.Init();
		ps->m_PlayerOptions.FromString( sDefault );
	}
	m_SongOptions.Init();
	m_SongOptions.FromString( sDefault );
}

void GameState::StoreSelectedOptions()
{
	for( PlayerState *ps: m_pPlayerState )
		ps->m_StoredPlayerOptions = ps->m_PlayerOptions;
	m_StoredSongOptions = m_SongOptions;
}

void GameState::RestoreSelectedOptions()
{
	for( PlayerState *ps: m_pPlayerState )
		ps->m_PlayerOptions = ps->m_StoredPlayerOptions;
	m_SongOptions = m_StoredSongOptions;
}

// Applies the modifier to copies of the current options and compares: if nothing changed, it was
// already in effect. Both player and song options must match, since the string may touch either.
bool GameState::PlayerIsUsingModifier( int iSlot, const CStdString &sModifier ) const
{
	ASSERT( ValidSlot( iSlot ) );
	PlayerOptions po = m_pPlayerState[iSlot]->m_PlayerOptions;
	SongOptions so = m_SongOptions;
	po.FromString( sModifier );
	so.FromString( sModifier );
	return po == m_pPlayerState[iSlot]->m_PlayerOptions && so == m_SongOptions;
}

void GameState::LaunchAttack( int iSlot, const Attack &a )
{
	ASSERT( ValidSlot( iSlot ) );
	LaunchAttack( m_pPlayerState[iSlot], a );
}

// The pending list receives the attack as given, while the active list gets a copy with a real
// start time. A start of -1 means "now": launched at music second 42.5, the active copy starts at
// 42.5.
void GameState::LaunchAttack( PlayerState *ps, const Attack &a )
{
	LOG->Trace( "Launch attack '%s' against P%d at %f", a.sModifiers.c_str(), ps->m_mp + 1, a.fStartSecond );
	ps->m_PendingAttacks.push_back( a );
	Attack attack = a;
	if( attack.fStartSecond == -1 )
		attack.fStartSecond = m_fMusicSeconds;
	ps->m_ActiveAttacks.push_back( attack );
	RebuildPlayerOptionsFromActiveAttacks( ps );
}

void GameState::RebuildPlayerOptionsFromActiveAttacks( int iSlot )
{
	ASSERT( ValidSlot( iSlot ) );
	RebuildPlayerOptionsFromActiveAttacks( m_pPlayerState[iSlot] );
}

// Attacks are applied in list order, so the later one wins where two set the same option. An
// attack with bOn false adds no modifiers, yet still counts towards the level sum while it has
// time left.
void GameState::RebuildPlayerOptionsFromActiveAttacks( PlayerState *ps )
{
	PlayerOptions po = ps->m_StoredPlayerOptions;
	for( const Attack &a: ps->m_ActiveAttacks )
		if( a.bOn )
			po.FromString( a.sModifiers );
	ps->m_PlayerOptions = po;

	const int iSum = GetSumOfActiveAttackLevels( ps );
	// Only a positive sum overwrites the remembered one, so the last strength can still be read
	// during the two seconds after the attacks end.
	if( iSum > 0 )
	{
		ps->m_iLastPositiveSumOfAttackLevels = iSum;
		ps->m_fSecondsUntilAttacksPhasedOut = 10000;
	}
	else
		ps->m_fSecondsUntilAttacksPhasedOut = 2;
}

// Passing NUM_ATTACK_LEVELS as the level removes attacks of every level. The rebuild at the end is
// what takes their modifiers out of the current options.
void GameState::RemoveActiveAttacksForPlayer( int iSlot, int level )
{
	ASSERT( ValidSlot( iSlot ) );
	std::vector<Attack> &v = m_pPlayerState[iSlot]->m_ActiveAttacks;
	v.erase( std::remove_if( v.begin(), v.end(), [level]( const Attack &a ) { return level == NUM_ATTACK_LEVELS || a.level == level; } ), v.end() );
	RebuildPlayerOptionsFromActiveAttacks( iSlot );
}

void GameState::RemoveAllActiveAttacks()
{
	for( int i = 0; i < NUM_MULTI_PLAYERS; ++i )
		RemoveActiveAttacksForPlayer( i, NUM_ATTACK_LEVELS );
}

// The attacks stay in the list and the options are not rebuilt here; only their time runs out,
// which drops them from the level sum at once.
void GameState::EndActiveAttacksForPlayer( int iSlot )
{
	ASSERT( ValidSlot( iSlot ) );
	for( Attack &a: m_pPlayerState[iSlot]->m_ActiveAttacks )
		a.fSecsRemaining = 0;
}

int GameState::GetSumOfActiveAttackLevels( int iSlot ) const
{
	ASSERT( ValidSlot( iSlot ) );
	return GetSumOfActiveAttackLevels( m_pPlayerState[iSlot] );
}

// Expired attacks do not count: levels 1 and 2 with time left plus an expired 3 give 3.
int GameState::GetSumOfActiveAttackLevels( const PlayerState *ps )
{
	int iSum = 0;
	for( const Attack &a: ps->m_ActiveAttacks )
		if( a.fSecsRemaining > 0 && a.level != NUM_ATTACK_LEVELS )
			iSum += a.level;
	return iSum;
}

// Entries are blanked in place, so the size of each inventory does not change.
void GameState::RemoveAllInventory()
{
	for( PlayerState *ps: m_pPlayerState )
		for( Attack &a: ps->m_Inventory )
		{
			a.fSecsRemaining = 0;
			a.sModifiers = "";
		}
}

void GameState::ResetNoteSkinsForPlayer( int iSlot )
{
	ASSERT( ValidSlot( iSlot ) );
	m_pPlayerState[iSlot]->ResetNoteSkins();
	++m_iNoteSkinChangeCount;
}

void GameState::ResetNoteSkins()
{
	for( int i = 0; i < NUM_MULTI_PLAYERS; ++i )
		ResetNoteSkinsForPlayer( i );
	++m_iNoteSkinChangeCount;
}

// Changes already inside the range, both ends included, are dropped first so they can't cut the
// new skin short. For beats 8 to 16 the map then holds the new skin at 8 and the stored skin at
// 16.
void GameState::SetNoteSkinForBeatRange( PlayerState *ps, const CStdString &sNoteSkin, float fStartBeat, float fEndBeat )
{
	std::map<float, CStdString> &m = ps->m_BeatToNoteSkin;
	m.erase( m.lower_bound( fStartBeat ), m.upper_bound( fEndBeat ) );
	m[fStartBeat] = sNoteSkin;
	m[fEndBeat] = ps->m_StoredPlayerOptions.m_sNoteSkin;
	++m_iNoteSkinChangeCount;
}

static void AddAttackNoteSkins( const AttackArray &aa, std::vector<CStdString> &out )
{
	for( const Attack &a: aa )
	{
		PlayerOptions po;
		po.FromString( a.sModifiers );
		if( !po.m_sNoteSkin.empty() )
			out.push_back( po.m_sNoteSkin );
	}
}

// Names are appended to out, but the sorting and filtering at the end cover whatever the caller
// already had in it. In a course every enabled player must have a trail.
void GameState::GetAllUsedNoteSkins( std::vector<CStdString> &out ) const
{
	FOREACH_EnabledPlayer( pn )
	{
		const CStdString &sSkin = m_pPlayerState[pn]->m_PlayerOptions.m_sNoteSkin;
		if( !sSkin.empty() )
			out.push_back( sSkin );
		if( !IsCourseMode() )
		{
			if( m_pCurSong.Get() )
				AddAttackNoteSkins( m_pCurSong.Get()->m_Attacks, out );
			continue;
		}
		const Trail *pTrail = m_pCurTrail[pn].Get();
		if( pTrail == nullptr )
			RageFatalError( "No trail was set in the current course!" );
		for( const TrailEntry &e: pTrail->m_vEntries )
			AddAttackNoteSkins( e.m_Attacks, out );
	}
	// std::unique drops only neighbouring duplicates, hence the sort before it.
	std::sort( out.begin(), out.end() );
	out.erase( std::unique( out.begin(), out.end() ), out.end() );
	out.erase( std::remove_if( out.begin(), out.end(), []( const CStdString &s ) { return s.empty() || s.CompareNoCase( "default" ) == 0; } ), out.end() );
}

// A slot that is neither ALL_SLOTS nor valid is ignored without a warning.
void GameState::ApplyGameCommand( const CStdString &sCommand, int iSlot )
{
	GameCommand gc;
	gc.Load( sCommand );
	CStdString sWhy;
	if( !gc.IsPlayable( &sWhy ) )
	{
		// A theme's or command line's bad mode must not end the program.
		LOG->Warn( "Can't apply mode \"%s\": %s", sCommand.c_str(), sWhy.c_str() );
		return;
	}
	if( iSlot == ALL_SLOTS )
		gc.ApplyToAllPlayers();
	else if( ValidSlot( iSlot ) )
		gc.Apply( iSlot );
}

// With locked difficulties the other player follows; 1 - pn works because there are just two
// players, 0 and 1.
bool GameState::ChangePreferredDifficulty( PlayerNumber pn, Difficulty dc )
{
	m_PreferredDifficulty[pn].Set( dc );
	if( DifficultiesLocked() )
		m_PreferredDifficulty[(PlayerNumber) (1 - pn)].Set( dc );
	return true;
}

// The metric's list of difficulty names; all playable difficulties when the
// theme has none.
static bool DifficultyShown( Difficulty dc )
{
	if( !THEME || !THEME->HasMetric( "Common", "DifficultiesToShow" ) )
		return dc < DIFFICULTY_EDIT;
	std::vector<CStdString> as;
	SplitString( THEME->GetMetric( "Common", "DifficultiesToShow" ), ",", as, true );
	for( CStdString &s: as )
		if( StringToDifficulty( s.Trim() ) == dc )
			return true;
	return false;
}

// Steps in direction iDir past difficulties the theme hides. Running off either end returns false
// and leaves the preference unchanged.
bool GameState::ChangePreferredDifficulty( PlayerNumber pn, int iDir )
{
	int d = m_PreferredDifficulty[pn].Get();
	do
	{
		d += iDir;
		if( d < 0 || d >= NUM_DIFFICULTIES )
			return false;
	} while( !DifficultyShown( (Difficulty) d ) );
	return ChangePreferredDifficulty( pn, (Difficulty) d );
}

bool GameState::ChangePreferredCourseDifficulty( PlayerNumber pn, CourseDifficulty cd )
{
	m_PreferredCourseDifficulty[pn].Set( cd );
	if( PREFSMAN && PREFSMAN->m_bLockCourseDifficulties.Get() )
		m_PreferredCourseDifficulty[(PlayerNumber) (1 - pn)].Set( cd );
	return true;
}

bool GameState::IsCourseDifficultyShown( CourseDifficulty cd ) const
{
	if( !THEME || !THEME->HasMetric( "Common", "CourseDifficultiesToShow" ) )
		return true;
	std::vector<CStdString> as;
	SplitString( THEME->GetMetric( "Common", "CourseDifficultiesToShow" ), ",", as, true );
	for( CStdString &s: as )
		if( StringToCourseDifficulty( s.Trim() ) == cd )
			return true;
	return false;
}

// Humans without steps are skipped with a warning; if none has steps, the result is
// DIFFICULTY_INVALID.
Difficulty GameState::GetEasiestStepsDifficulty() const
{
	Difficulty dc = DIFFICULTY_INVALID;
	FOREACH_HumanPlayer( pn )
	{
		if( m_pCurSteps[pn].Get() == nullptr )
		{
			LOG->Warn( "GetEasiestNotesDifficulty called but p%i hasn't chosen notes", pn + 1 );
			continue;
		}
		dc = std::min( dc, m_pCurSteps[pn].Get()->GetDifficulty() );
	}
	return dc;
}

void GameState::GetUndisplayedBeats( const PlayerState *ps, float fTotalSeconds, float &fStartBeat, float &fEndBeat ) const
{
	fStartBeat = truncf( std::min( m_fSongBeat + 8, ps->m_fLastDrawnBeat ) ) + 1;
	float fEnd = fStartBeat;
	if( const Song *pSong = m_pCurSong.Get() )
		fEnd = pSong->GetBeatFromElapsedTime( pSong->GetElapsedTimeFromBeat( fStartBeat ) + fTotalSeconds );
	fEndBeat = truncf( fEnd ) + 1;
}
