/*
 * Chooses something to play and runs the gameplay screen on it unattended. Init calls ChooseSong
 * first, which leaves the song, steps and perhaps a course with its trails in GAMESTATE, and then
 * starts ScreenGameplay on that state. InitSongQueues cuts the gameplay queues down to the chosen
 * song. A skip and the song's end share SM_NotesEnded, which starts the fade; the message sent
 * after the fade opens a fresh jukebox. m_bHasSong records whether the choice succeeded and guards
 * both the start of play and the skip.
 */
#include "core/global.h"
#include "menus/ScreenJukebox.h"
#include "charts/Steps.h"
#include "charts/Style.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RandomGenerator.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "gamestate/StatsManager.h"
#include "gamestate/UnlockManager.h"
#include "menus/ScreenAttract.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "themes/CommonMetrics.h"
#include "themes/ThemeManager.h"
#include <cstdlib>

REGISTER_SCREEN_CLASS( ScreenJukebox );

AutoScreenMessage( SM_NotesEnded );
static const ScreenMessage SM_GoToNextScreen = SM_ToNextScreen;

// One callback shared by the whole program: setting another replaces it, and an empty function
// turns the reporting off.
static ScreenJukebox::ChoiceLogFn g_ChoiceLog;

void ScreenJukebox::SetChoiceLogFn( ChoiceLogFn fn )
{
	g_ChoiceLog = std::move( fn );
}

static void LogChoice( const CStdString &s )
{
	if( LOG )
		LOG->Trace( "ScreenJukebox: %s", s.c_str() );
	if( g_ChoiceLog )
		g_ChoiceLog( s );
}

ScreenJukebox::ScreenJukebox( const CStdString &sName ):
	ScreenGameplay( sName )
{
}

// Whether the course's modifiers may be shown over the song: its first fixed
// entry of the song has attacks, none of which hides the notes unless
// advanced modifiers are allowed.
static bool CourseQualifies( const Course *pCourse, const Song *pSong, bool bAllowAdvanced )
{
	const CourseEntry *pEntry = nullptr;
	// The first entry with this song decides alone; a later entry of the same song is not looked
	// at.
	for( const CourseEntry &e: pCourse->m_vEntries )
		if( e.m_pSong == pSong )
		{
			pEntry = &e;
			break;
		}
	if( pEntry == nullptr || pEntry->m_Attacks.empty() )
		return false;
	if( bAllowAdvanced )
		return true;
	std::vector<CStdString> asModifiers;
	for( const Attack &a: pEntry->m_Attacks )
		asModifiers.push_back( a.sModifiers );
	// The entry's own modifiers can hide the notes as well as its attacks can, so both go through
	// the same test.
	if( !pEntry->m_sModifiers.empty() )
		asModifiers.push_back( pEntry->m_sModifiers );
	// Taken by value because the text is lowered for the search. The match is on any part of the
	// string: "50% Dark" becomes "50% dark" and rules the course out.
	for( CStdString s: asModifiers )
	{
		s.MakeLower();
		if( s.find( "dark" ) != CStdString::npos || s.find( "stealth" ) != CStdString::npos )
			return false;
	}
	return true;
}

