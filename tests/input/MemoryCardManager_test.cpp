// ThreadSanitizer: MemoryCardManagerTest\.(StandInCard|TimedOutMount)
#include "core/global.h"
#include "input/MemoryCardManager.h"
#include "arch/MemoryCard/MemoryCardDriverThreaded_Linux.h"
#include "config/Preference.h"
#include "core/RageThreads.h"
#include "core/RageTimer.h"
#include "files/RageFile.h"
#include "files/RageFileHelpers.h"
#include "input/MemoryCardDriver.h"
#include "themes/MessageManager.h"
#include "TestSupport.h"
#include "FolderCards.h"
#include "../themes/LuaTestSupport.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;

namespace
{
// A driver the test feeds: the devices it lists and how its mounts behave.
struct FakeCards
{
	// Guards the data shared by the test and the manager's worker thread. A test may set fields
	// without it only while no manager exists.
	std::mutex m_Lock;
	std::vector<UsbStorageDevice> m_aDevices;
	// Goes up with each SetDevices call; the driver compares it with the value it last saw to
	// notice a change, even when the new list equals the old one.
	int m_iGeneration = 0;
	int m_iMountSleepMs = 0;
	bool m_bMountResult = true;
	std::vector<std::string> m_asCalls;

	void SetDevices( const std::vector<UsbStorageDevice> &a )
	{
		std::lock_guard<std::mutex> g( m_Lock );
		m_aDevices = a;
		++m_iGeneration;
	}
	std::vector<std::string> Calls()
	{
		std::lock_guard<std::mutex> g( m_Lock );
		return m_asCalls;
	}
};
// Points into the running fixture, so the manager has to be deleted before this is cleared.
FakeCards *g_pFake = nullptr;

class MemoryCardDriver_Fake: public MemoryCardDriver
{
public:
	bool Mount( UsbStorageDevice *p )
	{
		int iSleep;
		{
			std::lock_guard<std::mutex> g( g_pFake->m_Lock );
			// Recorded before the sleep, so a slow mount shows up in Calls() while it is still
			// running.
			g_pFake->m_asCalls.push_back( "mount " + p->sDevice );
			iSleep = g_pFake->m_iMountSleepMs;
		}
		// The lock is released before sleeping. Holding it would block SetDevices and Calls() in
		// the test for as long as the mount takes.
		std::this_thread::sleep_for( std::chrono::milliseconds( iSleep ) );
		return g_pFake->m_bMountResult;
	}
	void Unmount( UsbStorageDevice *p )
	{
		std::lock_guard<std::mutex> g( g_pFake->m_Lock );
		g_pFake->m_asCalls.push_back( "unmount " + p->sDevice );
	}

protected:
	bool DevicesMayHaveChanged()
	{
		std::lock_guard<std::mutex> g( g_pFake->m_Lock );
		return m_iSeen != g_pFake->m_iGeneration;
	}
	void GetUSBStorageDevices( std::vector<UsbStorageDevice> &vOut )
	{
		std::lock_guard<std::mutex> g( g_pFake->m_Lock );
		// The generation and the list are taken under one lock, so a list set just afterwards
		// still counts as a change at the next poll.
		m_iSeen = g_pFake->m_iGeneration;
		vOut = g_pFake->m_aDevices;
	}
	// Starts below the first generation, 0, so the first poll reports a change even if SetDevices
	// was never called.
	int m_iSeen = -1;
};
RageDriver *CreateFake() { return new MemoryCardDriver_Fake; }
DriverRegistration g_RegisterFake( MemoryCardDriver::m_pDriverList, "TestFake", CreateFake );

// The Linux driver on an empty fake sysfs: only mount-point folders are cards.
std::string g_sFakeSysRoot;
RageDriver *CreateLinux()
{
	// The root is read when the driver is created, so SetUp has to fill it in before Start.
	return new MemoryCardDriverThreaded_Linux( FolderCardSystem( g_sFakeSysRoot ) );
}
DriverRegistration g_RegisterLinux( MemoryCardDriver::m_pDriverList, "TestLinux", CreateLinux );

std::vector<std::string> g_asSounds;
void RecordSound( const CStdString &sName ) { g_asSounds.push_back( sName ); }
bool FindName( const CStdString &sMountPoint, CStdString &sOut )
{
	return GetFileContents( sMountPoint + "Name.txt", sOut, true );
}

struct Recorder: IMessageSubscriber
{
	std::vector<std::string> m_asGot;
	void HandleMessage( const CStdString &s ) { m_asGot.push_back( s ); }
};

// Bus and level are the same for all these cards; tests tell them apart by device, port, serial
// and UUID. The mount directory follows from the device name, so "sdb" gives "/media/sdb/".
UsbStorageDevice Card( const std::string &sDev, int iPort, const std::string &sSerial, const std::string &sUuid = "" )
{
	UsbStorageDevice d;
	d.iBus = 1;
	d.iPort = iPort;
	d.iLevel = 2;
	d.sSerial = sSerial;
	d.sFsUuid = sUuid;
	d.sDevice = sDev;
	d.sOsMountDir = "/media/" + sDev + "/";
	return d;
}

void SetPref( const char *szName, const std::string &sValue )
{
	IPreference::GetPreferenceByName( szName )->FromString( sValue );
}

// TearDown resets exactly these preferences. One that a test sets but that is not listed here
// would carry over into the next test.
const char *const CARD_PREFS[] = {
	"MemoryCards", "MemoryCardProfiles", "MemoryCardOsMountPointP1", "MemoryCardOsMountPointP2",
	"MemoryCardUsbBusP1", "MemoryCardUsbBusP2", "MemoryCardUsbPortP1", "MemoryCardUsbPortP2",
	"MemoryCardUsbLevelP1", "MemoryCardUsbLevelP2" };

class MemoryCardManagerTest: public LuaFixture, public testing::Test
{
protected:
	TestDir m_Dir;
	FakeCards m_Fake;
	std::unique_ptr<MessageManager> m_pMessages{ new MessageManager };
	Recorder m_Removed;
	// Every state each player went through, as the main thread saw them.
	std::vector<std::string> m_asStates[NUM_PLAYERS];

