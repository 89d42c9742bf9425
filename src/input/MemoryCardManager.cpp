/*
 * Assigns removable drives to players, derives a card state for each player and mounts cards on
 * request. Update takes a new device list from the worker, AssignDevicesToPlayers updates m_Device
 * from it, and RefreshCardStates turns those devices into states, sounds and messages. LockCards
 * records the ready cards in m_FinalDevice, and later refreshes judge each player's device against
 * that record. MountCard and UnmountCard pause the worker's scanning from the first mounted card
 * until the last is released. The worker is one file-wide object, created and deleted with the
 * manager.
 */
#include "core/global.h"
#include "input/MemoryCardManager.h"
#include "config/Preference.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "files/RageFileDriverDirect.h"
#include "files/RageFileDriverTimeout.h"
#include "files/RageFileHelpers.h"
#include "files/RageFileManager.h"
#include "input/ThreadedMemoryCardWorker.h"
#include "sound/RageSound.h"
#include "sound/RageSoundManager.h"
#include "themes/LuaBinding.h"
#include "themes/LuaManager.h"
#include "themes/MessageManager.h"
#include "themes/ThemeManager.h"

MemoryCardManager *MEMCARDMAN = nullptr; // global and accessible from anywhere

namespace
{
Preference<bool> g_bMemoryCardProfiles( "MemoryCardProfiles", true );
Preference<CStdString> g_sMemoryCardOsMountPoint[NUM_PLAYERS] = {
	{ "MemoryCardOsMountPointP1", "" }, { "MemoryCardOsMountPointP2", "" } };
// In the bus, port and level preferences -1 means that the value is not compared.
Preference<int> g_iMemoryCardUsbBus[NUM_PLAYERS] = { { "MemoryCardUsbBusP1", -1 }, { "MemoryCardUsbBusP2", -1 } };
Preference<int> g_iMemoryCardUsbPort[NUM_PLAYERS] = { { "MemoryCardUsbPortP1", -1 }, { "MemoryCardUsbPortP2", -1 } };
Preference<int> g_iMemoryCardUsbLevel[NUM_PLAYERS] = { { "MemoryCardUsbLevelP1", -1 }, { "MemoryCardUsbLevelP2", -1 } };
Preference<CStdString> g_sEditorMemoryCardOsMountPoint( "EditorMemoryCardOsMountPoint", "" );

ThreadedMemoryCardWorker *g_pWorker = nullptr;

const char *const MOUNT_POINT[NUM_PLAYERS] = { "/@mc1/", "/@mc2/" };
const char *const MOUNT_POINT_INTERNAL[NUM_PLAYERS] = { "/@mc1int/", "/@mc2int/" };
// Indexed by the SOUND_ values of the class, so the order must match that enum.
const char *const SOUND_NAMES[] = { "ready", "error", "too late", "disconnect" };

// Until the theme element paths exist: "Sounds/MemoryCardManager <name>.*"
// in the first theme of the chain that has it.
CStdString FindThemeSound( const CStdString &sElement )
{
	if( THEME == nullptr )
		return CStdString();
	std::vector<CStdString> asChain;
	THEME->GetThemeChain( asChain );
	for( const CStdString &sTheme: asChain )
	{
		std::vector<CStdString> asFound;
		GetDirListing( ThemeManager::GetThemeDirFromName( sTheme ) + "Sounds/MemoryCardManager " + sElement + ".*", asFound, false, true );
		if( !asFound.empty() )
			return asFound[0];
	}
	return CStdString();
}

MemoryCardManager::SoundPathFn g_pSoundPath = FindThemeSound;
MemoryCardManager::PlaySoundFn g_pPlaySound = nullptr;
MemoryCardManager::RefreshCreditTextFn g_pRefreshCreditText = nullptr;
MemoryCardManager::IsHumanPlayerFn g_pIsHumanPlayer = nullptr;

bool AnyMounted( const bool abMounted[NUM_PLAYERS] )
{
	for( int p = 0; p < NUM_PLAYERS; ++p )
		if( abMounted[p] )
			return true;
	return false;
}
}

