/*
 * Holds the state of one play session and moves it through its life: reset, players joining,
 * profiles loaded, stages played, results saved. JoinPlayer starts the game with the first side,
 * PlayersFinalized locks the cards and loads profiles, BeginStage and FinishStage bracket each
 * song, and EndGame writes the totals. The start timer, the open stage count and the committed
 * flag keep these steps from counting twice. Between them, Update runs attacks, goals and a
 * delayed command each frame, while UpdateSongPosition turns the music position into beats for
 * gameplay, lights and drawing.
 */
#include "core/global.h"
#include "gamestate/GameState.h"
#include "charts/Game.h"
#include "charts/GameManager.h"
#include "charts/Steps.h"
#include "charts/Style.h"
#include "charts/TimingData.h"
#include "config/PrefsManager.h"
#include "core/CommandLine.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "display/RageDisplay.h"
#include "gamestate/GameStateServices.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/StatsManager.h"
#include "songs/Song.h"
#include "songs/SongLibrary.h"
#include "songs/SongManager.h"
#include "themes/LuaHelpers.h"
#include "themes/LuaManager.h"
#include "themes/ThemeManager.h"
#include <algorithm>
#include <cstdlib>
#include <lua.hpp>

GameState *GAMESTATE = nullptr;

// Handed to Style as a callback; answers player 1 while no game state exists.
static PlayerNumber MasterPlayer()
{
	return GAMESTATE ? GAMESTATE->m_MasterPlayerNumber : PLAYER_1;
}

static void WindowMoved()
{
	if( GAMESTATE )
		GAMESTATE->m_bWindowMoved = true;
}

GameState::GameState()
{
	// Set before the rest of the constructor, so that code called from here already finds the
	// global.
	GAMESTATE = this;
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		m_bSideIsJoined[p] = false;
		m_bGameplayPlayerFlag[p] = false;
		m_bGoalComplete[p] = false;
	}
	for( int i = 0; i < NUM_MULTI_PLAYERS; ++i )
	{
		m_pPlayerState[i] = new PlayerState;
		// Slots beyond the two sides share them in turn: with two players, slot 2 maps to player 1
		// and slot 3 to player 2.
		m_pPlayerState[i]->m_PlayerNumber = (PlayerNumber) (i % NUM_PLAYERS);
		m_pPlayerState[i]->m_mp = i;
		m_pPlayerState[i]->m_InputPlayer = i;
		// Update skips the per-frame work of slots that are not awake, so only the regular players
		// start with it.
		m_pPlayerState[i]->m_bAwake = i < NUM_PLAYERS;
	}
	m_pTimingDataOriginal.reset( new TimingData );
	m_timeGameStarted.SetZero();
	m_iExternal[0] = 573613;
	for( int i = 1; i < NUM_EXTERNALS; ++i )
		m_iExternal[i] = 0;
	Style::SetMasterPlayerFn( MasterPlayer );
	// Gameplay and the editor put a moved window back and clear the flag.
	RageDisplay::SetWindowMovedFn( WindowMoved );
	PublishLua();
}

GameState::~GameState()
{
	for( PlayerState *&p: m_pPlayerState )
		SAFE_DELETE( p );
	// A newer game state may have taken the seams already.
	if( GAMESTATE == this )
	{
		Style::SetMasterPlayerFn( nullptr );
		RageDisplay::SetWindowMovedFn( nullptr );
		GAMESTATE = nullptr;
	}
}

