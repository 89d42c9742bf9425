/*
 * Draws one badge from a six-frame sprite with a text laid over it. Load reads the text layout
 * from the fixed metrics group "OptionIcon", while sClassName picks only the sheet and the font.
 * Set then chooses the frame and the words, and can be called again whenever the value changes.
 */
#include "core/global.h"
#include "widgets/OptionIcon.h"
#include "display/RageTextureID.h"
#include "themes/ThemeManager.h"
#include <algorithm>

OptionIcon::OptionIcon() {}

OptionIcon::~OptionIcon() {}

void OptionIcon::Load( const CStdString &sClassName )
{
	ASSERT( m_SubActors.empty() );
	TEXT_ZOOM.Load( "OptionIcon", "TextZoom" );
	TEXT_OFFSET_X.Load( "OptionIcon", "TextOffsetX" );
	TEXT_OFFSET_Y.Load( "OptionIcon", "TextOffsetY" );
	TEXT_H_ALIGN.Load( "OptionIcon", "TextHAlign" );
	TEXT_V_ALIGN.Load( "OptionIcon", "TextVAlign" );
	TEXT_WIDTH.Load( "OptionIcon", "TextWidth" );
	UPPERCASE.Load( "OptionIcon", "Uppercase" );

	m_spr.Load( RageTextureID( THEME->GetPath( EC_GRAPHICS, sClassName, "icon 3x2" ) ) );
	// The six frames are states for Set to pick from; animation would cycle through them.
	m_spr.EnableAnimation( false );
	AddChild( &m_spr );

	m_text.LoadFromFont( THEME->GetPath( EC_FONTS, sClassName, "icon" ) );
	m_text.SetShadowLength( 0 );
	m_text.SetZoom( TEXT_ZOOM );
	m_text.SetXY( TEXT_OFFSET_X, TEXT_OFFSET_Y );
	// Out-of-range alignment values would place the text off the badge.
	m_text.SetHorizAlign( (HorizAlign) std::clamp( (int) TEXT_H_ALIGN, 0, 2 ) );
	m_text.SetVertAlign( (VertAlign) std::clamp( (int) TEXT_V_ALIGN, 0, 2 ) );
	AddChild( &m_text );
}

void OptionIcon::Set( PlayerNumber pn, const CStdString &sText, bool bHeader )
{
	static const char *const DEFAULTS[] = { "1X", "DEFAULT", "OVERHEAD", "OFF" };
	CStdString s = sText;
	for( const char *sz: DEFAULTS )
		if( s.EqualsNoCase( sz ) )
			s = "";
	if( UPPERCASE.IsLoaded() && UPPERCASE )
		s.MakeUpper();
	s.Replace( " ", "\n" );

	const int iPlayer = pn == PLAYER_2 ? 1 : 0;
	// Three frames per player: header, empty, filled. Player 2 with "Mirror" gets 1 * 3 + 2 = 5;
	// with "Off", blanked above, 4.
	m_spr.SetState( iPlayer * 3 + ( bHeader ? 0 : s.empty() ? 1 : 2 ) );
	m_text.SetText( bHeader ? CStdString() : s );
	if( TEXT_ZOOM.IsLoaded() )
	{
		m_text.SetZoom( TEXT_ZOOM );
		m_text.CropToWidth( TEXT_WIDTH );
	}
}
