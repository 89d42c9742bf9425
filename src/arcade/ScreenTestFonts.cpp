/*
 * Draws one sample text over a cross-hair and lets single keys change its alignment, wording and
 * font. SetText and SetFont remember what is shown in m_sCurText and m_sFont, so that each can be
 * applied again after the other changes or after a reload. Custom wording travels from the text
 * entry through StoreCustomText into a shared string, and SM_ChangeText then puts it on the
 * screen.
 */
#include "core/global.h"
#include "arcade/ScreenTestFonts.h"
#include "actors/FontManager.h"
#include "display/RageTextureManager.h"
#include "engine/ScreenManager.h"
#include "themes/ScreenDimensions.h"

REGISTER_SCREEN_CLASS( ScreenTestFonts );

AutoScreenMessage( SM_ChangeText );

static const char *const DEFAULT_FONT = "Themes/default/Fonts/Common Normal";

// The string is a function static, so it outlives the screen and is still there when the font test
// is opened again.
CStdString &ScreenTestFonts::CustomText()
{
	static CStdString s;
	return s;
}

// A plain function that can be handed to TextEntry as a callback; it needs no screen object
// because the string it fills is static.
static void StoreCustomText( const CStdString &sAnswer )
{
	ScreenTestFonts::CustomText() = sAnswer;
}

void ScreenTestFonts::Init()
{
	Screen::Init();
	const float fCX = ScreenDimensions::GetScreenWidth() / 2, fCY = ScreenDimensions::GetScreenHeight() / 2;

	m_HorizLine.SetDiffuse( RageColor( 1, 1, 1, 1 ) );
	m_HorizLine.SetXY( fCX, fCY );
	m_HorizLine.SetWidth( 400 );
	m_HorizLine.SetHeight( 1 );
	AddChild( &m_HorizLine );

	m_VertLine.SetDiffuse( RageColor( 0, 1, 0, 0.8f ) );
	m_VertLine.SetXY( fCX, fCY );
	m_VertLine.SetWidth( 1 );
	m_VertLine.SetHeight( 50 );
	AddChild( &m_VertLine );

	m_textFont.LoadFromFont( DEFAULT_FONT );
	m_textFont.SetXY( fCX, fCY + 100 );
	m_textFont.SetZoom( 0.5f );
	AddChild( &m_textFont );

	// Not added as a child: DrawPrimitives draws it itself, before the base class draws the lines
	// and the font's name, so those lie on top.
	m_Text.SetXY( fCX, fCY );

	SetFont( DEFAULT_FONT );
	SetText( "Foo" );
}

void ScreenTestFonts::DrawPrimitives()
{
	m_Text.Draw();
	Screen::DrawPrimitives();
}

void ScreenTestFonts::SetText( const CStdString &sText )
{
	m_Text.SetShadowLength( 0 );
	m_Text.SetText( "" );
	m_Text.SetText( sText );
	m_sCurText = sText;
}

// Shows the path in the small label, then sets the current text again so that it is laid out in
// the new font.
void ScreenTestFonts::SetFont( const CStdString &sPath )
{
	m_sFont = sPath;
	m_Text.LoadFromFont( sPath );
	m_textFont.SetText( sPath );
	SetText( m_sCurText );
}

void ScreenTestFonts::Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI )
{
	if( type != IET_FIRST_PRESS )
		return;
	switch( DeviceI.button )
	{
	case ',': m_Text.SetHorizAlign( align_left ); break;
	case '.': m_Text.SetHorizAlign( align_center ); break;
	case '/': m_Text.SetHorizAlign( align_right ); break;
	case '[': m_Text.SetVertAlign( align_bottom ); break;
	case '\\': m_Text.SetVertAlign( align_middle ); break;
	case ']': m_Text.SetVertAlign( align_top ); break;
	case '1': SetText( "Waaai" ); break;
	case '2': SetText( "WAAI &#9769;" ); break;
	case '3': SetText( "WAAI &#93bc;" ); break;
	case '4': SetText( "WAAI\nWAAI" ); break;
	case '5': SetText( "WAAI &#93bc;\nWAAI" ); break;
	case '`':
		// The first press shows the custom text, and a press while it is already shown opens the
		// editor. With "Foo" on screen and "Bar" stored, one press shows "Bar" and the next one
		// edits it.
		if( m_sCurText != CustomText() )
			SetText( CustomText() );
		else
			SCREENMAN->TextEntry( SM_ChangeText, "Edit text.", CustomText(), 100, nullptr, StoreCustomText );
		break;
	case 'e': SetFont( "Themes/default/Fonts/MusicList titles" ); break;
	case 'q': SetFont( "Themes/default/Fonts/_shared2" ); break;
	case 'r': SetFont( "Themes/default/Fonts/_shared1" ); break;
	case 't': SetFont( "Themes/default/Fonts/ScreenRanking letters" ); break;
	case 'w': SetFont( DEFAULT_FONT ); break;
	// Reloads fonts and textures from their managers, then sets the text and loads the current
	// font again, so the sample is rebuilt from the reloaded data.
	case 'z':
		if( FONT )
			FONT->ReloadFonts();
		if( TEXTUREMAN )
			TEXTUREMAN->ReloadAll();
		SetText( m_sCurText );
		SetFont( m_sFont );
		break;
	}
}

void ScreenTestFonts::HandleScreenMessage( ScreenMessage sm )
{
	if( sm == SM_ChangeText )
		SetText( CustomText() );
}