// Returns the session to its state before anyone joined. EndGame must come first: it still needs
// the start time, the joined players and their loaded profiles, all of which are wiped below.
void GameState::Reset()
{
	EndGame();
	ASSERT( THEME );

	m_timeGameStarted.SetZero();
	m_pCurStyle.Set( nullptr );
	for( int p = 0; p < NUM_PLAYERS; ++p )
		m_bSideIsJoined[p] = false;
	// PlayersFinalized does nothing while the cards are locked, so the next game depends on this
	// unlock.
	if( MemoryCardAccess *pCards = GameStateServices::GetMemoryCards() )
		pCards->UnlockCards();
	// JoinPlayer fills this in only when it is invalid; the next player to join becomes master.
	m_MasterPlayerNumber = PLAYER_INVALID;
	m_mapEnv.clear();
	m_sPreferredSongGroup = "--ALL MUSIC--";
	m_bChangedFailType = false;
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		m_PreferredDifficulty[p].Set( DIFFICULTY_INVALID );
		m_PreferredCourseDifficulty[p].Set( COURSE_DIFFICULTY_REGULAR );
	}
	m_bHideAutoPlayText = false;
	m_bWindowMoved = false;
	m_SortOrder = SORT_INVALID;
	m_PreferredSortOrder = SORT_INVALID;
	if( THEME->HasMetric( "GameState", "DefaultSort" ) )
		m_PreferredSortOrder = StringToSortOrder( THEME->GetMetric( "GameState", "DefaultSort" ) );
	m_PlayMode = PLAY_MODE_INVALID;
	m_bEditing = false;
	m_bDemonstrationOrJukebox = false;
	m_bGameplayPlayerFlag[PLAYER_1] = m_bGameplayPlayerFlag[PLAYER_2] = false;
	m_iCurrentStageIndex = 0;
	m_bAllowExtraStage2 = true;
	m_iNoteSkinChangeCount = 0;
	m_iNumStagesOfThisSong = 0;

	GameStateServices::ReloadNoteSkins( m_pCurGame );
	m_iGameSeed = rand();
	m_iStageSeed = rand();

	Song *pDefault = nullptr;
	if( THEME->HasMetric( "GameState", "DefaultSong" ) )
		pDefault = SongLibrary::Get().FindSongByPath( THEME->GetMetric( "GameState", "DefaultSong" ) );
	m_pCurSong.Set( pDefault );
	m_pPreferredSong = nullptr;
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		m_pCurSteps[p].Set( nullptr );
		m_pCurTrail[p].Set( nullptr );
	}
	m_pCurCourse.Set( nullptr );
	m_pPreferredCourse = nullptr;

	for( int i = 0; i < NUM_MULTI_PLAYERS; ++i )
	{
		m_pPlayerState[i]->Reset();
		m_pPlayerState[i]->m_bAwake = i < NUM_PLAYERS;
	}
	// Comes after the song and stage index are set, because the stage reset takes its timing
	// baseline from the current song and picks the combo source by the index.
	ResetMusicStatistics();
	ResetStageStatistics();

	if( PROFILEMAN )
		for( int p = 0; p < NUM_PLAYERS; ++p )
			PROFILEMAN->UnloadProfile( (PlayerNumber) p );
	if( SONGMAN )
	{
		SONGMAN->ReshuffleLists();
		SONGMAN->RefreshNonFixedCourses();
	}
	if( STATSMAN )
		STATSMAN->Reset();
	m_SongOptions.Init();
	// Song options are cleared first, then the theme's defaults go on, then the operator's
	// preference on top of them.
	const CStdString sCommonDefault = THEME->HasMetric( "Common", "DefaultModifiers" ) ? THEME->GetMetric( "Common", "DefaultModifiers" ) : CStdString();
	for( int i = 0; i < NUM_MULTI_PLAYERS; ++i )
	{
		ApplyModifiers( i, sCommonDefault );
		if( PREFSMAN )
			ApplyModifiers( i, PREFSMAN->m_sDefaultModifiers.Get() );
	}

	m_bTemporaryEventMode = false;
	m_bStatsCommitted = false;
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		m_vLastPerDifficultyAwards[p].clear();
		m_vLastPeakComboAwards[p].clear();
	}
	if( LightsAccess *pLights = GameStateServices::GetLights() )
		pLights->SetLightsMode( 0 );
	m_stEdit.Set( STEPS_TYPE_INVALID );
	m_stEditSource.Set( STEPS_TYPE_INVALID );
	m_pEditSourceSteps.Set( nullptr );
	FreeCardSongs();
	m_iForceSmoothLines = -1;
	m_fEditBeatBeforePlay = 0;

	// Kept after all the resets, which would otherwise wipe the players joined and the modes
	// chosen on the command line.
	ApplyCmdline();
	InstallForbiddenLuaFunctions();
}

// Theme scripts may not run programs, read the environment or rename and
// delete files, whatever the Lua state offers them.
void GameState::InstallForbiddenLuaFunctions()
{
	if( !LUA )
		return;
	// The tables are created if the library is absent, so the assignments can't fail on nil. Level
	// 2 makes the error point at the script that made the call and not at this stub.
	static const char szForbid[] =
		"local function forbid(name) return function() error(name .. ' is FORBIDDEN', 2) end end\n"
		"io = io or {}; os = os or {}\n"
		"io.popen = forbid('io.popen')\n"
		"os.execute = forbid('os.execute')\n"
		"os.setlocale = forbid('os.setlocale')\n"
		"os.rename = forbid('os.rename')\n"
		"os.remove = forbid('os.remove')\n"
		"os.getenv = forbid('os.getenv')\n";
	lua_State *L = LUA->Get();
	CStdString sError;
	if( !LuaHelpers::RunScript( L, szForbid, "GameState", sError, 0 ) )
		LOG->Warn( "Couldn't restrict the Lua state: %s", sError.c_str() );
	LUA->Release( L );
}

