/*
 * Counts updates and, on the second, reloads the library in one blocking call before asking for
 * the next screen. Around that call the game state's selections are turned into keys, cleared, and
 * looked up again in the new library. The loading window made in Init writes progress into the
 * text actor and redraws the screen from within the reload.
 */
#include "core/global.h"
#include "engine/ScreenReloadSongs.h"
#include "engine/ScreenHooks.h"
#include "engine/ScreenManager.h"
#include "engine/ScreenReloadSongsLoadingWindow.h"
#include "songs/CourseKey.h"
#include "songs/Song.h"
#include "songs/SongKey.h"
#include "songs/SongLibrary.h"
#include "songs/StepsKey.h"
#include "songs/TrailKey.h"
#include "themes/ScreenDimensions.h"
#include "themes/ThemeManager.h"

REGISTER_SCREEN_CLASS( ScreenReloadSongs );

ScreenReloadSongs::ScreenReloadSongs( const CStdString &sName ):
	Screen( sName )
{
}

ScreenReloadSongs::~ScreenReloadSongs()
{
	// The loading window points at the text without owning it, so it goes first; the text leaves
	// the child list before it is deleted.
	delete m_pLoadingWindow;
	RemoveAllChildren();
	delete m_pText;
}

void ScreenReloadSongs::Init()
{
	Screen::Init();
	m_iUpdates = 0;
	m_pText = SCREENHOOKS().NewText( THEME->GetPathF( "Common normal" ) );
	m_pText->SetXY( ScreenDimensions::GetScreenWidth() / 2, ScreenDimensions::GetScreenHeight() / 2 );
	AddChild( m_pText );
	m_pLoadingWindow = new ScreenReloadSongsLoadingWindow( m_pText );
}

void ScreenReloadSongs::Update( float fDeltaTime )
{
	Screen::Update( fDeltaTime );
	++m_iUpdates;
	// Testing for exactly 2 makes the reload run once, even if more updates follow before the
	// screen is replaced.
	if( m_iUpdates != 2 )
		return;
	ReloadSongs();
	SCREENMAN->SetNewScreen( THEME->GetMetric( GetName(), "NextScreen" ) );
}

namespace
{
// Matches by song directory, as pointers from before the reload no longer mean anything. An
// invalid key or a vanished directory gives null.
Song *FindSong( const SongKey &key )
{
	if( !key.IsValid() )
		return nullptr;
	for( Song *p: SongLibrary::Get().GetAllSongs() )
		if( p->GetSongDir() == key.GetSongDir() )
			return p;
	return nullptr;
}
}

void ScreenReloadSongs::ReloadSongs()
{
	ScreenHooks &hooks = SCREENHOOKS();
	if( !hooks.ReloadSongs )
		return;
	const bool bGameState = hooks.GetGameStateSongs && hooks.SetGameStateSongs;

	// The reload frees every song, chart, course and trail: the game state
	// keeps lasting keys over it instead of pointers, and finds the new
	// copies afterwards (null for what is gone).
	GameStateSongs before;
	if( bGameState )
		hooks.GetGameStateSongs( before );
	SongKey curSong, prefSong;
	curSong.FromSong( before.pCurSong );
	prefSong.FromSong( before.pPreferredSong );
	StepsKey steps[NUM_PLAYERS];
	TrailKey trails[NUM_PLAYERS];
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		steps[p].FromSteps( before.pCurSteps[p] );
		trails[p].FromTrail( before.pCurTrail[p] );
	}
	CourseKey curCourse, prefCourse;
	curCourse.FromCourse( before.pCurCourse );
	prefCourse.FromCourse( before.pPreferredCourse );
	// Cleared before the reload because the loading window draws screens during it, and they must
	// not find pointers to freed songs.
	if( bGameState )
		hooks.SetGameStateSongs( GameStateSongs() );

	hooks.ReloadSongs( m_pLoadingWindow );
	// Must come before the ToSteps calls below, so that they search the reloaded charts.
	StepsKey::ClearCache();

	if( !bGameState )
		return;
	auto FindCourse = [&hooks]( const CourseKey &key ) -> Course * {
		if( !key.IsValid() || !hooks.FindCourse )
			return nullptr;
		return hooks.FindCourse( key );
	};
	GameStateSongs after;
	after.pCurSong = FindSong( curSong );
	after.pPreferredSong = FindSong( prefSong );
	after.pCurCourse = FindCourse( curCourse );
	after.pPreferredCourse = FindCourse( prefCourse );
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		// Charts are looked up only within a song that was found again, and trails only within
		// such a course.
		if( after.pCurSong && steps[p].IsValid() )
			after.pCurSteps[p] = steps[p].ToSteps( after.pCurSong );
		if( after.pCurCourse && trails[p].IsValid() )
			after.pCurTrail[p] = trails[p].ToTrail( after.pCurCourse, true );
	}
	hooks.SetGameStateSongs( after );
}
