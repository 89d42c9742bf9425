#ifndef SCREEN_SYNC_OVERLAY_H
#define SCREEN_SYNC_OVERLAY_H

// An overlay screen, active while gameplay is the top screen: F11/F12 move
// the song's offset (with shift the machine's "GlobalOffsetSeconds"), F4
// reverts every change, and a status text lists the autoplay and autosync
// state and each change against the game state's sync baseline. Named in
// the theme's [Common] "OverlayScreens".

#include "core/global.h"
#include "actors/BitmapText.h"
#include "actors/Quad.h"
#include "engine/Screen.h"
#include <vector>

class Song;

class ScreenSyncOverlay: public Screen
{
public:
	explicit ScreenSyncOverlay( const CStdString &sName );
	void Init() override;
	void Update( float fDeltaTime ) override;
	bool OverlayInput( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI ) override;

	// Changes smaller than this are rounding, not a player's doing.
	static constexpr float CHANGE_THRESHOLD = 0.00001f;
	static bool Changed( float fOld, float fNew );
	// How many of the song's BPM (or stop) segments can be compared with the
	// baseline: a song set from Lua during play may have a different shape
	// from the baseline, which is logged once per song.
	static size_t ComparableBPMSegments( const Song *pSong );
	static size_t ComparableStopSegments( const Song *pSong );
	// The status text below the autoplay and autosync lines.
	static CStdString GetChangesText();

private:
	bool IsActive() const;
	void ShowHelp();
	void UpdateText();

	Quad m_quadHelp;
	BitmapText m_textHelp;
	BitmapText m_textStatus;
};

#endif
