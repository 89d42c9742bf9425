// Program entry: the engine main does the rest.
#include "global.h"
#include "EngineMain.h"

int main( int argc, char *argv[] )
{
	return EngineMain( argc, argv );
}
