#ifndef SCREEN_MAP_CONTROLLERS_H
#define SCREEN_MAP_CONTROLLERS_H

// The key-mapping grid: a row per game button of the current game, five
// cells per controller. Works on raw keys, not menu buttons, so that it
// stays usable while the mapping is broken; every change is saved at once.

#include "core/global.h"
#include "engine/ScreenWithMenuElements.h"
#include "actors/ActorFrame.h"
#include "actors/BitmapText.h"
#include "input/DeviceInput.h"

class ScreenMapControllers: public ScreenWithMenuElements
{
public:
	enum { MAX_ROWS = 28, SLOTS = 5, ROW_HEIGHT = 28, FIRST_ROW_Y = 64 };

	explicit ScreenMapControllers( const CStdString &sName );
	~ScreenMapControllers() override;
	void Init() override;
	void Update( float fDeltaTime ) override;
	void Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI ) override;
	void HandleScreenMessage( ScreenMessage sm ) override;

	int GetCurController() const { return m_iCurController; }
	int GetCurButton() const { return m_iCurButton; }
	int GetCurSlot() const { return m_iCurSlot; }
	bool IsWaiting() const { return m_iWaitingForPress != 0; }
	int GetNumRows() const { return m_iNumRows; }
	const ActorFrame &GetRow( int iRow ) const { return m_Line[iRow]; }
	CStdString GetCellText( int iController, int iButton, int iSlot ) const { return m_textMapping[iButton][iController][iSlot].GetText(); }
	CStdString GetErrorText() const { return m_textError.GetText(); }
	// Pixels the rows move up: the cursor's row stays in view, the last row
	// never leaves the bottom.
	static int GetScroll( int iNumButtons, int iCursorButton );

private:
	void Refresh();
	void PlayLineCommand( int iRow, const char *szInOut );

	int m_iCurController = 0, m_iCurButton = 0, m_iCurSlot = 0;
	int m_iWaitingForPress = 0;
	DeviceInput m_DeviceIToMap;
	int m_iNumRows = 0;

	ActorFrame m_Line[MAX_ROWS];
	BitmapText m_textName[MAX_ROWS], m_textSecondary[MAX_ROWS];
	BitmapText m_textMapping[MAX_ROWS][MAX_GAME_CONTROLLERS][SLOTS];
	BitmapText m_textError;
};

#endif
