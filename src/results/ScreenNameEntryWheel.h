#ifndef SCREEN_NAME_ENTRY_WHEEL_H
#define SCREEN_NAME_ENTRY_WHEEL_H

// What the two letter-wheel name entries share: the wheels of the players,
// their buttons, the menu timer finishing everybody, the perspective and
// the way out. A subclass says where a finished name goes.

#include "core/global.h"
#include "engine/ScreenWithMenuElements.h"
#include "results/NameEntryKeyboard.h"
#include <memory>

class ScreenNameEntryWheel: public ScreenWithMenuElements
{
public:
	// sClass names the screen class in the log and is the fixed group of
	// the keys' Init commands.
	ScreenNameEntryWheel( const CStdString &sName, const CStdString &sClass );
	~ScreenNameEntryWheel() override;
	void DrawPrimitives() override;
	void Update( float fDeltaTime ) override;
	void Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI ) override;
	void HandleScreenMessage( ScreenMessage sm ) override;
	void MenuLeft( PlayerNumber pn, InputEventType type ) override;
	void MenuRight( PlayerNumber pn, InputEventType type ) override;
	void MenuStart( PlayerNumber pn, InputEventType type ) override;
	void MenuSelect( PlayerNumber pn, InputEventType type ) override;

	const NameEntryKeyboard &GetKeyboard() const { return *m_pKeyboard; }

protected:
	// The player's name (UTF-8, untrimmed, already remembered by the
	// profile) goes where the screen keeps names.
	virtual void StoreName( PlayerNumber pn, CStdString sName ) = 0;
	virtual void EndScreen();
	void Finish( PlayerNumber pn );

	std::unique_ptr<NameEntryKeyboard> m_pKeyboard;
	bool m_bFirstUpdate = true;

private:
	CStdString m_sClass;
	float m_fFOV;
};

#endif
