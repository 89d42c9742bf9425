#ifndef ENUM_HELPER_H
#define ENUM_HELPER_H

// Every enumeration of the chart model follows one pattern: a names table, a
// count NUM_X and an invalid value NUM_X + 1 that prints as "". The helpers
// here serve all of them, so each enumeration only lists its names.

#include "core/global.h"
#include <functional>
#include <vector>

namespace EnumHelper
{
	// The name of iVal; "" for the invalid value (iCount + 1). Any other value
	// outside the table is a programming error.
	CStdString ToString( int iVal, int iCount, const char *const szNames[], const char *szEnum );
	// The value whose name matches sText ignoring case; iCount + 1 when none.
	int FromString( const CStdString &sText, int iCount, const char *const szNames[] );
}

// Themed names: the theme installs a look-up of (metric group, name) when it
// loads; until then, and when the look-up has no entry, callers get the plain
// name. The provider returns false when the theme lacks the entry.
typedef std::function<bool( const CStdString &sGroup, const CStdString &sName, CStdString &sOut )> ThemedStringProvider;
void SetThemedStringProvider( const ThemedStringProvider &provider ); // an empty function uninstalls
// The theme's text for sName in sGroup. Without a theme: sName. With a theme
// that lacks the entry: sMissing when given, else sName.
CStdString GetThemedString( const CStdString &sGroup, const CStdString &sName, const char *szMissing = nullptr );

// Lua constants: every enumeration publishes its values as (name, value)
// pairs; the Lua manager registers all of them each time its state resets.
// Names are the C++ enumerators: the prefix followed by the upper-cased name,
// a word break before each inner capital and "_" for other punctuation
// ("TNS_" + "HitMine" = "TNS_HIT_MINE"), plus "NUM_..." and the invalid value.
struct LuaConstant
{
	CStdString sName;
	int iValue;
};
class EnumLuaTable
{
public:
	// szNames has iCount entries; szEnumerators, when given, spells the
	// enumerators out instead of deriving them from the names.
	EnumLuaTable( const char *szEnum, const char *szPrefix, const char *szNumName, const char *szInvalidName,
		int iCount, const char *const szNames[], const char *const szEnumerators[] = nullptr );
	const char *GetEnumName() const { return m_szEnum; }
	void GetConstants( std::vector<LuaConstant> &aOut ) const;

	static const std::vector<const EnumLuaTable *> &GetAll();
	// Derives the enumerator for one name, as described above.
	static CStdString MakeConstantName( const char *szPrefix, const char *szName );

private:
	const char *m_szEnum, *m_szPrefix, *m_szNumName, *m_szInvalidName;
	int m_iCount;
	const char *const *m_szNames;
	const char *const *m_szEnumerators;
};

// Declares the functions every enumeration offers.
#define DECLARE_ENUM_FUNCTIONS( X ) \
	CStdString X##ToString( X x ); \
	X StringTo##X( const CStdString &s ); \
	CStdString X##ToThemedString( X x );

// Defines them for an enumeration whose names table is X##Names with CNT
// entries; the themed text comes from the metric group named after X.
#define DEFINE_ENUM_TO_STRING( X, CNT ) \
	CStdString X##ToString( X x ) { return EnumHelper::ToString( x, CNT, X##Names, #X ); }
#define DEFINE_STRING_TO_ENUM( X, CNT ) \
	X StringTo##X( const CStdString &s ) { return (X) EnumHelper::FromString( s, CNT, X##Names ); }
#define DEFINE_ENUM_TO_THEMED_STRING( X ) \
	CStdString X##ToThemedString( X x ) { return GetThemedString( #X, X##ToString( x ) ); }
#define DEFINE_ENUM_LUA_TABLE( X, PREFIX, NUMNAME, INVALIDNAME, CNT ) \
	static const EnumLuaTable g_Lua##X( #X, PREFIX, NUMNAME, INVALIDNAME, CNT, X##Names );
#define DEFINE_ENUM_FUNCTIONS( X, CNT, PREFIX, NUMNAME, INVALIDNAME ) \
	DEFINE_ENUM_TO_STRING( X, CNT ) \
	DEFINE_STRING_TO_ENUM( X, CNT ) \
	DEFINE_ENUM_TO_THEMED_STRING( X ) \
	DEFINE_ENUM_LUA_TABLE( X, PREFIX, NUMNAME, INVALIDNAME, CNT )

#endif