	void SetUp() override
	{
		g_pFake = &m_Fake;
		g_sFakeSysRoot = m_Dir.HostPath();
		fs::create_directories( m_Dir.HostPath( "sys/block" ) );
		m_Dir.WriteFile( "mountinfo", "" );
		g_asSounds.clear();
		MemoryCardManager::SetPlaySoundFn( RecordSound );
		MemoryCardDriver::SetFindCardProfileNameFn( FindName );
		MemoryCardDriver::SetPlatformDriverName( "TestFake" );
		MESSAGEMAN->Subscribe( &m_Removed, "CardRemovedP1" );
	}
	void TearDown() override
	{
		// Must come first: the driver still uses g_pFake and the hooks until the manager is gone.
		// A test that has already deleted its manager leaves the pointer null, and this then does
		// nothing.
		SAFE_DELETE( MEMCARDMAN );
		MESSAGEMAN->Unsubscribe( &m_Removed, "CardRemovedP1" );
		for( const char *szPref: CARD_PREFS )
			IPreference::GetPreferenceByName( szPref )->LoadDefault();
		MemoryCardManager::SetPlaySoundFn( nullptr );
		MemoryCardDriver::SetFindCardProfileNameFn( nullptr );
		MemoryCardDriver::SetPlatformDriverName( "Linux" );
		g_pFake = nullptr;
	}
	// Not called by SetUp, so that a test can first choose the driver, the preferences and the
	// devices the new manager will start with.
	void Start() { MEMCARDMAN = new MemoryCardManager; }

