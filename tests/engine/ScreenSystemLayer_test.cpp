/*
 * Checks the overlay that shows credits, build number, statistics, frame skips and messages above
 * all other screens. Its inputs are replaced by globals: g_Facts supplies what the credits text
 * depends on, while g_fClock and g_iFPS decide what counts as a skipped frame. The fixture resets
 * these and installs the functions before the overlay is created, then removes them on
 * destruction. Tests change a global, refresh or run a frame, and read the overlay's texts through
 * its accessors.
 */
#include "core/global.h"
#include "ModalTestSupport.h"
#include "charts/GameConstantsAndTypes.h"
#include "core/BuildInfo.h"
#include "files/RageFileHelpers.h"
#include "engine/ScreenSystemLayer.h"

namespace
{
CreditsFacts g_Facts[NUM_PLAYERS];
void TestFacts( PlayerNumber pn, CreditsFacts &out ) { out = g_Facts[pn]; }

float g_fClock = 0;
int g_iFPS = 60;
float TestClock() { return g_fClock; }
int TestFPS() { return g_iFPS; }

struct SystemLayerFixture: ModalFixture
{
	SystemLayerFixture()
	{
		for( CreditsFacts &f: g_Facts )
			f = CreditsFacts();
		g_fClock = 0;
		g_iFPS = 60;
		ScreenSystemLayer::SetCreditsFactsFn( &TestFacts );
		ScreenSystemLayer::SetClock( &TestClock, &TestFPS );
		StartWithScreen( "ScreenSystemLayer" );
	}
	~SystemLayerFixture() override
	{
		ScreenSystemLayer::SetCreditsFactsFn( nullptr );
		ScreenSystemLayer::SetClock( nullptr, nullptr );
	}
	ScreenSystemLayer &Layer()
	{
		return *dynamic_cast<ScreenSystemLayer *>( SCREENMAN->GetOverlayScreens().at( 0 ) );
	}
	// Changing g_Facts does not touch the text by itself, so it is refreshed before it is read.
	CStdString Credits( PlayerNumber pn = PLAYER_1 )
	{
		SCREENMAN->RefreshCreditText();
		return Layer().GetCreditsText( pn ).GetText();
	}
};
typedef SystemLayerFixture CreditsText;
typedef SystemLayerFixture SystemLayer;

CreditsFacts Pay( int iCoins, int iPerCredit )
{
	CreditsFacts f;
	f.iCoinMode = PrefsManager::COIN_MODE_PAY;
	f.iCoins = iCoins;
	f.iCoinsPerCredit = iPerCredit;
	return f;
}
// A player who has joined while nobody else can, which leaves the memory card and profile to
// decide the text.
CreditsFacts Joined( int iCardState )
{
	CreditsFacts f;
	f.bSideJoined = f.bPlayerEnabled = true;
	f.bPlayersCanJoin = false;
	f.iCardState = iCardState;
	return f;
}
}

TEST_F( CreditsText, ByCoinsCardAndProfile )
{
	struct Case { const char *szWhat; CreditsFacts f; const char *szText; };
	// Coins divide into whole credits and a remainder: 3 coins at 2 per credit give 1 and 1/2. A
	// part that is zero is left out, so 1 coin shows only "1/2" and 3 coins at 1 per credit show
	// only "3".
	std::vector<Case> cases = {
		{ "3 coins, 2 per credit", Pay( 3, 2 ), "CREDIT(S)  1  1/2" },
		{ "1 coin, 2 per credit", Pay( 1, 2 ), "CREDIT(S)  1/2" },
		{ "3 coins, 1 per credit", Pay( 3, 1 ), "CREDIT(S)  3" },
		{ "0 per credit counts as 1", Pay( 3, 0 ), "CREDIT(S)  3" },
		{ "joined, no card, no profile, joining over", Joined( MEMORY_CARD_STATE_NONE ), "" },
		{ "checking", Joined( MEMORY_CARD_STATE_CHECKING ), "CHECKING" },
		{ "late", Joined( MEMORY_CARD_STATE_LATE ), "CARD TOO LATE" },
		{ "removed", Joined( MEMORY_CARD_STATE_REMOVED ), "CARD REMOVED" },
		{ "ready, card unnamed", Joined( MEMORY_CARD_STATE_READY ), "CARD READY" },
	};
	CreditsFacts f = Pay( 0, 1 );
	f.iCoinMode = 7;
	cases.push_back( { "coin mode 7 shows home's text", f, "PRESS START" } );
	f = Joined( MEMORY_CARD_STATE_ERROR );
	f.sCardError = "Changed";
	cases.push_back( { "error Changed", f, "CARD CHANGED" } );
	f = Joined( MEMORY_CARD_STATE_READY );
	// With both flags set, the restored profile wins and its name is shown. Clearing the restored
	// flag next leaves only the damage, and the name gives way to the failure text.
	f.bPersistentProfile = f.bLastLoadFromLastGood = f.bLastLoadTamperedOrCorrupt = true;
	f.sProfileName = "ANNA";
	cases.push_back( { "restored from LastGood", f, "ANNA (last good)" } );
	f.bLastLoadFromLastGood = false;
	cases.push_back( { "tampered, not restored", f, "LOAD FAILED" } );
	// A system menu on top overrides the card: the same facts in the table above give "CARD
	// READY".
	f = Joined( MEMORY_CARD_STATE_READY );
	f.iCoinMode = PrefsManager::COIN_MODE_FREE;
	f.bTopIsSystemMenu = true;
	cases.push_back( { "joined, system menu on top", f, "NOT PRESENT" } );

	for( const Case &c: cases )
	{
		g_Facts[PLAYER_1] = c.f;
		EXPECT_EQ( Credits(), c.szText ) << c.szWhat;
	}
}

