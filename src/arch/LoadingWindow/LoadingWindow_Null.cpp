/*
 * Registers the windowless driver as "Null" during static initialisation.
 */
#include "core/global.h"
#include "arch/LoadingWindow/LoadingWindow_Null.h"

static RageDriver *Make() { return new LoadingWindow_Null; }
static const DriverRegistration g_Null( LoadingWindow::m_pDriverList, "Null", Make );
