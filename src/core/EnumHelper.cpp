/*
 * Maps enumeration values to names and back, looks up themed text, and collects the tables that
 * publish enumerations to Lua. The theme's provider is one shared function behind a lock. Lua
 * tables add themselves to a shared list as they are constructed, and GetConstants later turns
 * each into name and value pairs.
 */
#include "core/global.h"
#include "core/EnumHelper.h"
#include "core/RageUtil.h"
#include <mutex>

CStdString EnumHelper::ToString( int iVal, int iCount, const char *const szNames[], const char *szEnum )
{
	// Only iCount + 1 prints as empty; iCount itself fails the assertion.
	if( iVal == iCount + 1 )
		return CStdString();
	ASSERT_M( iVal >= 0 && iVal < iCount, ssprintf( "%s value %d is out of range", szEnum, iVal ) );
	return szNames[iVal];
}

int EnumHelper::FromString( const CStdString &sText, int iCount, const char *const szNames[] )
{
	for( int i = 0; i < iCount; ++i )
		if( sText.EqualsNoCase( szNames[i] ) )
			return i;
	return iCount + 1;
}

namespace
{
// The theme may install or remove its provider from the main thread while a
// loading thread asks for names.
std::mutex g_ProviderLock;
ThemedStringProvider &Provider()
{
	static ThemedStringProvider p;
	return p;
}
}

void SetThemedStringProvider( const ThemedStringProvider &provider )
{
	std::lock_guard<std::mutex> lock( g_ProviderLock );
	Provider() = provider;
}

CStdString GetThemedString( const CStdString &sGroup, const CStdString &sName, const char *szMissing )
{
	ThemedStringProvider p;
	{
		// Copied under the lock but called after its release: a slow look-up holds up nobody, and
		// the copy stays usable if the provider is replaced meanwhile.
		std::lock_guard<std::mutex> lock( g_ProviderLock );
		p = Provider();
	}
	if( !p )
		return sName;
	CStdString sOut;
	if( p( sGroup, sName, sOut ) )
		return sOut;
	return szMissing ? CStdString( szMissing ) : sName;
}

static std::vector<const EnumLuaTable *> &LuaTables()
{
	// Made on first use, because tables with static storage in different source files register in
	// no fixed order, possibly before a plain global list would exist.
	static std::vector<const EnumLuaTable *> v;
	return v;
}

EnumLuaTable::EnumLuaTable( const char *szEnum, const char *szPrefix, const char *szNumName, const char *szInvalidName,
	int iCount, const char *const szNames[], const char *const szEnumerators[] ):
	m_szEnum( szEnum ), m_szPrefix( szPrefix ), m_szNumName( szNumName ), m_szInvalidName( szInvalidName ),
	m_iCount( iCount ), m_szNames( szNames ), m_szEnumerators( szEnumerators )
{
	// Only the pointer is kept, so a table must live as long as the list is used.
	LuaTables().push_back( this );
}

const std::vector<const EnumLuaTable *> &EnumLuaTable::GetAll()
{
	return LuaTables();
}

CStdString EnumLuaTable::MakeConstantName( const char *szPrefix, const char *szName )
{
	CStdString s = szPrefix;
	for( const char *p = szName; *p; ++p )
	{
		const char c = *p;
		const bool bUpper = c >= 'A' && c <= 'Z';
		const bool bAlnum = bUpper || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
		// A break goes only between a lower-case letter and a capital: "HitMine" gives HIT_MINE,
		// while a capital after a digit or another capital gets none.
		if( bUpper && p != szName && p[-1] >= 'a' && p[-1] <= 'z' )
			s += '_';
		s += bAlnum ? CStdString::ToUpperASCII( c ) : '_';
	}
	return s;
}

void EnumLuaTable::GetConstants( std::vector<LuaConstant> &aOut ) const
{
	for( int i = 0; i < m_iCount; ++i )
	{
		CStdString sName = m_szEnumerators ? CStdString( m_szEnumerators[i] ) : MakeConstantName( m_szPrefix, m_szNames[i] );
		aOut.push_back( LuaConstant{ sName, i } );
	}
	aOut.push_back( LuaConstant{ m_szNumName, m_iCount } );
	aOut.push_back( LuaConstant{ m_szInvalidName, m_iCount + 1 } );
}
