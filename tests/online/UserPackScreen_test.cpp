// ThreadSanitizer: UserPackScreen\.(CardsComingAndGoingDuringATransfer|CardRemovedEmptiesTheList)
#include "core/global.h"
#include "online/ScreenUserPacks.h"
#include "online/UserPackManager.h"
#include "arch/MemoryCard/MemoryCardDriverThreaded_Linux.h"
#include "core/RageLog.h"
#include "engine/ScreenManager.h"
#include "files/RageFileManager.h"
#include "input/InputFilter.h"
#include "input/MemoryCardDriver.h"
#include "input/MemoryCardManager.h"
#include "../menus/MenuScreenHarness.h"
#include "UserPackTestSupport.h"
#include "FolderCards.h"
#include <gtest/gtest.h>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

namespace fs = std::filesystem;

namespace
{
// Only the mount-point folders are cards.
std::string g_sFakeSysRoot;
RageDriver *CreateFolderCards()
{
	return new MemoryCardDriverThreaded_Linux( FolderCardSystem( g_sFakeSysRoot ) );
}
DriverRegistration g_RegisterFolderCards( MemoryCardDriver::m_pDriverList, "UserPackFolderCards", CreateFolderCards );

int g_iRestarts = 0;
void RecordRestart() { ++g_iRestarts; }

struct UserPackScreen: ::testing::Test
{
	TestDir m_Dir;
	std::unique_ptr<MenuHarness> h;
	std::unique_ptr<FakeDiskHooks> m_pHooks;

