#ifndef INPUT_TEST_SUPPORT_H
#define INPUT_TEST_SUPPORT_H

// The game-state hooks of the input layer answered by the test: a current
// game and style, joined sides, a clock it moves by hand. Put back after.

#include "core/global.h"
#include "charts/Game.h"
#include "charts/GameManager.h"
#include "input/InputHooks.h"
#include <memory>

struct ScopedInputHooks
{
	InputHooks m_Old = INPUTHOOKS();
	std::unique_ptr<GameManager> m_pGameMan;
	const Game *m_pGame = GameManager::StringToGame( "dance" );
	const Style *m_pStyle = nullptr;
	bool m_bJoined[2] = { false, false };
	bool m_bCanJoin = false;
	float m_fBeat = 0;

	ScopedInputHooks()
	{
		if( GAMEMAN == nullptr )
		{
			m_pGameMan.reset( new GameManager );
			GAMEMAN = m_pGameMan.get();
		}
		InputHooks &h = INPUTHOOKS();
		h.GetCurrentGame = [this] { return m_pGame; };
		h.GetCurrentStyle = [this] { return m_pStyle; };
		h.IsSideJoined = [this]( PlayerNumber pn ) { return m_bJoined[pn]; };
		h.PlayersCanJoin = [this] { return m_bCanJoin; };
		h.GetCoinsNeededToJoin = [] { return 0; };
		h.GetLightsBeat = [this] { return m_fBeat; };
	}
	~ScopedInputHooks()
	{
		INPUTHOOKS() = m_Old;
		if( GAMEMAN == m_pGameMan.get() )
			GAMEMAN = nullptr;
	}
};

// A clock the test sets; both the input queue and the lights take it.
inline float &TestClockSeconds() { static float f = 100; return f; }
inline float TestClock() { return TestClockSeconds(); }

#endif
