#ifndef LIGHTS_MANAGER_H
#define LIGHTS_MANAGER_H

// Decides once per frame which cabinet lamps, pad and button lamps and the
// coin counter are lit, from the lights mode the screens set, blink timers,
// the joined sides, the lights beat and the held game buttons, and hands the
// result to every lights driver with the game buttons in driver order.
// It also keeps a smoothed level per cabinet lamp for the actors.

#include "core/global.h"
#include "actors/Actor.h"
#include "charts/GameInput.h"
#include <vector>

// The cabinet lamps; their count and names ("MarqueeUpLeft" ... "BassRight",
// CabinetLightName and CabinetLightFromName) are the actors' own, which
// effect clocks follow too.
enum CabinetLight
{
	LIGHT_MARQUEE_UP_LEFT,
	LIGHT_MARQUEE_UP_RIGHT,
	LIGHT_MARQUEE_LR_LEFT,
	LIGHT_MARQUEE_LR_RIGHT,
	LIGHT_BUTTONS_LEFT,
	LIGHT_BUTTONS_RIGHT,
	LIGHT_BASS_LEFT,
	LIGHT_BASS_RIGHT,
	LIGHT_INVALID = NUM_CABINET_LIGHTS + 1
};
static_assert( LIGHT_BASS_RIGHT + 1 == NUM_CABINET_LIGHTS, "one name per cabinet lamp" );

enum LightsMode
{
	LIGHTSMODE_ATTRACT,
	LIGHTSMODE_JOINING,
	LIGHTSMODE_MENU,
	LIGHTSMODE_MENU_CABINET,
	LIGHTSMODE_MENU_BASS,
	LIGHTSMODE_DEMONSTRATION,
	LIGHTSMODE_GAMEPLAY,
	LIGHTSMODE_STAGE,
	LIGHTSMODE_ALLCLEARED,
	LIGHTSMODE_TEST_AUTO_CYCLE,
	LIGHTSMODE_TEST_MANUAL_CYCLE,
	NUM_LIGHTS_MODES,
	LIGHTSMODE_INVALID = NUM_LIGHTS_MODES + 1
};
CStdString LightsModeName( int x );
// LIGHTSMODE_INVALID for an unknown name (case ignored).
LightsMode LightsModeFromName( const CStdString &s );

// 65 one-byte flags that drivers copy whole.
struct LightsState
{
	bool m_bCabinetLamp[NUM_CABINET_LIGHTS];
	bool m_bButtonLamp[MAX_GAME_CONTROLLERS][MAX_GAME_BUTTONS];
	bool m_bCoinCounterCoil;
};

class LightsDriver;
class Game;

class LightsManager
{
public:
	// sDrivers: the names of the preference "LightsDriver".
	explicit LightsManager( const CStdString &sDrivers );
	~LightsManager();
	LightsManager( const LightsManager & ) = delete;
	LightsManager &operator=( const LightsManager & ) = delete;

	void Update( float fDeltaTime );
	bool IsEnabled() const;

	void BlinkCabinetLight( CabinetLight cl, float fSeconds = 0 );
	void BlinkGameButtonLight( GameController gc, GameButton gb, float fSeconds = 0 );
	void BlinkGameButton( GameController gc, GameButton gb, float fSeconds = 0 ) { BlinkGameButtonLight( gc, gb, fSeconds ); }
	void PulseActorLight( CabinetLight cl );
	// One more 0.1 s pulse of the coin counter.
	void PulseCoinCounter() { ++m_iQueuedCoinCounterPulses; }

	void SetLightsMode( LightsMode lm ) { m_LightsMode = lm; }
	LightsMode GetCurrentMode() const { return m_LightsMode; }

	void CycleTestCabinetLight( int iDelta );
	void CycleTestGameButtonLight( int iDelta );
	CabinetLight FindLightedCabinetLight() const;
	void FindLightedGameButton( GameController &gcOut, GameButton &gbOut ) const;
	void CollectTestGameInputs( std::vector<GameInput> &aOut ) const;

	const LightsState &GetState() const { return m_LightsState; }
	const std::vector<LightsDriver *> &GetDrivers() const { return m_vpDrivers; }
	float GetActorLightLevel( CabinetLight cl ) const { return m_fActorLights[cl]; }
	// Driver-order position of a game button of the current game.
	int GetDriverOrderPosition( GameButton gb ) const { return m_iDriverOrder[gb]; }

	// Seconds since program start; tests put in a clock of their own.
	typedef float (*ClockFn)();
	static void SetClock( ClockFn pClock );

private:
	void ChangeDriverOrder( const Game *pGame );

	float m_fSecsLeftInCabinetLightBlink[NUM_CABINET_LIGHTS];
	float m_fSecsLeftInGameButtonBlink[MAX_GAME_CONTROLLERS][MAX_GAME_BUTTONS];
	float m_fActorLights[NUM_CABINET_LIGHTS];
	float m_fSecsLeftInActorLightBlink[NUM_CABINET_LIGHTS];
	std::vector<LightsDriver *> m_vpDrivers;
	LightsMode m_LightsMode;
	LightsState m_LightsState;
	int m_iQueuedCoinCounterPulses;
	float m_fCoinPulseStart; // negative: no pulse running
	float m_fTestAutoCycleCurrentIndex;
	CabinetLight m_clTestManualCycleCurrent;
	int m_iControllerTestManualCycleCurrent;
	int m_iDriverOrder[MAX_GAME_BUTTONS];
	CStdString m_sDriverOrderGame;
	std::vector<GameInput> m_aTestInputs; // scratch of the test modes
};

extern LightsManager *LIGHTSMAN; // global and accessible from anywhere

#endif