TEST_F( CreditsText, JoinOnlyEmptiesBothOnceJoiningIsOver )
{
	CStdString sMetrics;
	ASSERT_TRUE( GetFileContents( "/Themes/screens/metrics.ini", sMetrics ) );
	sMetrics.Replace( "CreditsJoinOnly=0", "CreditsJoinOnly=1" );
	Write( "Themes/screens/metrics.ini", sMetrics );
	// The overlay already exists with the old value, so this also shows that the metric is looked
	// up again when the text is refreshed.
	THEME->ReloadMetrics();
	for( CreditsFacts &f: g_Facts )
		f = Pay( 5, 1 );
	EXPECT_EQ( Credits( PLAYER_2 ), "CREDIT(S)  5" );
	for( CreditsFacts &f: g_Facts )
		f.bPlayersCanJoin = false;
	EXPECT_EQ( Credits( PLAYER_1 ), "" );
	EXPECT_EQ( Credits( PLAYER_2 ), "" );
}

TEST_F( CreditsText, TopScreenTypeComesFromTheScreenManager )
{
	// Takes the test's facts away and asks the engine's own source directly, before and after an
	// operator screen becomes the top screen.
	ScreenSystemLayer::SetCreditsFactsFn( nullptr );
	CreditsFacts f;
	ScreenSystemLayer::GetEngineCreditsFacts( PLAYER_1, f );
	EXPECT_FALSE( f.bTopIsSystemMenu );
	SCREENMAN->SetNewScreen( "ScreenOperator" );
	ScreenSystemLayer::GetEngineCreditsFacts( PLAYER_1, f );
	EXPECT_TRUE( f.bTopIsSystemMenu );
}

TEST_F( SystemLayer, BuildNumberAndStats )
{
	// The build number is padded with zeros to three digits.
	EXPECT_EQ( ScreenSystemLayer::FormatBuild( "20240601", 42 ), "build 20240601-042" );
	EXPECT_EQ( Layer().GetBuildText().GetText(), ScreenSystemLayer::FormatBuild( GetVersionDate(), BuildInfo::GetBuildNumber() ) );
	EXPECT_EQ( GetVersionDate().size(), 8u );

	PREFSMAN->m_bShowStats.Set( true );
	PREFSMAN->m_bShowBuildNumber.Set( true );
	Frame();
	const CStdString sStats = Layer().GetStatsText().GetText();
	EXPECT_NE( sStats.find( "FPS" ), CStdString::npos );
	EXPECT_FLOAT_EQ( const_cast<BitmapText &>( Layer().GetBuildText() ).DestTweenState().diffuse[0].a, 0.7f );
	PREFSMAN->m_bShowStats.Set( false );
	PREFSMAN->m_bShowBuildNumber.Set( false );
	Frame();
	// Switching the statistics off makes the text transparent and leaves its last contents in
	// place.
	EXPECT_EQ( Layer().GetStatsText().GetText(), sStats );
	EXPECT_EQ( const_cast<BitmapText &>( Layer().GetStatsText() ).DestTweenState().diffuse[0].a, 0 );
	EXPECT_EQ( const_cast<BitmapText &>( Layer().GetBuildText() ).DestTweenState().diffuse[0].a, 0 );
}

