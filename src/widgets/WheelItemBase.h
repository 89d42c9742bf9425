#ifndef WHEEL_ITEM_BASE_H
#define WHEEL_ITEM_BASE_H

// One visible row of a wheel: a bar, a line of text, and the gray overlay a
// locked wheel lays over every row but the middle one. The wheel reuses its
// rows and reloads one from a record whenever the record shown changes.
// Metrics, graphic "bar" and font "text" come from the row's type name.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "actors/BitmapText.h"
#include "actors/Sprite.h"
#include "themes/ThemeMetric.h"
#include "widgets/WheelItemBaseData.h"

class WheelItemBase: public ActorFrame
{
public:
	explicit WheelItemBase( const CStdString &sType );
	~WheelItemBase() override;

	// Fills the row; a null record is a broken invariant. The base shows
	// generic records only: the derived rows show the other types.
	virtual void Load( const WheelItemBaseData *pData );
	void DrawPrimitives() override;

	void SetPercentGray( float f ) { m_fPercentGray = f; }
	float GetPercentGray() const { return m_fPercentGray; }
	const WheelItemBaseData *GetData() const { return m_pData; }
	WheelItemType GetType() const { return m_Type; }
	const RageColor &GetColor() const { return m_color; }
	BitmapText &GetText() { return m_text; }
	const BitmapText &GetText() const { return m_text; }
	Actor *GetBar() const { return m_pBar; }

protected:
	float m_fPercentGray = 0;
	const WheelItemBaseData *m_pData = nullptr;
	// The actor the gray overlay draws again; a derived row may point it at
	// a bar of its own.
	Actor *m_pBar = nullptr;
	Sprite m_sprBar;
	BitmapText m_text;
	WheelItemType m_Type = TYPE_GENERIC;
	RageColor m_color{ 1, 1, 1, 1 };

	ThemeMetric<float> TEXT_X, TEXT_Y;
	// Read only by rows that limit their text's width (as "TextWidth").
	ThemeMetric<float> TEXT_WIDTH;
	ThemeMetric<apActorCommands> TEXT_ON_COMMAND;
};

#endif
