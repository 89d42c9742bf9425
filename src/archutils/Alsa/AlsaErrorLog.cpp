#include "core/global.h"
#include "archutils/Alsa/AlsaErrorLog.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"

#include <alsa/asoundlib.h>
#include <cstdarg>
#include <mutex>
#include <set>

namespace
{
std::mutex g_Lock;
std::set<std::string> g_asSeen;

void Handler( const char *szFile, int iLine, const char *szFunction, int iErr, const char *szFormat, ... )
{
	char szText[512];
	va_list va;
	va_start( va, szFormat );
	vsnprintf( szText, sizeof( szText ), szFormat, va );
	va_end( va );
	CStdString sMessage = ssprintf( "ALSA: %s: %s", szFunction != nullptr ? szFunction : "?", szText );
	if( iErr != 0 )
		sMessage += ssprintf( ": %s", snd_strerror( iErr ) );
	{
		// A retry loop would repeat the same text forever; the set stays
		// small because the library has few distinct messages.
		std::lock_guard<std::mutex> lock( g_Lock );
		if( g_asSeen.size() >= 64 || !g_asSeen.insert( sMessage ).second )
			return;
	}
	if( LOG )
		LOG->Trace( "%s", sMessage.c_str() );
}
}

void AlsaErrorLog::Install()
{
	static std::once_flag s_Once;
	std::call_once( s_Once, [] { snd_lib_error_set_handler( Handler ); } );
}