// Both arguments may be repeated. Players are joined before any mode is applied, so the mode
// commands see the joined sides.
void GameState::ApplyCmdline()
{
	CStdString sPlayer;
	for( int i = 0; GetCommandArgument( "player", &sPlayer, i ); ++i )
	{
		const bool bDigits = !sPlayer.empty() && sPlayer.find_first_not_of( "0123456789" ) == CStdString::npos;
		// Anything but one or two digits becomes 0 and is refused below: "2" joins player 2, "02"
		// does too, while "2x", "002" and an empty value end the program.
		const int n = bDigits && sPlayer.size() < 3 ? atoi( sPlayer.c_str() ) : 0;
		if( n != 1 && n != 2 )
			RageFatalError( "Invalid argument \"--player=%s\"", sPlayer.c_str() );
		JoinPlayer( (PlayerNumber) (n - 1) );
	}
	CStdString sMode;
	for( int i = 0; GetCommandArgument( "mode", &sMode, i ); ++i )
		ApplyGameCommand( sMode );
}

void GameState::BeginGame()
{
	// EndGame takes a zero start time to mean that no game is running; this is what makes a game
	// count.
	m_timeGameStarted.Touch();
	m_vpsNamesThatWereFilled.clear();
	m_vFilledHighScores.clear();
	m_iNumTimesThroughAttract = -1;
	// Cards are detected and mounted afresh for the new game.
	if( MemoryCardAccess *pCards = GameStateServices::GetMemoryCards() )
		pCards->UnlockCards();
}

// Marks the side as joined and tells listeners. The first to join becomes master and keeps that
// role when the second side joins, and the second does not start the game anew.
void GameState::JoinPlayer( PlayerNumber pn )
{
	ASSERT( pn >= 0 && pn < NUM_PLAYERS );
	m_bSideIsJoined[pn] = true;
	if( MESSAGEMAN )
		MESSAGEMAN->Broadcast( (Message) (Message_SideJoinedP1 + pn) );
	if( m_MasterPlayerNumber == PLAYER_INVALID )
		m_MasterPlayerNumber = pn;
	if( GetNumSidesJoined() == 1 )
		BeginGame();
}

void GameState::PlayersFinalized()
{
	MemoryCardAccess *pCards = GameStateServices::GetMemoryCards();
	// The card lock doubles as the mark that this has run. With no card access there is no such
	// mark, and each call does the whole work.
	if( pCards && pCards->GetCardsLocked() )
		return;
	if( MESSAGEMAN )
		MESSAGEMAN->Broadcast( Message_PlayersFinalized );
	if( pCards )
		pCards->LockCards();

	// The players' own songs and courses come from their cards, which serve
	// files only while mounted: load them with the profiles.
	if( SONGMAN )
	{
		// Songs and courses of earlier players go before the new ones are loaded.
		SONGMAN->FreeAllLoadedPlayerSongs();
		SONGMAN->FreeAllLoadedPlayerCourses();
	}
	FOREACH_HumanPlayer( pn )
	{
		if( pCards )
			pCards->MountCard( pn, 10 );
		if( PROFILEMAN )
			PROFILEMAN->LoadFirstAvailableProfile( pn );
		if( SONGMAN && PREFSMAN )
		{
			// Each mode has its own preference. In course mode the course setting alone decides,
			// and the songs are loaded ahead of the courses that may use them.
			if( PREFSMAN->m_bSongEdits && !IsCourseMode() )
				SONGMAN->LoadPlayerSongs( pn );
			else if( PREFSMAN->m_bCourseEdits && IsCourseMode() )
			{
				SONGMAN->LoadPlayerSongs( pn );
				SONGMAN->LoadPlayerCourses( pn );
			}
		}
		if( pCards )
			pCards->UnmountCard( pn );
		// The profile is in memory by now, so its settings can be applied with the card already
		// unmounted.
		if( PROFILEMAN && PROFILEMAN->IsPersistentProfile( pn ) )
			LoadCurrentSettingsFromProfile( pn );
	}
	for( int p = 0; p < NUM_PLAYERS; ++p )
		if( !IsHumanPlayer( (PlayerNumber) p ) && THEME && THEME->HasMetric( "Common", "DefaultCpuModifiers" ) )
			ApplyModifiers( p, THEME->GetMetric( "Common", "DefaultCpuModifiers" ) );
}

