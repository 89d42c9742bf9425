// The option-row screen base end to end on the default theme's look: the
// fixture screen with 30 rows and two players, and a mini menu over the
// title menu, each compared with tests/data/e2e/options-base/*.png within 16
// per channel. scripts/update-e2e-goldens rewrites the goldens.
#include "core/global.h"
#include "MenuScreenHarness.h"
#include "ScreenOptionsFixture.h"
#include "ImageCompare.h"
#include "display/RageDisplay.h"
#include "display/RageSurface.h"
#include "engine/MenuDef.h"
#include <algorithm>
#include <memory>

namespace
{
std::string Golden( const std::string &sName ) { return std::string( TREVALION_TEST_DATA ) + "/e2e/options-base/" + sName + ".png"; }
bool Updating() { return getenv( "TREVALION_UPDATE_E2E_GOLDENS" ) != nullptr; }

// The test runner gives a display; run by hand (the goldens' script), the
// test starts an X server of its own.
void EnsureDisplay()
{
	static std::unique_ptr<PrivateXServer> s_pX;
	const char *sz = getenv( "DISPLAY" );
	if( ( sz && *sz ) || s_pX )
		return;
	s_pX.reset( new PrivateXServer );
	if( s_pX->IsRunning() )
		setenv( "DISPLAY", s_pX->Name().c_str(), 1 );
}

struct OptionsBaseShots: testing::Test
{
	std::unique_ptr<MenuHarness> m_pHarness;

	OptionsBaseShots()
	{
		setenv( "LIBGL_ALWAYS_SOFTWARE", "1", 1 );
		EnsureDisplay();
		OptionsSetup() = OptionsFixtureSetup();
		for( int i = 0; i < 30; ++i )
		{
			OptionRowDefinition def;
			def.name = ssprintf( "Row%d", i + 1 );
			def.choices = { "Off", "Low", "High" };
			def.layoutType = LAYOUT_SHOW_ALL_IN_ROW;
			OptionsSetup().vDefs.push_back( def );
		}
	}
	~OptionsBaseShots() override
	{
		m_pHarness.reset();
		OptionsSetup() = OptionsFixtureSetup();
	}
	void Start( bool bFixture )
	{
		std::vector<std::string> asMetrics = { "ScreenOptionsFixture::Class=ScreenOptionsFixture", "ScreenOptionsFixture::Fallback=ScreenOptions" };
		for( const OptionRowDefinition &def: OptionsSetup().vDefs )
			asMetrics.push_back( "OptionExplanations::" + def.name + "=What " + def.name + " changes" );
		m_pHarness.reset( new MenuHarness( asMetrics, { "VideoRenderers=opengl", "AllowUnacceleratedRenderer=1" } ) );
		ASSERT_NE( DISPLAY, nullptr );
		if( !bFixture )
			return;
		GAMESTATE->JoinPlayer( PLAYER_1 );
		GAMESTATE->JoinPlayer( PLAYER_2 );
		m_pHarness->Show( "ScreenOptionsFixture", 90, false );
		ASSERT_NE( m_pHarness->TopAs<ScreenOptionsFixture>(), nullptr );
	}
	void Presses( MenuButton mb, int iTimes, PlayerNumber pn = PLAYER_1 )
	{
		for( int i = 0; i < iTimes; ++i )
		{
			m_pHarness->Press( pn, mb );
			m_pHarness->Frames( 2 );
		}
		m_pHarness->Frames( 30 ); // the tweens end
	}
	ImageCompare::Image Shot()
	{
		SCREENMAN->Draw();
		std::unique_ptr<RageSurface> p( DISPLAY->CreateScreenshot() );
		return p ? ImageCompare::FromSurface( p.get() ) : ImageCompare::Image();
	}
	void Check( const std::string &sName )
	{
		const ImageCompare::Image img = Shot();
		if( Updating() )
			ASSERT_EQ( ImageCompare::SavePNG( Golden( sName ), img ), "" );
		else
			EXPECT_TRUE( ImageCompare::MatchesPNG( img, Golden( sName ), "options-base-" + sName, 16 ) );
	}
};
}

TEST_F( OptionsBaseShots, FixtureScreenWithTwoPlayers )
{
	Start( true );
	Check( "01-start" );
	Presses( MENU_BUTTON_DOWN, 12 );
	EXPECT_TRUE( m_pHarness->TopAs<ScreenOptionsFixture>()->GetMoreShown() );
	Check( "02-down12" );
	Presses( MENU_BUTTON_UP, 10 );
	Presses( MENU_BUTTON_DOWN, 20, PLAYER_2 );
	Check( "03-two-windows" );
	Presses( MENU_BUTTON_START, 1 );
	Presses( MENU_BUTTON_START, 1, PLAYER_2 );
	Check( "04-both-on-exit" );
}

