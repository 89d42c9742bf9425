/*
 * Runs the current song, or a clock if it has no music, and blinks cabinet and button lamps from
 * note charts. The first Update checks that there is a song and steps, loads the charts and starts
 * the sound; if something is missing it leaves instead. Each frame then stores the song position
 * in GAMESTATE before UpdateLights reads it, and UpdateLights handles the rows between the last
 * one crossed and the current one. The last crossed row and the trace hook are globals that
 * outlive a screen.
 */
#include "core/global.h"
#include "arcade/ScreenPlayLights.h"
#include "charts/Game.h"
#include "charts/GameManager.h"
#include "charts/NoteDataUtil.h"
#include "charts/Steps.h"
#include "charts/Style.h"
#include "config/Preference.h"
#include "core/RageLog.h"
#include "core/RageTimer.h"
#include "core/RageUtil.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "input/LightsManager.h"
#include "songs/Song.h"
#include "sound/GameSoundManager.h"
#include "themes/MessageManager.h"
#include "themes/ThemeManager.h"
#include <cmath>

REGISTER_SCREEN_CLASS( ScreenPlayLights );

AutoScreenMessage( SM_LightsEnded );

namespace
{
// Shared between visits, like the rows a stage has reached: the first frame
// of a new visit may find nothing, after which it follows the music.
int g_iLastRowCrossed = 0;
// Optional hook: when set, it gets a line of text for each broadcast and each blink.
ScreenPlayLights::TraceFn g_pTrace = nullptr;

// The valid difficulties of "LightsStepsDifficulty", in order: a piece that
// names none is skipped and the next takes its place.
std::vector<Difficulty> LightsDifficulties()
{
	// The built-in list applies only when no preference of that name is registered.
	const IPreference *pPref = IPreference::GetPreferenceByName( "LightsStepsDifficulty" );
	const CStdString sValue = pPref ? pPref->ToString() : CStdString( "hard,medium" );
	std::vector<CStdString> as;
	split( sValue, ",", as, true );
	std::vector<Difficulty> v;
	for( const CStdString &s: as )
	{
		const Difficulty dc = StringToDifficulty( s );
		if( dc == DIFFICULTY_INVALID )
		{
			if( LOG )
				LOG->Warn( "LightsStepsDifficulty: \"%s\" is no difficulty and is skipped", s.c_str() );
			continue;
		}
		v.push_back( dc );
	}
	return v;
}
}

void ScreenPlayLights::SetTraceFn( TraceFn pfn )
{
	g_pTrace = pfn;
}

ScreenPlayLights::ScreenPlayLights( const CStdString &sName ): ScreenWithMenuElements( sName )
{
	LOG->Trace( "ScreenPlayLights::ScreenPlayLights()" );
}

ScreenPlayLights::~ScreenPlayLights()
{
	LOG->Trace( "ScreenPlayLights::~ScreenPlayLights()" );
	m_soundMusic.StopPlaying();
}

// Two seconds after the last beat, but at least half a second before the music ends. With the last
// beat at 100 s, music of 120 s gives 102, and music of 101 s gives 100.5.
float ScreenPlayLights::GetEndSeconds( const Song &song )
{
	float fEnd = song.GetElapsedTimeFromBeat( song.m_fLastBeat ) + 2;
	if( fEnd > song.GetMusicLengthSeconds() - 0.5f )
		fEnd = song.GetMusicLengthSeconds() - 0.5f;
	else if( fEnd < 1 )
		fEnd = 1;
	return fEnd;
}

