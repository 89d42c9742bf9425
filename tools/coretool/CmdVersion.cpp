/*
 * Prints one fixed product string for the version command, ignoring its arguments.
 */
#include "CoreTool.h"
#include "core/global.h"
#include "core/ProductInfo.h"

static int Version( const std::vector<std::string> & )
{
	printf( "%s\n", PRODUCT_NAME_VER );
	return 0;
}
static CoreToolCommand g_Version( "version", "version", Version );
