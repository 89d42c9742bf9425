#ifndef SCREEN_STAGE_H
#define SCREEN_STAGE_H

// The screen shown before each song: it announces the stage, shows the chosen
// song's title and artist over the theme's "overlay", prepares "NextScreen"
// (as a rule gameplay) once the overlay's tweens end, and leaves after
// "MinimumDelay" seconds counted from the start of preparing. Back, when
// "AllowBack" is on, drops everything queued and cancels to "PrevScreen".

#include "core/global.h"
#include "engine/Screen.h"
#include "actors/BitmapText.h"
#include "actors/Transition.h"
#include <memory>

class ScreenStage: public Screen
{
public:
	explicit ScreenStage( const CStdString &sName );
	void Init() override;
	void Update( float fDeltaTime ) override;
	void HandleScreenMessage( ScreenMessage sm ) override;
	void MenuBack( PlayerNumber pn ) override;

private:
	bool IsTransitioning() const;

	bool m_bAllowBack = false;
	// Set by Back so that the frame that runs the cancel starts it at 0 s.
	bool m_bZeroDeltaOnNextUpdate = false;
	Transition m_In, m_Out, m_Cancel;
	std::unique_ptr<Actor> m_pOverlay;
	BitmapText m_SongTitle, m_Artist;
};

#endif
