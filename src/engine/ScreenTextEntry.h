#ifndef SCREEN_TEXT_ENTRY_H
#define SCREEN_TEXT_ENTRY_H

// The modal line of text: pushed by ScreenManager::TextEntry over the current
// screen, it takes typing from the computer keyboard (with the preference
// "AllowOldKeyboardInput", on by default), validates the answer on Enter and
// hands it to the caller's callbacks; Escape cancels. Pads confirm with Start
// and cancel with Back. The last answer, and whether the entry was cancelled,
// stay readable after it has popped.

#include "core/global.h"
#include "engine/Screen.h"
#include "engine/TextEntryAnswer.h"
#include "actors/BitmapText.h"
#include "actors/Transition.h"
#include "sound/RageSound.h"

class ScreenTextEntry: public Screen
{
public:
	typedef bool (*ValidateFn)( const CStdString &sAnswer, CStdString &sErrorOut );
	typedef void (*OnOKFn)( const CStdString &sAnswer );
	typedef void (*OnCancelFn)();

	enum { KEYBOARD_ROWS = 8, KEYBOARD_COLUMNS = 13 };

	explicit ScreenTextEntry( const CStdString &sName, ScreenMessage smSendOnPop = SM_None,
		const CStdString &sQuestion = CStdString(), const CStdString &sInitialAnswer = CStdString(),
		int iMaxInputLength = 255, ValidateFn Validate = nullptr, OnOKFn OnOK = nullptr,
		OnCancelFn OnCancel = nullptr, bool bPassword = false );
	~ScreenTextEntry() override;

	void Init() override;
	void Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI ) override;
	void HandleScreenMessage( ScreenMessage sm ) override;

	void MenuUp( PlayerNumber pn ) override { MoveY( -1 ); }
	void MenuDown( PlayerNumber pn ) override { MoveY( +1 ); }
	void MenuLeft( PlayerNumber pn ) override { MoveX( -1 ); }
	void MenuRight( PlayerNumber pn ) override { MoveX( +1 ); }
	void MenuStart( PlayerNumber pn ) override;
	void MenuBack( PlayerNumber pn ) override;
	using Screen::MenuUp;
	using Screen::MenuDown;
	using Screen::MenuLeft;
	using Screen::MenuRight;
	using Screen::MenuStart;
	using Screen::MenuBack;

	const TextEntryAnswer &GetAnswer() const { return m_Answer; }
	const CStdString &GetQuestion() const { return m_sQuestion; }
	const BitmapText &GetAnswerText() const { return m_textAnswer; }
	const BitmapText &GetKey( int iRow, int iColumn ) const { return m_textKeys[iRow][iColumn]; }

	// UTF-8, without font-alias replacement; "" when cancelled. A password
	// stays here only until its reader takes it.
	static CStdString s_sLastAnswer;
	// The answer, wiped from the class data as it is handed over.
	static CStdString TakeLastAnswer();
	static bool s_bCancelledLast;

protected:
	virtual void InitKeyboard();
	virtual void MoveX( int iDir ) {}
	virtual void MoveY( int iDir ) {}
	virtual void TryAppendToAnswer( const CStdString &sUtf8 );
	virtual void BackspaceInAnswer();
	virtual void ClearAnswer();
	virtual void End( bool bCancelled );
	virtual void UpdateKeyboardText() {}
	virtual void UpdateAnswerText();

private:
	bool IsTransitioning() const;
	// An erase that changed nothing sounds invalid.
	void Erased( bool bChanged );
	// Start and Back end the entry unless the keyboard types.
	bool MenuButtonEnds() const;

	ScreenMessage m_smSendOnPop;
	CStdString m_sQuestion;
	bool m_bPassword;
	Actor *m_pBackground = nullptr;
	BitmapText m_textQuestion;
	Actor *m_pAnswerBox = nullptr;
	TextEntryAnswer m_Answer;
	BitmapText m_textAnswer;
	BitmapText m_textInstructions;
	ValidateFn m_pValidate;
	OnOKFn m_pOnOK;
	OnCancelFn m_pOnCancel;
	Actor *m_pCursor = nullptr;
	int m_iCursorColumn = 11, m_iCursorRow = 7;
	BitmapText m_textKeys[KEYBOARD_ROWS][KEYBOARD_COLUMNS];
	Transition m_In, m_Out, m_Cancel;
	RageSound m_sndType, m_sndBackspace, m_sndChange;
	InputDevice m_CurrentDevice = DEVICE_NONE;
	bool m_bEnded = false;
};

#endif