	void Step()
	{
		MEMCARDMAN->Update();
		for( int p = 0; p < NUM_PLAYERS; ++p )
		{
			const std::string s = MemoryCardStateToString( MEMCARDMAN->GetCardState( (PlayerNumber) p ) );
			// Repeats are folded, so the list holds changes of state and not one entry per update.
			// A state that comes and goes between two calls is not seen.
			if( m_asStates[p].empty() || m_asStates[p].back() != s )
				m_asStates[p].push_back( s );
		}
	}
	// Updates as the game loop does until the player's state is sState.
	bool WaitFor( PlayerNumber pn, MemoryCardState ms, float fSeconds = 5 )
	{
		RageTimer start;
		while( start.Ago() < fSeconds )
		{
			// Step records the state before it is compared, so on success the awaited state is the
			// last entry in m_asStates. On a timeout the result is false and the caller decides
			// whether to go on.
			Step();
			if( MEMCARDMAN->GetCardState( pn ) == ms )
				return true;
			std::this_thread::sleep_for( std::chrono::milliseconds( 5 ) );
		}
		return false;
	}
	// Runs for the whole time whatever happens, for tests which expect that a state does not
	// change.
	void Settle( float fSeconds = 0.4f )
	{
		RageTimer start;
		while( start.Ago() < fSeconds )
		{
			Step();
			std::this_thread::sleep_for( std::chrono::milliseconds( 5 ) );
		}
	}
	std::string Read( const CStdString &sPath )
	{
		CStdString s;
		// The marker tells a file that cannot be read from one that is empty.
		return GetFileContents( sPath, s ) ? std::string( s ) : std::string( "<unreadable>" );
	}
};

TEST_F( MemoryCardManagerTest, StandInCard )
{
	MemoryCardDriver::SetPlatformDriverName( "TestLinux" );
	const std::string sCard = m_Dir.HostPath( "card1" );
	SetPref( "MemoryCardOsMountPointP1", sCard );
	Start();
	// The folder named in the preference does not exist yet, which counts as no card.
	Settle( 0.2f );
	EXPECT_EQ( MEMCARDMAN->GetCardState( PLAYER_1 ), MEMORY_CARD_STATE_NONE );
	EXPECT_EQ( Eval( "return IsUsingMemoryCard(0)" ), "false" );

	// Writing the first file creates the folder, and that is what inserts the card.
	m_Dir.WriteFile( "card1/Stats.xml", "<Stats/>" );
	m_Dir.WriteFile( "card1/Name.txt", "DANCER" );
	// The link leads out of the card. It must not open through the mount point, whether the card
	// is mounted or not.
	fs::create_directory_symlink( "/etc", sCard + "/etc" );
	ASSERT_TRUE( WaitFor( PLAYER_1, MEMORY_CARD_STATE_READY ) );
	EXPECT_EQ( m_asStates[PLAYER_1], (std::vector<std::string>{ "none", "checking", "ready" }) );
	EXPECT_EQ( g_asSounds, std::vector<std::string>{ "ready" } );
	EXPECT_TRUE( MEMCARDMAN->HasProfileName( PLAYER_1 ) );
	EXPECT_EQ( MEMCARDMAN->GetCardProfileName( PLAYER_1 ), "DANCER" );
	EXPECT_EQ( MEMCARDMAN->GetCardState( PLAYER_2 ), MEMORY_CARD_STATE_NONE );
	EXPECT_EQ( Eval( "return IsUsingMemoryCard(0)" ), "true" );
	EXPECT_EQ( Eval( "return IsAnyPlayerUsingMemoryCard()" ), "true" );
	EXPECT_EQ( Eval( "return MEMCARDMAN:GetCardState(0)" ), "0" );
	// Over Lua a ready card is 0 and no card is 5. Player numbers outside the range, such as 2 and
	// -1, must raise an error.
	EXPECT_EQ( Eval( "return MEMCARDMAN:GetCardState(1)" ), "5" );
	EXPECT_NE( Eval( "return MEMCARDMAN:GetCardState(2)" ).find( "error" ), std::string::npos );
	EXPECT_NE( Eval( "return IsUsingMemoryCard(-1)" ).find( "error" ), std::string::npos );

	// Not mounted: the card's mount point serves nothing, not the host's root.
	EXPECT_EQ( Read( "/@mc1/etc/passwd" ), "<unreadable>" );
	EXPECT_EQ( Read( "/@mc1/Stats.xml" ), "<unreadable>" );
	ASSERT_TRUE( MEMCARDMAN->MountCard( PLAYER_1, 10 ) );
	EXPECT_TRUE( MEMCARDMAN->IsMounted( PLAYER_1 ) );
	EXPECT_EQ( Read( "/@mc1/Stats.xml" ), "<Stats/>" );
	EXPECT_EQ( Read( "/@mc1/etc/passwd" ), "<unreadable>" ); // a link out of the card
	CStdString sWriteError;
	EXPECT_TRUE( WriteFileSafely( "/@mc1/Editable.ini", "[Editable]\n", sWriteError ) ) << sWriteError;
	// Read from the host side, to show that the write reached the card's own folder.
	EXPECT_EQ( m_Dir.ReadFile( "card1/Editable.ini" ), "[Editable]\n" );
	MEMCARDMAN->UnmountCard( PLAYER_1 );
	EXPECT_FALSE( MEMCARDMAN->IsMounted( PLAYER_1 ) );
	EXPECT_EQ( Read( "/@mc1/Stats.xml" ), "<unreadable>" );
	EXPECT_EQ( Read( "/@mc1/etc/passwd" ), "<unreadable>" );

	// Pulled: the folder goes.
	fs::remove_all( sCard );
	ASSERT_TRUE( WaitFor( PLAYER_1, MEMORY_CARD_STATE_NONE ) );
	EXPECT_EQ( g_asSounds, (std::vector<std::string>{ "ready", "disconnect" }) );
	EXPECT_EQ( m_Removed.m_asGot, std::vector<std::string>{ "CardRemovedP1" } );
}

TEST_F( MemoryCardManagerTest, ReadOnlyCardFailsItsTest )
{
	MemoryCardDriver::SetPlatformDriverName( "TestLinux" );
	const std::string sCard = m_Dir.HostPath( "card1" );
	fs::create_directory( sCard );
	// Root writes through file modes: give it a read-only file system.
	bool bMounted = false;
	if( geteuid() == 0 )
		bMounted = mount( "tmpfs", sCard.c_str(), "tmpfs", MS_RDONLY, nullptr ) == 0;
	if( !bMounted )
	{
		if( geteuid() == 0 )
			GTEST_SKIP() << "root, and a read-only tmpfs could not be mounted";
		// Without root, taking away the write permission is enough to make the write test fail.
		chmod( sCard.c_str(), 0555 );
	}
	// This path ends in a slash while StandInCard passes one without; both forms have to work.
	SetPref( "MemoryCardOsMountPointP1", sCard + "/" );
	Start();
	EXPECT_TRUE( WaitFor( PLAYER_1, MEMORY_CARD_STATE_ERROR ) );
	EXPECT_EQ( MEMCARDMAN->GetCardError( PLAYER_1 ), "TestFailed" );
	// One message during the whole wait: the failed card is not tested over and over.
	EXPECT_EQ( m_Log.Count( "Couldn't write to" ), 1 );
	EXPECT_EQ( g_asSounds, std::vector<std::string>{ "error" } );
	EXPECT_FALSE( MEMCARDMAN->MountCard( PLAYER_1, 10 ) );
	// The worker has to stop before the file system is taken away beneath it.
	SAFE_DELETE( MEMCARDMAN );
	if( bMounted )
		umount( sCard.c_str() );
	chmod( sCard.c_str(), 0755 );
}

TEST_F( MemoryCardManagerTest, LockedCards )
{
	struct Case { const char *szName; UsbStorageDevice card; MemoryCardState final; const char *szError; };
	const UsbStorageDevice orig = Card( "sdb", 1, "ABC", "1111" );
	// Once locked, a card is accepted again only if it matches the one that was there. A different
	// serial or a different UUID alone is enough to give "Changed".
	const Case aCases[] = {
		{ "put back", orig, MEMORY_CARD_STATE_READY, "" },
		{ "another serial", Card( "sdb", 1, "XYZ", "1111" ), MEMORY_CARD_STATE_ERROR, "Changed" },
		{ "same serial, other UUID", Card( "sdb", 1, "ABC", "2222" ), MEMORY_CARD_STATE_ERROR, "Changed" },
	};
	for( const Case &c: aCases )
	{
		SCOPED_TRACE( c.szName );
		g_asSounds.clear();
		m_Removed.m_asGot.clear();
		m_Fake.SetDevices( { orig } );
		Start();
		ASSERT_TRUE( WaitFor( PLAYER_1, MEMORY_CARD_STATE_READY ) );
		MEMCARDMAN->LockCards();
		EXPECT_TRUE( MEMCARDMAN->GetCardsLocked() );

		m_Fake.SetDevices( {} );
		// With the cards locked a pulled card leaves REMOVED behind, not NONE as in StandInCard,
		// so the player's slot remembers that it had one.
		ASSERT_TRUE( WaitFor( PLAYER_1, MEMORY_CARD_STATE_REMOVED ) );
		EXPECT_EQ( g_asSounds, (std::vector<std::string>{ "ready", "disconnect" }) );
		EXPECT_EQ( m_Removed.m_asGot, std::vector<std::string>{ "CardRemovedP1" } );

		// Emptied while the state is still REMOVED, so that becomes the first entry of the next
		// sequence.
		m_asStates[PLAYER_1].clear();
		m_Fake.SetDevices( { c.card } );
		ASSERT_TRUE( WaitFor( PLAYER_1, c.final ) );
		EXPECT_EQ( m_asStates[PLAYER_1], (std::vector<std::string>{ "removed", "checking", MemoryCardStateToString( c.final ) }) );
		EXPECT_EQ( MEMCARDMAN->GetCardError( PLAYER_1 ), c.szError );

		// A card that comes in after the lock is late.
		m_Fake.SetDevices( { c.card, Card( "sdc", 2, "NEW" ) } );
		EXPECT_TRUE( WaitFor( PLAYER_2, MEMORY_CARD_STATE_LATE ) );
		MEMCARDMAN->UnlockCards();
		// The device list is unchanged here; unlocking alone turns the late card into a ready one.
		EXPECT_TRUE( WaitFor( PLAYER_2, MEMORY_CARD_STATE_READY ) );
		SAFE_DELETE( MEMCARDMAN );
	}
}

TEST_F( MemoryCardManagerTest, AssignmentFollowsFilters )
{
	m_Fake.SetDevices( { Card( "sdb", 2, "A" ) } );
	// The only card sits at port 2, so this filter keeps it from player 1 and it goes to player 2.
	SetPref( "MemoryCardUsbPortP1", "3" );
	Start();
	ASSERT_TRUE( WaitFor( PLAYER_2, MEMORY_CARD_STATE_READY ) );
	// Gives player 1 more time to pick up the card wrongly before the check that it stayed at
	// none.
	Settle( 0.2f );
	EXPECT_EQ( m_asStates[PLAYER_1], std::vector<std::string>{ "none" } );
	EXPECT_EQ( MEMCARDMAN->GetCardDevice( PLAYER_2 ).sDevice, "sdb" );
	SAFE_DELETE( MEMCARDMAN );

	IPreference::GetPreferenceByName( "MemoryCardUsbPortP1" )->LoadDefault();
	m_Fake.SetDevices( { Card( "sdb", 2, "A" ), Card( "sdc", 3, "B" ) } );
	Start();
	ASSERT_TRUE( WaitFor( PLAYER_2, MEMORY_CARD_STATE_READY ) );
	// With no filter set the cards are handed out in list order, the first to player 1 and the
	// second to player 2.
	EXPECT_EQ( MEMCARDMAN->GetCardDevice( PLAYER_1 ).sDevice, "sdb" );
	EXPECT_EQ( MEMCARDMAN->GetCardDevice( PLAYER_2 ).sDevice, "sdc" );
	// The first card goes: the second keeps its player.
	m_Fake.SetDevices( { Card( "sdc", 3, "B" ) } );
	ASSERT_TRUE( WaitFor( PLAYER_1, MEMORY_CARD_STATE_NONE ) );
	EXPECT_EQ( MEMCARDMAN->GetCardDevice( PLAYER_2 ).sDevice, "sdc" );
	EXPECT_TRUE( m_Log.Has( "Player 2 already has a card: '/media/sdc/'" ) );
}

TEST_F( MemoryCardManagerTest, TimedOutMount )
{
	m_Fake.SetDevices( { Card( "sdb", 1, "A" ) } );
	Start();
	ASSERT_TRUE( WaitFor( PLAYER_1, MEMORY_CARD_STATE_READY ) );
	{
		std::lock_guard<std::mutex> g( m_Fake.m_Lock );
		// Longer than the one second MountCard is given below. The lock is needed because the
		// worker is already running.
		m_Fake.m_iMountSleepMs = 1500;
		// Drops the calls made while the card was being checked, so that only those of the
		// timed-out mount are compared.
		m_Fake.m_asCalls.clear();
	}
	EXPECT_FALSE( MEMCARDMAN->MountCard( PLAYER_1, 1 ) );
	EXPECT_FALSE( MEMCARDMAN->IsMounted( PLAYER_1 ) );
	RageTimer start;
	EXPECT_FALSE( MEMCARDMAN->MountCard( PLAYER_1, 1 ) ); // fails at once while timed out
	EXPECT_LT( start.Ago(), 0.5f );
	EXPECT_EQ( Read( "/@mc1/Stats.xml" ), "<unreadable>" );

	start.Touch();
	// MountCard gives up after 1 s but the driver sleeps for 1.5 s, so the message may come about
	// half a second later. Both loops share the five-second limit.
	while( !m_Log.Has( "Request 0 timed out" ) && start.Ago() < 5 )
		std::this_thread::sleep_for( std::chrono::milliseconds( 10 ) );
	EXPECT_TRUE( m_Log.Has( "Request 0 timed out" ) );
	while( m_Fake.Calls().size() < 2 && start.Ago() < 5 )
		std::this_thread::sleep_for( std::chrono::milliseconds( 10 ) );
	// The late mount is undone by an unmount. There is only one mount, so the second MountCard
	// call never reached the driver.
	EXPECT_EQ( m_Fake.Calls(), (std::vector<std::string>{ "mount sdb", "unmount sdb" }) );
}

TEST_F( MemoryCardManagerTest, ProfilesOffAndCheckingCards )
{
	SetPref( "MemoryCardProfiles", "0" );
	m_Fake.SetDevices( { Card( "sdb", 1, "A" ), Card( "sdc", 2, "B" ) } );
	Start();
	Settle();
	EXPECT_EQ( m_asStates[PLAYER_1], std::vector<std::string>{ "none" } );
	EXPECT_EQ( m_asStates[PLAYER_2], std::vector<std::string>{ "none" } );
	SAFE_DELETE( MEMCARDMAN );

	// A card still being checked cannot be mounted, and the worker is not
	// asked (it is busy checking, so a request would wait).
	IPreference::GetPreferenceByName( "MemoryCardProfiles" )->LoadDefault();
	// Checking a card mounts it, so this sleep holds it in CHECKING long enough to be caught. No
	// lock is needed, as the previous manager is gone and the next has not started.
	m_Fake.m_iMountSleepMs = 800;
	m_Fake.SetDevices( { Card( "sdb", 1, "A" ) } );
	Start();
	ASSERT_TRUE( WaitFor( PLAYER_1, MEMORY_CARD_STATE_CHECKING ) );
	RageTimer start;
	EXPECT_FALSE( MEMCARDMAN->MountCard( PLAYER_1, 10 ) );
	// Far below the 800 ms the worker is busy, so a call that waited for it would fail here.
	EXPECT_LT( start.Ago(), 0.1f );
	EXPECT_FALSE( m_Log.Has( "PauseMountingThread" ) );
	EXPECT_TRUE( WaitFor( PLAYER_1, MEMORY_CARD_STATE_READY ) );
}
}
