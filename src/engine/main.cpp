// Program entry: the engine main does the rest.
#include "core/global.h"
#include "engine/EngineMain.h"

int main( int argc, char *argv[] )
{
	return EngineMain( argc, argv );
}
