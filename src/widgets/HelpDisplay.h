#ifndef HELP_DISPLAY_H
#define HELP_DISPLAY_H

// A text that cycles through tips, each shown for "TipShowTime" seconds;
// every tip has an alternate text for fonts that cannot draw it. Menu
// screens fill theirs with the screen's help lines; themes reach it from
// Lua as "HelpDisplay" ("settips", "gettips").

#include "core/global.h"
#include "actors/BitmapText.h"
#include "engine/MenuElementSeams.h"
#include <vector>

class HelpDisplay: public BitmapText, public MenuElementSeams::Help
{
public:
	HelpDisplay() {}
	~HelpDisplay() override {}

	Actor &GetActor() override { return *this; }
	void Load( const CStdString &sMetricsGroup ) override;
	// Actor files: the text actor of the node, its tip time from the group
	// named after the class.
	void LoadFromNode( const CStdString &sDir, const XmlNode *pNode ) override;
	// Both lists of one length (assertion); the same lists again leave the
	// cycle running, others show their first tip at once.
	void SetTips( const std::vector<CStdString> &asTips, const std::vector<CStdString> &asTipsAlt ) override;
	void SetTips( const std::vector<CStdString> &asTips ) { SetTips( asTips, asTips ); }
	void GetTips( std::vector<CStdString> &asTipsOut, std::vector<CStdString> &asTipsAltOut ) const
	{
		asTipsOut = m_arrayTips;
		asTipsAltOut = m_arrayTipsAlt;
	}

	void Update( float fDeltaTime ) override;
	void PushSelf( lua_State *L ) override;

protected:
	virtual const char *MetricsGroupForNode() const { return "HelpDisplay"; }

	float m_fTipShowTime = 0;
	std::vector<CStdString> m_arrayTips, m_arrayTipsAlt;
	int m_iCurTipIndex = 0;
	float m_fSecsUntilSwitch = 0;
};

#endif
