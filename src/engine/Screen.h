#ifndef SCREEN_H
#define SCREEN_H

// The base of every screen: an actor frame the screen manager stacks, updates,
// draws and feeds input. It keeps a queue of delayed screen messages, routes
// menu input to one handler per menu button, broadcasts step messages for
// themes, and moves to the next or previous screen on the built-in messages.
// Its name is its metrics group and the class of its theme elements.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "charts/GameInput.h"
#include "engine/ScreenMessage.h"
#include "input/DeviceInput.h"
#include "input/InputFilter.h"
#include "themes/ThemeMetric.h"
#include <vector>

enum ScreenType
{
	SCREEN_TYPE_ATTRACT,
	SCREEN_TYPE_GAME_MENU,
	SCREEN_TYPE_GAMEPLAY,
	SCREEN_TYPE_SYSTEM_MENU, // operator screens: leaving them saves the preferences
	NUM_SCREEN_TYPES
};

class Screen: public ActorFrame
{
public:
	explicit Screen( const CStdString &sName );
	~Screen() override;

	// Runs the metric "InitCommand" of the screen's group on the screen.
	virtual void Init();
	void Update( float fDeltaTime ) override;
	// Overlay screens see input first; true keeps it from everyone after.
	virtual bool OverlayInput( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI );
	virtual void Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI );
	virtual void HandleScreenMessage( ScreenMessage sm );
	// For song scripts; only gameplay and the editor act on them.
	virtual void SetSongPosition( float fSeconds ) {}
	virtual void ReloadSteps() {}
	virtual void UnloadSteps( int iIndex ) {}
	// Whether the shared background is drawn under the screen.
	virtual bool UsesBackground() const { return true; }
	virtual ScreenType GetScreenType() const;

	// The two-argument handlers call the one-argument ones on a first press.
	virtual void MenuUp( PlayerNumber pn ) {}
	virtual void MenuUp( PlayerNumber pn, InputEventType type );
	virtual void MenuDown( PlayerNumber pn ) {}
	virtual void MenuDown( PlayerNumber pn, InputEventType type );
	virtual void MenuLeft( PlayerNumber pn ) {}
	virtual void MenuLeft( PlayerNumber pn, InputEventType type );
	virtual void MenuRight( PlayerNumber pn ) {}
	virtual void MenuRight( PlayerNumber pn, InputEventType type );
	virtual void MenuStart( PlayerNumber pn ) {}
	virtual void MenuStart( PlayerNumber pn, InputEventType type );
	virtual void MenuSelect( PlayerNumber pn ) {}
	virtual void MenuSelect( PlayerNumber pn, InputEventType type );
	virtual void MenuBack( PlayerNumber pn ) {}
	// With "DelayedBack" on, only a held button (repeats) backs out.
	virtual void MenuBack( PlayerNumber pn, InputEventType type );
	virtual void MenuCoin( PlayerNumber pn ) {}
	virtual void MenuCoin( PlayerNumber pn, InputEventType type );
	// "Step", "P" and the controller number, the button's name, and "Press"
	// or "Lift" (nothing for repeats).
	virtual void BroadcastStepMessage( int iGameButton, InputEventType type, int iControllerNumber );

	void PostScreenMessage( ScreenMessage sm, float fDelaySeconds );
	void ClearMessageQueue();
	void ClearMessageQueue( ScreenMessage sm );

	// Lets a start press join a side while joining is open and the coins
	// suffice; screens call it before their own handling.
	static bool JoinInput( const MenuInput &MenuI );

	bool m_bDrawScreensBelow = false;

protected:
	ThemeMetric<bool> ALLOW_OPERATOR_MENU_BUTTON;

private:
	struct QueuedScreenMessage
	{
		ScreenMessage sm;
		float fDelayRemaining;
	};
	std::vector<QueuedScreenMessage> m_QueuedMessages;
};

#endif