void ScreenPlayLights::Update( float fDeltaTime )
{
	const Song *pSong = GAMESTATE->m_pCurSong;
	if( IsFirstUpdate() )
	{
		// Nothing to play: say so and go back rather than show dark lamps.
		CStdString sProblem;
		if( pSong == nullptr )
			sProblem = "there is no current song";
		// Only the first problem found is kept, so a missing song isn't overwritten by a missing
		// chart.
		FOREACH_EnabledPlayer( pn )
			if( sProblem.empty() && GAMESTATE->m_pCurSteps[pn].Get() == nullptr )
				sProblem = ssprintf( "player %d has no current steps", pn + 1 );
		if( !sProblem.empty() )
		{
			LOG->Warn( "ScreenPlayLights: %s; leaving", sProblem.c_str() );
			// Stays set, so later frames before the switch skip the code below that dereferences
			// the song.
			m_bLeaving = true;
			SCREENMAN->SetNewScreen( THEME->GetMetric( m_sName, "PrevScreen" ) );
		}
		else
		{
			// Must come before LoadLights, which replaces this mode when it builds the lights from
			// a single chart.
			if( LIGHTSMAN )
				LIGHTSMAN->SetLightsMode( LIGHTSMODE_GAMEPLAY );
			LoadLights();
			// A song without music plays its lights by the clock.
			m_MusicStart.Touch();
			if( !pSong->m_sMusicFile.empty() )
			{
				m_soundMusic.Load( pSong->GetMusicPath() );
				m_soundMusic.StartPlaying();
			}
		}
	}
	if( m_bLeaving )
	{
		Screen::Update( fDeltaTime );
		return;
	}

	// The end test and the lights both read what this call stores, so it has to come first.
	UpdateSongPosition( fDeltaTime );
	if( GAMESTATE->m_fMusicSeconds > GetEndSeconds( *pSong ) )
		m_Out.StartTransitioning( SM_ToPrevScreen );
	UpdateLights();
	Screen::Update( fDeltaTime );
}

void ScreenPlayLights::UpdateSongPosition( float fDeltaTime )
{
	const Song *pSong = GAMESTATE->m_pCurSong;
	if( pSong == nullptr )
		return;
	// Holds the moment the position belongs to. It is set here for the clock branch, where the
	// sound can't fill it in.
	RageTimer tm;
	tm.SetToNow();
	const float fSeconds = m_soundMusic.IsLoaded() ? m_soundMusic.GetPositionSeconds( nullptr, &tm ) : m_MusicStart.Ago();
	// Added to both the position and its time stamp, so that the two still describe the same
	// moment.
	const float fAdjust = GameSoundManager::GetFrameTimingAdjustment( fDeltaTime );
	GAMESTATE->UpdateSongPosition( fSeconds + fAdjust, pSong->m_Timing, tm + fAdjust );
}

// Fills the cabinet chart from the best source at hand and notes which in m_sLightsSource: "song"
// for the song's own lights chart, "two" or "one" for a conversion from that many charts, and
// empty when none was found.
void ScreenPlayLights::LoadLights()
{
	m_CabinetLightsNoteData.Init();
	m_sLightsSource = "";
	const Song *pSong = GAMESTATE->m_pCurSong;
	if( pSong == nullptr )
		return;

	// Done before the search for a cabinet chart, whose early returns would otherwise leave the
	// button lamps without notes.
	FOREACH_EnabledPlayer( pn )
		if( const Steps *pSteps = GAMESTATE->m_pCurSteps[pn].Get() )
			pSteps->GetNoteData( m_PlayerNoteData[pn] );

	if( const Steps *pSteps = pSong->GetClosestSteps( STEPS_TYPE_LIGHTS_CABINET, DIFFICULTY_MEDIUM ) )
	{
		pSteps->GetNoteData( m_CabinetLightsNoteData );
		m_sLightsSource = "song";
		return;
	}

	// Prefers a dance-single chart and falls back to the current style's type; null when neither
	// exists.
	auto Find = [pSong]( Difficulty dc ) -> const Steps * {
		if( const Steps *p = pSong->GetClosestSteps( STEPS_TYPE_DANCE_SINGLE, dc ) )
			return p;
		const Style *pStyle = GAMESTATE->GetCurrentStyle();
		return pStyle ? pSong->GetClosestSteps( pStyle->m_StepsType, dc ) : nullptr;
	};
	const std::vector<Difficulty> vDc = LightsDifficulties();
	// With no valid difficulty or no chart for the first one, the cabinet data stays as Init left
	// it.
	const Steps *pFirst = vDc.empty() ? nullptr : Find( vDc[0] );
	if( pFirst == nullptr )
		return;
	NoteData ndFirst;
	pFirst->GetNoteData( ndFirst );

	// The two-chart conversion reads four marquee tracks: a narrower chart
	// (three panels) takes the one-chart form, which widens it.
	const Steps *pSecond = vDc.size() >= 2 ? Find( vDc[1] ) : nullptr;
	// Both difficulties can resolve to the same closest chart; there is then nothing to combine
	// and the one-chart form below is used.
	if( pSecond != nullptr && pSecond != pFirst && ndFirst.GetNumTracks() >= 4 )
	{
		NoteData ndSecond;
		pSecond->GetNoteData( ndSecond );
		NoteDataUtil::LoadTransformedLightsFromTwo( ndFirst, ndSecond, m_CabinetLightsNoteData );
		m_sLightsSource = "two";
		return;
	}
	NoteDataUtil::LoadTransformedLights( ndFirst, m_CabinetLightsNoteData, GameManager::StepsTypeToNumTracks( STEPS_TYPE_LIGHTS_CABINET ) );
	m_sLightsSource = "one";
	if( LIGHTSMAN )
		LIGHTSMAN->SetLightsMode( LIGHTSMODE_MENU_CABINET );
}

