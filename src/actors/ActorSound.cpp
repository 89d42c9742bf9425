/*
 * Wraps one sound as an actor that can be built from a node or straight from a path, and forwards
 * script calls to that sound. A node can turn precaching off, while loading by path always asks
 * for it.
 */
#include "core/global.h"
#include "actors/ActorSound.h"
#include "actors/ActorUtil.h"
#include "config/XmlFile.h"
#include "core/RageUtil.h"
#include "themes/LuaBinding.h"
#include "themes/LuaHelpers.h"

void ActorSound::Load( const CStdString &sPath )
{
	m_Sound.Load( sPath, true );
}

void ActorSound::Play()
{
	m_Sound.Play();
}

void ActorSound::Pause( bool bPause )
{
	m_Sound.Pause( bPause );
}

void ActorSound::Stop()
{
	m_Sound.Stop();
}

void ActorSound::LoadFromNode( const CStdString &sDir, const XmlNode *pNode )
{
	bool bPrecache = true;
	pNode->GetAttrValue( "Precache", bPrecache );
	CStdString sFile;
	// Without a File attribute the actor is still made, with no sound loaded here; a script can
	// give it one later through "load".
	if( pNode->GetAttrValue( "File", sFile ) )
	{
		CStdString sPath = sDir + sFile;
		SimplifyPath( sPath );
		m_Sound.Load( sPath, bPrecache );
	}
	// After the sound, so "Init" can already use it.
	Actor::LoadFromNode( sDir, pNode );
}

void ActorSound::PushSelf( lua_State *L )
{
	LuaBinding<ActorSound>::PushSelf( L, this );
}

namespace
{
Actor *CreateActorSound( const CStdString &sDir, const XmlNode *pNode )
{
	ActorSound *p = new ActorSound;
	p->LoadFromNode( sDir, pNode );
	return p;
}

Actor *MakeActorSound( const CStdString &sPath )
{
	ActorSound *p = new ActorSound;
	p->Load( sPath );
	return p;
}
// Runs during static initialisation, so ActorUtil can turn a sound's path into an actor without
// knowing this class.
const bool g_bInstallSoundMaker = ( ActorUtil::SetMakeFromPathFn( ActorUtil::FT_Sound, &MakeActorSound ), true );

#define SOUND_METHOD( name, ... ) { name, []( ActorSound *p, lua_State *L ) -> int { __VA_ARGS__; return 0; } }

const LuaMethod<ActorSound> g_ActorSoundMethods[] = {
	SOUND_METHOD( "load", const char *s = luaL_checkstring( L, 1 ); p->Load( CStdString( s ) ) ),
	SOUND_METHOD( "start", p->Play() ),
	SOUND_METHOD( "pause", p->GetSound().Pause( LuaCheckBoolean( L, 1 ) ) ),
	SOUND_METHOD( "stop", p->Stop() ),
	{ "get", []( ActorSound *p, lua_State *L ) -> int { p->GetSound().PushSelf( L ); return 1; } },
	{ nullptr, nullptr }
};
}

REGISTER_ACTOR_CLASS_WITH_NAME( "Sound", &CreateActorSound )
REGISTER_LUA_DERIVED_CLASS( ActorSound, Actor, g_ActorSoundMethods )
