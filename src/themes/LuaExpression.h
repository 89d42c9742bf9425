#ifndef LUA_EXPRESSION_H
#define LUA_EXPRESSION_H

// A compiled Lua expression: its value, kept in the registry, is computed
// again from the source after every reset of the Lua state.

#include "themes/LuaReference.h"

class LuaExpression: public LuaReference
{
public:
	explicit LuaExpression( const CStdString &sExpression = "" );
	// Source "return " + text; a failure is shown and leaves nil.
	void SetFromExpression( const CStdString &sExpression );
	void Register() override;
	const CStdString &GetSource() const { return m_sSource; }

private:
	CStdString m_sSource;
};

#endif
