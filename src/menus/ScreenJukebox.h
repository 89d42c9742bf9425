#ifndef SCREEN_JUKEBOX_H
#define SCREEN_JUKEBOX_H

// Gameplay that plays itself: before the gameplay screen starts it picks a
// song, its steps and now and then a course whose modifiers are shown, then
// plays from the first frame without the intro. The song's end (or Left or
// Right) leads to a new "ScreenJukebox"; Start or a coin to the start screen.
// With no playable song it stays on its empty screen until a player leaves.

#include "core/global.h"
#include "gameplay/ScreenGameplay.h"

class ScreenJukebox: public ScreenGameplay
{
public:
	explicit ScreenJukebox( const CStdString &sName );
	void Init() override;
	void Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI ) override;
	void HandleScreenMessage( ScreenMessage sm ) override;
	void InitSongQueues() override;

	// The song, steps and course of a try, or why it failed, for tools.
	using ChoiceLogFn = std::function<void( const CStdString &sLine )>;
	static void SetChoiceLogFn( ChoiceLogFn fn );

protected:
	// Sets the current song, steps and maybe course; false when none plays.
	bool ChooseSong();
	bool HasSong() const { return m_bHasSong; }

	bool m_bDemonstration = false;

private:
	bool m_bHasSong = false;
};

#endif
