/*
 * Builds the lamp state in Update, which runs in a fixed order: actor levels, blink timers, a
 * cleared state, the coin counter, cabinet lamps by mode, the invitation to unjoined sides, button
 * lamps by mode, and last the reordering for the drivers. The Blink, Pulse and Cycle calls light
 * nothing themselves; they store a time, a count or a choice that the next Update reads. Later
 * steps overwrite earlier ones, so moving a block changes which source wins.
 */
#include "core/global.h"
#include "input/LightsManager.h"
#include "charts/Game.h"
#include "charts/GameManager.h"
#include "charts/Style.h"
#include "config/Preference.h"
#include "config/PrefsManager.h"
#include "core/RageMath.h"
#include "core/RageTimer.h"
#include "core/RageUtil.h"
#include "input/InputHooks.h"
#include "input/InputMapper.h"
#include "input/LightsDriver.h"
#include "themes/ThemeManager.h"
#include <algorithm>
#include <cmath>
#include <set>

LightsManager *LIGHTSMAN = nullptr; // global and accessible from anywhere

Preference<CStdString> g_sLightsDriver( "LightsDriver", "" );
static Preference<float> g_fLightsFalloffSeconds( "LightsFalloffSeconds", 0.1f );
static Preference<bool> g_bBlinkGameplayButtonLightsOnNote( "BlinkGameplayButtonLightsOnNote", false );

namespace
{
// Indexed by LightsMode, so the order must follow the enum.
const char *const g_szLightsModeNames[NUM_LIGHTS_MODES] =
{
	"Attract", "Joining", "Menu", "Menu (cabinet)", "Menu (bass)", "Demonstration",
	"Gameplay", "Stage", "Cleared", "TestAutoCycle", "TestManualCycle",
};

// Seconds an actor lamp level takes from 0 to 1, and from 1 back to 0.
const float ACTOR_LIGHT_RISE = 0.075f;
const float ACTOR_LIGHT_FALL = 0.35f;
const float COIN_PULSE_ON = 0.1f;
const float COIN_PULSE_TOTAL = 0.2f;

float RealClock() { return RageTimer::GetSecondsSinceStart(); }
LightsManager::ClockFn g_pClock = RealClock;

int Wrapped( int x, int n ) { wrap( x, n ); return x; }

bool IsDebugLights() { return PREFSMAN != nullptr && PREFSMAN->m_bDebugLights.Get(); }
}

void LightsManager::SetClock( ClockFn pClock ) { g_pClock = pClock ? pClock : RealClock; }

CStdString LightsModeName( int x )
{
	// LIGHTSMODE_INVALID is 12, beyond the 11 names, so it has to be caught before the assertion.
	if( x == LIGHTSMODE_INVALID )
		return "";
	ASSERT( x < NUM_LIGHTS_MODES );
	return g_szLightsModeNames[x];
}

LightsMode LightsModeFromName( const CStdString &s )
{
	for( int i = 0; i < NUM_LIGHTS_MODES; ++i )
		if( s.EqualsNoCase( g_szLightsModeNames[i] ) )
			return LightsMode( i );
	return LIGHTSMODE_INVALID;
}

LightsManager::LightsManager( const CStdString &sDrivers )
{
	for( float &f: m_fSecsLeftInCabinetLightBlink ) f = 0;
	for( auto &c: m_fSecsLeftInGameButtonBlink ) for( float &f: c ) f = 0;
	for( float &f: m_fActorLights ) f = 0;
	for( float &f: m_fSecsLeftInActorLightBlink ) f = 0;
	memset( &m_LightsState, 0, sizeof( m_LightsState ) );
	m_iQueuedCoinCounterPulses = 0;
	m_fCoinPulseStart = -1;
	m_LightsMode = LIGHTSMODE_JOINING;
	LightsDriver::CreateDrivers( sDrivers, m_vpDrivers );
	m_iControllerTestManualCycleCurrent = -1;
	m_fTestAutoCycleCurrentIndex = 0;
	m_clTestManualCycleCurrent = LIGHT_INVALID;
	for( int i = 0; i < MAX_GAME_BUTTONS; ++i )
		m_iDriverOrder[i] = i;
	// CollectTestGameInputs drops duplicates, so with this capacity the test modes can refill the
	// list every frame without growing it.
	m_aTestInputs.reserve( MAX_GAME_CONTROLLERS * MAX_GAME_BUTTONS );
}