// Modifiers and difficulties are per player and replace what was there. Sort order, song and
// course are shared and taken only while unset, so the first player whose profile has one decides:
// with a sort from player 1, player 2's is ignored.
void GameState::LoadCurrentSettingsFromProfile( PlayerNumber pn )
{
	const Profile *pProfile = PROFILEMAN->GetProfile( pn );
	CStdString sModifiers;
	if( m_pCurGame && pProfile->GetDefaultModifiers( m_pCurGame->m_szName, sModifiers ) )
	{
		// Only what the profile keeps is replaced; the rest of the options stay.
		m_pPlayerState[pn]->m_PlayerOptions.ResetPersistentFields();
		ApplyModifiers( pn, sModifiers );
	}
	if( m_PreferredSortOrder == SORT_INVALID && pProfile->m_SortOrder != SORT_INVALID )
		m_PreferredSortOrder = pProfile->m_SortOrder;
	if( pProfile->m_LastDifficulty != DIFFICULTY_INVALID )
		m_PreferredDifficulty[pn].Set( pProfile->m_LastDifficulty );
	if( pProfile->m_LastCourseDifficulty != COURSE_DIFFICULTY_INVALID )
		m_PreferredCourseDifficulty[pn].Set( pProfile->m_LastCourseDifficulty );
	if( m_pPreferredSong == nullptr && pProfile->m_lastSong.IsValid() )
		m_pPreferredSong = pProfile->m_lastSong.ToSong();
	if( m_pPreferredCourse == nullptr && pProfile->m_lastCourse.IsValid() )
		m_pPreferredCourse = pProfile->m_lastCourse.ToCourse();
}

// The reverse of LoadCurrentSettingsFromProfile. Unset values are skipped so that they don't erase
// what the profile remembers from an earlier game. Changes the profile in memory only; writing it
// out is left to the save.
void GameState::SaveCurrentSettingsIntoProfile( PlayerNumber pn )
{
	if( !PROFILEMAN || !PROFILEMAN->IsPersistentProfile( pn ) || m_bDemonstrationOrJukebox )
		return;
	Profile *pProfile = PROFILEMAN->GetProfile( pn );
	if( m_pCurGame )
		pProfile->SetDefaultModifiers( m_pCurGame->m_szName, m_pPlayerState[pn]->m_PlayerOptions.GetPersistentString() );
	// Only the song sorts are a lasting choice; the course and menu sorts
	// follow the play mode.
	if( m_PreferredSortOrder >= SORT_PREFERRED && m_PreferredSortOrder <= SORT_CHALLENGE_METER )
		pProfile->m_SortOrder = m_PreferredSortOrder;
	if( m_PreferredDifficulty[pn].Get() != DIFFICULTY_INVALID )
		pProfile->m_LastDifficulty = m_PreferredDifficulty[pn].Get();
	if( m_PreferredCourseDifficulty[pn].Get() != COURSE_DIFFICULTY_INVALID )
		pProfile->m_LastCourseDifficulty = m_PreferredCourseDifficulty[pn].Get();
	if( m_pPreferredSong )
		pProfile->m_lastSong.FromSong( m_pPreferredSong );
	if( m_pPreferredCourse )
		pProfile->m_lastCourse.FromCourse( m_pPreferredCourse );
}

// Opens a stage. FinishStage goes first so that a stage left open is committed before its
// statistics are reset, and so that the stage index has moved on when the reset chooses where the
// combo comes from.
void GameState::BeginStage()
{
	if( m_bDemonstrationOrJukebox )
		return;
	if( m_iNumStagesOfThisSong != 0 )
		LOG->Warn( "XXX: m_iNumStagesOfThisSong == %i?", m_iNumStagesOfThisSong );
	FinishStage();
	ResetStageStatistics();
	m_iNumStagesOfThisSong = GetNumStagesForCurrentSong();
	ASSERT( m_iNumStagesOfThisSong != -1 );
}

