#ifndef GAME_STATE_SERVICES_H
#define GAME_STATE_SERVICES_H

// What the game state asks of the layers above it and beside it: memory
// cards and lamps (input), note skins and the actors' music clock. Each
// installs itself when it starts; until then nothing is done (no cards, no
// lamps, no note skins to reload, no clock).

#include "core/global.h"
#include "core/PlayerNumber.h"

class Game;

class MemoryCardAccess
{
public:
	virtual ~MemoryCardAccess() = default;
	// Stop detecting cards and keep the current assignment.
	virtual void LockCards() = 0;
	// Let detection and mounting run again.
	virtual void UnlockCards() = 0;
	virtual bool GetCardsLocked() const = 0;
	virtual bool MountCard( PlayerNumber pn, int iTimeoutSeconds ) = 0;
	virtual void UnmountCard( PlayerNumber pn ) = 0;
	// Whether the player's card is in, checked and usable; its files are
	// shown at ProfileManager::GetMemoryCardMountPoint while it is mounted.
	virtual bool IsCardReady( PlayerNumber pn ) const { return false; }
};

class LightsAccess
{
public:
	virtual ~LightsAccess() = default;
	// 0 is the attract mode.
	virtual void SetLightsMode( int iMode ) = 0;
};

namespace GameStateServices
{
	void SetMemoryCards( MemoryCardAccess *p );
	MemoryCardAccess *GetMemoryCards();
	void SetLights( LightsAccess *p );
	LightsAccess *GetLights();

	// Reloads the note skins of the game.
	typedef void (*ReloadNoteSkinsFn)( const Game *pGame );
	void SetReloadNoteSkinsFn( ReloadNoteSkinsFn fn );
	void ReloadNoteSkins( const Game *pGame );

	// The actors' global music clock: visible seconds and beat.
	typedef void (*MusicClockFn)( float fSeconds, float fBeat );
	void SetMusicClockFn( MusicClockFn fn );
	void SetMusicClock( float fSeconds, float fBeat );

	// The screens, the theme and the arcade books, for game commands and the
	// end of a game. Until the engine installs them, messages go to the log
	// only, there is no top screen and nothing else is done.
	enum TopScreenType { TOP_SCREEN_NONE = -1, TOP_SCREEN_ATTRACT, TOP_SCREEN_GAME_MENU, TOP_SCREEN_GAMEPLAY, TOP_SCREEN_SYSTEM_MENU };
	struct FlowHooks
	{
		void (*SystemMessage)( const CStdString &sMessage ) = nullptr;
		void (*SetNewScreen)( const CStdString &sName ) = nullptr;
		void (*PrepareScreen)( const CStdString &sName ) = nullptr;
		void (*DeletePreparedScreens)() = nullptr;
		TopScreenType (*GetTopScreenType)() = nullptr;
		// Sent to the top screen.
		void (*PostScreenMessage)( int iMessage ) = nullptr;
		void (*ThemeChanged)() = nullptr;
		void (*ApplyGraphicOptions)() = nullptr;
		// One coin or service credit into the books; clearing writes them out.
		void (*BookCoin)( bool bServiceCredit ) = nullptr;
		void (*ClearBookkeeping)() = nullptr;
		// The books on the disk at the end of a game.
		void (*WriteBookkeeping)() = nullptr;
		// The credit display after the coins changed.
		void (*CoinsChanged)() = nullptr;
		// The music manager: one sound played once, the music stopped.
		void (*PlayOnce)( const CStdString &sPath ) = nullptr;
		void (*StopMusic)() = nullptr;
	};
	FlowHooks &Flow();

	// The serial pressure pads' input thread is restarted when their handler
	// asked for it after bad data; the request is cleared. Nothing without
	// the pads' handler.
	typedef void (*RestartPadsIfAskedFn)();
	void SetRestartPadsIfAskedFn( RestartPadsIfAskedFn fn );
	void RestartPadsIfAsked();

	void SystemMessage( const CStdString &sMessage );
	TopScreenType GetTopScreenType();
}

#endif
