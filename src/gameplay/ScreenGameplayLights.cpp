/*
 * Drives what follows the notes outside the playfield: cabinet and button lights, pad lamps and
 * the messages the theme hears as notes and beats pass. LoadLights finds or derives a lights chart
 * for the current song, and UpdateLights blinks what came due between the row of its last run and
 * the row of now. SendNoteCrossingMessages walks the rows passed since its own last run and sets
 * the pad lamp levels, which UpdatePadLamps sends out and fades. The rows last reached belong to
 * the file, not to a screen, so they outlive a stage until ResetCrossingRows clears them.
 */
#include "core/global.h"
#include "gameplay/ScreenGameplay.h"
#include "actors/ActorUtil.h"
#include "charts/Game.h"
#include "charts/NoteDataUtil.h"
#include "charts/Steps.h"
#include "charts/Style.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageMath.h"
#include "core/RageUtil.h"
#include "gameplay/LifeMeter.h"
#include "gameplay/ScoreDisplay.h"
#include "gamestate/GameState.h"
#include "input/LightsManager.h"
#include "songs/Song.h"
#include "themes/MessageManager.h"
#include <cmath>

// A comma-separated list in order of use: LoadLights takes the first entry as the main chart and
// the second as its partner.
static Preference<CStdString> g_sLightsStepsDifficulty( "LightsStepsDifficulty", "hard,medium" );

// Kept across frames and screens, as the rows a stage has reached: after a
// jump back in time the first frame reports nothing and the next go on.
namespace
{
int g_iLastLightsRow = 0;
int g_iLastBeatRow = 0;
int g_iLastLookAheadRow[4] = { 0, 0, 0, 0 };
int g_iLastBeatLookAheadRow = 0;
bool g_bTraceLights = false;

// Rounds to the nearest row and holds at 0, so the negative beats of a lead-in count as row 0.
int RowAtBeat( float fBeat )
{
	return std::max( 0, (int) std::lround( fBeat * ROWS_PER_BEAT ) );
}
}

void ScreenGameplay::SetTraceLights( bool b )
{
	g_bTraceLights = b;
}

void ScreenGameplay::ResetCrossingRows()
{
	g_iLastLightsRow = g_iLastBeatRow = g_iLastBeatLookAheadRow = 0;
	for( int &i: g_iLastLookAheadRow )
		i = 0;
}

// Made on first use and handed out by reference, so the caller fills in the functions. Until then
// they are empty, which is why SetLamp is tested before it is called.
ScreenGameplay::PadLamps &ScreenGameplay::PADLAMPS()
{
	static PadLamps s_Lamps;
	return s_Lamps;
}

// The difficulties of "LightsStepsDifficulty"; an entry that names none is
// dropped, and with none left the default applies.
static std::vector<Difficulty> LightsDifficulties()
{
	std::vector<Difficulty> v;
	std::vector<CStdString> as;
	split( g_sLightsStepsDifficulty.Get(), ",", as, true );
	for( const CStdString &s: as )
	{
		const Difficulty dc = StringToDifficulty( s );
		if( dc == DIFFICULTY_INVALID )
		{
			if( LOG )
				LOG->Warn( "LightsStepsDifficulty: \"%s\" is no difficulty and is left out", s.c_str() );
			continue;
		}
		v.push_back( dc );
	}
	// The result is never empty: LoadLights reads entry 0 without a test.
	if( v.empty() )
		v = { DIFFICULTY_HARD, DIFFICULTY_MEDIUM };
	return v;
}

