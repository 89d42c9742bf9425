#ifndef SCREEN_SELECT_STYLE_H
#define SCREEN_SELECT_STYLE_H

// A row of icons with one selection shared by all players, moved with Left
// and Right over the playable choices; the selected choice shows its
// picture and info. One Start ends the screen for everybody.

#include "core/global.h"
#include "menus/ScreenSelect.h"
#include "sound/RageSound.h"
#include <vector>

class BitmapText;

class ScreenSelectStyle: public ScreenSelect
{
public:
	explicit ScreenSelectStyle( const CStdString &sName );
	~ScreenSelectStyle() override;
	void Init() override;

	int GetSelectionIndex( PlayerNumber pn ) override { return m_iSelection; }
	void UpdateSelectableChoices() override;
	// The premium element (an empty actor, not drawn, without a premium).
	Actor *GetPremiumActor() const { return m_pPremium; }

	void MenuLeft( PlayerNumber pn ) override { Step( -1 ); }
	void MenuRight( PlayerNumber pn ) override { Step( +1 ); }
	void MenuStart( PlayerNumber pn ) override;
	using ScreenSelect::MenuLeft;
	using ScreenSelect::MenuRight;
	using ScreenSelect::MenuStart;

private:
	void Step( int iDir );
	void Focus();
	void Unfocus();
	Actor *Own( Actor *p );
	Actor *MakeGraphic( const CStdString &sElement, const CStdString &sName );

	int m_iSelection = 0;
	struct ChoiceActors
	{
		Actor *pIcon = nullptr;
		BitmapText *pIconText = nullptr;
		Actor *pPicture = nullptr, *pInfo = nullptr;
	};
	std::vector<ChoiceActors> m_aChoices;
	Actor *m_pWarning = nullptr, *m_pExplanation = nullptr, *m_pPremium = nullptr;
	std::vector<Actor *> m_apOwned;
	RageSound m_soundChange;
};

#endif
