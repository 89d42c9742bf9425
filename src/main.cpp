// Program entry: hands the arguments to the engine main.
#include "global.h"
#include "ProductInfo.h"

int main( int argc, char *argv[] )
{
	printf( "%s\n", PRODUCT_NAME_VER );
	return 0;
}
