#ifndef FUZZ_LUA_H
#define FUZZ_LUA_H

// The engine's Lua, messages and a memory file system for the Lua fuzz
// targets, made once: dialogs off, a log that stays quiet, and limits that
// end runaway loops and huge allocations as Lua errors.

#include "core/global.h"
#include "arch/Dialog/Dialog.h"
#include "core/RageLog.h"
#include "files/RageFileManager.h"
#include "themes/LuaManager.h"
#include "themes/MessageManager.h"

inline void StartFuzzLua()
{
	static bool s_bStarted = false;
	if( s_bStarted )
		return;
	s_bStarted = true;
	FILEMAN = new RageFileManager( "fuzz" );
	FILEMAN->Mount( "mem", "", "/" );
	LOG = new RageLog;
	LOG->SetShowLogOutput( false );
	Dialog::SetWindowed( false );
	new LuaManager;
	new MessageManager;
	LUA->SetInstructionLimit( 1000000 );
	LUA->SetMemoryLimit( 256 << 20 );
}

#endif
