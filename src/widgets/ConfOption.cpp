/*
 * Holds the plugged-in look-up function and passes each name on to it.
 */
#include "core/global.h"
#include "widgets/ConfOption.h"

static ConfOption::FindFn g_pfnFind = nullptr;

ConfOption *ConfOption::Find( const CStdString &sName )
{
	return g_pfnFind ? g_pfnFind( sName ) : nullptr;
}

void ConfOption::SetFindFn( FindFn pfn )
{
	g_pfnFind = pfn;
}