void ScreenGameplay::LoadLights()
{
	if( !LIGHTSMAN || !LIGHTSMAN->IsEnabled() )
		return;
	// Cleared before the searches below, so a song that yields no lights does not go on with the
	// chart of the song before it.
	m_CabinetLightsNoteData.Init();
	const Song *pSong = GAMESTATE->m_pCurSong;
	if( pSong == nullptr )
		return;

	// A chart written for the cabinet wins over anything derived from dance steps.
	if( const Steps *pSteps = pSong->GetClosestSteps( STEPS_TYPE_LIGHTS_CABINET, DIFFICULTY_MEDIUM ) )
	{
		pSteps->GetNoteData( m_CabinetLightsNoteData );
		return;
	}

	CStdString sGroup = pSong->m_sGroupName;
	sGroup.MakeLower();
	if( PREFSMAN->m_bEasterEggs2 && ( sGroup.find( "dance dance revolution" ) != std::string::npos || sGroup.find( "ddr" ) != std::string::npos ) )
	{
		// The flag also changes UpdateLights: the lamps are no longer held on before the first
		// beat, and blinks take their length from the tempo.
		m_bEasterEggLights = true;
		if( const Steps *pSteps = pSong->GetClosestSteps( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_MEDIUM ) )
		{
			NoteData nd;
			pSteps->GetNoteData( nd );
			NoteDataUtil::LoadLightsFromEveryNoteRow( nd, m_CabinetLightsNoteData );
		}
		return;
	}

	// Prefers the single chart and falls back on the type of the current style; null when neither
	// exists.
	auto Find = [&]( Difficulty dc ) -> const Steps * {
		if( const Steps *p = pSong->GetClosestSteps( STEPS_TYPE_DANCE_SINGLE, dc ) )
			return p;
		const Style *pStyle = GAMESTATE->GetCurrentStyle();
		return pStyle ? pSong->GetClosestSteps( pStyle->m_StepsType, dc ) : nullptr;
	};
	const std::vector<Difficulty> vDc = LightsDifficulties();
	const Steps *pFirst = Find( vDc[0] );
	if( pFirst == nullptr )
		return;
	const Steps *pSecond = vDc.size() > 1 ? Find( vDc[1] ) : nullptr;
	NoteData ndFirst;
	pFirst->GetNoteData( ndFirst );
	// The two-chart conversion needs four marquee tracks: a narrower first
	// chart takes the one-chart conversion, which folds or widens it.
	if( pSecond && pSecond != pFirst && ndFirst.GetNumTracks() >= 4 )
	{
		NoteData ndSecond;
		pSecond->GetNoteData( ndSecond );
		// A second chart without tracks falls through to the one-chart conversion.
		if( ndSecond.GetNumTracks() >= 1 )
		{
			NoteDataUtil::LoadTransformedLightsFromTwo( ndFirst, ndSecond, m_CabinetLightsNoteData );
			return;
		}
	}
	NoteDataUtil::LoadTransformedLights( ndFirst, m_CabinetLightsNoteData, NUM_CABINET_LIGHTS );
}

using NoteDataUtil::IsDue;

void ScreenGameplay::UpdateLights()
{
	if( !LIGHTSMAN || !LIGHTSMAN->IsEnabled() || m_CabinetLightsNoteData.GetNumTracks() == 0 )
		return;
	// Taken from the lights' own beat rather than the song beat, and not held at 0 as RowAtBeat
	// does.
	const int iRow = (int) std::lround( GAMESTATE->m_fLightSongBeat * ROWS_PER_BEAT );
	const int iLast = g_iLastLightsRow;

	bool bCabinet[NUM_CABINET_LIGHTS] = {};
	for( int t = 0; t < std::min( m_CabinetLightsNoteData.GetNumTracks(), (int) NUM_CABINET_LIGHTS ); ++t )
		bCabinet[t] = IsDue( m_CabinetLightsNoteData, t, iLast, iRow, []( const TapNote &tn ) { return tn.type != TapNote::empty; } );

	bool bButton[MAX_GAME_CONTROLLERS][MAX_GAME_BUTTONS] = {};
	const Style *pStyle = GAMESTATE->GetCurrentStyle();
	FOREACH_EnabledPlayer( pn )
	{
		const NoteData &nd = m_Player[pn].GetNoteData();
		for( int t = 0; t < nd.GetNumTracks() && pStyle; ++t )
		{
			// Mines are left out, so a button lights only for something to step on.
			if( !IsDue( nd, t, iLast, iRow, []( const TapNote &tn ) { return tn.type != TapNote::empty && tn.type != TapNote::mine; } ) )
				continue;
			const GameInput gi = pStyle->StyleInputToGameInput( StyleInput( pn, t ) );
			if( gi.controller >= 0 && gi.controller < MAX_GAME_CONTROLLERS && gi.button >= 0 && gi.button < MAX_GAME_BUTTONS )
				bButton[gi.controller][gi.button] = true;
		}
	}
	// Stored only after both the cabinet and the button loops have used the old value; moved up,
	// it would leave them no rows to look at.
	g_iLastLightsRow = iRow;

	const Song *pSong = GAMESTATE->m_pCurSong;
	// Until the first beat the lamps other than the two button lights are asked for on every run,
	// whatever the chart holds.
	if( !m_bEasterEggLights && pSong && GAMESTATE->m_fSongBeat < pSong->m_fFirstBeat )
		for( int cl = 0; cl < NUM_CABINET_LIGHTS; ++cl )
			if( cl != LIGHT_BUTTONS_LEFT && cl != LIGHT_BUTTONS_RIGHT )
				bCabinet[cl] = true;

	float fSeconds = 0;
	if( m_bEasterEggLights && pSong )
	{
		// The tempo is read half a beat ahead. A blink lasts a quarter of a beat plus 0.01 s: 120
		// BPM is 2 beats a second, giving 0.125 + 0.01 = 0.135 s. A tempo of zero or less keeps 0
		// and avoids the division.
		const float fBPS = pSong->m_Timing.GetBPMAtBeat( GAMESTATE->m_fSongBeat + 0.5f ) / 60;
		if( fBPS > 0 )
			fSeconds = 0.25f / fBPS + 0.01f;
	}

	for( int cl = 0; cl < NUM_CABINET_LIGHTS; ++cl )
	{
		if( !bCabinet[cl] )
			continue;
		LIGHTSMAN->BlinkCabinetLight( (CabinetLight) cl, fSeconds );
		// Actors on the lamp's clock pulse with it.
		LIGHTSMAN->PulseActorLight( (CabinetLight) cl );
		if( g_bTraceLights )
			Trace( ssprintf( "blink cabinet %d %.3f", cl, fSeconds ) );
	}
	for( int gc = 0; gc < MAX_GAME_CONTROLLERS; ++gc )
		for( int gb = 0; gb < MAX_GAME_BUTTONS; ++gb )
		{
			if( !bButton[gc][gb] )
				continue;
			LIGHTSMAN->BlinkGameButton( (GameController) gc, (GameButton) gb, fSeconds );
			if( g_bTraceLights )
				Trace( ssprintf( "blink button %d %d %.3f", gc, gb, fSeconds ) );
		}

	if( GAMESTATE->m_SongOptions.m_LifeType == SongOptions::LIFE_TIME || m_bLifeBarsForced || PREFSMAN->m_bAlwaysShowLifeAndScore )
		FOREACH_EnabledPlayer( pn )
			if( m_pLifeMeter[pn] && !m_pLifeMeter[pn]->GetVisible() )
				ResetMetersAndDisplays( pn );
}

