// A key map file from the input (its first byte picks the game), read by the
// input mapper and saved again. Beyond not crashing: both directions of the
// map agree, and what one save wrote reads and saves back byte for byte.
#include "FuzzInput.h"
#include "input/InputMapper.h"

#include <cstdint>

#define CHECK( cond ) do { if( !(cond) ) __builtin_trap(); } while(0)

static void CheckBothWays( const InputMapper &m, const Game *pGame )
{
	for( int c = 0; c < MAX_GAME_CONTROLLERS; ++c )
		for( int b = 0; b < pGame->m_iButtonsPerController; ++b )
			for( int s = 0; s < InputMapper::NUM_GAME_TO_DEVICE_SLOTS; ++s )
			{
				const GameInput gi( GameController( c ), b );
				DeviceInput di;
				if( !m.GameToDevice( gi, s, di ) )
					continue;
				GameInput back;
				CHECK( m.DeviceToGame( di, back ) );
				CHECK( back == gi );
			}
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
	if( iSize == 0 )
		return 0;
	StartFuzzInput();
	FuzzCurrentGame() = FuzzPickGame( pData[0] );
	InputMapper::KEYMAPS_PATH = "/Data/Keymaps.ini";
	FuzzWriteFile( InputMapper::KEYMAPS_PATH, std::string( (const char *) pData + 1, iSize - 1 ) );
	FILEMAN->FlushDirCache();

	{
		InputMapper m;
		CheckBothWays( m, FuzzCurrentGame() );
	}
	const std::string sFirst = FuzzReadFile( InputMapper::KEYMAPS_PATH );
	{
		InputMapper m;
		CheckBothWays( m, FuzzCurrentGame() );
	}
	CHECK( FuzzReadFile( InputMapper::KEYMAPS_PATH ) == sFirst );
	return 0;
}