void GameState::FinishStage()
{
	// Zero means no stage is open, so a second call in a row changes nothing.
	if( m_iNumStagesOfThisSong == 0 )
		return;
	CommitStageStats();
	// Cleared again so that the next stage's results can be committed.
	m_bStatsCommitted = false;
	ASSERT( m_iNumStagesOfThisSong >= 1 && m_iNumStagesOfThisSong <= 3 );
	const int iOldStageIndex = m_iCurrentStageIndex;
	// A long song counts as several stages: from index 1, a song worth 2 leads to index 3.
	m_iCurrentStageIndex += m_iNumStagesOfThisSong;
	m_iNumStagesOfThisSong = 0;

	if( m_bDemonstrationOrJukebox || !IsEventMode() )
		return;
	// Integer division finds a crossed multiple of three even when a long song jumps over it. From
	// 2 to 4 the quotient goes from 0 to 1 and profiles are saved; from 3 to 4 it stays 1 and they
	// are not.
	if( iOldStageIndex / 3 < m_iCurrentStageIndex / 3 )
	{
		LOG->Trace( "Played %i stages; saving profiles ...", 3 );
		if( PROFILEMAN )
		{
			PROFILEMAN->SaveMachineProfile();
			FOREACH_HumanPlayer( pn )
				if( PROFILEMAN->IsPersistentProfile( pn ) )
					PROFILEMAN->SaveProfile( pn );
		}
	}
}

// May be called before FinishStage, which calls it again; the flag makes the results of a stage
// count once. Demonstrations and the jukebox commit nothing.
void GameState::CommitStageStats()
{
	if( m_bStatsCommitted || m_bDemonstrationOrJukebox )
		return;
	m_bStatsCommitted = true;
	if( STATSMAN )
		STATSMAN->CommitStatsToProfiles();
}

// Closes the game and saves everything. It returns early when nobody has played a stage, and the
// start time is cleared at the end, so the call made by Reset after an earlier EndGame adds no
// second play.
void GameState::EndGame()
{
	LOG->Trace( "GameState::EndGame" );
	if( m_bDemonstrationOrJukebox || m_timeGameStarted.IsZero() || !STATSMAN || STATSMAN->GetStagesPlayed() == 0 )
		return;
	// Commits a stage still open, so its results are in the profiles before they are saved below.
	FinishStage();

	const int iPlaySeconds = std::max( 0, (int) m_timeGameStarted.Ago() );
	if( PROFILEMAN )
	{
		std::vector<Profile *> vpProfiles( 1, PROFILEMAN->GetMachineProfile() );
		FOREACH_HumanPlayer( pn )
			if( PROFILEMAN->IsPersistentProfile( pn ) )
				vpProfiles.push_back( PROFILEMAN->GetProfile( pn ) );
		for( Profile *p: vpProfiles )
		{
			p->m_iTotalPlaySeconds += iPlaySeconds;
			++p->m_iTotalPlays;
		}
	}
	if( GameStateServices::Flow().WriteBookkeeping )
		GameStateServices::Flow().WriteBookkeeping();

	FOREACH_HumanPlayer( pn )
	{
		if( !PROFILEMAN || !PROFILEMAN->IsPersistentProfile( pn ) )
			continue;
		MemoryCardAccess *pCards = GameStateServices::GetMemoryCards();
		// Asked before the profile is unloaded, and remembered so that the unmount matches the
		// mount.
		const bool bCard = pCards && PROFILEMAN->ProfileWasLoadedFromMemoryCard( pn );
		if( bCard )
			pCards->MountCard( pn, 10 );
		PROFILEMAN->SaveProfile( pn );
		if( bCard )
			pCards->UnmountCard( pn );
		// Unloaded only after the save; the totals added above would be lost otherwise.
		PROFILEMAN->UnloadProfile( pn );
	}
	if( PROFILEMAN )
		PROFILEMAN->SaveMachineProfile();
	FreeCardSongs();
	m_timeGameStarted.SetZero();
}

