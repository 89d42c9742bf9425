/*
 * Ties the typed metrics to the theme manager: each overload picks the getter for its value type,
 * while the boolean Lua metric keeps an expression instead of a finished value. That metric
 * subscribes when constructed and unsubscribes when destroyed. Its Read stores the expression, and
 * GetValue runs it at each call, falling back on the last good result.
 */
#include "core/global.h"
#include "themes/ThemeMetric.h"
#include "themes/LuaHelpers.h"
#include "themes/LuaManager.h"
#include "core/RageLog.h"
#include <lua.hpp>

// Metrics can be static objects, constructed before THEME exists, so the pointer is tested first.
bool ThemeMetricReader::CanRead() { return THEME != nullptr && THEME->IsThemeLoaded(); }
void ThemeMetricReader::Read( const CStdString &sGroup, const CStdString &sName, bool &out ) { out = THEME->GetMetricB( sGroup, sName ); }
void ThemeMetricReader::Read( const CStdString &sGroup, const CStdString &sName, int &out ) { out = THEME->GetMetricI( sGroup, sName ); }
void ThemeMetricReader::Read( const CStdString &sGroup, const CStdString &sName, float &out ) { out = THEME->GetMetricF( sGroup, sName ); }
void ThemeMetricReader::Read( const CStdString &sGroup, const CStdString &sName, CStdString &out ) { out = THEME->GetMetric( sGroup, sName ); }
void ThemeMetricReader::Read( const CStdString &sGroup, const CStdString &sName, RageColor &out ) { out = THEME->GetMetricC( sGroup, sName ); }
void ThemeMetricReader::Read( const CStdString &sGroup, const CStdString &sName, apActorCommands &out ) { out = THEME->GetMetricA( sGroup, sName ); }
void ThemeMetricReader::Read( const CStdString &sGroup, const CStdString &sName, LuaExpression &out ) { THEME->GetMetricL( sGroup, sName, out ); }

DynamicThemeMetric<bool>::DynamicThemeMetric( const CStdString &sGroup, const CStdString &sName ):
	m_sGroup( sGroup ), m_sName( sName )
{
	ThemeManager::Subscribe( this );
}

// The copy subscribes under its own address, because its destructor unsubscribes that same
// address.
DynamicThemeMetric<bool>::DynamicThemeMetric( const DynamicThemeMetric &other ):
	IThemeMetric(), m_sGroup( other.m_sGroup ), m_sName( other.m_sName ), m_bValue( other.m_bValue ),
	m_bIsLoaded( other.m_bIsLoaded ), m_Expression( other.m_Expression )
{
	ThemeManager::Subscribe( this );
}

DynamicThemeMetric<bool>::~DynamicThemeMetric()
{
	ThemeManager::Unsubscribe( this );
}

void DynamicThemeMetric<bool>::Load( const CStdString &sGroup, const CStdString &sName )
{
	m_sGroup = sGroup;
	m_sName = sName;
	Read();
}

void DynamicThemeMetric<bool>::Read()
{
	// Without a theme the names stay stored, so a later Read can still load the metric.
	if( m_sName.empty() || !ThemeMetricReader::CanRead() )
		return;
	// The wrapper puts off evaluation: the text "a > 1" becomes "function() return a > 1 end",
	// which GetValue can call repeatedly.
	m_Expression.SetFromExpression( "function() return " + THEME->GetMetric( m_sGroup, m_sName ) + " end" );
	m_bIsLoaded = true;
}

bool DynamicThemeMetric<bool>::GetValue() const
{
	ASSERT( m_sName != "" );
	// Until a Read has succeeded this is false.
	if( !m_bIsLoaded )
		return m_bValue;
	lua_State *L = LUA->Get();
	m_Expression.PushSelf( L );
	if( lua_isnil( L, -1 ) )
		lua_pop( L, 1 );
	else
	{
		// A failed call leaves a nil in place of the result.
		CStdString sError;
		if( LuaHelpers::RunScriptOnStack( L, sError, 0, 1 ) )
			m_bValue = lua_toboolean( L, -1 ) != 0;
		else if( LOG )
			LOG->Warn( "Error evaluating metric %s::%s: %s", m_sGroup.c_str(), m_sName.c_str(), sError.c_str() );
		// Success or failure, one value is left on the stack, so one pop balances it.
		lua_pop( L, 1 );
	}
	LUA->Release( L );
	return m_bValue;
}
