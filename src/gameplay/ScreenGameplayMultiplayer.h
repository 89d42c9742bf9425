#ifndef SCREEN_GAMEPLAY_MULTIPLAYER_H
#define SCREEN_GAMEPLAY_MULTIPLAYER_H

// Up to sixteen pads play one chart at once: joystick k is slot k - 1, with a
// player state, statistics, score keeper and score display of its own. No
// life, no failing: the song (or the course's current song) plays through
// once and the stage goes on.

#include "core/global.h"
#include "engine/Screen.h"
#include "actors/Transition.h"
#include "charts/Attack.h"
#include "gameplay/AutoKeysounds.h"
#include "gameplay/Background.h"
#include "gameplay/Foreground.h"
#include "gameplay/Player.h"
#include "gamestate/PlayerStageStats.h"
#include "gamestate/PlayerState.h"
#include <functional>
#include <vector>

class ScoreDisplay;
class ScoreKeeper;
class Song;
class Steps;

class ScreenGameplayMultiplayer: public Screen
{
public:
	enum { NUM_SLOTS = 16 };

	explicit ScreenGameplayMultiplayer( const CStdString &sName );
	~ScreenGameplayMultiplayer() override;

	void Init() override;
	void Update( float fDeltaTime ) override;
	void Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI ) override;
	void HandleScreenMessage( ScreenMessage sm ) override;
	bool UsesBackground() const override { return false; }

	// Read-outs for tests and tools.
	Player &GetLeadingPlayer() { return m_Player; }
	Player &GetSlotPlayer( int iSlot ) { return m_Players[iSlot]; }
	PlayerState &GetSlotState( int iSlot ) { return m_PlayerState[iSlot]; }
	PlayerStageStats &GetSlotStats( int iSlot ) { return m_PlayerStageStats[iSlot]; }
	ScoreDisplay *GetScoreDisplay( int iSlot ) const { return m_pScoreDisplay[iSlot]; }
	ScoreKeeper *GetScoreKeeper( int iSlot ) const { return m_pScoreKeeper[iSlot]; }
	const std::vector<Song *> &GetSongsQueue() const { return m_apSongsQueue; }
	RageSound *GetMusic() const { return m_pSoundMusic; }
	// How often a slot's player (-1: the leading one) was initialised.
	int GetInitCount( int iSlot ) const { return iSlot < 0 ? m_iLeadingInits : m_iSlotInits[iSlot]; }

	float StartSongMusic( float fMinTimeToNotes, float fMinTimeToMusic );

	// Hears each slot's statistics as the stage finishes (tools print them).
	using SlotStatsFn = std::function<void( int iSlot, const PlayerStageStats &pss )>;
	static void SetSlotStatsFn( SlotStatsFn fn );

private:
	void LoadNextSong();
	void LoadSongNotes( int iSongIndex );
	void UpdateSongPosition( float fDeltaTime );
	void FinishStage( bool bBackedOut );
	void StopMusic();

	std::vector<Song *> m_apSongsQueue;
	std::vector<Steps *> m_vpStepsQueue;
	std::vector<AttackArray> m_asModifiersQueue;
	Background m_Background;
	Foreground m_Foreground;
	ScoreDisplay *m_pScoreDisplay[NUM_SLOTS];
	ScoreKeeper *m_pScoreKeeper[NUM_SLOTS];
	Transition m_In, m_Out, m_Cancel;
	Player m_Player;
	PlayerState m_PlayerState[NUM_SLOTS];
	PlayerStageStats m_PlayerStageStats[NUM_SLOTS];
	Player m_Players[NUM_SLOTS];
	AutoKeysounds m_AutoKeysounds;
	RageSound *m_pSoundMusic = nullptr;

	// Built beside the described members.
	bool m_bStarted = false;
	bool m_bWasUpdated = false;
	// The song position when the music gives none: the screen's clock.
	bool m_bClockMusic = false;
	float m_fClockSeconds = 0;
	int m_iLeadingInits = 0;
	int m_iSlotInits[NUM_SLOTS] = {};
	char m_szCheckpoint[40] = "";
};

#endif
