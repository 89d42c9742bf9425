// ThreadSanitizer: ScreenArcadePatchTest\.InstallsFromPlayer1sCardAndRestarts
#include "core/global.h"
#include "ArcadePatchTestSupport.h"
#include "../menus/MenuScreenHarness.h"
#include "arcade/ScreenArcadePatch.h"
#include "arch/ArchHooks/ArchHooks.h"
#include "engine/InitialMounts.h"
#include "files/RageFileHelpers.h"
#include "input/MemoryCardManager.h"
#include <thread>

using namespace PatchTest;

namespace
{
// Thrown in place of a restart. RestartProgram may not return, so an exception is the way to get
// control back to the test, and a type of its own keeps other exceptions from being taken for it.
struct Restarted {};
struct RecordingHooks: ArchHooks
{
	int m_iRestarts = 0;
	// Starts as true so that a run without a restart fails the check for unmounted cards. The real
	// value is taken at the moment of the restart.
	bool m_bCardsMountedAtRestart = true;
	NORETURN void RestartProgram() override
	{
		++m_iRestarts;
		m_bCardsMountedAtRestart = MEMCARDMAN->IsMounted( PLAYER_1 ) || MEMCARDMAN->IsMounted( PLAYER_2 );
		throw Restarted();
	}
};

// The engine with stand-in cards: a folder per player that is "ready" while
// it exists.
struct ScreenArcadePatchTest: public ::testing::Test
{
	TestDir m_Cards;
	std::unique_ptr<MenuHarness> m_pHarness;
	RecordingHooks m_Hooks;
	ArchHooks *m_pOldHooks = nullptr;

	// The card folders are written before the engine starts, because a folder's existence is what
	// makes the card ready. Names must be "card1" or "card2"; the lookup below gives any name but
	// "card1" to player 2.
	void Start( const std::vector<std::string> &asCards )
	{
		for( const std::string &sCard: asCards )
			m_Cards.WriteFile( sCard + "/Name.txt", "DANCER" );
		m_pHarness.reset( new MenuHarness( { "ScreenOptionsMenu::Class=ScreenRecording" },
			{ "MemoryCardOsMountPointP1=" + m_Cards.HostPath( "card1" ), "MemoryCardOsMountPointP2=" + m_Cards.HostPath( "card2" ) } ) );
		m_pOldHooks = HOOKS;
		HOOKS = &m_Hooks;
		for( const std::string &sCard: asCards )
		{
			const PlayerNumber pn = sCard == "card1" ? PLAYER_1 : PLAYER_2;
			// The card state moves on only as Update is called here, at most 1000 times with 10 ms
			// between, so about ten seconds before the check below fails.
			for( int i = 0; i < 1000 && MEMCARDMAN->GetCardState( pn ) != MEMORY_CARD_STATE_READY; ++i )
			{
				MEMCARDMAN->Update();
				std::this_thread::sleep_for( std::chrono::milliseconds( 10 ) );
			}
			ASSERT_EQ( MEMCARDMAN->GetCardState( pn ), MEMORY_CARD_STATE_READY ) << sCard;
		}
	}
	~ScreenArcadePatchTest() override
	{
		// Null means that Start never got as far as replacing the hooks. They are put back before
		// the harness is taken down, so its shutdown runs with the real ones.
		if( m_pOldHooks )
			HOOKS = m_pOldHooks;
		m_pHarness.reset();
	}
	MenuHarness &H() { return *m_pHarness; }
	void Keys()
	{
		const TestDir &home = H().Home();
		home.WriteFile( "Data/Patch.rsa", Key( "a" ).sPub );
		home.WriteFile( "Data/Patch-Halcyra.rsa", Key( "b" ).sPub );
		// The key files were written straight to the host folder, so the file layer has to drop
		// its cached listing to see them.
		FILEMAN->FlushDirCache( "Data/" );
	}
	ScreenArcadePatch *Screen() { return H().TopAs<ScreenArcadePatch>(); }
	// Frames until the worker is done.
	void Run()
	{
		H().Show( "ScreenArcadePatch", 2 );
		ASSERT_NE( Screen(), nullptr );
		for( int i = 0; i < 3000 && !Screen()->IsWorkerDone(); ++i )
		{
			H().Frames( 1 );
			std::this_thread::sleep_for( std::chrono::milliseconds( 2 ) );
		}
		ASSERT_TRUE( Screen()->IsWorkerDone() );
		H().Frames( 2 );
	}
};
}

TEST_F( ScreenArcadePatchTest, InstallsFromPlayer1sCardAndRestarts )
{
	Start( { "card1" } );
	Keys();
	m_Cards.WriteFile( "card1/Halcyra t.zyn", SignedPatch( DefaultEntries( "Halcyra", 7, "Revision 7 installed." ) ) );
	Run();
	EXPECT_EQ( Screen()->GetState(), ScreenArcadePatch::PATCH_FINISHED ) << Screen()->GetStatusText() << "\n" << Screen()->GetProgressText();
	// On success the text shown is the message carried by the patch itself.
	EXPECT_EQ( Screen()->GetStatusText(), "Revision 7 installed." );
	EXPECT_EQ( ScreenArcadePatch::GetRevision(), 7 );
	EXPECT_EQ( H().Home().ReadFile( "Data/patch/patch/Data/x.txt" ), "x" );

	// Start is pressed twice, but only one restart may come of it.
	H().Press( PLAYER_1, MENU_BUTTON_START );
	H().Press( PLAYER_1, MENU_BUTTON_START );
	try
	{
		// The restart throws out of the middle of this call. If none comes, all 240 frames run and
		// the count below fails.
		H().Frames( 240 );
	}
	catch( const Restarted & )
	{
	}
	EXPECT_EQ( m_Hooks.m_iRestarts, 1 );
	EXPECT_FALSE( m_Hooks.m_bCardsMountedAtRestart );

	// The next start mounts the new data.
	LogCapture log;
	MountPatchData();
	EXPECT_TRUE( log.Has( "VFS: mounting Data/patch/patch/." ) ) << log.Text();
}

