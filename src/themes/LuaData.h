#ifndef LUA_DATA_H
#define LUA_DATA_H

// A Lua value that survives resets of the Lua state by serialising itself
// to Lua source (the theme's global "Serialize") before the reset and
// evaluating that source afterwards.

#include "themes/LuaReference.h"

class LuaData: public LuaReference
{
public:
	void BeforeReset() override;
	void Register() override;

	// The value as Lua source; a missing or broken "Serialize" stops the
	// program in order.
	virtual CStdString Serialize() const;
	// Evaluates the text in an empty environment, so stored text reaches no
	// library; a failure warns and leaves nil.
	virtual void Unserialize( const CStdString &sText );

private:
	CStdString m_sSerialized;
	bool m_bWasSet = false;
};

#endif
