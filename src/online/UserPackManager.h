#ifndef USER_PACK_MANAGER_H
#define USER_PACK_MANAGER_H

// Packs of themes, songs and note skins the operator added from memory cards
// (global USERPACKMAN). Adding packs comes with the online and packages
// service; until then there are none to mount.

#include "core/global.h"
#include <vector>

class UserPackManager
{
public:
	UserPackManager() = default;
	UserPackManager( const UserPackManager & ) = delete;
	UserPackManager &operator=( const UserPackManager & ) = delete;

	void GetUserPacks( std::vector<CStdString> &asPacksOut ) const { asPacksOut.clear(); }
	// Mounts every user pack (none yet).
	void MountAll() {}
};

extern UserPackManager *USERPACKMAN; // global and accessible from anywhere

#endif