TEST_F( ScreenArcadePatchTest, Player1sCardAndTheFirstPatternWin )
{
	Start( { "card1", "card2" } );
	Keys();
	// The names and revisions are set against the expected winner: it is written second on its
	// card, is in capitals, and has a lower revision than the one on card 2. Card and name pattern
	// decide, not the revision.
	m_Cards.WriteFile( "card1/ZYN 2 a.zyn", SignedPatch( DefaultEntries( "Halcyra", 3, "from ZYN 2 a" ) ) );
	m_Cards.WriteFile( "card1/HALCYRA C.ZYN", SignedPatch( DefaultEntries( "Halcyra", 4, "from HALCYRA C" ) ) );
	m_Cards.WriteFile( "card2/Halcyra b.zyn", SignedPatch( DefaultEntries( "Halcyra", 5, "from card 2" ) ) );
	Run();
	EXPECT_EQ( Screen()->GetStatusText(), "from HALCYRA C" );
	EXPECT_EQ( ScreenArcadePatch::GetRevision(), 4 );
}

TEST_F( ScreenArcadePatchTest, RefusedPatchKeepsTheInstalledOne )
{
	Start( { "card1" } );
	Keys();
	// Makes revision 5 the installed one without running an install. The card offers 5 as well,
	// and an equal revision is refused.
	H().Home().WriteFile( "Data/patch/patch.xml", PatchXml( "Halcyra", 5, "five" ) );
	FILEMAN->FlushDirCache( "Data/" );
	m_Cards.WriteFile( "card1/Halcyra t.zyn", SignedPatch( DefaultEntries( "Halcyra", 5 ) ) );
	Run();
	EXPECT_EQ( Screen()->GetState(), ScreenArcadePatch::PATCH_ERROR );
	EXPECT_EQ( Screen()->GetStatusText(), "Cannot proceed: patch revision (5) matches the machine revision." );
	EXPECT_EQ( ScreenArcadePatch::GetRevision(), 5 );
	// Start leaves for "NextScreen".
	H().Press( PLAYER_1, MENU_BUTTON_START );
	H().Frames( 240 );
	EXPECT_EQ( H().Top(), "ScreenOptionsMenu" );
	EXPECT_EQ( m_Hooks.m_iRestarts, 0 );
}

TEST_F( ScreenArcadePatchTest, NoCardIsIdleAndBackLeaves )
{
	Start( {} );
	Run();
	EXPECT_EQ( Screen()->GetState(), ScreenArcadePatch::PATCH_IDLE );
	EXPECT_EQ( Screen()->GetStatusText(), "Please insert a USB card containing an update." );
	H().Press( PLAYER_1, MENU_BUTTON_BACK, IET_SLOW_REPEAT ); // Back is held to count
	H().Frames( 240 );
	EXPECT_EQ( H().Top(), "ScreenOptionsMenu" );
}

TEST_F( ScreenArcadePatchTest, CardWithoutAPatchIsIdle )
{
	Start( { "card1" } );
	// The name fits but the extension does not, so the card counts as holding no patch. It must be
	// unmounted again all the same.
	m_Cards.WriteFile( "card1/Halcyra.txt", "not a patch" );
	Run();
	EXPECT_EQ( Screen()->GetState(), ScreenArcadePatch::PATCH_IDLE );
	EXPECT_EQ( Screen()->GetStatusText(), "Please insert a USB card containing an update." );
	EXPECT_FALSE( MEMCARDMAN->IsMounted( PLAYER_1 ) );
}

TEST_F( ScreenArcadePatchTest, BackIsIgnoredWhileWorking )
{
	Start( { "card1" } );
	Keys();
	// Big enough that the copy and the checks take a while.
	Entries e = DefaultEntries();
	// 8 << 20 is 8388608 bytes, or 8 MiB.
	e.push_back( { "patch/Data/big.bin", std::string( 8 << 20, 'b' ) } );
	m_Cards.WriteFile( "card1/Halcyra t.zyn", SignedPatch( e ) );
	H().Show( "ScreenArcadePatch", 2 );
	// Guards against passing for nothing: had the worker finished unseen, Back would not have been
	// pressed at all.
	bool bSawWorking = false;
	// Does the waiting itself where the other tests call Run, because Back has to be pressed
	// between the frames.
	for( int i = 0; i < 3000 && !Screen()->IsWorkerDone(); ++i )
	{
		if( Screen()->GetState() == ScreenArcadePatch::PATCH_WORKING )
		{
			bSawWorking = true;
			H().Press( PLAYER_1, MENU_BUTTON_BACK, IET_SLOW_REPEAT ); // Back is held to count
		}
		H().Frames( 1 );
		std::this_thread::sleep_for( std::chrono::milliseconds( 2 ) );
	}
	EXPECT_TRUE( bSawWorking );
	// Had Back been obeyed another screen would be on top, and Screen() below would give null.
	ASSERT_EQ( H().Top(), "ScreenArcadePatch" );
	H().Frames( 2 );
	EXPECT_EQ( Screen()->GetState(), ScreenArcadePatch::PATCH_FINISHED ) << Screen()->GetStatusText();
}