// The manager owns the drivers that CreateDrivers appended to its list.
LightsManager::~LightsManager()
{
	SetCheckpoint( __FILE__, __LINE__, "Deleting drivers" );
	for( LightsDriver *p: m_vpDrivers )
		delete p;
	m_vpDrivers.clear();
	SetCheckpoint( __FILE__, __LINE__, "Drivers deleted." );
}

bool LightsManager::IsEnabled() const
{
	return m_vpDrivers.size() > 1 || IsDebugLights();
}

// A time of 0 stands for the falloff preference, 0.1 s by default. A new blink replaces the time
// left instead of adding to it, so a short blink can cut a longer one.
void LightsManager::BlinkCabinetLight( CabinetLight cl, float fSeconds )
{
	if( cl < 0 || cl >= NUM_CABINET_LIGHTS )
		return;
	m_fSecsLeftInCabinetLightBlink[cl] = fSeconds == 0 ? g_fLightsFalloffSeconds.Get() : fSeconds;
}

void LightsManager::BlinkGameButtonLight( GameController gc, GameButton gb, float fSeconds )
{
	if( gc < 0 || gc >= MAX_GAME_CONTROLLERS || gb < 0 || gb >= MAX_GAME_BUTTONS )
		return;
	m_fSecsLeftInGameButtonBlink[gc][gb] = fSeconds == 0 ? g_fLightsFalloffSeconds.Get() : fSeconds;
}

// Stores just enough time for one full rise; Update spends it and then lets the level fall. A
// pulse during the rise restarts this time and does not add up.
void LightsManager::PulseActorLight( CabinetLight cl )
{
	if( cl >= 0 && cl < NUM_CABINET_LIGHTS )
		m_fSecsLeftInActorLightBlink[cl] = ACTOR_LIGHT_RISE;
}

// Builds the table from game button to driver position. Play buttons, which start at 9, move to
// the front and the nine menu buttons follow them. For dance n is 6: buttons 9 to 14 go to 0 to 5,
// Start (4) to 6, MenuLeft (0) to 9 and Operator (8) to 14, while buttons from 15 on keep their
// index.
void LightsManager::ChangeDriverOrder( const Game *pGame )
{
	const bool bDance = CStdString( pGame->m_szName ) == "dance";
	const int n = bDance ? 6 : pGame->m_iButtonsPerController - 9;
	for( int g = 0; g < MAX_GAME_BUTTONS; ++g )
		m_iDriverOrder[g] = g;
	for( int k = 0; k < n && 9 + k < MAX_GAME_BUTTONS; ++k )
		m_iDriverOrder[9 + k] = k;
	const int aiMenu[] = { 4, 5, 6, 0, 1, 2, 3, 7, 8 }; // Start, Select, Back, MenuLeft..MenuDown, coin, Operator
	for( int i = 0; i < 9; ++i )
		if( n + i >= 0 && n + i < MAX_GAME_BUTTONS )
			m_iDriverOrder[aiMenu[i]] = n + i;
	// Update compares this name to rebuild the table only when the game changes.
	m_sDriverOrderGame = pGame->m_szName;
}