// Null restores the theme look-up here, because the constructor calls this pointer without a test.
// The other hooks may stay null and are tested where they are used. A sound path hook has to be
// set before the manager is built, since the paths are only asked for there.
void MemoryCardManager::SetSoundPathFn( SoundPathFn pfn ) { g_pSoundPath = pfn ? pfn : FindThemeSound; }
void MemoryCardManager::SetPlaySoundFn( PlaySoundFn pfn ) { g_pPlaySound = pfn; }
void MemoryCardManager::SetRefreshCreditTextFn( RefreshCreditTextFn pfn ) { g_pRefreshCreditText = pfn; }
void MemoryCardManager::SetIsHumanPlayerFn( IsHumanPlayerFn pfn ) { g_pIsHumanPlayer = pfn; }
bool MemoryCardManager::IsHumanPlayer( PlayerNumber pn ) { return g_pIsHumanPlayer == nullptr || g_pIsHumanPlayer( pn ); }
const char *MemoryCardManager::MountPoint( PlayerNumber pn ) { return MOUNT_POINT[pn]; }
const char *MemoryCardManager::InternalMountPoint( PlayerNumber pn ) { return MOUNT_POINT_INTERNAL[pn]; }

MemoryCardManager::MemoryCardManager():
	m_bCardsLocked( false )
{
	// The worker pointer is shared by the whole file, so only one manager can exist at a time.
	ASSERT( g_pWorker == NULL );
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		m_bMounted[p] = false;
		m_State[p] = MEMORY_CARD_STATE_NONE;
	}

	if( LUA )
	{
		lua_State *L = LUA->Get();
		LuaBinding<MemoryCardManager>::PushSelf( L, this );
		lua_setglobal( L, "MEMCARDMAN" );
		LUA->Release( L );
	}

	g_pWorker = new ThreadedMemoryCardWorker;

	for( int i = 0; i < NUM_SOUNDS; ++i )
	{
		const CStdString sPath = g_pSoundPath( SOUND_NAMES[i] );
		// The pointer stays null in this case, and PlayCardSound then plays nothing.
		if( sPath.empty() || SOUNDMAN == nullptr )
			continue;
		m_pSounds[i].reset( new RageSound );
		m_pSounds[i]->Load( sPath, true );
	}

	// A card's content is untrusted: its driver serves nothing outside the
	// card, and nothing at all until a card is mounted.
	if( FILEMAN )
	{
		for( int p = 0; p < NUM_PLAYERS; ++p )
		{
			// The inner mount point comes first because the timeout driver on the next line is
			// built on it; the destructor removes them in the opposite order.
			FILEMAN->Mount( new RageFileDriverDirect( "", false, true ), "dir", "", MOUNT_POINT_INTERNAL[p] );
			FILEMAN->Mount( "timeout", MOUNT_POINT_INTERNAL[p], MOUNT_POINT[p] );
		}
	}
}

MemoryCardManager::~MemoryCardManager()
{
	if( LUA )
		LUA->UnsetGlobal( "MEMCARDMAN" );
	ASSERT( g_pWorker != NULL );
	SAFE_DELETE( g_pWorker );
	if( FILEMAN )
	{
		for( int p = 0; p < NUM_PLAYERS; ++p )
		{
			FILEMAN->Unmount( "", "", MOUNT_POINT[p] );
			FILEMAN->Unmount( "", "", MOUNT_POINT_INTERNAL[p] );
		}
	}
}

void MemoryCardManager::Update()
{
	std::vector<UsbStorageDevice> vDevices;
	// Without a new list nothing is reassigned and no state is recomputed in this frame.
	if( !g_pWorker->TakeNewDevices( vDevices ) )
		return;
	m_StorageDevices = vDevices;
	AssignDevicesToPlayers();
}

bool MemoryCardManager::MatchesFilters( PlayerNumber pn, const UsbStorageDevice &d ) const
{
	const CStdString &sMountPoint = g_sMemoryCardOsMountPoint[pn].Get();
	// Each preference that is set must match, and one left at its default accepts every drive.
	// Trailing slashes are cut from both paths, so "/media/card/" equals "/media/card", while the
	// size test keeps a bare "/" intact. Letter case is ignored.
	if( !sMountPoint.empty() )
	{
		// The preference may be written with or without its final "/".
		CStdString sWant = sMountPoint, sHave = d.sOsMountDir;
		while( sWant.size() > 1 && sWant.back() == '/' ) sWant.pop_back();
		while( sHave.size() > 1 && sHave.back() == '/' ) sHave.pop_back();
		if( sWant.CompareNoCase( sHave ) != 0 )
			return false;
	}
	if( g_iMemoryCardUsbBus[pn] != -1 && g_iMemoryCardUsbBus[pn] != d.iBus )
		return false;
	if( g_iMemoryCardUsbPort[pn] != -1 && g_iMemoryCardUsbPort[pn] != d.iPort )
		return false;
	if( g_iMemoryCardUsbLevel[pn] != -1 && g_iMemoryCardUsbLevel[pn] != d.iLevel )
		return false;
	return true;
}

