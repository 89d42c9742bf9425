#include "CoreTool.h"
#include "global.h"
#include "ProductInfo.h"

static int Version( const std::vector<std::string> & )
{
	printf( "%s\n", PRODUCT_NAME_VER );
	return 0;
}
static CoreToolCommand g_Version( "version", "version", Version );
