#ifndef EDIT_SELECTOR_ROWS_H
#define EDIT_SELECTOR_ROWS_H

// The rows of the course editor's selectors: a label and a value text per
// row and a pair of arrows beside the selected one, placed from a metrics
// group ("Arrows%dX", "RowLabelsX", "Row%dY", "RowValue%dX").

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "actors/BitmapText.h"
#include "actors/Sprite.h"
#include <vector>

class EditSelectorRows
{
public:
	// Adds the actors to pParent; labels in "Common title", values in
	// "Common normal".
	void Load( ActorFrame *pParent, const CStdString &sGroup, const std::vector<CStdString> &asLabels );
	void MoveArrowsToRow( int iRow );
	// White where a move is possible, grey where not; only those animate.
	void SetArrows( bool bCanLeft, bool bCanRight );
	BitmapText &Label( int i ) { return m_textLabel[i]; }
	BitmapText &Value( int i ) { return m_textValue[i]; }
	const BitmapText &Value( int i ) const { return m_textValue[i]; }
	const Sprite &Arrow( int i ) const { return m_sprArrows[i]; }

private:
	CStdString m_sGroup;
	Sprite m_sprArrows[2];
	std::vector<BitmapText> m_textLabel, m_textValue;
};

#endif