// Frees the songs that came with players and drops pointers to them. Courses and steps held
// elsewhere are not looked at here.
void GameState::FreeCardSongs()
{
	if( !SONGMAN )
		return;
	SONGMAN->FreeAllLoadedPlayerSongs();
	const std::vector<Song *> &vpSongs = SONGMAN->GetAllSongs();
	// Only compares addresses, because a song that is gone must not be dereferenced. Null does not
	// count as gone.
	auto Gone = [&vpSongs]( const Song *p ) { return p && std::find( vpSongs.begin(), vpSongs.end(), p ) == vpSongs.end(); };
	if( Gone( m_pCurSong.Get() ) )
	{
		// Steps belong to their song, so they are dropped together with it.
		m_pCurSong.Set( nullptr );
		for( int p = 0; p < NUM_PLAYERS; ++p )
			m_pCurSteps[p].Set( nullptr );
	}
	if( Gone( m_pPreferredSong ) )
		m_pPreferredSong = nullptr;
}

// The per-frame step. Attacks follow the music time last set by UpdateSongPosition, so that should
// be current when this runs.
void GameState::Update( float fDeltaSeconds )
{
	// Other threads read this copy. Relaxed order is enough for a lone number but promises nothing
	// about the other fields.
	m_fSongBeatForThreads.store( m_fSongBeat, std::memory_order_relaxed );
	if( PREFSMAN && PREFSMAN->m_bHBTConnected.Get() )
		GameStateServices::RestartPadsIfAsked();
	for( int i = 0; i < NUM_MULTI_PLAYERS; ++i )
	{
		PlayerState *ps = m_pPlayerState[i];
		if( ps->m_bAwake )
			ps->Update( fDeltaSeconds );
		// Both flags describe this update alone, so they are cleared before the attacks are
		// checked.
		ps->m_bAttackBeganThisUpdate = false;
		ps->m_bAttackEndedThisUpdate = false;
		bool bRebuild = false;
		for( Attack &attack: ps->m_ActiveAttacks )
		{
			ASSERT( attack.fStartSecond != -1 );
			// Both ends are exclusive: an attack that starts at 10 with 5 seconds runs while the
			// music is after 10 and before 15. Global attacks ignore the time.
			const bool bShouldBeOn = attack.bGlobal ||
				(m_fMusicSeconds > attack.fStartSecond && m_fMusicSeconds < attack.fStartSecond + attack.fSecsRemaining);
			if( bShouldBeOn == attack.bOn )
				continue;
			(bShouldBeOn ? ps->m_bAttackBeganThisUpdate : ps->m_bAttackEndedThisUpdate) = true;
			attack.bOn = bShouldBeOn;
			bRebuild = true;
		}
		// Done once after the loop, however many attacks changed, so the options are built from
		// the final set.
		if( bRebuild )
			RebuildPlayerOptionsFromActiveAttacks( i );
		if( ps->m_fSecondsUntilAttacksPhasedOut > 0 )
			ps->m_fSecondsUntilAttacksPhasedOut = std::max( 0.f, ps->m_fSecondsUntilAttacksPhasedOut - fDeltaSeconds );
	}
	for( int p = 0; p < NUM_PLAYERS; ++p )
		if( !m_bGoalComplete[p] && IsGoalComplete( (PlayerNumber) p ) )
		{
			// Keeps the message to one per stage; ResetStageStatistics clears it.
			m_bGoalComplete[p] = true;
			if( MESSAGEMAN )
				MESSAGEMAN->Broadcast( (Message) (Message_GoalCompleteP1 + p) );
		}
	if( !m_sDelayedGameCommand.empty() )
	{
		// Copied and cleared before it runs. A command that queues another then keeps it for the
		// next update instead of having it wiped here.
		const CStdString s = m_sDelayedGameCommand;
		m_sDelayedGameCommand = "";
		ApplyGameCommand( s );
	}
}

void GameState::ResetMusicStatistics()
{
	m_fMusicSeconds = 0;
	m_fReadingSeconds = 0;
	m_ReadingStamp.SetZero();
	m_fSongBeat = 0;
	m_fSongBeatForThreads.store( 0, std::memory_order_relaxed );
	m_fMusicSecondsVisible = 0;
	m_fSongBeatVisible = 0;
	m_fLightSongBeat = 0;
	m_fCurBPS = 10;
	m_bFreeze = false;
	m_bPastHereWeGo = false;
	GameStateServices::SetMusicClock( 0, 0 );
}