void MemoryCardManager::AssignDevicesToPlayers()
{
	if( !g_bMemoryCardProfiles )
		return;

	// Drives held by either player leave the free list before anyone is served. If player 2 holds
	// A and B is new, only B is free, so player 1 cannot take A.
	std::vector<UsbStorageDevice> vFree = m_StorageDevices;
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		if( m_Device[p].IsBlank() )
			continue;
		const auto it = std::find( vFree.begin(), vFree.end(), m_Device[p] );
		if( it != vFree.end() )
			vFree.erase( it );
	}

	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		const PlayerNumber pn = (PlayerNumber) p;
		if( !m_Device[p].IsBlank() )
		{
			const auto it = std::find( m_StorageDevices.begin(), m_StorageDevices.end(), m_Device[p] );
			if( it != m_StorageDevices.end() )
			{
				LOG->Trace( "Player %d already has a card: '%s'", p + 1, m_Device[p].sOsMountDir.c_str() );
				// The copy brings in the new check result, such as the step from CHECKING to
				// READY; the old copy would never change.
				m_Device[p] = *it;
				continue;
			}
			LOG->Trace( "Player %i: disconnected bus %d port %d device %d path %s", p + 1,
				m_Device[p].iBus, m_Device[p].iPort, m_Device[p].iLevel, m_Device[p].sOsMountDir.c_str() );
			// There is no continue here: a player who lost a card can get another free drive in
			// the same pass.
			m_Device[p].SetBlank();
		}

		LOG->Trace( "Looking for a card for Player %d", p + 1 );
		for( auto it = vFree.begin(); it != vFree.end(); ++it )
		{
			if( !MatchesFilters( pn, *it ) )
				continue;
			LOG->Trace( "Player %i: matched %s", p + 1, it->sDevice.c_str() );
			m_Device[p] = *it;
			// Erasing invalidates the iterator, so the loop has to end at once. Removing the drive
			// also keeps it from the next player.
			vFree.erase( it );
			break;
		}
	}

	// Assignment takes no notice of the lock; the refresh decides whether a card that came after
	// it counts.
	RefreshCardStates();
}

void MemoryCardManager::PlayCardSound( int iSound )
{
	if( g_pPlaySound )
		g_pPlaySound( SOUND_NAMES[iSound] );
	else if( m_pSounds[iSound] )
		m_pSounds[iSound]->Play();
}

void MemoryCardManager::RefreshCardStates()
{
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		const UsbStorageDevice &d = m_Device[p];
		CStdString sError;
		// INVALID means not decided yet: if none of the lock rules below applies, the state
		// follows the device.
		MemoryCardState ms = MEMORY_CARD_STATE_INVALID;
		// No card was ready for this player at the lock, so one that is present now is LATE, even
		// if it was already plugged in but still being checked.
		if( m_bCardsLocked && m_FinalDevice[p].IsBlank() )
			ms = d.IsBlank() ? MEMORY_CARD_STATE_NONE : MEMORY_CARD_STATE_LATE;
		else if( m_bCardsLocked && d.IsBlank() )
			ms = MEMORY_CARD_STATE_REMOVED;
		else if( m_bCardsLocked && d.m_State == UsbStorageDevice::STATE_READY && !d.IsSameCard( m_FinalDevice[p] ) )
		{
			ms = MEMORY_CARD_STATE_ERROR;
			sError = "Changed";
		}
		if( ms == MEMORY_CARD_STATE_INVALID )
		{
			switch( d.m_State )
			{
			case UsbStorageDevice::STATE_NONE: ms = MEMORY_CARD_STATE_NONE; break;
			case UsbStorageDevice::STATE_CHECKING: ms = MEMORY_CARD_STATE_CHECKING; break;
			case UsbStorageDevice::STATE_ERROR: ms = MEMORY_CARD_STATE_ERROR; sError = d.m_sError; break;
			case UsbStorageDevice::STATE_READY: ms = MEMORY_CARD_STATE_READY; break;
			}
		}

		// Sounds and messages belong to a change of state, so repeated refreshes do not repeat
		// them.
		if( ms == m_State[p] )
			continue;
		switch( ms )
		{
		case MEMORY_CARD_STATE_READY:
			PlayCardSound( SOUND_READY );
			break;
		case MEMORY_CARD_STATE_ERROR:
			PlayCardSound( SOUND_ERROR );
			break;
		case MEMORY_CARD_STATE_REMOVED:
		case MEMORY_CARD_STATE_NONE:
			// Only the loss of a usable card is announced; one pulled while in CHECKING or ERROR
			// goes silently. The number counts from 1, so index 0 sends "CardRemovedP1".
			if( m_State[p] == MEMORY_CARD_STATE_READY )
			{
				PlayCardSound( SOUND_DISCONNECT );
				if( MESSAGEMAN )
					MESSAGEMAN->Broadcast( ssprintf( "CardRemovedP%d", p + 1 ) );
			}
			break;
		default:
			break;
		}
		m_State[p] = ms;
		m_sError[p] = sError;
	}

	// Runs on each refresh, even when no state changed.
	if( g_pRefreshCreditText )
		g_pRefreshCreditText();
}