void ScreenPlayLights::Broadcast( const CStdString &sMessage )
{
	if( MESSAGEMAN )
		MESSAGEMAN->Broadcast( sMessage );
	if( g_pTrace )
		g_pTrace( "broadcast " + sMessage );
}

void ScreenPlayLights::UpdateLights()
{
	// Without a cabinet chart the cabinet lamps stay dark, but the button
	// lamps still follow the players' charts.
	if( LIGHTSMAN == nullptr || !LIGHTSMAN->IsEnabled() )
		return;
	const bool bCabinetChart = m_CabinetLightsNoteData.GetNumTracks() > 0;

	bool bCabinet[NUM_CABINET_LIGHTS] = {};
	bool bButton[MAX_GAME_CONTROLLERS][MAX_GAME_BUTTONS] = {};
	// Uses the beat kept for lights, not the one for the music heard, so lamps can light ahead of
	// the sound.
	const int iRow = (int) std::trunc( GAMESTATE->m_fLightSongBeat * ROWS_PER_BEAT );
	const Song *pSong = GAMESTATE->m_pCurSong;

	// Judged by the music's beat. With the first note at beat 4, a light beat of 4.1 and a song
	// beat of 3.9, this is still the lead-in and the crossed row stops at 3.9, so the note is
	// found once the lead-in ends. Button lamps aren't looked at until then.
	const bool bLeadIn = bCabinetChart && pSong && pSong->m_fFirstBeat > GAMESTATE->m_fSongBeat;
	if( bLeadIn )
	{
		// Before the first note the marquee and bass lamps stay lit.
		for( int cl = 0; cl < NUM_CABINET_LIGHTS; ++cl )
		{
			if( cl == LIGHT_BUTTONS_LEFT || cl == LIGHT_BUTTONS_RIGHT )
				continue;
			bCabinet[cl] = true;
			Broadcast( CabinetLightName( cl ) + "Hold" );
		}
	}
	else
	{
		// Limits the index to the size of bCabinet, however many tracks the chart has.
		const int iTracks = std::min( m_CabinetLightsNoteData.GetNumTracks(), (int) NUM_CABINET_LIGHTS );
		for( int cl = 0; cl < iTracks; ++cl )
		{
			// The search starts after the last crossed row and includes the current one: from 96
			// to 100 it covers 97 to 100. Each row thus counts once, and rows skipped by a slow
			// frame still light their lamps.
			for( int r = g_iLastRowCrossed; m_CabinetLightsNoteData.GetNextRowInTrack( cl, r ) && r <= iRow; )
				if( m_CabinetLightsNoteData.GetTapNote( cl, r ).type != TapNote::empty )
				{
					bCabinet[cl] = true;
					Broadcast( CabinetLightName( cl ) );
				}
			if( m_CabinetLightsNoteData.IsHoldNoteAtRow( cl, iRow ) )
			{
				bCabinet[cl] = true;
				Broadcast( CabinetLightName( cl ) + "Hold" );
			}
		}

		const Style *pStyle = GAMESTATE->GetCurrentStyle();
		const Game *pGame = GAMESTATE->GetCurrentGame();
		FOREACH_EnabledPlayer( pn )
		{
			const NoteData &nd = m_PlayerNoteData[pn];
			for( int t = 0; t < nd.GetNumTracks() && pStyle; ++t )
			{
				// Mines light nothing. The search stops at the first other note, as one is enough
				// to light the button.
				bool bTap = false;
				for( int r = g_iLastRowCrossed; !bTap && nd.GetNextRowInTrack( t, r ) && r <= iRow; )
				{
					const TapNote &tn = nd.GetTapNote( t, r );
					bTap = tn.type != TapNote::empty && tn.type != TapNote::mine;
				}
				const bool bHold = nd.IsHoldNoteAtRow( t, iRow );
				if( !bTap && !bHold )
					continue;
				const GameInput gi = pStyle->StyleInputToGameInput( StyleInput( pn, t ) );
				// The mapping can give a controller or button outside the array; such a track is
				// skipped.
				if( gi.controller < 0 || gi.controller >= MAX_GAME_CONTROLLERS || gi.button < 0 || gi.button >= MAX_GAME_BUTTONS )
					continue;
				bButton[gi.controller][gi.button] = true;
				const CStdString sText = ssprintf( "%sP%d", pGame ? pGame->GetButtonName( gi.button ).c_str() : "", gi.controller + 1 );
				// A hold takes precedence over a tap, so a track sends one message a frame at
				// most.
				Broadcast( bHold ? sText + "Hold" : sText );
			}
		}
	}
	// Through the lead-in only the rows already heard count as crossed: the
	// first notes, lit ahead of the music, still light their lamps.
	g_iLastRowCrossed = bLeadIn ? std::min( iRow, (int) std::trunc( GAMESTATE->m_fSongBeat * ROWS_PER_BEAT ) ) : iRow;

	// Blinks are sent after all charts are read, so a lamp hit by several notes blinks once in the
	// frame.
	for( int cl = 0; cl < NUM_CABINET_LIGHTS; ++cl )
		if( bCabinet[cl] )
		{
			LIGHTSMAN->BlinkCabinetLight( (CabinetLight) cl, 0 );
			if( g_pTrace )
				g_pTrace( ssprintf( "blink cabinet %d %s", cl, CabinetLightName( cl ).c_str() ) );
		}
	for( int gc = 0; gc < MAX_GAME_CONTROLLERS; ++gc )
		for( int gb = 0; gb < MAX_GAME_BUTTONS; ++gb )
			if( bButton[gc][gb] )
			{
				LIGHTSMAN->BlinkGameButton( (GameController) gc, (GameButton) gb, 0 );
				if( g_pTrace )
					g_pTrace( ssprintf( "blink button %d %d", gc, gb ) );
			}
}

void ScreenPlayLights::MenuStart( PlayerNumber pn )
{
	// Keeps a second press from playing "Off" and starting the exit again.
	if( IsTransitioning() )
		return;
	PlayCommand( "Off" );
	StartTransitioning( SM_ToPrevScreen );
}

void ScreenPlayLights::MenuBack( PlayerNumber pn )
{
	MenuStart( pn );
}

void ScreenPlayLights::HandleScreenMessage( ScreenMessage sm )
{
	// Takes the same way out as Start, including its check for a transition already running.
	if( sm == SM_LightsEnded )
		MenuStart( PLAYER_1 );
	else if( sm == SM_ToNextScreen || sm == SM_ToPrevScreen )
	{
		// Stops the sound before the next screen is set. Both messages lead to the "PrevScreen"
		// metric, and neither reaches the base class.
		if( m_soundMusic.IsPlaying() )
			m_soundMusic.StopPlaying();
		SCREENMAN->SetNewScreen( THEME->GetMetric( m_sName, "PrevScreen" ) );
		return;
	}
	Screen::HandleScreenMessage( sm );
}
