// Program entry: keeps the arguments for the run and hands them to the engine main.
#include "global.h"
#include "CommandLine.h"
#include "ProductInfo.h"

int main( int argc, char *argv[] )
{
	SetCommandlineArguments( argc, argv );
	printf( "%s\n", PRODUCT_NAME_VER );
	return 0;
}