TEST_F( SystemLayer, SkipLinesByClassAndRing )
{
	PREFSMAN->m_bTimestamping.Set( true );
	LogCapture log;
	PREFSMAN->m_bLogSkips.Set( true );
	const float fExpected = 1.0f / 60;
	Frame();
	g_fClock = 2 * fExpected; // exactly twice: no skip
	Frame( 0 );
	EXPECT_EQ( Layer().GetSkipText( 0 ).GetText(), "" );

	// One step per colour class. At 60 frames a second a frame lasts 16.7ms, so 40ms is 2.4 frames
	// and is printed as (2).
	const float fSteps[] = { 0.040f, 0.070f, 0.120f };
	const RageColor colors[] = { RageColor( 0.2f, 0.2f, 1, 1 ), RageColor( 1, 1, 0, 1 ), RageColor( 1, 0.2f, 0.2f, 1 ) };
	for( int i = 0; i < 3; ++i )
	{
		g_fClock += fSteps[i];
		Frame( 0 );
		// Moves the animations on while the clock stands still, so the line can reach its colour
		// without another skip being recorded.
		Frame( 0.2f );
		const BitmapText &t = Layer().GetSkipText( i );
		EXPECT_NE( t.GetText().find( ssprintf( ": %.0fms (", fSteps[i] * 1000 ) ), CStdString::npos ) << t.GetText();
		EXPECT_EQ( t.GetDiffuse(), colors[i] ) << i;
	}
	EXPECT_NE( Layer().GetSkipText( 0 ).GetText().find( ": 40ms (2)" ), CStdString::npos ) << Layer().GetSkipText( 0 ).GetText();
	EXPECT_NE( log.Text().find( "Frame skip: 40ms (2)" ), std::string::npos );

	for( int i = 3; i < 6; ++i )
	{
		g_fClock += 0.5f;
		Frame( 0 );
	}
	EXPECT_NE( Layer().GetSkipText( 0 ).GetText().find( ": 500ms (30)" ), CStdString::npos ) << "the sixth overwrites the first";
	EXPECT_NE( Layer().GetSkipText( 1 ).GetText().find( "70ms" ), CStdString::npos );
}

TEST_F( SystemLayer, SystemAndOverlayMessages )
{
	SCREENMAN->SystemMessage( "Saved" );
	EXPECT_TRUE( Layer().GetMessageFrame()->GetVisible() );
	EXPECT_TRUE( Layer().GetMessageText().GetVisible() );
	EXPECT_EQ( Layer().GetMessageText().GetText(), "Saved" );
	// On ("x,10") then Off ("addx,5"), queued one after the other.
	for( int i = 0; i < 15; ++i )
		Frame();
	// The order of the commands shows in the result: 10 and then +5 gives 15, while the reverse
	// would end at 10.
	EXPECT_EQ( Layer().GetMessageText().GetX(), 15 );
	EXPECT_EQ( Layer().GetMessageFrame()->GetX(), 15 );
	SCREENMAN->HideSystemMessage();
	EXPECT_FALSE( Layer().GetMessageFrame()->GetVisible() );
	EXPECT_FALSE( Layer().GetMessageText().GetVisible() );

	SCREENMAN->OverlayMessage( "Loading" );
	Frame();
	// The reference is kept so that the same object can be checked again after hiding, which takes
	// effect without another frame.
	const Quad &q = Layer().GetOverlayBackground();
	EXPECT_TRUE( q.GetVisible() );
	EXPECT_FLOAT_EQ( q.GetDiffuse().a, 0.5f );
	EXPECT_EQ( q.GetZoomedWidth(), 640 );
	EXPECT_EQ( q.GetZoomedHeight(), 480 );
	EXPECT_EQ( Layer().GetOverlayText().GetText(), "Loading" );
	EXPECT_TRUE( Layer().GetOverlayText().GetVisible() );
	SCREENMAN->HideOverlayMessage();
	EXPECT_FALSE( q.GetVisible() );
	EXPECT_FALSE( Layer().GetOverlayText().GetVisible() );
}
