#ifndef SCREEN_NET_SELECT_BASE_H
#define SCREEN_NET_SELECT_BASE_H

// The frame of the online selection screens: a chat line typed on the
// computer keyboard and sent to the server, the chat history the server
// keeps, and the users connected with it, coloured by what each is doing.

#include "core/global.h"
#include "engine/ScreenWithMenuElements.h"
#include "actors/BitmapText.h"
#include "actors/ColorBitmapText.h"
#include "actors/Quad.h"
#include <memory>
#include <vector>

class ScreenNetSelectBase: public ScreenWithMenuElements
{
public:
	// A chat frame holds the command, the text and its zero.
	enum { MAX_CHAT_LENGTH = 1018, NUM_USER_STATUSES = 5 };

	explicit ScreenNetSelectBase( const CStdString &sName );
	~ScreenNetSelectBase() override;
	void Init() override;
	void Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI ) override;
	void HandleScreenMessage( ScreenMessage sm ) override;
	virtual void TweenOffScreen();

	// For tests and tools.
	const CStdString &GetTypedText() const { return m_sTextInput; }
	const ColorBitmapText &GetChatOutput() const { return m_textChatOutput; }
	int GetNumUserTexts() const { return (int) m_vUsers.size(); }
	const BitmapText &GetUserText( int i ) const { return *m_vUsers[i]; }
	// The colour metric a user status draws with: a status no theme knows
	// (the server's to choose) draws as status 1.
	static CStdString UserColorMetric( int iStatus );

protected:
	// The keyboard chat; false when the key stops here.
	bool ChatInput( const DeviceInput &DeviceI, InputEventType type );
	static bool TypingBlocked();
	void UpdateUsers();
	void UpdateTextInput();
	void UpdateChatOutput();

private:
	Actor *LoadBox( const CStdString &sName );

	Actor *m_pChatInputBox = nullptr, *m_pChatOutputBox = nullptr;
	BitmapText m_textChatInput;
	// Servers colour names and notices with "|c0RRGGBB" codes.
	ColorBitmapText m_textChatOutput;
	CStdString m_sTextInput;
	Quad m_rectUsersBG;
	std::vector<std::unique_ptr<BitmapText>> m_vUsers;
};

#endif
