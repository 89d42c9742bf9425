#ifndef MEMORY_CARD_MANAGER_H
#define MEMORY_CARD_MANAGER_H

// The memory-card manager (MEMCARDMAN): watches the removable drives through
// the worker thread "MemoryCardWorker", gives each player at most one card,
// tells the player (sounds, messages, a state per player) whether it is
// usable, and mounts a player's card on request at "/@mc1/" or "/@mc2/".
// Those mount points are "timeout" drivers over the card drivers at
// "/@mc1int/" and "/@mc2int/", which serve nothing while no card is mounted.

#include "core/global.h"
#include "core/PlayerNumber.h"
#include "charts/GameConstantsAndTypes.h"
#include "input/UsbStorageDevice.h"
#include <memory>

class RageSound;
class ThreadedMemoryCardWorker;

class MemoryCardManager
{
public:
	MemoryCardManager();
	~MemoryCardManager();
	MemoryCardManager( const MemoryCardManager & ) = delete;
	MemoryCardManager &operator=( const MemoryCardManager & ) = delete;

	// Once per frame on the main thread.
	void Update();

	MemoryCardState GetCardState( PlayerNumber pn ) const { return m_State[pn]; }
	const CStdString &GetCardError( PlayerNumber pn ) const { return m_sError[pn]; }
	bool HasProfileName( PlayerNumber pn ) const { return m_Device[pn].bIsNameAvailable; }
	const CStdString &GetCardProfileName( PlayerNumber pn ) const { return m_Device[pn].sName; }
	const UsbStorageDevice &GetCardDevice( PlayerNumber pn ) const { return m_Device[pn]; }
	const std::vector<UsbStorageDevice> &GetStorageDevices() const { return m_StorageDevices; }
	bool IsMounted( PlayerNumber pn ) const { return m_bMounted[pn]; }

	void LockCards();
	void UnlockCards();
	bool GetCardsLocked() const { return m_bCardsLocked; }

	// True when the card is mounted at the player's mount point; while any
	// card is mounted no device scan runs.
	bool MountCard( PlayerNumber pn, int iTimeout = 10 );
	void UnmountCard( PlayerNumber pn );

	void PauseMountingThread( int iTimeout = 10 );
	void UnPauseMountingThread();

	static bool PathIsOnCard( const CStdString &sPath );
	static const char *MountPoint( PlayerNumber pn );
	static const char *InternalMountPoint( PlayerNumber pn );

	// Seams to the layers above, each with a stand-in until it is set.
	// The theme's sound element of class "MemoryCardManager" ("" when none).
	typedef CStdString (*SoundPathFn)( const CStdString &sElement );
	static void SetSoundPathFn( SoundPathFn pfn );
	// Plays a card sound instead of its RageSound (tests listen here).
	typedef void (*PlaySoundFn)( const CStdString &sElement );
	// Tests only: by default the card sounds play through their RageSounds.
	static void SetPlaySoundFn( PlaySoundFn pfn );
	// The screen manager's RefreshCreditText; nothing by default.
	typedef void (*RefreshCreditTextFn)();
	static void SetRefreshCreditTextFn( RefreshCreditTextFn pfn );
	// GameState::IsHumanPlayer; every player by default.
	typedef bool (*IsHumanPlayerFn)( PlayerNumber pn );
	static void SetIsHumanPlayerFn( IsHumanPlayerFn pfn );
	static bool IsHumanPlayer( PlayerNumber pn );

private:
	void AssignDevicesToPlayers();
	void RefreshCardStates();
	bool MatchesFilters( PlayerNumber pn, const UsbStorageDevice &d ) const;
	// Points the player's card driver at a folder ("" serves nothing).
	bool RemountCardDriver( PlayerNumber pn, const CStdString &sRoot );
	void FlushCardCaches( PlayerNumber pn );
	void PlayCardSound( int iSound );

	std::vector<UsbStorageDevice> m_StorageDevices;
	bool m_bCardsLocked;
	bool m_bMounted[NUM_PLAYERS];
	UsbStorageDevice m_Device[NUM_PLAYERS];
	UsbStorageDevice m_FinalDevice[NUM_PLAYERS];
	MemoryCardState m_State[NUM_PLAYERS];
	CStdString m_sError[NUM_PLAYERS];

	enum { SOUND_READY, SOUND_ERROR, SOUND_TOO_LATE, SOUND_DISCONNECT, NUM_SOUNDS };
	// Only with a sound manager and a theme sound.
	std::unique_ptr<RageSound> m_pSounds[NUM_SOUNDS];
};

extern MemoryCardManager *MEMCARDMAN; // global and accessible from anywhere

// Lua: the class "MemoryCardManager" ("GetCardState"), the global
// "MEMCARDMAN" and the functions "IsUsingMemoryCard" and
// "IsAnyPlayerUsingMemoryCard".

#endif
