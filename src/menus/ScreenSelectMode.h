#ifndef SCREEN_SELECT_MODE_H
#define SCREEN_SELECT_MODE_H

// The choices as a horizontal carousel moved with Left and Right, one
// selection for everybody, optionally confirmed by a second Start. Its
// look always comes from the group "ScreenSelectMode", whatever the
// screen's name; its choices from its own group. A joint-premium game
// hides the choices it should not offer.

#include "core/global.h"
#include "menus/ScreenSelect.h"
#include "sound/RageSound.h"
#include "widgets/ScrollingList.h"
#include <vector>

class ScreenSelectMode: public ScreenSelect
{
public:
	explicit ScreenSelectMode( const CStdString &sName );
	~ScreenSelectMode() override;

	void Init() override;
	void HandleScreenMessage( ScreenMessage sm ) override;

	int GetSelectionIndex( PlayerNumber pn ) override;
	void UpdateSelectableChoices() override;

	void MenuLeft( PlayerNumber pn ) override { Step( -1 ); }
	void MenuRight( PlayerNumber pn ) override { Step( +1 ); }
	void MenuStart( PlayerNumber pn ) override;
	using ScreenSelect::MenuLeft;
	using ScreenSelect::MenuRight;
	using ScreenSelect::MenuStart;

	const std::vector<int> &GetVisibleChoices() const { return m_aVisible; }
	bool IsConfirmPending() const { return m_bConfirmPending; }
	const ScrollingList &GetCarousel() const { return m_Carousel; }

	// Whether a joint-premium game offers the choice; false for all of
	// them leaves the filter to the caller.
	static bool OfferedInJointPremium( const CStdString &sChoice, int iSidesJoined, int iIncludeDouble );

private:
	void Step( int iDir );
	Actor *MakeGraphic( const CStdString &sGroup, const CStdString &sElement, const CStdString &sName );
	int GroupMetricI( const CStdString &sName, int iDefault ) const;
	float GroupMetricF( const CStdString &sName, float fDefault ) const;

	std::vector<CStdString> m_asGraphicPaths;
	std::vector<int> m_aVisible;
	bool m_bConfirmPending = false;
	bool m_bChosen = false;
	bool m_bWarnedEmpty = false;

	ScrollingList m_Carousel;
	Actor *m_pListFrame = nullptr, *m_pHighlight = nullptr, *m_pGuide = nullptr;
	std::vector<Actor *> m_apOwned;
	RageSound m_soundChange, m_soundConfirm, m_soundStart;
};

#endif