void GameState::ResetStageStatistics()
{
	StageStats old;
	if( STATSMAN )
	{
		// Saved before the reset, since the combo may have to be carried over from it.
		old = STATSMAN->m_CurStageStats;
		STATSMAN->ResetCurStageStats();
		if( PREFSMAN && PREFSMAN->m_bComboContinuesBetweenSongs.Get() )
			for( int p = 0; p < NUM_PLAYERS; ++p )
			{
				int &iCombo = STATSMAN->m_CurStageStats.m_player[p].iCurCombo;
				// On the first stage the combo continues from the player's profile, on later ones
				// from the stage just played. With a combo of 120 at the end of stage one, stage
				// two starts at 120.
				if( m_iCurrentStageIndex != 0 )
					iCombo = old.m_player[p].iCurCombo;
				else if( PROFILEMAN )
					iCombo = PROFILEMAN->GetProfile( (PlayerNumber) p )->m_iCurrentCombo;
			}
	}
	RemoveAllActiveAttacks();
	RemoveAllInventory();
	m_fBattleOpponentHealth = 1;
	m_fTugLifePercentP1 = 0.5f;
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		PlayerState *ps = m_pPlayerState[p];
		ps->m_fSuperMeter = 0;
		ps->m_HealthState = HEALTH_ALIVE;
		ps->m_iLastPositiveSumOfAttackLevels = 0;
		ps->m_fSecondsUntilAttacksPhasedOut = 0;
		m_bGoalComplete[p] = false;
	}
	m_iStageSeed = rand();
	ResetSyncBaseline();
}

// Copies the timing by value, so later changes to the song's timing leave the baseline as it was.
void GameState::ResetSyncBaseline()
{
	if( m_pCurSong.Get() )
		*m_pTimingDataOriginal = m_pCurSong.Get()->m_Timing;
	else
		*m_pTimingDataOriginal = TimingData();
	m_fGlobalOffsetSecondsBaseline = PREFSMAN ? PREFSMAN->m_fGlobalOffsetSeconds.Get() : 0;
}

// Extends the last reading by the time passed, scaled by the music rate: a reading of 30 seconds,
// asked half a second later at rate 1.5, gives 30.75.
double GameState::GetSongSecondsAt( const RageTimer &when ) const
{
	return m_fReadingSeconds + when.SecondsSince( m_ReadingStamp ) * m_fReadingRate;
}

void GameState::UpdateSongPosition( float fPositionSeconds, const TimingData &timing )
{
	UpdateSongPosition( fPositionSeconds, timing, RageTimer() );
}

void GameState::UpdateSongPosition( float fPositionSeconds, const TimingData &timing, const RageTimer &timestamp )
{
	UpdateSongPosition( fPositionSeconds, timing, timestamp, fPositionSeconds, timestamp );
}

void GameState::UpdateSongPosition( float fPositionSeconds, const TimingData &timing, const RageTimer &timestamp,
	double fMusicReadingSeconds, const RageTimer &readingStamp )
{
	// A zero timestamp stands for now. This must be settled first, because the reading stamp falls
	// back on it below.
	if( !timestamp.IsZero() )
		m_LastBeatUpdate = timestamp;
	else
		m_LastBeatUpdate.Touch();
	m_fReadingSeconds = fMusicReadingSeconds;
	m_ReadingStamp = readingStamp.IsZero() ? m_LastBeatUpdate : readingStamp;
	// Kept with the reading, so that GetSongSecondsAt uses the rate that applied when it was
	// taken.
	m_fReadingRate = m_SongOptions.m_fMusicRate;
	timing.GetBeatAndBPSFromElapsedTime( fPositionSeconds, m_fSongBeat, m_fCurBPS, m_bFreeze );
	m_fMusicSeconds = fPositionSeconds;
	const float fAhead = PREFSMAN ? PREFSMAN->m_fLightsAheadSeconds.Get() : 0.05f;
	// Lights look ahead of the music: at 20 seconds with the fallback of 0.05, they get the beat
	// at 20.05.
	m_fLightSongBeat = timing.GetBeatFromElapsedTime( fPositionSeconds + fAhead );
	// Drawing lags by the set delay: at 20 seconds with a delay of 0.02, the visible time is
	// 19.98. The visible beat is worked out from that time, so tempo changes and stops are
	// respected.
	m_fMusicSecondsVisible = fPositionSeconds - (PREFSMAN ? PREFSMAN->m_fVisualDelaySeconds.Get() : 0);
	m_fSongBeatVisible = timing.GetBeatFromElapsedTime( m_fMusicSecondsVisible );
	// Published here too, so other threads need not wait for the next Update.
	m_fSongBeatForThreads.store( m_fSongBeat, std::memory_order_relaxed );
	GameStateServices::SetMusicClock( m_fMusicSecondsVisible, m_fSongBeatVisible );
}