// The first lamp of each pad column; a column's four channels follow it.
static const int g_iColumnFirstLamp[4] = { 4, 12, 8, 0 };

void ScreenGameplay::UpdatePadLamps( float fDeltaTime )
{
	const PadLamps &lamps = PADLAMPS();
	const int iRow = RowAtBeat( GAMESTATE->m_fSongBeat );
	FOREACH_EnabledPlayer( pn )
	{
		const NoteData &nd = m_Player[pn].GetNoteData();
		for( int c = 0; c < 4; ++c )
		{
			float *pLevels = m_fPadLampLevels[pn * 4 + c];
			for( int k = 0; k < 4; ++k )
			{
				// The value is inverted: level 1 sends 0, level 0 sends 4095 and level 0.3 sends
				// 2866. The clamp catches levels the fade has taken below zero.
				const int iValue = clamp( (int) std::floor( ( 1 - pLevels[k] ) * 4095 ), 0, 4095 );
				const int iLamp = g_iColumnFirstLamp[c] + k;
				if( lamps.SetLamp )
					lamps.SetLamp( pn, iLamp, iValue );
				if( g_bTraceLights )
					Trace( ssprintf( "lamp %d %d %d", (int) pn, iLamp, iValue ) );
			}
			// A playfield with fewer tracks holds nothing in the missing ones.
			const bool bHeld = c < nd.GetNumTracks() && nd.IsHoldNoteAtRow( c, iRow );
			for( int k = 0; k < 4; ++k )
			{
				// A level falls by 4 a second, so a full one is gone in a quarter of a second,
				// unless a hold in that column keeps it. It may overshoot zero; the next run sets
				// it back to 0.
				if( pLevels[k] > 0 )
				{
					if( !bHeld )
						pLevels[k] -= 4 * fDeltaTime;
				}
				else
					pLevels[k] = 0;
			}
		}
	}
}

// The lamp channels lit by a note of the row, by its rhythm.
static void PadLampPattern( int iRow, float aOut[4] )
{
	static const float a4th[4] = { 1, 0, 0, 0 }, a8th[4] = { 0, 0.3f, 0.9f, 0 }, aTriplet[4] = { 1, 0, 0.5f, 0 },
		a16th[4] = { 0.3f, 0.9f, 0, 0 }, a32nd[4] = { 1, 0.7f, 0, 0 }, aOther[4] = { 0, 0.8f, 0.6f, 0 };
	// Rows with none of the rhythms named below keep this pattern.
	const float *p = aOther;
	switch( GetNoteType( iRow ) )
	{
	case NOTE_TYPE_4TH: p = a4th; break;
	case NOTE_TYPE_8TH: p = a8th; break;
	case NOTE_TYPE_12TH:
	case NOTE_TYPE_24TH:
	case NOTE_TYPE_48TH: p = aTriplet; break;
	case NOTE_TYPE_16TH: p = a16th; break;
	case NOTE_TYPE_32ND: p = a32nd; break;
	default: break;
	}
	std::copy( p, p + 4, aOut );
}

