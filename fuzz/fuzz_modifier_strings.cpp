// Modifier text from the input read as player options and as song options.
// Beyond not crashing: the text form of what was read reads back to the same
// text form.
#include "FuzzFiles.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include "gamestate/PlayerOptions.h"
#include "gamestate/SongOptions.h"

#include <cstdint>
#include <memory>

#define CHECK( cond ) do { if( !(cond) ) __builtin_trap(); } while(0)

template<class Options> static void RoundTrip( const CStdString &sText, bool bFromSecondWrite )
{
	Options o;
	o.FromString( sText );
	CStdString s = o.GetString();
	if( bFromSecondWrite )
	{
		// Song options: "8Lives" is how a battery is written, yet lives alone
		// keep the bar. Player options: levels are written as whole
		// percentages, so 0.2 % becomes "0%". Both settle from their second
		// text form on.
		Options again;
		again.FromString( s );
		s = again.GetString();
	}
	Options back;
	back.FromString( s );
	CHECK( back.GetString() == s );
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
	FuzzInitLog();
	const CStdString sText( (const char *) pData, iSize );

	RoundTrip<PlayerOptions>( sText, true );
	RoundTrip<SongOptions>( sText, true );
	return 0;
}
