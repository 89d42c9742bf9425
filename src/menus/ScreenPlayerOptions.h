#ifndef SCREEN_PLAYER_OPTIONS_H
#define SCREEN_PLAYER_OPTIONS_H

// The players' modifiers before a stage. "ShowSongOptions" decides whether
// the song options follow: never, always, or (ASK) when a player presses
// Start while this screen is leaving. Pushed over another screen (the step
// editor) it pops back with SM_BackFromPlayerOptions.

#include "core/global.h"
#include "menus/ScreenOptionsMaster.h"
#include "actors/Sprite.h"
#include "gamestate/PlayerOptions.h"
#include "sound/RageSound.h"

class ScreenPlayerOptions: public ScreenOptionsMaster
{
public:
	explicit ScreenPlayerOptions( const CStdString &sName );
	~ScreenPlayerOptions() override;
	void Init() override;
	void Update( float fDeltaTime ) override;
	void DrawPrimitives() override;
	void Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI ) override;
	void HandleScreenMessage( ScreenMessage sm ) override;

	bool GetGoToSongOptions() const { return m_bGoToOptions; }
	bool GetAskMode() const { return m_bAskOptionsMessage; }
	const Sprite &GetOptionsMessage() const { return m_sprOptionsMessage; }
	const Actor *GetCancelAll( PlayerNumber pn ) const { return m_pCancelAll[pn]; }

protected:
	void GoToNextScreen() override;
	void GoToPrevScreen() override;

private:
	// One row written for one player, then the disqualification marks.
	void ExportRowForPlayer( int iRow, PlayerNumber pn );

	bool m_bAskOptionsMessage = false;
	bool m_bGoToOptions = false;
	bool m_bLeaving = false;
	Sprite m_sprOptionsMessage;
	RageSound m_CancelAll;
	Actor *m_pCancelAll[NUM_PLAYERS] = {};
	PlayerOptions m_OriginalOptions[NUM_PLAYERS];
};

#endif
