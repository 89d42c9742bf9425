#ifndef SCREEN_EZ2_SELECT_PLAYER_H
#define SCREEN_EZ2_SELECT_PLAYER_H

// Each side joins with Start (or Down) before a short countdown ends: once
// one side is in, the other has a second; with both in, or when the timer
// runs out, the screen moves on. A side that cannot pay stays out.

#include "core/global.h"
#include "engine/ScreenWithMenuElements.h"
#include "actors/Sprite.h"

class ScreenEz2SelectPlayer: public ScreenWithMenuElements
{
public:
	explicit ScreenEz2SelectPlayer( const CStdString &sName );
	~ScreenEz2SelectPlayer() override;
	void Init() override;
	void Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI ) override;
	void HandleScreenMessage( ScreenMessage sm ) override;
	void MenuStart( PlayerNumber pn ) override;
	void MenuDown( PlayerNumber pn ) override { MenuStart( pn ); }
	void MenuBack( PlayerNumber pn ) override;

private:
	// Joins the side when it may pay; false (and the invalid sound) if not.
	bool TryJoin( PlayerNumber pn );
	void TweenOffScreen();
	void LeaveForNextScreen();

	Sprite m_sprJoinFrame[NUM_PLAYERS];
	Sprite m_sprJoinMessage[NUM_PLAYERS];
};

#endif
