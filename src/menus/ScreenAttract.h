#ifndef SCREEN_ATTRACT_H
#define SCREEN_ATTRACT_H

// The base of the attract loop: screens that play by themselves and hand
// over to "NextScreen" until a coin or Start leaves for "StartScreen".
// Left and Right skip to the next attract screen. Its input rule and its
// volume rule are offered free for screens that behave like attract
// screens without being one (jukebox, demonstration).

#include "core/global.h"
#include "engine/ScreenMessage.h"
#include "engine/ScreenWithMenuElements.h"

// Registered by name, so every file that includes this sees one number.
AutoScreenMessage( SM_GoToStartScreen );

class ScreenAttract: public ScreenWithMenuElements
{
public:
	// bResetGameState: a fresh game state for every attract screen; the
	// ending keeps the finished game's until it has read it.
	explicit ScreenAttract( const CStdString &sName, bool bResetGameState = true );
	~ScreenAttract() override;
	void Init() override;
	void Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI ) override;
	void HandleScreenMessage( ScreenMessage sm ) override;
	ScreenType GetScreenType() const override { return SCREEN_TYPE_ATTRACT; }

	static void AttractInput( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI,
		const StyleInput &StyleI, ScreenWithMenuElements *pScreen );
	// In the loop the volume is "SoundVolumeAttract" on the passes meant
	// to be heard and 0 on the others; out of it the normal volume.
	static void SetAttractVolume( bool bInAttract );
	static void GoToStartScreen( const CStdString &sScreenName );
};

#endif
