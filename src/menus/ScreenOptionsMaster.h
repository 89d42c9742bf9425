#ifndef SCREEN_OPTIONS_MASTER_H
#define SCREEN_OPTIONS_MASTER_H

// An option screen described wholly by its metrics: "LineNames" lists the
// lines, "Line<name>" gives each one's row command ("list", "lua", "conf",
// "stepstype", "steps") and "OptionMenuFlags" its modes. When left, the rows
// are written and the effects they report are carried out: preferences
// saved, the display, theme, game type, volume and autogen steps applied.

#include "core/global.h"
#include "menus/ScreenOptions.h"
#include <vector>

class ScreenOptionsMaster: public ScreenOptions
{
public:
	explicit ScreenOptionsMaster( const CStdString &sName );
	~ScreenOptionsMaster() override;
	void Init() override;
	void HandleScreenMessage( ScreenMessage sm ) override;

	// The effect bits of the last leaving.
	int GetChangeMask() const { return m_iChangeMask; }

protected:
	void ImportOptions( int iRow, const std::vector<PlayerNumber> &vpns ) override;
	void ExportOptions( int iRow, const std::vector<PlayerNumber> &vpns ) override;
	void UpdateOptionIcon( int iRow, PlayerNumber pn ) override;
	void RequestExit() override;
	void GoToNextScreen() override;
	void GoToPrevScreen() override;
	// The players whose choices are written when leaving.
	std::vector<PlayerNumber> ExportPlayers() const;
	int GetNumHandlers() const { return (int) m_vpHandlers.size(); }

private:
	std::vector<OptionRowHandler *> m_vpHandlers;
	int m_iChangeMask = 0;
	bool m_bExportWillSetANewScreen = false;
};

#endif
