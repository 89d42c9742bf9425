#ifndef OPTION_ROW_H
#define OPTION_ROW_H

// One row of an option screen: its definition, the choices each player has
// selected and the one each has in focus, and two texts: the row's title and
// the choice in focus.

#include "core/global.h"
#include "widgets/OptionRowDefinition.h"
#include "actors/ActorFrame.h"
#include "actors/BitmapText.h"

class OptionRow: public ActorFrame
{
public:
	OptionRow();
	~OptionRow() override;

	// Nothing selected yet; both texts in the font.
	void Load( const OptionRowDefinition &def, const CStdString &sFontPath );
	const OptionRowDefinition &GetRowDef() const { return m_Def; }
	OptionRowDefinition &GetRowDef() { return m_Def; }

	int GetChoiceInRowWithFocus( PlayerNumber pn ) const { return m_iChoiceInRowWithFocus[pn]; }
	// Moves the focus by iDir with wrapping; a one-of row selects it. False
	// when the row has no choices or the player may not change it.
	bool MoveFocus( PlayerNumber pn, int iDir );
	// The choice becomes the only one selected, for both players.
	void SelectOnlyShared( int iChoice );
	// Player 1's first selected choice; -1 when none is.
	int GetSharedFirstSelection() const;
	bool IsSelected( PlayerNumber pn, int iChoice ) const;

	// The texts and colours after a change of choice or of enabled players.
	void UpdateText();
	void UpdateEnabledDisplay();
	const BitmapText &GetTitleText() const { return m_textTitle; }
	const BitmapText &GetChoiceText() const { return m_textChoice; }

private:
	OptionRowDefinition m_Def;
	std::vector<bool> m_vbSelected[NUM_PLAYERS];
	int m_iChoiceInRowWithFocus[NUM_PLAYERS];
	BitmapText m_textTitle, m_textChoice;
};

#endif
