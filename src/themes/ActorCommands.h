#ifndef ACTOR_COMMANDS_H
#define ACTOR_COMMANDS_H

// A command list compiled into one Lua function of (self, parent) that calls
// the actor's Lua methods in order; "x,100" becomes self:x(100). The source
// is kept, so the function is compiled again after every Lua reset. Text
// beginning with "%" is raw Lua that must evaluate to the function.
//
// Command text is theme code: engine code never builds it from data (song
// titles, names); it passes such values as Lua arguments instead.

#include "themes/LuaReference.h"
#include "core/AutoPtrCopyOnWrite.h"

class ActorCommands: public LuaReference
{
public:
	explicit ActorCommands( const CStdString &sCommands );
	void Register() override;
	const CStdString &GetSource() const { return m_sLuaFunction; }

	// The Lua source for a command text.
	static CStdString MakeSource( const CStdString &sCommands );

private:
	CStdString m_sLuaFunction;
};

// Compiled commands shared between actors and metrics.
typedef AutoPtrCopyOnWrite<LuaReference> apActorCommands;

#endif