void MemoryCardManager::LockCards()
{
	// A second call must not replace the record, or a card that arrived late would become
	// accepted.
	if( m_bCardsLocked )
		return;
	RefreshCardStates();
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		// Only READY cards are recorded; a blank entry makes RefreshCardStates treat any later
		// card as LATE.
		if( m_Device[p].m_State == UsbStorageDevice::STATE_READY )
			m_FinalDevice[p] = m_Device[p];
		else
			m_FinalDevice[p].SetBlank();
	}
	m_bCardsLocked = true;
}

void MemoryCardManager::UnlockCards()
{
	// Cleared before the refresh so that the states follow the devices again. The old
	// m_FinalDevice entries can stay, as they are read only under the lock.
	m_bCardsLocked = false;
	g_pWorker->SetMountThreadState( 0 );
	RefreshCardStates();
}

void MemoryCardManager::PauseMountingThread( int iTimeout )
{
	LOG->Trace( "MemoryCardManager::PauseMountingThread" );
	g_pWorker->SetMountThreadState( 2 );
	// The worker and the timeout file driver get the same limit, and UnPauseMountingThread sets
	// both back to -1.
	g_pWorker->SetTimeout( (float) iTimeout );
	RageFileDriverTimeout::SetTimeout( (float) iTimeout );
}

void MemoryCardManager::UnPauseMountingThread()
{
	LOG->Trace( "MemoryCardManager::UnPauseMountingThread" );
	g_pWorker->SetMountThreadState( 0 );
	g_pWorker->SetTimeout( -1 );
	RageFileDriverTimeout::SetTimeout( -1 );
}

bool MemoryCardManager::RemountCardDriver( PlayerNumber pn, const CStdString &sRoot )
{
	RageFileDriver *pDriver = FILEMAN ? FILEMAN->GetFileDriver( MOUNT_POINT_INTERNAL[pn] ) : nullptr;
	if( pDriver == nullptr )
		return false;
	pDriver->Remount( sRoot );
	// Gives back the driver obtained from GetFileDriver above; the two calls have to stay paired.
	FILEMAN->ReleaseFileDriver( pDriver );
	// Listings cached under the previous root would otherwise still be shown for the new one.
	FlushCardCaches( pn );
	return true;
}

void MemoryCardManager::FlushCardCaches( PlayerNumber pn )
{
	if( FILEMAN == nullptr )
		return;
	// Both levels are flushed, since the player's mount point is layered over the internal one.
	FILEMAN->FlushDirCache( MOUNT_POINT[pn] );
	FILEMAN->FlushDirCache( MOUNT_POINT_INTERNAL[pn] );
}

bool MemoryCardManager::MountCard( PlayerNumber pn, int iTimeout )
{
	LOG->Trace( "MemoryCardManager::MountCard(%i)", pn );
	if( GetCardState( pn ) != MEMORY_CARD_STATE_READY )
		return false;
	ASSERT( !m_Device[pn].IsBlank() );

	// Remembers whether this call does the pausing. If the other player's card is already mounted,
	// a failure here must not resume the worker, and iTimeout is not used: the limit from the
	// first mount stays in force.
	const bool bPaused = !AnyMounted( m_bMounted );
	if( bPaused )
		PauseMountingThread( iTimeout );

	if( !g_pWorker->Mount( &m_Device[pn] ) )
	{
		LOG->Trace( "MemoryCardManager::MountCard: mount failed" );
		if( bPaused )
			UnPauseMountingThread();
		return false;
	}

	// Without its driver the card cannot be reached: undo the mount rather
	// than report a card that is not there.
	if( !RemountCardDriver( pn, m_Device[pn].sOsMountDir ) )
	{
		LOG->Warn( "FILEMAN->GetFileDriver(%s) failed", MOUNT_POINT_INTERNAL[pn] );
		g_pWorker->Unmount( &m_Device[pn] );
		if( bPaused )
			UnPauseMountingThread();
		return false;
	}
	// Set only after both the device and its file driver are in place, so the failure paths have
	// no flag to undo.
	m_bMounted[pn] = true;
	return true;
}