void LightsManager::Update( float fDeltaTime )
{
	const InputHooks &hooks = INPUTHOOKS();

	// The actors' lamp levels follow their pulses even without drivers.
	for( int i = 0; i < NUM_CABINET_LIGHTS; ++i )
	{
		// A frame may cover the end of the rise and the start of the fall, so its time is split.
		// With a fresh pulse and a 0.1 s frame, 0.075 s lift the level to 1 and the other 0.025 s
		// lower it to about 0.93.
		float t = fDeltaTime;
		float &b = m_fSecsLeftInActorLightBlink[i];
		float &level = m_fActorLights[i];
		if( b > 0 )
		{
			const float s = std::min( b, t );
			b -= s;
			t -= s;
			level = std::min( 1.f, level + s / ACTOR_LIGHT_RISE );
		}
		if( t > 0 )
			level = std::max( 0.f, level - t / ACTOR_LIGHT_FALL );
		if( hooks.SetCabinetLightLevel )
			hooks.SetCabinetLightLevel( i, level );
	}

	if( !IsEnabled() )
		return;

	for( float &f: m_fSecsLeftInCabinetLightBlink )
		f = std::max( 0.f, f - fDeltaTime );
	for( auto &c: m_fSecsLeftInGameButtonBlink )
		for( float &f: c )
			f = std::max( 0.f, f - fDeltaTime );

	// The state is rebuilt from nothing every frame; many branches below only switch lamps on and
	// rely on this.
	memset( &m_LightsState, 0, sizeof( m_LightsState ) );

	// One queued pulse at a time: 0.1 s on, then at least 0.1 s off.
	if( m_fCoinPulseStart >= 0 )
	{
		const float fAgo = g_pClock() - m_fCoinPulseStart;
		if( fAgo < COIN_PULSE_ON )
			m_LightsState.m_bCoinCounterCoil = true;
		else if( fAgo >= COIN_PULSE_TOTAL )
			m_fCoinPulseStart = -1;
	}
	// This comes after the check above, so a pulse that has just ended makes room for the next in
	// the same frame. The coil itself is first lit by a later Update.
	if( m_fCoinPulseStart < 0 && m_iQueuedCoinCounterPulses > 0 )
	{
		m_fCoinPulseStart = g_pClock();
		--m_iQueuedCoinCounterPulses;
	}

	// Advances by one per second, so each test lamp stays lit for a second. 800 is a multiple of
	// the 8 cabinet lamps, so their cycle runs on evenly when the index returns to 0.
	if( m_LightsMode == LIGHTSMODE_TEST_AUTO_CYCLE )
		m_fTestAutoCycleCurrentIndex = fmodf( m_fTestAutoCycleCurrentIndex + fDeltaTime, 800 );

	const float fBeat = hooks.LightsBeat();
	bool bJoined[NUM_PLAYERS];
	for( int p = 0; p < NUM_PLAYERS; ++p )
		bJoined[p] = hooks.SideJoined( PlayerNumber( p ) );
	bool *lamps = m_LightsState.m_bCabinetLamp;

	switch( m_LightsMode )
	{
	case LIGHTSMODE_ATTRACT:
	{
		// One marquee lamp per second, crossing diagonally; both bass lamps join in the first
		// second of every four.
		const int k = int( g_pClock() ) % 4;
		const CabinetLight order[4] = { LIGHT_MARQUEE_UP_LEFT, LIGHT_MARQUEE_LR_RIGHT, LIGHT_MARQUEE_UP_RIGHT, LIGHT_MARQUEE_LR_LEFT };
		lamps[order[k]] = true;
		if( k == 0 )
			lamps[LIGHT_BASS_LEFT] = lamps[LIGHT_BASS_RIGHT] = true;
		break;
	}
	case LIGHTSMODE_JOINING:
		for( int p = 0; p < NUM_PLAYERS; ++p )
			if( bJoined[p] )
			{
				lamps[p ? LIGHT_MARQUEE_UP_RIGHT : LIGHT_MARQUEE_UP_LEFT] = true;
				lamps[p ? LIGHT_MARQUEE_LR_RIGHT : LIGHT_MARQUEE_LR_LEFT] = true;
				lamps[p ? LIGHT_BUTTONS_RIGHT : LIGHT_BUTTONS_LEFT] = true;
				lamps[p ? LIGHT_BASS_RIGHT : LIGHT_BASS_LEFT] = true;
			}
		break;
	case LIGHTSMODE_MENU:
	case LIGHTSMODE_MENU_CABINET:
	case LIGHTSMODE_MENU_BASS:
	{
		const int iBeat = int( fBeat );
		if( m_LightsMode != LIGHTSMODE_MENU_CABINET )
		{
			const CabinetLight order[4] = { LIGHT_MARQUEE_UP_LEFT, LIGHT_MARQUEE_LR_RIGHT, LIGHT_MARQUEE_UP_RIGHT, LIGHT_MARQUEE_LR_LEFT };
			lamps[order[Wrapped( iBeat, 4 )]] = true;
		}
		// Lamps of joined sides are lit on even beats and dark on odd ones.
		for( int p = 0; p < NUM_PLAYERS; ++p )
			if( bJoined[p] )
				lamps[p ? LIGHT_BUTTONS_RIGHT : LIGHT_BUTTONS_LEFT] = ( iBeat % 2 ) == 0;
		if( m_LightsMode == LIGHTSMODE_MENU )
			break;
		lamps[LIGHT_BASS_LEFT] = m_fSecsLeftInCabinetLightBlink[LIGHT_BASS_LEFT] > 0;
		lamps[LIGHT_BASS_RIGHT] = m_fSecsLeftInCabinetLightBlink[LIGHT_BASS_RIGHT] > 0;
		// Cabinet mode shows blink timers alone: this loop also overwrites the button lamps set
		// from the beat above.
		if( m_LightsMode == LIGHTSMODE_MENU_CABINET )
			for( int i = 0; i < NUM_CABINET_LIGHTS; ++i )
				lamps[i] = m_fSecsLeftInCabinetLightBlink[i] > 0;
		break;
	}
	case LIGHTSMODE_DEMONSTRATION:
	case LIGHTSMODE_GAMEPLAY:
		for( int i = 0; i < NUM_CABINET_LIGHTS; ++i )
			lamps[i] = m_fSecsLeftInCabinetLightBlink[i] > 0;
		break;
	case LIGHTSMODE_STAGE:
	case LIGHTSMODE_ALLCLEARED:
		for( int i = 0; i < NUM_CABINET_LIGHTS; ++i )
			lamps[i] = true;
		lamps[LIGHT_BUTTONS_LEFT] = lamps[LIGHT_BUTTONS_RIGHT] = false;
		break;
	case LIGHTSMODE_TEST_AUTO_CYCLE:
		lamps[int( m_fTestAutoCycleCurrentIndex ) % NUM_CABINET_LIGHTS] = true;
		break;
	case LIGHTSMODE_TEST_MANUAL_CYCLE:
		if( m_clTestManualCycleCurrent != LIGHT_INVALID )
			lamps[m_clTestManualCycleCurrent] = true;
		break;
	default:
		ASSERT( 0 );
	}

	// Unjoined sides invite a player while joining is open and free.
	{
		// Toggles every quarter beat: on from beat 0 to 0.25, off to 0.5, then on again.
		const bool bOn = ( int( fBeat * 4 ) % 2 ) == 0;
		for( int p = 0; p < NUM_PLAYERS; ++p )
		{
			if( bJoined[p] || !hooks.CanJoin() || hooks.CoinsNeededToJoin() >= 1 )
				continue;
			lamps[p ? LIGHT_BUTTONS_RIGHT : LIGHT_BUTTONS_LEFT] = bOn;
			m_LightsState.m_bButtonLamp[p][4] = bOn;
		}
	}

	auto SetAllButtons = [this]( bool b ) {
		for( auto &c: m_LightsState.m_bButtonLamp )
			for( bool &f: c )
				f = b;
	};
	// Runs after the invitation, so modes that write every button lamp here replace its button 4;
	// the held-buttons case leaves it alone on unjoined sides.
	switch( m_LightsMode )
	{
	case LIGHTSMODE_ATTRACT:
		SetAllButtons( false );
		break;
	case LIGHTSMODE_JOINING:
	case LIGHTSMODE_STAGE:
	case LIGHTSMODE_ALLCLEARED:
		for( int c = 0; c < MAX_GAME_CONTROLLERS; ++c )
			for( bool &f: m_LightsState.m_bButtonLamp[c] )
				f = bJoined[c];
		break;
	case LIGHTSMODE_GAMEPLAY:
		// The preference picks the source during gameplay: blink timers when set, otherwise the
		// buttons being held, as in the menus.
		if( !g_bBlinkGameplayButtonLightsOnNote.Get() )
			goto held_buttons;
		/* fall through */
	case LIGHTSMODE_DEMONSTRATION:
		for( int c = 0; c < MAX_GAME_CONTROLLERS; ++c )
			for( int b = 0; b < MAX_GAME_BUTTONS; ++b )
				m_LightsState.m_bButtonLamp[c][b] = m_fSecsLeftInGameButtonBlink[c][b] > 0;
		break;
	case LIGHTSMODE_MENU:
	case LIGHTSMODE_MENU_CABINET:
	case LIGHTSMODE_MENU_BASS:
	held_buttons:
		for( int c = 0; c < MAX_GAME_CONTROLLERS; ++c )
		{
			// Skipping the unjoined side keeps its blinking invitation on button 4.
			if( !bJoined[c] )
				continue;
			for( int b = 0; b < MAX_GAME_BUTTONS; ++b )
				m_LightsState.m_bButtonLamp[c][b] = INPUTMAPPER != nullptr &&
					INPUTMAPPER->IsBeingPressed( GameInput( GameController( c ), b ) );
		}
		break;
	case LIGHTSMODE_TEST_AUTO_CYCLE:
		SetAllButtons( false );
		CollectTestGameInputs( m_aTestInputs );
		if( !m_aTestInputs.empty() )
		{
			// The list length depends on the game's styles, so the running index is wrapped to it:
			// at second 10 with 8 inputs, entry 2 is lit.
			const GameInput &gi = m_aTestInputs[Wrapped( int( m_fTestAutoCycleCurrentIndex ), int( m_aTestInputs.size() ) )];
			m_LightsState.m_bButtonLamp[gi.controller][gi.button] = true;
		}
		break;
	case LIGHTSMODE_TEST_MANUAL_CYCLE:
		SetAllButtons( false );
		CollectTestGameInputs( m_aTestInputs );
		// The list is collected anew each frame and may have become shorter since the index was
		// chosen.
		if( m_iControllerTestManualCycleCurrent != -1 && m_iControllerTestManualCycleCurrent < int( m_aTestInputs.size() ) )
		{
			const GameInput &gi = m_aTestInputs[m_iControllerTestManualCycleCurrent];
			m_LightsState.m_bButtonLamp[gi.controller][gi.button] = true;
		}
		break;
	default:
		ASSERT( 0 );
	}

	// Drivers see the game's play buttons first.
	if( const Game *pGame = hooks.CurrentGame() )
	{
		if( m_sDriverOrderGame != pGame->m_szName )
			ChangeDriverOrder( pGame );
		for( int c = 0; c < MAX_GAME_CONTROLLERS; ++c )
		{
			// Positions are swapped within one array, so the copy keeps lamps not yet moved from
			// being overwritten. Afterwards the button lamps stay in driver order until the next
			// Update.
			bool scratch[MAX_GAME_BUTTONS];
			memcpy( scratch, m_LightsState.m_bButtonLamp[c], sizeof( scratch ) );
			for( int g = 0; g < MAX_GAME_BUTTONS; ++g )
				m_LightsState.m_bButtonLamp[c][m_iDriverOrder[g]] = scratch[g];
		}
	}

	for( LightsDriver *pDriver: m_vpDrivers )
		pDriver->Set( &m_LightsState );
}

