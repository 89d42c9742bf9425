#ifndef OPTION_LIST_ROW_H
#define OPTION_LIST_ROW_H

// One page of the pop-up options list: the choices of one line as texts in
// one or two columns, an underline under each, and a last item "Exit". The
// list flips between two of these so the theme can tween one out and the
// next one in.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "actors/BitmapText.h"
#include "themes/ThemeMetric.h"
#include <memory>
#include <vector>

class OptionsList;
class OptionRowHandler;

class OptionListRow: public ActorFrame
{
public:
	OptionListRow() {}
	~OptionListRow() override;

	void Load( OptionsList *pOptions, const CStdString &sType );
	// Null leaves the page empty.
	void SetFromHandler( const OptionRowHandler *pHandler );
	void SetTextFromHandler( const OptionRowHandler *pHandler );
	void SetUnderlines( const std::vector<bool> &aSelections, const OptionRowHandler *pHandler );
	void PositionCursor( Actor *pCursor, int iSelection );

	bool GetItemsInTwoRows() const { return m_bItemsInTwoRows; }
	// The items shown: the choices and "Exit" last.
	int GetNumItems() const { return m_iNumItems; }
	const BitmapText &GetText( int i ) const { return *m_Text[i]; }
	// Null for "Exit".
	const Actor *GetUnderline( int i ) const { return i < m_iNumItems - 1 ? m_Underlines[i].get() : nullptr; }
	float GetItemX( int i ) const { return m_Positions[i].first; }
	float GetItemY( int i ) const { return m_Positions[i].second; }
	bool IsUnderlineShown( int i ) const { return i < (int) m_bUnderlineShown.size() && m_bUnderlineShown[i]; }

private:
	BitmapText *MakeText();
	Actor *MakeUnderline();

	OptionsList *m_pOptions = nullptr;
	CStdString m_sType;
	std::vector<std::unique_ptr<BitmapText>> m_Text;
	std::vector<std::unique_ptr<Actor>> m_Underlines;
	std::vector<std::pair<float, float>> m_Positions;
	std::vector<bool> m_bUnderlineShown;
	int m_iNumItems = 0;
	bool m_bItemsInTwoRows = false;
	ThemeMetric<float> ITEMS_SPACING_Y;
};

#endif
