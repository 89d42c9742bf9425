// PIUIO sensor words, four per pass, through the board drivers' report and
// comment step into the input filter. Beyond not crashing: a button is held
// exactly when some phase saw it, and its comment names the phases that saw
// it unless none or all four did.
#include "core/global.h"
#include "FuzzInput.h"
#include "arch/InputHandler/BoardInput.h"
#include "config/PrefsManager.h"
#include "input/InputFilter.h"

#include <cstdint>
#include <cstring>

#define CHECK( cond ) do { if( !(cond) ) __builtin_trap(); } while(0)

namespace
{
struct Handler: public InputHandler
{
	void GetDevicesAndDescriptions( std::vector<InputDevice> &, std::vector<CStdString> & ) override {}
};
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
	StartFuzzInput();
	if( PREFSMAN == nullptr )
		PREFSMAN = new PrefsManager;
	InputFilter filter;
	INPUTFILTER = &filter;
	Handler handler;
	for( size_t i = 0; i + 16 <= iSize; i += 16 )
	{
		uint32_t aiSensors[BoardInput::NUM_PHASES];
		memcpy( aiSensors, pData + i, sizeof( aiSensors ) );
		const uint32_t iCombined = BoardInput::ReportSensors( &handler, aiSensors );
		for( int b = 0; b < 32; ++b )
		{
			const DeviceInput di( DEVICE_JOY1, JOY_1 + 31 - b );
			const bool bSeen = ( iCombined >> b ) & 1;
			CHECK( filter.IsBeingPressed( di ) == bSeen );
			int iPhases = 0;
			for( uint32_t s: aiSensors )
				iPhases += ( s >> b ) & 1;
			CHECK( bSeen == ( iPhases > 0 ) );
			const CStdString sComment = filter.GetButtonComment( di );
			CHECK( sComment.empty() == ( iPhases == 0 || iPhases == 4 ) );
			for( int k = 0; k < BoardInput::NUM_PHASES && !sComment.empty(); ++k )
				CHECK( ( sComment.find( BoardInput::PhaseName( k ) ) != std::string::npos ) == ( ( aiSensors[k] >> b ) & 1 ) );
		}
		handler.UpdateTimer();
	}
	INPUTFILTER = nullptr;
	return 0;
}
