#include "core/global.h"
#include "online/UserPackManager.h"

UserPackManager *USERPACKMAN = nullptr;
