#ifndef SCREEN_MANAGER_H
#define SCREEN_MANAGER_H

// Every screen there is (global SCREENMAN): a stack whose top screen gets
// input and updates, overlay screens above everything (the theme's
// [Common] "OverlayScreens"), screens prepared ahead of time and a queue of
// screens to delete. Screens are made by name: the screen's metric "Class"
// names a class registered with REGISTER_SCREEN_CLASS. It also keeps the
// shared background of the current screen, the system and overlay message
// texts, and the four shared interface sounds.

#include "core/global.h"
#include "charts/GameInput.h"
#include "engine/ScreenMessage.h"
#include "input/DeviceInput.h"
#include "input/InputFilter.h"
#include "sound/RageSound.h"
#include <functional>
#include <vector>

class Actor;
class Screen;
struct MenuDef;

class ScreenManager
{
public:
	// Fatal when there is no current theme.
	ScreenManager();
	~ScreenManager();
	ScreenManager( const ScreenManager & ) = delete;
	ScreenManager &operator=( const ScreenManager & ) = delete;

	// Reloads the shared sounds and remakes the overlay screens.
	void ThemeChanged();

	void Update( float fDeltaTime );
	void Draw();
	void Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI );

	// Loads the screen at once, or in the next update with the preference
	// "DelayedScreenLoad" on.
	void SetNewScreen( const CStdString &sName );
	void LoadDelayedScreen();
	void SetFromNewScreen( Screen *pNewScreen, bool bAddToTop );
	void AddNewScreenToTop( const CStdString &sName );
	// The top screen leaves; the one below gets smSendToNewTop, then
	// SM_FocusGained.
	void PopTopScreen( ScreenMessage smSendToNewTop );
	// The push of the modal screens (prompt, text entry, mini menu): the top
	// screen loses focus, then MakeScreen builds and initialises the modal
	// screen, which goes on top.
	void PushModalScreen( const std::function<Screen *()> &MakeScreen );
	// The modal screens. A prompt's answer message goes to the screen below
	// when it pops; the callbacks and the last answers are those of
	// ScreenPrompt, ScreenTextEntry and ScreenMiniMenu.
	void Prompt( ScreenMessage smSendOnPop, const CStdString &sText, int iPromptType = 0, int iDefaultAnswer = 1,
		void (*OnYes)( void * ) = nullptr, void (*OnNo)( void * ) = nullptr, void *pCallbackData = nullptr );
	void TextEntry( ScreenMessage smSendOnPop, const CStdString &sQuestion, const CStdString &sInitialAnswer,
		int iMaxInputLength, bool (*Validate)( const CStdString &sAnswer, CStdString &sErrorOut ) = nullptr,
		void (*OnOK)( const CStdString &sAnswer ) = nullptr, void (*OnCancel)() = nullptr, bool bPassword = false );
	// Fatal when no menu folder registered its maker.
	void MiniMenu( const MenuDef *pDef, ScreenMessage smSendOnOK, ScreenMessage smSendOnCancel = SM_None );
	typedef Screen *(*MakeMiniMenuFn)( const MenuDef *pDef, ScreenMessage smSendOnOK, ScreenMessage smSendOnCancel );
	// The mini menu is an option screen, a class of a higher folder.
	static void SetMiniMenuMaker( MakeMiniMenuFn pfn );

	void PrepareScreen( const CStdString &sName );
	void DeletePreparedScreens();
	void ClearScreenStack();
	void EmptyDeleteQueue();
	Screen *MakeNewScreen( const CStdString &sName );

	Screen *GetTopScreen();
	bool IsStackedScreen( const Screen *pScreen ) const;
	// The next update passes 0 seconds: a slow load is not a jump in time.
	void ZeroNextUpdate() { m_bZeroNextUpdate = true; }

	void PostMessageToTopScreen( ScreenMessage sm, float fDelay );
	void SendMessageToTopScreen( ScreenMessage sm );

	void SystemMessage( const CStdString &sMessage );
	void SystemMessageNoAnimate( const CStdString &sMessage );
	void HideSystemMessage();
	void OverlayMessage( const CStdString &sMessage );
	void HideOverlayMessage();
	const CStdString &GetCurrentSystemMessage() const { return m_sSystemMessage; }
	const CStdString &GetCurrentOverlayMessage() const { return m_sOverlayMessage; }
	// Broadcasts "RefreshCreditText" and keys the joined players in the log.
	void RefreshCreditText();
	void PlaySharedBackgroundOffCommand();

	enum SharedSound { SOUND_START, SOUND_COIN, SOUND_INVALID, SOUND_SCREENSHOT, NUM_SHARED_SOUNDS };
	void PlayStartSound() { PlaySharedSound( SOUND_START ); }
	void PlayCoinSound() { PlaySharedSound( SOUND_COIN ); }
	void PlayInvalidSound() { PlaySharedSound( SOUND_INVALID ); }
	void PlayScreenshotSound() { PlaySharedSound( SOUND_SCREENSHOT ); }
	// How often each was asked for, whether or not sound is up.
	int GetTimesPlayed( SharedSound s ) const { return m_iTimesPlayed[s]; }

	const std::vector<Screen *> &GetOverlayScreens() const { return m_OverlayScreens; }
	const std::vector<Screen *> &GetPreparedScreens() const { return m_PreparedScreens; }
	Actor *GetSharedBackground() const { return m_pSharedBGA; }

	typedef Screen *(*CreateScreenFn)( const CStdString &sName );
	// Fatal for a name registered before.
	static void RegisterScreenClass( const CStdString &sClassName, CreateScreenFn pfn );

private:
	Screen *MakeNewScreenInternal( const CStdString &sName );
	void LoadSharedBackground( Screen *pNewScreen );
	void PlaySharedSound( SharedSound s );

	Actor *m_pSharedBGA;
	std::vector<Screen *> m_ScreenStack;
	std::vector<Screen *> m_OverlayScreens;
	CStdString m_sLastLoadedBackgroundPath;
	CStdString m_sDelayedScreen;
	CStdString m_sSystemMessage, m_sOverlayMessage;
	std::vector<Screen *> m_PreparedScreens;
	std::vector<Screen *> m_ScreensToDelete;
	bool m_bZeroNextUpdate = false;
	RageSound m_Sounds[NUM_SHARED_SOUNDS];
	int m_iTimesPlayed[NUM_SHARED_SOUNDS] = {};
};

extern ScreenManager *SCREENMAN; // global and accessible from anywhere

// Registers a screen class under its own name when the program starts; its
// creator constructs the screen with its name and calls Init.
#define REGISTER_SCREEN_CLASS( className ) \
	static Screen *Create##className( const CStdString &sName ) \
	{ \
		className *pRet = new className( sName ); \
		pRet->Init(); \
		return pRet; \
	} \
	static struct Register##className { \
		Register##className() { ScreenManager::RegisterScreenClass( #className, Create##className ); } \
	} g_Register##className

#endif
