#ifndef PLAYER_STATE_H
#define PLAYER_STATE_H

// One playfield slot: the player it plays for, its three option sets, its
// note-skin schedule, attacks and inventory, controller and health. The game
// state owns eight; slot i plays for player i mod 2.

#include "core/global.h"
#include "charts/Attack.h"
#include "core/PlayerNumber.h"
#include "gamestate/PlayerOptions.h"
#include <map>
#include <vector>

enum MultiPlayer { NUM_MULTI_PLAYERS = 8, MULTI_PLAYER_INVALID = NUM_MULTI_PLAYERS + 1 };
enum HealthState { HEALTH_HOT, HEALTH_ALIVE, HEALTH_DANGER, HEALTH_DEAD };
enum PlayerController { PC_HUMAN, PC_AUTOPLAY, PC_CPU };

class PlayerState
{
public:
	enum { NUM_INVENTORY_SLOTS = 3 };

	PlayerState();
	void Reset();
	// The current options approach the effective ones.
	void Update( float fDeltaSeconds );
	// Beat -1000 on draws with the effective options' note skin.
	void ResetNoteSkins();

	// Shader programs the theme attaches; counted references the display
	// hands out (none until the display holds them).
	void *m_pArrowShader = nullptr, *m_pHoldShader = nullptr, *m_pReceptorShader = nullptr, *m_pArrowPathShader = nullptr;
	int m_ArrowPathBlendMode = 0;
	PlayerNumber m_PlayerNumber = PLAYER_INVALID;
	int m_mp = MULTI_PLAYER_INVALID;
	int m_InputPlayer = MULTI_PLAYER_INVALID;
	PlayerOptions m_CurrentPlayerOptions;
	PlayerOptions m_PlayerOptions;
	PlayerOptions m_StoredPlayerOptions;
	std::map<float, CStdString> m_BeatToNoteSkin;
	float m_fLastDrawnBeat = -100;
	int m_HealthState = HEALTH_ALIVE;
	int m_PlayerController = PC_HUMAN;
	int m_iCpuSkill = 5;
	int m_iLastPositiveSumOfAttackLevels = 0;
	float m_fSecondsUntilAttacksPhasedOut = 0;
	bool m_bAttackBeganThisUpdate = false;
	bool m_bAttackEndedThisUpdate = false;
	std::vector<Attack> m_ActiveAttacks;
	std::vector<Attack> m_PendingAttacks;
	float m_fSuperMeter = 0;
	float m_fSuperMeterGrowthScale = 1;
	// The rate the slot's foreground plays at: the music rate when rate
	// modifiers move the foreground changes, else 1.
	float m_fForegroundRate = 1;
	Attack m_Inventory[NUM_INVENTORY_SLOTS];
	bool m_bAwake = false;

	// Returns a shader program to the display; the display installs it.
	typedef void (*ReleaseShaderFn)( void *pShader );
	static void SetReleaseShaderFn( ReleaseShaderFn fn );
};

#endif