bool ScreenJukebox::ChooseSong()
{
	// A song or course of an earlier stage must not be played again here.
	GAMESTATE->m_pCurSong.Set( nullptr );
	GAMESTATE->m_pCurCourse.Set( nullptr );
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		GAMESTATE->m_pCurSteps[p].Set( nullptr );
		GAMESTATE->m_pCurTrail[p].Set( nullptr );
	}

	std::vector<Song *> vSongs;
	// A course titled like the current theme serves as the playlist. Entries without a fixed song
	// are passed over, and a song listed twice is entered twice, so it is drawn twice as often.
	// When this yields nothing, the preferred group or all music is used.
	if( const Course *pCourse = SONGMAN->FindCourseByTitle( THEME->GetCurThemeName() ) )
		for( const CourseEntry &e: pCourse->m_vEntries )
			if( e.m_pSong )
				vSongs.push_back( e.m_pSong );
	if( vSongs.empty() )
		SONGMAN->GetSongs( vSongs, GAMESTATE->m_sPreferredSongGroup.empty() ? CStdString( GROUP_ALL_MUSIC ) : GAMESTATE->m_sPreferredSongGroup );
	if( vSongs.empty() )
	{
		LogChoice( "no candidate songs" );
		return false;
	}

	std::vector<Difficulty> vDifficulties;
	// A demonstration takes its difficulties from the theme; otherwise player 1's preferred
	// difficulty is the sole candidate, and with none set the whole range from beginner to edit is
	// open.
	if( m_bDemonstration )
	{
		ThemeMetricDifficultiesToShow DIFFICULTIES_TO_SHOW( GetName(), "DifficultiesToShow" );
		vDifficulties = DIFFICULTIES_TO_SHOW.GetValue();
	}
	else if( GAMESTATE->m_PreferredDifficulty[PLAYER_1] != DIFFICULTY_INVALID )
		vDifficulties.push_back( GAMESTATE->m_PreferredDifficulty[PLAYER_1] );
	else
		for( int d = DIFFICULTY_BEGINNER; d <= DIFFICULTY_EDIT; ++d )
			vDifficulties.push_back( (Difficulty) d );
	if( vDifficulties.empty() )
	{
		LogChoice( "no difficulties to show" );
		return false;
	}

	const StepsType st = GAMESTATE->GetCurrentStyle()->m_StepsType;
	Song *pSong = nullptr;
	Steps *pSteps = nullptr;
	// Songs are drawn with replacement, so one may be tried repeatedly. The limit ends the search
	// when no candidate can pass; pSteps stays null until one does.
	for( int i = 0; i < 1000 && pSteps == nullptr; ++i )
	{
		Song *pTry = vSongs[rand() % vSongs.size()];
		const CStdString sTitle = pTry->GetDisplayMainTitle();
		if( !pTry->HasMusic() )
		{
			LogChoice( "rejected \"" + sTitle + "\": no music" );
			continue;
		}
		if( UNLOCKMAN && UNLOCKMAN->SongIsLocked( pTry ) )
		{
			LogChoice( "rejected \"" + sTitle + "\": locked" );
			continue;
		}
		if( !pTry->IsShownInList() )
		{
			LogChoice( "rejected \"" + sTitle + "\": not shown in lists" );
			continue;
		}
		// Drawn anew on each try, so a song refused for lacking one difficulty can still pass
		// later with another.
		const Difficulty dc = vDifficulties[rand() % vDifficulties.size()];
		Steps *pTrySteps = pTry->GetStepsByDifficulty( st, dc );
		if( pTrySteps == nullptr )
		{
			LogChoice( "rejected \"" + sTitle + "\": no " + DifficultyToString( dc ) + " steps" );
			continue;
		}
		if( pTrySteps->IsAutogen() && !PREFSMAN->m_bAutogenSteps )
		{
			LogChoice( "rejected \"" + sTitle + "\": " + DifficultyToString( dc ) + " steps are generated" );
			continue;
		}
		pSong = pTry;
		pSteps = pTrySteps;
	}
	if( pSteps == nullptr )
	{
		LogChoice( "no playable song after 1000 tries" );
		return false;
	}

	GAMESTATE->m_pCurSong.Set( pSong );
	GAMESTATE->ResetSyncBaseline();
	// Both sides get the same steps, whichever of them is enabled.
	for( int p = 0; p < NUM_PLAYERS; ++p )
		GAMESTATE->m_pCurSteps[p].Set( pSteps );
	LogChoice( "song \"" + pSong->GetDisplayMainTitle() + "\", steps " + DifficultyToString( pSteps->GetDifficulty() ) );

	// "<" so that a probability of 0 never shows a course and 1 always does.
	const float fShowCourse = THEME->GetMetricF( GetName(), "ShowCourseModifiersProbability" );
	if( RandomFloat( 0, 1 ) < fShowCourse )
	{
		const bool bAllowAdvanced = THEME->GetMetricB( GetName(), "AllowAdvancedModifiers" );
		std::vector<Course *> vAll, vCourses;
		SONGMAN->GetAllCourses( vAll, false );
		// A course without a trail in this style could not set both players'
		// trails, so it never qualifies.
		for( Course *pCourse: vAll )
			if( CourseQualifies( pCourse, pSong, bAllowAdvanced ) && pCourse->GetTrail( st, COURSE_DIFFICULTY_REGULAR ) != nullptr )
				vCourses.push_back( pCourse );
		// With no qualifying course the chosen song simply plays without one.
		if( !vCourses.empty() )
		{
			Course *pCourse = vCourses[rand() % vCourses.size()];
			GAMESTATE->m_PlayMode = pCourse->GetPlayMode();
			GAMESTATE->m_pCurCourse.Set( pCourse );
			// Not null here: the filter above admitted only courses that have this trail.
			Trail *pTrail = pCourse->GetTrail( st, COURSE_DIFFICULTY_REGULAR );
			for( int p = 0; p < NUM_PLAYERS; ++p )
				GAMESTATE->m_pCurTrail[p].Set( pTrail );
			LogChoice( "course \"" + pCourse->GetDisplayFullTitle() + "\"" );
		}
	}
	if( GAMESTATE->m_pCurCourse.Get() == nullptr )
		LogChoice( "no course" );
	return true;
}

