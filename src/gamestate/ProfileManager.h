#ifndef PROFILE_MANAGER_H
#define PROFILE_MANAGER_H

// The loaded profiles of both players and the machine (global PROFILEMAN).
// A stand-in: nothing is persistent, so nothing is loaded or saved.

#include "core/global.h"
#include "core/PlayerNumber.h"

class ProfileManager
{
public:
	bool IsPersistentProfile( PlayerNumber pn ) const;
	bool ProfileWasLoadedFromMemoryCard( PlayerNumber pn ) const;
	CStdString GetPlayerName( PlayerNumber pn ) const;
	bool LoadFirstAvailableProfile( PlayerNumber pn );
	void SaveProfile( PlayerNumber pn );
	void SaveMachineProfile();
	void UnloadProfile( PlayerNumber pn );
};

extern ProfileManager *PROFILEMAN;

#endif