// The chosen choice's underline lies under its text, not through it: in the
// drawn picture, every underline pixel over the choice is below its lowest
// text pixel, and close enough to read as its underline.
TEST_F( OptionsBaseShots, UnderlineRunsBelowTheChosenText )
{
	Start( true );
	ScreenOptionsFixture *pScreen = m_pHarness->TopAs<ScreenOptionsFixture>();
	const OptionRow &row = pScreen->GetRow( 2 ); // no cursor on it
	ASSERT_TRUE( row.GetSelected( PLAYER_1, 0 ) );
	const BitmapText &item = row.GetTextItem( 0 );
	const int iLeft = (int) ( item.GetX() - item.GetZoomedWidth() / 2 ) + 1, iRight = (int) ( item.GetX() + item.GetZoomedWidth() / 2 ) - 1;
	const int iRowY = (int) row.GetRowY();
	const ImageCompare::Image img = Shot();
	ASSERT_EQ( img.iWidth, 640 );
	int iTextBottom = -1, iLineTop = -1;
	for( int y = iRowY - 14; y <= iRowY + 14; ++y )
		for( int x = iLeft; x <= iRight; ++x )
		{
			const uint8_t *c = img.At( x, y );
			const int iMax = std::max( { c[0], c[1], c[2] } ), iMin = std::min( { c[0], c[1], c[2] } );
			if( iMax - iMin > 90 && iLineTop == -1 )
				iLineTop = y; // a player's colour
			else if( iMax - iMin < 40 && iMin > 100 )
				iTextBottom = y; // the grey text
		}
	ASSERT_NE( iTextBottom, -1 ) << "the choice's text at row y " << iRowY;
	ASSERT_NE( iLineTop, -1 ) << "the underline";
	EXPECT_GT( iLineTop, iTextBottom ) << "the underline crosses the text";
	EXPECT_LE( iLineTop - iTextBottom, 6 ) << "the underline is the text's";
}

// One Down fewer is another picture: the golden does catch a wrong window.
TEST_F( OptionsBaseShots, OneDownFewerFailsTheScrolledPicture )
{
	if( Updating() )
		GTEST_SKIP() << "updating the goldens";
	Start( true );
	Presses( MENU_BUTTON_DOWN, 11 );
	ImageCompare::Image golden;
	ASSERT_EQ( ImageCompare::LoadPNG( Golden( "02-down12" ), golden ), "" );
	EXPECT_GT( ImageCompare::Compare( Shot(), golden, 16 ).iDiffering, 0 );
}

TEST_F( OptionsBaseShots, MiniMenuOverTheTitleMenu )
{
	Start( false );
	m_pHarness->Show( "ScreenTitleMenu", 60 );
	static const MenuDef def( "ScreenMiniMenu", {
		MenuRowDef( 1, "Snap", true, EDIT_MODE_PRACTICE, 1, { "4th", "8th", "16th" } ),
		MenuRowDef( 2, "Speed", true, EDIT_MODE_PRACTICE, 0, { "1x", "2x" } ),
		MenuRowDef( 3, "Assist tick", true, EDIT_MODE_PRACTICE, 0, { "off", "on" } ),
	} );
	SCREENMAN->MiniMenu( &def, SM_None, SM_None );
	m_pHarness->Frames( 60 );
	Check( "05-mini-menu" );
}

// menutool draws the named frames by OpenGL into host files; a bad --png-at
// is a usage error.
TEST( OptionsBaseTool, MenuToolWritesFramesAsPictures )
{
	EnsureDisplay();
	TestDir dir;
	int iExit = -1;
	const std::string sOut = RunTool( "menutool", "run --screen ScreenTitleMenu --frames 12 --png-at 10:" + ShellQuote( dir.HostPath( "title.png" ) ), &iExit, true );
	ASSERT_EQ( iExit, 0 ) << sOut;
	ImageCompare::Image img;
	ASSERT_EQ( ImageCompare::LoadPNG( dir.HostPath( "title.png" ), img ), "" ) << sOut;
	EXPECT_EQ( img.iWidth, 640 );
	EXPECT_EQ( img.iHeight, 480 );
	EXPECT_TRUE( std::any_of( img.vRGBA.begin(), img.vRGBA.end(), []( uint8_t c ) { return c > 128; } ) ) << "something was drawn";

	for( const char *szBad: { "x:a.png", "10:", "10" } )
	{
		RunTool( "menutool", std::string( "run --screen ScreenTitleMenu --png-at " ) + szBad, &iExit );
		EXPECT_NE( iExit, 0 ) << szBad;
	}
}
