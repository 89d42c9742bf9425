#ifndef OPTION_ICON_H
#define OPTION_ICON_H

// A small badge showing one modifier or option value of a player: a frame
// graphic (header, empty or filled, per player) with a short text.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "actors/BitmapText.h"
#include "actors/Sprite.h"
#include "core/PlayerNumber.h"
#include "themes/ThemeMetric.h"

class OptionIcon: public ActorFrame
{
public:
	OptionIcon();
	~OptionIcon() override;

	// The sheet "<sClassName> icon 3x2" and the font "<sClassName> icon".
	void Load( const CStdString &sClassName );
	// Modifiers in force by default ("1x", "Overhead", ...) show as an
	// empty badge; each word of the text goes on its own line.
	void Set( PlayerNumber pn, const CStdString &sText, bool bHeader = false );

	const BitmapText &GetText() const { return m_text; }
	const Sprite &GetSprite() const { return m_spr; }

private:
	BitmapText m_text;
	Sprite m_spr;
	ThemeMetric<float> TEXT_ZOOM, TEXT_OFFSET_X, TEXT_OFFSET_Y;
	ThemeMetric<int> TEXT_H_ALIGN, TEXT_V_ALIGN, TEXT_WIDTH;
	ThemeMetric<bool> UPPERCASE;
};

#endif
