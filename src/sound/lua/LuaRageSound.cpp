// The Lua class "RageSound": playing and shaping a sound (most often a sound
// actor's) from a theme.
#include "core/global.h"
#include "core/RageMath.h"
#include "sound/RageSound.h"
#include "sound/RageSoundManager.h"
#include "themes/LuaArgs.h"
#include "themes/LuaBinding.h"
#include "themes/LuaHelpers.h"

namespace
{
using namespace LuaArgs;

// A script's volume beyond full, or balance beyond one side, would
// overdrive the mix: both are held to their ranges.
float Volume( lua_State *L, int i ) { return clamp( (float) Finite( L, i ), 0.0f, 1.0f ); }
// A script's 1.5 is held to 1, and its -3 to -1.
float Balance( lua_State *L, int i ) { return clamp( (float) Finite( L, i ), -1.0f, 1.0f ); }

// None stands for a name ParamByName does not know; SetParam then changes no field.
enum class Param { StartSecond, Rate, Balance, Volume, None };

// Changes one of the sound's stored parameters and applies them all again.
void SetParam( RageSound *p, Param which, float fValue )
{
	// Works on a copy of the whole set, so the parameters not chosen go back with the values they
	// had.
	RageSoundParams params = p->GetParams();
	switch( which )
	{
	case Param::StartSecond: params.m_fStartSecond = fValue; break;
	case Param::Rate: params.SetPlaybackRate( fValue ); break;
	case Param::Balance: params.m_fBalance = fValue; break;
	case Param::Volume: params.m_fVolume = fValue; break;
	case Param::None: break;
	}
	p->SetParams( params );
}

// The match is exact: "Volume" is found, while "volume" gives None. These names are for the
// script's SetParam and are separate from the lower-case setter methods in the table below.
Param ParamByName( const char *szName )
{
	if( !strcmp( szName, "StartSecond" ) )
		return Param::StartSecond;
	// Two names for one value: both end in SetPlaybackRate, so there is no separate pitch to keep
	// in step.
	if( !strcmp( szName, "Pitch" ) || !strcmp( szName, "Speed" ) )
		return Param::Rate;
	if( !strcmp( szName, "Pan" ) )
		return Param::Balance;
	if( !strcmp( szName, "Volume" ) )
		return Param::Volume;
	return Param::None;
}

// The read argument is pasted as an expression into the lambda, so it is evaluated at each call
// and must refer to the Lua state by the lambda's own parameter name, L.
#define SOUND_SETTER( name, which, read ) { name, []( RageSound *p, lua_State *L ) -> int { SetParam( p, which, read ); return 0; } }

// Each lambda returns how many results it pushed for the script, 0 for Play and 1 for IsPlaying,
// so the number must change with the pushes. The null pair marks the end; new methods go before
// it.
const LuaMethod<RageSound> g_RageSoundMethods[] = {
	{ "Play", []( RageSound *p, lua_State *L ) -> int { p->Play(); return 0; } },
	{ "Pause", []( RageSound *p, lua_State *L ) -> int { const bool b = Boolean( L, 1 ); p->Pause( b ); return 0; } },
	{ "Stop", []( RageSound *p, lua_State *L ) -> int { p->StopPlaying(); return 0; } },
	{ "Load", []( RageSound *p, lua_State *L ) -> int { p->Load( String( L, 1 ), true ); return 0; } },
	{ "IsPlaying", []( RageSound *p, lua_State *L ) -> int { lua_pushboolean( L, p->IsPlaying() ); return 1; } },
	{ "IsPaused", []( RageSound *p, lua_State *L ) -> int { lua_pushboolean( L, p->IsPaused() ); return 1; } },
	{ "GetLengthSeconds", []( RageSound *p, lua_State *L ) -> int { lua_pushnumber( L, p->GetLengthSeconds() ); return 1; } },
	{ "SetSoundPosition", []( RageSound *p, lua_State *L ) -> int {
		const float fSeconds = (float) Finite( L, 1 );
		lua_pushboolean( L, p->SetPositionSeconds( fSeconds ) );
		return 1;
	} },
	{ "GetSoundPosition", []( RageSound *p, lua_State *L ) -> int { lua_pushnumber( L, p->GetPositionSeconds() ); return 1; } },
	{ "GetVolume", []( RageSound *p, lua_State *L ) -> int { lua_pushnumber( L, p->GetParams().m_fVolume ); return 1; } },
	{ "GetPan", []( RageSound *p, lua_State *L ) -> int { lua_pushnumber( L, p->GetParams().m_fBalance ); return 1; } },
	{ "GetStartSecond", []( RageSound *p, lua_State *L ) -> int { lua_pushnumber( L, p->GetParams().m_fStartSecond ); return 1; } },
	SOUND_SETTER( "startsecond", Param::StartSecond, (float) Finite( L, 1 ) ),
	SOUND_SETTER( "pitch", Param::Rate, (float) Number( L, 1 ) ),
	SOUND_SETTER( "speed", Param::Rate, (float) Number( L, 1 ) ),
	SOUND_SETTER( "volume", Param::Volume, Volume( L, 1 ) ),
	SOUND_SETTER( "pan", Param::Balance, Balance( L, 1 ) ),
	{ "SetParam", []( RageSound *p, lua_State *L ) -> int {
		// Argument 1 is the name and decides how argument 2 is read, so Volume and Pan get the
		// same limits here as through their own methods.
		const Param which = ParamByName( String( L, 1 ) );
		float fValue;
		switch( which )
		{
		case Param::Volume: fValue = Volume( L, 2 ); break;
		case Param::Balance: fValue = Balance( L, 2 ); break;
		case Param::StartSecond: fValue = (float) Finite( L, 2 ); break;
		// Rate comes here, and so does None: with an unknown name the value is still read, then
		// dropped by SetParam.
		default: fValue = (float) Number( L, 2 ); break;
		}
		SetParam( p, which, fValue );
		return 0;
	} },
	{ "stopmode", []( RageSound *p, lua_State *L ) -> int { p->SetStopMode( String( L, 1 ) ); return 0; } },
	{ "GetStopMode", []( RageSound *p, lua_State *L ) -> int { LuaHelpers::Push( p->GetStopModeName(), L ); return 1; } },
	{ nullptr, nullptr }
};

// A sound actor may be destroyed while Lua keeps its sound.
bool IsLive( const RageSound *p ) { return SOUNDMAN != nullptr && SOUNDMAN->IsRegistered( p ); }
// The comma expression installs the check while the program's statics are set up; the constant
// itself just holds true.
const bool g_bLiveCheck = ( LuaBinding<RageSound>::SetLiveCheck( &IsLive ), true );
}

REGISTER_LUA_CLASS( RageSound, g_RageSoundMethods )

void RageSound::PushSelf( lua_State *L )
{
	LuaBinding<RageSound>::PushSelf( L, this );
}
