#ifndef SCREEN_NET_SELECT_MUSIC_H
#define SCREEN_NET_SELECT_MUSIC_H

// The online song choice: a music wheel with each player's difficulty, meter
// and option icons beside the chat. A chosen song goes to the server, which
// asks every machine whether it has it and then starts it everywhere; not
// connected, the choice starts the song at once.

#include "core/global.h"
#include "online/ScreenNetSelectBase.h"
#include "actors/Sprite.h"
#include "sound/RageSound.h"
#include "widgets/BPMDisplay.h"
#include "widgets/DifficultyIcon.h"
#include "widgets/DifficultyMeter.h"
#include "widgets/MusicWheel.h"
#include "widgets/OptionIconRow.h"

class Song;

class ScreenNetSelectMusic: public ScreenNetSelectBase
{
public:
	explicit ScreenNetSelectMusic( const CStdString &sName );
	~ScreenNetSelectMusic() override;
	void Init() override;
	void Update( float fDeltaTime ) override;
	void Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI ) override;
	void HandleScreenMessage( ScreenMessage sm ) override;
	void TweenOffScreen() override;

	void MenuLeft( PlayerNumber pn, InputEventType type ) override;
	void MenuRight( PlayerNumber pn, InputEventType type ) override;
	void MenuUp( PlayerNumber pn, InputEventType type ) override;
	void MenuDown( PlayerNumber pn, InputEventType type ) override;
	void MenuStart( PlayerNumber pn ) override;
	void MenuBack( PlayerNumber pn ) override;
	using ScreenNetSelectBase::MenuStart;
	using ScreenNetSelectBase::MenuBack;

	// For tests and tools.
	MusicWheel &GetWheel() { return m_MusicWheel; }
	Difficulty GetChosenDifficulty( PlayerNumber pn ) const { return m_DC[pn]; }
	bool AcceptsInput() const { return m_bAllowInput; }

private:
	void LeftAndRight( PlayerNumber pn, InputEventType type, int iDir );
	void NextDifficulty( PlayerNumber pn );
	void UpdateDifficulties( PlayerNumber pn );
	void UpdateSongInfo();
	void StartSelectedSong();
	void ChangeSong();
	void RefreshWheelAtItsPlace();

	MusicWheel m_MusicWheel;
	Actor *m_pDiffBG = nullptr;
	DifficultyIcon m_DifficultyIcon[NUM_PLAYERS];
	DifficultyMeter m_DifficultyMeter[NUM_PLAYERS];
	RageSound m_soundChangeOpt, m_soundChangeSel;
	BPMDisplay m_BPMDisplay;
	OptionIconRow m_OptionIconRow[NUM_PLAYERS];
	Difficulty m_DC[NUM_PLAYERS];
	Song *m_pSongToSelect = nullptr;
	bool m_bInitialSelect = false;
	bool m_bAllowInput = false;
};

#endif