void ScreenGameplay::SendNoteCrossingMessages()
{
	const Song *pSong = GAMESTATE->m_pCurSong;
	if( pSong == nullptr || MESSAGEMAN == nullptr )
		return;
	const float fSeconds = GAMESTATE->m_fMusicSeconds;

	const int iBeatRow = RowAtBeat( pSong->GetBeatFromElapsedTime( fSeconds ) );
	// Visits each row passed, so a slow frame that spans two beats sends two messages. After a
	// jump back the loop does not run, and the row stored below lets it go on from there.
	for( int r = g_iLastBeatRow + 1; r <= iBeatRow; ++r )
		if( r % ROWS_PER_BEAT == 0 )
			MESSAGEMAN->Broadcast( Message_BeatCrossed );
	g_iLastBeatRow = iBeatRow;

	PlayerNumber pnFirst = PLAYER_INVALID;
	FOREACH_EnabledPlayer( pn )
	{
		pnFirst = pn;
		break;
	}
	if( pnFirst == PLAYER_INVALID )
		return;
	const NoteData &nd = m_Player[pnFirst].GetNoteData();
	const Game *pGame = GAMESTATE->GetCurrentGame();
	const Style *pStyle = GAMESTATE->GetCurrentStyle();

	// Step l looks l half seconds ahead: 0, 0.5, 1 and 1.5 s. Each has its own last row, as each
	// passes the same note at a different time.
	for( int l = 0; l < 4; ++l )
	{
		const int iTo = RowAtBeat( pSong->GetBeatFromElapsedTime( fSeconds + l * 0.5f ) );
		// The search moves r on to the next row with notes, so it has to come before the
		// comparison with iTo.
		for( int r = g_iLastLookAheadRow[l]; nd.GetNextRowInAllTracks( r ) && r <= iTo; )
		{
			int iNotes = 0;
			for( int t = 0; t < nd.GetNumTracks(); ++t )
			{
				const TapNote &tn = nd.GetTapNote( t, r );
				if( tn.type == TapNote::empty || tn.type == TapNote::mine )
					continue;
				++iNotes;
				if( l != 0 )
					continue;
				if( pGame )
					MESSAGEMAN->Broadcast( "NoteCrossed" + pGame->ColumnToButtonName( t, pStyle ) );
				// Four entries to a player: track 5 of player 0 lands in entry 5, which is column
				// 1 of player 1. Entries past the array are dropped.
				const int iEntry = pnFirst * 4 + t;
				if( iEntry < NUM_PLAYERS * 4 )
					PadLampPattern( r, m_fPadLampLevels[iEntry] );
			}
			// Relies on the four crossing messages following one another in the enum.
			if( iNotes >= 1 )
				MESSAGEMAN->Broadcast( (Message) ( Message_NoteCrossed + l ) );
			if( l == 0 && iNotes >= 2 )
				MESSAGEMAN->Broadcast( "NoteCrossedJump" );
		}
		g_iLastLookAheadRow[l] = iTo;
	}

	// The row of now is rounded down here: rounded to the nearest it reaches
	// a whole beat's row a frame before the beat itself does, and at short
	// frames the first frame of the new beat would never be seen.
	const float fBeat = GAMESTATE->m_fSongBeat;
	const int iWhole = (int) std::lround( std::trunc( fBeat ) * ROWS_PER_BEAT );
	const int iNow = std::max( 0, (int) std::floor( fBeat * ROWS_PER_BEAT ) );
	// True once per beat. Going from beat 7.98 to 8.01, the row of beat 8 is past the last row
	// seen, so beats 9, 10 and 11 are checked; in the next frame the last row has reached beat 8
	// and the test fails.
	if( iWhole >= g_iLastBeatLookAheadRow + 1 && iWhole <= iNow + 1 )
		for( int i = 1; i <= 3; ++i )
			if( nd.IsThereATapOrHoldHeadAtRow( (int) std::trunc( fBeat + i ) * ROWS_PER_BEAT ) )
				MESSAGEMAN->Broadcast( (Message) ( Message_NoteWillCrossIn1Beat + i - 1 ) );
	g_iLastBeatLookAheadRow = iNow;
}
