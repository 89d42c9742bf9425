#ifndef SCREEN_SYSTEM_LAYER_H
#define SCREEN_SYSTEM_LAYER_H

// The overlay above every screen (listed in the theme's "OverlayScreens"):
// each player's credits or card state, the system message in its frame, the
// dimmed overlay message, the render statistics, build number and time since
// start behind their preferences, and coloured lines about skipped frames.

#include "core/global.h"
#include "engine/Screen.h"
#include "actors/BitmapText.h"
#include "actors/Quad.h"
#include "themes/ThemeMetric.h"

// What the credits text of one player depends on, read from the game state,
// the memory cards and the profiles.
struct CreditsFacts
{
	bool bPlayersCanJoin = true;
	bool bTopIsSystemMenu = false;
	bool bCardsLocked = false;
	bool bPlayerEnabled = false;
	bool bSideJoined = false;
	int iCoinMode = 0; // PrefsManager::CoinMode, event mode applied; any number may come
	int iCoins = 0;
	int iCoinsPerCredit = 1;
	int iCardState = 5; // MemoryCardState: none
	CStdString sCardError;
	bool bCardNameAvailable = false;
	CStdString sCardName;
	bool bLastLoadTamperedOrCorrupt = false;
	bool bLastLoadFromLastGood = false;
	bool bPersistentProfile = false;
	CStdString sProfileName; // display or high-score name
};

class ScreenSystemLayer: public Screen
{
public:
	explicit ScreenSystemLayer( const CStdString &sName );
	~ScreenSystemLayer() override;

	void Init() override;
	void Update( float fDeltaTime ) override;
	void HandleMessage( const CStdString &sMessage ) override;

	CStdString GetCreditsMessage( PlayerNumber pn ) const;
	// "build 20240601-042": the build date and number.
	static CStdString FormatBuild( const CStdString &sDate, unsigned long iNumber );

	// Seams: where the credits facts come from (the running engine's
	// managers by default) and the clock and frame rate the skip lines read.
	typedef void (*GetCreditsFactsFn)( PlayerNumber pn, CreditsFacts &out );
	// Tests only: by default the facts come from the running managers.
	static void SetCreditsFactsFn( GetCreditsFactsFn pfn );
	typedef float (*ClockFn)();
	typedef int (*FrameRateFn)();
	static void SetClock( ClockFn pfnSeconds, FrameRateFn pfnFPS );
	// The clock set above (seconds since the program started), which the
	// debug overlay's halt timer and uptime read too.
	static float GetClockSeconds();
	static void GetEngineCreditsFacts( PlayerNumber pn, CreditsFacts &out );

	const BitmapText &GetSkipText( int i ) const { return m_textSkips[i]; }
	const BitmapText &GetBuildText() const { return m_textBuild; }
	const BitmapText &GetStatsText() const { return m_textStats; }
	const BitmapText &GetCreditsText( PlayerNumber pn ) const { return m_textCredits[pn]; }
	const BitmapText &GetMessageText() const { return m_textMessage; }
	const BitmapText &GetOverlayText() const { return m_textOverlay; }
	const Quad &GetOverlayBackground() const { return m_quadOverlay; }
	Actor *GetMessageFrame() const { return m_pMessageFrame; }

private:
	enum { NUM_SKIP_LINES = 5 };
	void ReloadCreditsText();
	void AddTimestampLine( const CStdString &sText, const RageColor &color );
	void UpdateTimestampAndSkips();
	void ShowSystemMessage( bool bAnimate );

	BitmapText m_textStats;
	BitmapText m_textBuild;
	Actor *m_pMessageFrame = nullptr;
	BitmapText m_textMessage;
	BitmapText m_textCredits[NUM_PLAYERS];
	BitmapText m_textTime;
	BitmapText m_textSkips[NUM_SKIP_LINES];
	int m_iNextSkip = 0;
	Quad m_quadSkipBackground;
	Quad m_quadOverlay;
	BitmapText m_textOverlay;
	float m_fLastSkipCheck = -1;

	ThemeMetric<CStdString> CREDITS_PRESS_START, CREDITS_INSERT_CARD, CREDITS_CARD_TOO_LATE,
		CREDITS_CARD_NO_NAME, CREDITS_CARD_READY, CREDITS_CARD_CHECKING, CREDITS_CARD_REMOVED,
		CREDITS_FREE_PLAY, CREDITS_CREDITS, CREDITS_NOT_PRESENT, CREDITS_LOAD_FAILED,
		CREDITS_LOADED_FROM_LAST_GOOD_APPEND;
	ThemeMetric<bool> CREDITS_JOIN_ONLY;
};

#endif
