#ifndef LUA_REFERENCE_H
#define LUA_REFERENCE_H

// A Lua value kept in the registry on behalf of an engine object. Every
// reference is told before and after each reset of the Lua state
// (BeforeReset, Register), so subclasses can rebuild their value in the new
// state: expressions recompile, data values serialise and evaluate again.

#include "core/global.h"

struct lua_State;

class LuaReference
{
public:
	LuaReference();
	LuaReference( const LuaReference &other );
	LuaReference &operator=( const LuaReference &other );
	virtual ~LuaReference();

	// Pushes the value (nil when there is none); the caller holds the lock.
	virtual void PushSelf( lua_State *L ) const;
	virtual void BeforeReset() {}
	virtual void Register() {}

	// Pops the top value into a slot of its own; the caller holds the lock.
	void SetFromStack( lua_State *L );
	void SetFromNil();
	bool IsSet() const { return m_iReference != NO_VALUE; }
	bool IsNil() const { return m_iReference == NIL_VALUE; }
	int GetLuaType() const;
	void Unregister();

	// The reset protocol, run by LuaManager::ResetState under the lock.
	static void BeforeResetAll();
	static void ReRegisterAll();

protected:
	static const int NO_VALUE = -2;
	static const int NIL_VALUE = -1;

private:
	void CopyFrom( const LuaReference &other );
	int m_iReference;
};

#endif