void LightsManager::CycleTestCabinetLight( int iDelta )
{
	// Choosing a cabinet lamp drops the chosen button, and the method below does the reverse, so
	// the manual test shows one or the other.
	m_iControllerTestManualCycleCurrent = -1;
	// From none (9) the step wraps like any other: +1 lands on lamp 2.
	m_clTestManualCycleCurrent = CabinetLight( Wrapped( int( m_clTestManualCycleCurrent ) + iDelta, NUM_CABINET_LIGHTS ) );
}

void LightsManager::CycleTestGameButtonLight( int iDelta )
{
	m_clTestManualCycleCurrent = LIGHT_INVALID;
	std::vector<GameInput> aInputs;
	CollectTestGameInputs( aInputs );
	// Nothing to cycle through: no lamp stays chosen.
	if( aInputs.empty() )
	{
		m_iControllerTestManualCycleCurrent = -1;
		return;
	}
	// From none (-1) a step of +1 lands on the first input, and a step past the last wraps to the
	// first.
	m_iControllerTestManualCycleCurrent = Wrapped( m_iControllerTestManualCycleCurrent + iDelta, int( aInputs.size() ) );
}

// Reads what the last Update left. With several lamps lit the lowest one wins, so the stage mode
// gives LIGHT_MARQUEE_UP_LEFT.
CabinetLight LightsManager::FindLightedCabinetLight() const
{
	for( int i = 0; i < NUM_CABINET_LIGHTS; ++i )
		if( m_LightsState.m_bCabinetLamp[i] )
			return CabinetLight( i );
	return LIGHT_INVALID;
}