void MemoryCardManager::UnmountCard( PlayerNumber pn )
{
	LOG->Trace( "MemoryCardManager::UnmountCard(%i) (mounted: %i)", pn, m_bMounted[pn] );
	if( m_Device[pn].IsBlank() || !m_bMounted[pn] )
		return;

	// The card driver lets go first, so nothing reaches the card once the
	// driver has flushed and unmounted it.
	RemountCardDriver( pn, "" );
	g_pWorker->Unmount( &m_Device[pn] );
	// Drops whatever was cached again between the remount and the end of the device's unmount.
	FlushCardCaches( pn );
	// Has to be cleared before AnyMounted is asked, or this card would keep the worker paused.
	m_bMounted[pn] = false;

	if( !AnyMounted( m_bMounted ) )
		UnPauseMountingThread();

	// With the preference off AssignDevicesToPlayers returns early and would not release the
	// device, so it is dropped here.
	if( !g_bMemoryCardProfiles )
	{
		m_Device[pn].SetBlank();
		RefreshCardStates();
	}
}

bool MemoryCardManager::PathIsOnCard( const CStdString &sPath )
{
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		const CStdString sMountPoint = MOUNT_POINT[p];
		// The mount points end in "/", so "/@MC1/Save" matches while "/@mc1int/Save" and a bare
		// "/@mc1" do not.
		if( sPath.size() >= sMountPoint.size() && sPath.substr( 0, sMountPoint.size() ).CompareNoCase( sMountPoint ) == 0 )
			return true;
	}
	return false;
}

namespace
{
// Player 0 or 1, else a Lua error (never an index past the players).
PlayerNumber CheckPlayer( lua_State *L, int iArg )
{
	const int iPlayer = luaL_checkint( L, iArg );
	// Players count from 0 here. luaL_error does not return, so the cast below sees only valid
	// numbers.
	if( iPlayer < 0 || iPlayer >= NUM_PLAYERS )
		luaL_error( L, "Invalid player number %d", iPlayer );
	return (PlayerNumber) iPlayer;
}

int GetCardState( MemoryCardManager *p, lua_State *L )
{
	const PlayerNumber pn = CheckPlayer( L, 1 );
	lua_pushnumber( L, p->GetCardState( pn ) );
	return 1;
}
const LuaMethod<MemoryCardManager> g_MemoryCardManagerMethods[] = {
	{ "GetCardState", GetCardState },
	{ nullptr, nullptr }
};

int IsUsingMemoryCard( lua_State *L )
{
	const PlayerNumber pn = CheckPlayer( L, 1 );
	// The argument is checked first, so a bad number is an error even without a manager; a valid
	// one then gives false.
	lua_pushboolean( L, MEMCARDMAN != nullptr && MEMCARDMAN->GetCardState( pn ) == MEMORY_CARD_STATE_READY );
	return 1;
}
int IsAnyPlayerUsingMemoryCard( lua_State *L )
{
	bool bAny = false;
	// The null test in the loop condition gives false when there is no manager. Until a
	// human-player hook is set, both players count.
	for( int p = 0; MEMCARDMAN != nullptr && p < NUM_PLAYERS; ++p )
		if( MemoryCardManager::IsHumanPlayer( (PlayerNumber) p ) && MEMCARDMAN->GetCardState( (PlayerNumber) p ) == MEMORY_CARD_STATE_READY )
			bAny = true;
	lua_pushboolean( L, bAny );
	return 1;
}
void RegisterGlobals( lua_State *L )
{
	lua_register( L, "IsUsingMemoryCard", IsUsingMemoryCard );
	lua_register( L, "IsAnyPlayerUsingMemoryCard", IsAnyPlayerUsingMemoryCard );
}
// The comma expression makes the registration run while static objects are initialized; the value
// itself is just true.
const bool g_bRegisterGlobals = ( LuaManager::Register( RegisterGlobals ), true );
}

REGISTER_LUA_SINGLETON_CLASS( MemoryCardManager, g_MemoryCardManagerMethods, "MEMCARDMAN", MEMCARDMAN )
