#ifndef SCREEN_USER_PACKS_H
#define SCREEN_USER_PACKS_H

// The operator's user-pack screen: the packs on an inserted memory card, the
// packs installed on the machine and "Exit", as three linked menus. Start on
// a card pack installs it, on an installed pack deletes it. The worker
// "Song Add Thread" watches the cards and lists their packs; it never
// touches actors or the card manager (both are the main thread's): it
// publishes names under a lock and the screen's Update shows them.

#include "core/global.h"
#include "engine/ScreenWithMenuElements.h"
#include "actors/BitmapText.h"
#include "core/RageThreads.h"
#include "core/RageTimer.h"
#include "core/PlayerNumber.h"
#include "widgets/LinkedOptionsMenu.h"
#include <atomic>
#include <functional>

class ScreenUserPacks: public ScreenWithMenuElements
{
public:
	explicit ScreenUserPacks( const CStdString &sName );
	~ScreenUserPacks() override;
	void Init() override;
	void Update( float fDeltaTime ) override;
	void Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI ) override;
	void HandleScreenMessage( ScreenMessage sm ) override;
	void MenuBack( PlayerNumber pn ) override;
	using ScreenWithMenuElements::MenuBack;

	// The machine's input type ("ZYNIO" for the arcade I/O board); "" until
	// the diagnostics fill it.
	typedef std::function<CStdString()> InputTypeFn;
	static void SetInputTypeFn( InputTypeFn fn );
	// How the program restarts when packs changed (HOOKS->RestartProgram,
	// which does not return); tests record it instead.
	typedef void (*RestartFn)();
	// Tests only: by default the platform hooks restart the program.
	static void SetRestartFn( RestartFn pfn );

	const LinkedOptionsMenu &GetCardMenu() const { return m_USBZips; }
	const LinkedOptionsMenu &GetInstalledMenu() const { return m_AddedZips; }
	const LinkedOptionsMenu &GetExitMenu() const { return m_Exit; }
	const LinkedOptionsMenu *GetFocusedMenu() const { return m_pFocused; }
	const CStdString &GetCancelText() const { return m_sCancelText; }
	// The progress text of the last transfer, as the overlay showed it.
	const CStdString &GetLastProgressText() const { return m_sLastProgressText; }

private:
	static int WorkerMain( void *p );
	void WorkerLoop();
	void StartWorker();
	void StopWorker();
	// Main thread: the card folders the worker may look at.
	void PublishCardFolders();
	void TakeCardList();
	void RefreshInstalledList();
	void Transfer();
	void OnProgress( unsigned long iCopied, unsigned long iTotal );
	bool CancelPressed() const;

	LinkedOptionsMenu m_USBZips, m_AddedZips, m_Exit;
	LinkedOptionsMenu *m_pFocused = nullptr;
	BitmapText m_textDisclaimer;
	std::vector<CStdString> m_asAddedZips;
	bool m_bChanged = false;
	CStdString m_sWaitText, m_sCancelText, m_sLastProgressText;
	RageTimer m_StartTime, m_LastUpdate;
	bool m_bProgressShown = false;

	// Held while a transfer uses the card; the worker takes it too while it
	// reads one.
	RageMutex m_DataMount;
	RageThread m_Worker;
	std::atomic<bool> m_bStopWorker{ false };

	// Between the threads, under m_CardLock: the card folders of ready
	// cards (main thread to worker), and the card list the worker found.
	RageMutex m_CardLock;
	CStdString m_sCardFolder[NUM_PLAYERS];
	int m_iCardPlayer = 3; // the player whose card fills the card list; 3: none
	std::vector<CStdString> m_asCardZips;
	int m_iCardListSerial = 0;
	int m_iShownCardListSerial = 0;
	int m_iShownCardPlayer = 3; // main thread's copy, for transfers
};

#endif
