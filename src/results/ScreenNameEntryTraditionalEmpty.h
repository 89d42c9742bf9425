#ifndef SCREEN_NAME_ENTRY_TRADITIONAL_EMPTY_H
#define SCREEN_NAME_ENTRY_TRADITIONAL_EMPTY_H

// The letter wheel of the name entry for a name alone: every human player
// spells a name for the theme ("GetPlayerNameFromNameEntry") and the
// profile's last-used name; no record is touched.

#include "core/global.h"
#include "results/ScreenNameEntryWheel.h"

class ScreenNameEntryTraditionalEmpty: public ScreenNameEntryWheel
{
public:
	explicit ScreenNameEntryTraditionalEmpty( const CStdString &sName );
	~ScreenNameEntryTraditionalEmpty() override;
	void Init() override;

protected:
	void StoreName( PlayerNumber pn, CStdString sName ) override;
};

#endif