void ScreenJukebox::Init()
{
	m_bHasSong = false;
	if( GAMESTATE->GetCurrentStyle() == nullptr )
	{
		// A screen before this one chooses the style; without one the screen
		// stays empty until a player leaves.
		if( LOG )
			LOG->Warn( "ScreenJukebox: no style" );
		GAMESTATE->m_pCurSong.Set( nullptr );
		GAMESTATE->m_pCurCourse.Set( nullptr );
	}
	else
	{
		// Set before the choice, because ChooseSong replaces it with the course's own play mode
		// when it picks one.
		GAMESTATE->m_PlayMode = PLAY_MODE_REGULAR;
		m_bHasSong = ChooseSong();
		if( !m_bHasSong && LOG )
			LOG->Warn( "ScreenJukebox: no playable song" );
	}

	GAMESTATE->m_MasterPlayerNumber = PLAYER_1;
	FOREACH_EnabledPlayer( pn )
		STATSMAN->m_CurStageStats.m_player[pn].iCurCombo = 0;
	GAMESTATE->m_SongOptions.Init();
	GAMESTATE->m_SongOptions.FromString( PREFSMAN->m_sDefaultModifiers );
	// Follows the default modifiers so that nothing in their string can turn failing back on.
	GAMESTATE->m_SongOptions.m_FailType = SongOptions::FAIL_OFF;
	// Must be set before ScreenGameplay::Init, so that the base screen already starts up in this
	// state.
	GAMESTATE->m_bDemonstrationOrJukebox = true;

	ScreenGameplay::Init();

	// Without a song the gameplay screen shows its base only; leaving for a
	// new jukebox would fail the same way on every frame, so it stays.
	if( !m_bHasSong )
		return;
	// Drops the messages still queued from the base Init, then marks the song as under way, which
	// leaves out the intro.
	ClearMessageQueue();
	GAMESTATE->m_bPastHereWeGo = true;
	SetPlayState( PLAYSTATE_PLAYING );
}

void ScreenJukebox::InitSongQueues()
{
	ScreenGameplay::InitSongQueues();
	// Exactly the current song, with the modifiers its course entry gives.
	const auto it = std::find( m_apSongsQueue.begin(), m_apSongsQueue.end(), GAMESTATE->m_pCurSong.Get() );
	if( it == m_apSongsQueue.end() )
		return;
	// The queues run in parallel, so one index picks the song, its steps and its modifiers. With
	// the song at index 2 of 5, each queue longer than 2 shrinks to its third element; a shorter
	// one is left as it is.
	const size_t iKeep = it - m_apSongsQueue.begin();
	auto Keep = [iKeep]( auto &v ) {
		if( iKeep < v.size() )
			v = { v[iKeep] };
	};
	Keep( m_apSongsQueue );
	FOREACH_EnabledPlayer( pn )
		Keep( m_vpStepsQueue[pn] );
	// Slots are dealt to the players in turn, so slot i belongs to player i % NUM_PLAYERS.
	for( int i = 0; i < NUM_SLOTS; ++i )
		if( GAMESTATE->IsPlayerEnabled( (PlayerNumber) ( i % NUM_PLAYERS ) ) )
			Keep( m_asModifiersQueue[i] );
}

void ScreenJukebox::Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI )
{
	if( type != IET_FIRST_PRESS )
		return;
	if( MenuI.IsValid() && ( MenuI.button == MENU_BUTTON_LEFT || MenuI.button == MENU_BUTTON_RIGHT ) )
	{
		// Skips the song; with none there is nothing to skip.
		if( m_bHasSong )
			SCREENMAN->PostMessageToTopScreen( SM_NotesEnded, 0 );
		return;
	}
	ScreenAttract::AttractInput( DeviceI, type, GameI, MenuI, StyleI, this );
}

void ScreenJukebox::HandleScreenMessage( ScreenMessage sm )
{
	if( sm == SM_NotesEnded )
	{
		// A skip can arrive along with the song's real end; once the fade runs or is over, further
		// ones are ignored.
		if( !m_Out.IsTransitioning() && !m_Out.IsFinished() )
			StartTransitioning( SM_GoToNextScreen );
	}
	else if( sm == SM_GoToNextScreen )
	{
		StopMusic();
		SCREENMAN->SetNewScreen( "ScreenJukebox" );
	}
	else if( sm == SM_GoToStartScreen )
	{
		ScreenAttract::GoToStartScreen( GetName() );
		ScreenGameplay::HandleScreenMessage( sm );
	}
	else
		ScreenGameplay::HandleScreenMessage( sm );
}
