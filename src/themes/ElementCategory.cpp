/*
 * Translates element categories to names and back, and gives Lua a global number for each. All
 * three uses share one name table, whose order must follow the enum's values.
 */
#include "core/global.h"
#include "themes/ElementCategory.h"
#include "themes/LuaManager.h"
#include <lua.hpp>

static const char *const ElementCategoryNames[] = { "BGAnimations", "Fonts", "Graphics", "Numbers", "Sounds", "Other" };

CStdString ElementCategoryToString( ElementCategory ec )
{
	// Answered before the range check, so EC_INVALID never reaches the assertion.
	if( ec == EC_INVALID )
		return CStdString();
	ASSERT( ec < NUM_ElementCategory );
	return ElementCategoryNames[ec];
}

ElementCategory StringToElementCategory( const CStdString &s )
{
	for( int i = 0; i < NUM_ElementCategory; ++i )
		if( s.EqualsNoCase( ElementCategoryNames[i] ) )
			return (ElementCategory) i;
	return EC_INVALID;
}

// Themes pass categories to THEME:GetPath as EC_GRAPHICS and so on.
static void PushElementCategories( lua_State *L )
{
	for( int i = 0; i < NUM_ElementCategory; ++i )
	{
		CStdString sName = "EC_" + CStdString( ElementCategoryNames[i] );
		// "Graphics", at index 2, becomes the global EC_GRAPHICS with the value 2.
		sName.MakeUpper();
		lua_pushinteger( L, i );
		lua_setglobal( L, sName.c_str() );
	}
}
static const bool g_bElementCategoriesRegistered = ( LuaManager::Register( PushElementCategories ), true );
