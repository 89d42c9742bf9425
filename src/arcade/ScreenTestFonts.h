#ifndef SCREEN_TEST_FONTS_H
#define SCREEN_TEST_FONTS_H

// Sample texts in chosen fonts and alignments over a cross-hair, for font
// makers; the custom sample is edited through the text entry.

#include "core/global.h"
#include "engine/Screen.h"
#include "actors/BitmapText.h"
#include "actors/Quad.h"

class ScreenTestFonts: public Screen
{
public:
	explicit ScreenTestFonts( const CStdString &sName ): Screen( sName ) {}
	void Init() override;
	void DrawPrimitives() override;
	void Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI ) override;
	void HandleScreenMessage( ScreenMessage sm ) override;

	void SetText( const CStdString &sText );
	void SetFont( const CStdString &sPath );

	const BitmapText &GetSample() const { return m_Text; }
	const CStdString &GetCurText() const { return m_sCurText; }
	const CStdString &GetCurFont() const { return m_sFont; }
	// The custom text shared by every font test.
	static CStdString &CustomText();

private:
	BitmapText m_Text; // drawn first, not a child
	BitmapText m_textFont;
	Quad m_HorizLine, m_VertLine;
	CStdString m_sCurText, m_sFont;
};

#endif
