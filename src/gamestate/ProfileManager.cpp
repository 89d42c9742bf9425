#include "core/global.h"
#include "gamestate/ProfileManager.h"

ProfileManager *PROFILEMAN = nullptr;

bool ProfileManager::IsPersistentProfile( PlayerNumber ) const { return false; }
bool ProfileManager::ProfileWasLoadedFromMemoryCard( PlayerNumber ) const { return false; }
CStdString ProfileManager::GetPlayerName( PlayerNumber ) const { return CStdString(); }
bool ProfileManager::LoadFirstAvailableProfile( PlayerNumber ) { return false; }
void ProfileManager::SaveProfile( PlayerNumber ) {}
void ProfileManager::SaveMachineProfile() {}
void ProfileManager::UnloadProfile( PlayerNumber ) {}