void LightsManager::FindLightedGameButton( GameController &gcOut, GameButton &gbOut ) const
{
	for( int c = 0; c < MAX_GAME_CONTROLLERS; ++c )
		for( int b = 0; b < MAX_GAME_BUTTONS; ++b )
			if( m_LightsState.m_bButtonLamp[c][b] )
			{
				gcOut = GameController( c );
				gbOut = b;
				return;
			}
	gcOut = GAME_CONTROLLER_INVALID;
	gbOut = GAME_BUTTON_INVALID;
}

// Lists the game inputs that the columns of the current game's styles use, leaving out styles
// whose steps type the theme hides. Without a current game the list comes back empty.
void LightsManager::CollectTestGameInputs( std::vector<GameInput> &aOut ) const
{
	aOut.clear();
	const Game *pGame = INPUTHOOKS().CurrentGame();
	if( pGame == nullptr )
		return;
	std::vector<const Style *> aStyles;
	GameManager::GetStylesForGame( pGame, aStyles, false );
	CStdString sHide;
	if( THEME != nullptr && THEME->HasMetric( "Common", "StepsTypesToHide" ) )
		sHide = THEME->GetMetric( "Common", "StepsTypesToHide" );
	std::vector<CStdString> asHide;
	split( sHide, ",", asHide, true );
	for( const Style *pStyle: aStyles )
	{
		bool bHidden = false;
		for( const CStdString &s: asHide )
			if( GameManager::StringToStepsTypeOrInvalid( s ) == pStyle->m_StepsType )
				bHidden = true;
		if( bHidden )
			continue;
		for( int c = 0; c < MAX_GAME_CONTROLLERS; ++c )
			for( int col = 0; col < pStyle->m_iColsPerPlayer; ++col )
			{
				const GameInput gi = pStyle->StyleInputToGameInput( StyleInput( PlayerNumber( c ), col ) );
				// Several styles can use the same input; keeping it once gives it a single turn in
				// the cycle.
				if( gi.IsValid() && std::find( aOut.begin(), aOut.end(), gi ) == aOut.end() )
					aOut.push_back( gi );
			}
	}
	// Sorting makes the order independent of the order of the styles, so a stored index means the
	// same input as long as the set is unchanged.
	std::sort( aOut.begin(), aOut.end() );
}
