#ifndef SCREEN_PROMPT_H
#define SCREEN_PROMPT_H

// The modal question box: pushed over the current screen (which stays drawn)
// by ScreenManager::Prompt, it shows a question and one to three answers,
// calls the caller's callback for the confirmed answer and pops itself,
// handing its message to the screen below. The answer of the last prompt
// stays readable after it has gone.

#include "core/global.h"
#include "engine/Screen.h"
#include "actors/BitmapText.h"
#include "actors/Transition.h"
#include "sound/RageSound.h"

enum PromptType
{
	PROMPT_OK,           // one answer
	PROMPT_YES_NO,       // two
	PROMPT_YES_NO_CANCEL // three
};

enum PromptAnswer
{
	ANSWER_YES,
	ANSWER_NO,
	ANSWER_CANCEL,
	NUM_PROMPT_ANSWERS
};

class ScreenPrompt: public Screen
{
public:
	typedef void (*Callback)( void *pData );

	// The default answer is clamped to the answers there are.
	explicit ScreenPrompt( const CStdString &sName, ScreenMessage smSendOnPop = SM_None, const CStdString &sText = CStdString(),
		PromptType type = PROMPT_OK, PromptAnswer defaultAnswer = ANSWER_NO,
		Callback OnYes = nullptr, Callback OnNo = nullptr, void *pCallbackData = nullptr );
	~ScreenPrompt() override;

	void Init() override;
	void Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI ) override;
	void HandleScreenMessage( ScreenMessage sm ) override;

	void MenuLeft( PlayerNumber pn ) override;
	void MenuRight( PlayerNumber pn ) override;
	void MenuStart( PlayerNumber pn ) override;
	void MenuBack( PlayerNumber pn ) override;
	using Screen::MenuLeft;
	using Screen::MenuRight;
	using Screen::MenuStart;
	using Screen::MenuBack;

	PromptAnswer GetAnswer() const { return m_Answer; }
	const CStdString &GetText() const { return m_sText; }
	// ANSWER_CANCEL when the last prompt was cancelled.
	static PromptAnswer s_LastAnswer;

protected:
	void End( bool bCancelled );
	bool CanGoRight() const;
	void Change( int iDir );
	void PositionCursor();
	int NumAnswers() const { return m_PromptType + 1; }

	CStdString m_sText;
	Actor *m_pBackground = nullptr;
	BitmapText m_textQuestion;
	Actor *m_pCursor = nullptr;
	BitmapText m_textAnswer[NUM_PROMPT_ANSWERS];
	PromptType m_PromptType;
	PromptAnswer m_Answer;
	ScreenMessage m_smSendOnPop;
	Callback m_pOnYes, m_pOnNo;
	void *m_pCallbackData;
	Transition m_In, m_Out, m_Cancel;
	RageSound m_sndChange;
};

#endif