	UserPackScreen()
	{
		g_sFakeSysRoot = m_Dir.HostPath( "fake" );
		fs::create_directories( g_sFakeSysRoot + "/sys" );
		m_Dir.WriteFile( "fake/mountinfo", "" );
		m_Dir.WriteFile( "fake/fstab", "" );
		WritePackZip( m_Dir.HostPath( "card/UserPacks/Pack.zip" ), { { "Group/Song/song.jx", std::string( 200000, 'n' ) } } );
		WriteTinyZip( m_Dir.HostPath( "card/UserPacks/Tiny.zip" ) );
		MemoryCardDriver::SetPlatformDriverName( "UserPackFolderCards" );
		g_iRestarts = 0;
		ScreenUserPacks::SetRestartFn( RecordRestart );
	}
	~UserPackScreen()
	{
		Stop();
		ScreenUserPacks::SetRestartFn( nullptr );
		ScreenUserPacks::SetInputTypeFn( nullptr );
		MemoryCardDriver::SetPlatformDriverName( "" );
	}
	// 50 bytes: an empty archive with a comment.
	static void WriteTinyZip( const std::string &sPath )
	{
		std::string s( "PK\x05\x06", 4 );
		s += std::string( 16, '\0' );
		s += std::string( "\x1c\x00", 2 ) + std::string( 28, 'c' );
		fs::create_directories( fs::path( sPath ).parent_path() );
		std::ofstream( sPath, std::ios::binary ) << s;
	}
	void Start( const std::vector<std::string> &asMetrics = {} )
	{
		h.reset( new MenuHarness( asMetrics, { "MemoryCardOsMountPointP1=" + m_Dir.HostPath( "card" ), "ThreadedInput=0" } ) );
		m_pHooks.reset( new FakeDiskHooks );
		h->Show( "ScreenUserPacks" );
	}
	// The test's hooks go first: they put back the engine's.
	void Stop()
	{
		m_pHooks.reset();
		h.reset();
	}
	ScreenUserPacks *Screen() { return h->TopAs<ScreenUserPacks>(); }
	// Frames in real time too, so the card and pack workers keep up.
	void Frames( int n )
	{
		for( int i = 0; i < n; ++i )
		{
			MEMCARDMAN->Update();
			INPUTFILTER->Update( 1 / 60.0f );
			h->Frames( 1 );
			std::this_thread::sleep_for( std::chrono::milliseconds( 5 ) );
		}
	}
	// Frames until bDone holds. What it waits for is the card manager's
	// poll (every 0.1 s of real time) and the screen's card thread, which a
	// loaded machine can hold up for long: the limit is ten seconds of real
	// time, not a count of frames.
	bool Within( const std::function<bool()> &bDone )
	{
		const auto end = std::chrono::steady_clock::now() + std::chrono::seconds( 10 );
		while( !bDone() && std::chrono::steady_clock::now() < end )
			Frames( 1 );
		return bDone();
	}
	// bDone holds, and still holds after two more of the card manager's
	// polls: a removal it saw late would otherwise empty the list after the
	// check.
	bool Settled( const std::function<bool()> &bDone )
	{
		const auto end = std::chrono::steady_clock::now() + std::chrono::seconds( 10 );
		auto since = std::chrono::steady_clock::now();
		while( std::chrono::steady_clock::now() < end )
		{
			if( !bDone() )
				since = std::chrono::steady_clock::now();
			else if( std::chrono::steady_clock::now() - since >= std::chrono::milliseconds( 250 ) )
				return true;
			Frames( 1 );
		}
		return false;
	}
	std::vector<std::string> CardRows()
	{
		std::vector<std::string> v;
		if( Screen() )
			for( int i = 0; i < Screen()->GetCardMenu().GetNumRows(); ++i )
				v.push_back( Screen()->GetCardMenu().GetRow( i ).GetText() );
		return v;
	}
	std::vector<std::string> InstalledRows()
	{
		std::vector<std::string> v;
		for( int i = 0; i < Screen()->GetInstalledMenu().GetNumRows(); ++i )
			v.push_back( Screen()->GetInstalledMenu().GetRow( i ).GetText() );
		return v;
	}
	void Press( MenuButton mb, int iFrames = 2 )
	{
		h->Press( PLAYER_1, mb );
		Frames( iFrames );
	}
	// Start on the focused menu, then the prompt's answer (with what
	// happens just before it).
	void StartAndAnswer( bool bYes, const std::function<void()> &BeforeAnswer = nullptr )
	{
		Press( MENU_BUTTON_START, 60 );
		ASSERT_EQ( h->Top(), "ScreenPrompt" );
		if( bYes )
			Press( MENU_BUTTON_LEFT );
		if( BeforeAnswer )
			BeforeAnswer();
		Press( MENU_BUTTON_START, 60 );
		ASSERT_EQ( h->Top(), "ScreenUserPacks" );
	}
	std::string Home( const std::string &s ) { return h->Home().HostPath( s ); }
	bool PlayedSound( const std::string &sName )
	{
		for( const std::string &s: h->SoundRequests() )
			if( s.find( "ScreenUserPacks " + sName ) != std::string::npos )
				return true;
		return false;
	}
	// The engine's own log (a log of the test's own would replace LOG under
	// the card worker's feet).
	std::string EngineLog()
	{
		LOG->Flush();
		return h->Home().ReadFile( "Logs/log.txt" );
	}
	std::string SystemMessage() { return SCREENMAN->GetCurrentSystemMessage(); }
	void WaitForCard()
	{
		ASSERT_TRUE( Within( [this] { return CardRows().size() == 2; } ) ) << "card list: " << CardRows().size();
	}
	// From Exit, two rows left: Pack.zip on the card list.
	void FocusCardPack()
	{
		Press( MENU_BUTTON_LEFT );
		Press( MENU_BUTTON_LEFT );
		ASSERT_EQ( Screen()->GetFocusedMenu(), &Screen()->GetCardMenu() );
		ASSERT_EQ( Screen()->GetCardMenu().GetCurrentSelection(), "Pack.zip" );
	}
	// Back held (the default theme delays Back until it repeats).
	void Leave()
	{
		h->Press( PLAYER_1, MENU_BUTTON_BACK );
		h->Press( PLAYER_1, MENU_BUTTON_BACK, IET_SLOW_REPEAT );
		Frames( 90 );
		ASSERT_NE( h->Top(), "ScreenUserPacks" );
	}
};

TEST_F( UserPackScreen, InstallsAPackFromTheCard )
{
	Start();
	ASSERT_NE( Screen(), nullptr );
	EXPECT_EQ( Screen()->GetFocusedMenu(), &Screen()->GetExitMenu() );
	WaitForCard();
	EXPECT_EQ( CardRows(), (std::vector<std::string>{ "Pack.zip", "Tiny.zip" }) );
	EXPECT_TRUE( InstalledRows().empty() );

	FocusCardPack();
	StartAndAnswer( false );
	EXPECT_FALSE( fs::exists( Home( "UserPacks/Pack.zip" ) ) );

	StartAndAnswer( true );
	EXPECT_EQ( SystemMessage(), "" );
	ASSERT_TRUE( fs::exists( Home( "UserPacks/Pack.zip" ) ) );
	EXPECT_EQ( h->Home().ReadFile( "UserPacks/Pack.zip" ), m_Dir.ReadFile( "card/UserPacks/Pack.zip" ) );
	EXPECT_TRUE( PlayedSound( "transfer done" ) );
	EXPECT_EQ( InstalledRows(), std::vector<std::string>{ "Pack.zip" } );
	const std::string sLog = EngineLog();
	EXPECT_TRUE( sLog.find( "Transferred " ) != std::string::npos && sLog.find( " seconds." ) != std::string::npos ) << sLog;
	EXPECT_NE( Screen()->GetLastProgressText().find( "100.00% " ), std::string::npos ) << Screen()->GetLastProgressText();
	// The worker is back: the card list still follows the card.
	EXPECT_TRUE( Within( [this] { return CardRows().size() == 2; } ) );

	// The same name in another case is the same pack.
	fs::rename( m_Dir.HostPath( "card/UserPacks/Pack.zip" ), m_Dir.HostPath( "card/UserPacks/PACK.ZIP" ) );
	fs::remove( m_Dir.HostPath( "card" ) + "/UserPacks/Tiny.zip" );
	EXPECT_EQ( g_iRestarts, 0 );
	Leave();
	EXPECT_EQ( g_iRestarts, 1 );

	h->Show( "ScreenUserPacks" );
	ASSERT_TRUE( Within( [this] { return CardRows() == std::vector<std::string>{ "PACK.ZIP" }; } ) );
	Press( MENU_BUTTON_LEFT );
	Press( MENU_BUTTON_LEFT );
	ASSERT_EQ( Screen()->GetFocusedMenu(), &Screen()->GetCardMenu() );
	StartAndAnswer( true );
	EXPECT_EQ( SystemMessage(), "Could not add pack to machine:\nPACK.ZIP is already on the machine" );
	Leave();
	EXPECT_EQ( g_iRestarts, 1 ) << "a visit without changes restarts nothing";
}

TEST_F( UserPackScreen, RefusalsAndCancelLeaveNothing )
{
	Start();
	WaitForCard();
	FocusCardPack();
	m_pHooks->m_iFree = 1000;
	StartAndAnswer( true );
	EXPECT_EQ( SystemMessage(), "Could not add pack to machine:\nInsufficient disk space" );
	m_pHooks->m_iFree = uint64_t( 1 ) << 40;

	// Select held when the copy first reports.
	StartAndAnswer( true, [this] { h->Hold( PLAYER_1, MENU_BUTTON_SELECT, true ); } );
	h->Hold( PLAYER_1, MENU_BUTTON_SELECT, false );
	Frames( 10 );
	EXPECT_EQ( SystemMessage(), "Transfer error:\nCancelled by user" );
	EXPECT_TRUE( fs::is_empty( Home( "UserPacks" ) ) );

	// A pack under 100 bytes: no division by zero, and it shows done.
	ASSERT_TRUE( Within( [this] { return CardRows().size() == 2; } ) );
	Press( MENU_BUTTON_RIGHT );
	ASSERT_EQ( Screen()->GetCardMenu().GetCurrentSelection(), "Tiny.zip" );
	StartAndAnswer( true );
	EXPECT_TRUE( fs::exists( Home( "UserPacks/Tiny.zip" ) ) ) << SystemMessage();
	EXPECT_EQ( Screen()->GetLastProgressText(),
		"\n\nCopying the pack to the machine. Please Wait...\n100.00% 0 bytes/sec\n\nPressing &SELECT; will cancel this selection." );
}

TEST_F( UserPackScreen, DeletesInstalledPacks )
{
	fs::remove_all( m_Dir.HostPath( "card" ) );
	Start();
	WritePackZip( Home( "UserPacks/Pack.zip" ), { { "G/S/song.jx", "x" } } );
	WritePackZip( Home( "UserPacks/Other.zip" ), { { "G/S/song.jx", "y" } } );
	FlushDirCache();
	h->Show( "ScreenUserPacks" );
	ASSERT_EQ( InstalledRows(), (std::vector<std::string>{ "Other.zip", "Pack.zip" }) );

	Press( MENU_BUTTON_LEFT );
	ASSERT_EQ( Screen()->GetFocusedMenu(), &Screen()->GetInstalledMenu() );
	ASSERT_EQ( Screen()->GetInstalledMenu().GetCurrentSelection(), "Pack.zip" );
	StartAndAnswer( false );
	EXPECT_TRUE( fs::exists( Home( "UserPacks/Pack.zip" ) ) );
	StartAndAnswer( true );
	EXPECT_FALSE( fs::exists( Home( "UserPacks/Pack.zip" ) ) );
	EXPECT_TRUE( PlayedSound( "delete" ) );
	EXPECT_EQ( InstalledRows(), std::vector<std::string>{ "Other.zip" } );

	// A read-only file system under the packs (root ignores folder modes).
	std::vector<RageFileManager::DriverLocation> aMounts;
	FILEMAN->GetLoadedDrivers( aMounts );
	CStdString sRoot;
	for( const RageFileManager::DriverLocation &l: aMounts )
		if( sRoot.empty() && l.m_sType == "dir" && l.m_sMountPoint == "/" )
			sRoot = l.m_sRoot;
	ASSERT_FALSE( sRoot.empty() );
	FILEMAN->Unmount( "dir", sRoot, "/" );
	FILEMAN->Mount( "dirro", sRoot, "/" );
	ASSERT_EQ( Screen()->GetInstalledMenu().GetCurrentSelection(), "Other.zip" );
	StartAndAnswer( true );
	EXPECT_EQ( SystemMessage(), "Failed to delete zip file from machine. Check your file permissions." );
	EXPECT_TRUE( fs::exists( Home( "UserPacks/Other.zip" ) ) );
	FILEMAN->Unmount( "dirro", sRoot, "/" );
	FILEMAN->Mount( "dir", sRoot, "/" );
	Leave();
	EXPECT_EQ( g_iRestarts, 1 );
}

TEST_F( UserPackScreen, CardRemovedEmptiesTheList )
{
	Start();
	WaitForCard();
	FocusCardPack();
	fs::rename( m_Dir.HostPath( "card" ), m_Dir.HostPath( "gone" ) );
	EXPECT_TRUE( Within( [this] { return CardRows().empty(); } ) );
	// The emptied menu hands the focus on.
	Frames( 2 );
	EXPECT_EQ( Screen()->GetFocusedMenu(), &Screen()->GetExitMenu() );
	fs::rename( m_Dir.HostPath( "gone" ), m_Dir.HostPath( "card" ) );
	EXPECT_TRUE( Within( [this] { return CardRows().size() == 2; } ) );
}

TEST_F( UserPackScreen, CancelTextFollowsTheInputType )
{
	const struct { const char *m_szType, *m_szText; } aCases[] = {
		{ "ZYNIO", "Pressing &MENULEFT;+&MENURIGHT; will cancel this selection." },
		{ "", "Pressing &SELECT; will cancel this selection." },
	};
	fs::remove_all( m_Dir.HostPath( "card" ) );
	Start();
	for( const auto &c: aCases )
	{
		const std::string sType = c.m_szType;
		ScreenUserPacks::SetInputTypeFn( [sType] { return CStdString( sType ); } );
		h->Show( "ScreenUserPacks" );
		EXPECT_EQ( Screen()->GetCancelText(), c.m_szText ) << sType;
	}
	Stop();
	h.reset( new MenuHarness( { "ScreenUserPacks::TransferCancelText=Hold SELECT to stop" } ) );
	h->Show( "ScreenUserPacks" );
	EXPECT_EQ( Screen()->GetCancelText(), "Hold SELECT to stop" );
}

TEST_F( UserPackScreen, CardsComingAndGoingDuringATransfer )
{
	Start();
	WaitForCard();
	for( int i = 0; i < 6; ++i )
	{
		fs::rename( m_Dir.HostPath( "card" ), m_Dir.HostPath( "gone" ) );
		Frames( 8 );
		fs::rename( m_Dir.HostPath( "gone" ), m_Dir.HostPath( "card" ) );
		Frames( 8 );
	}
	// The card is back for good: its list shows (a read made while it was
	// away must not stay).
	ASSERT_TRUE( Settled( [this] { return CardRows().size() == 2; } ) ) << "card list: " << CardRows().size();
	FocusCardPack();
	StartAndAnswer( true );
	EXPECT_TRUE( fs::exists( Home( "UserPacks/Pack.zip" ) ) ) << SystemMessage();
	Frames( 20 );
}
}
