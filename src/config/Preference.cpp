#include "core/global.h"
#include "config/Preference.h"
#include "core/RageUtil.h"
#include "config/XmlFile.h"
#include "core/RageLog.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

#include <map>

namespace
{
// Function-local so that preferences defined at file scope in other files
// can register during static initialisation, whatever the link order.
struct Registry
{
	std::vector<IPreference *> m_apPrefs;
	std::map<CStdString, IPreference *> m_mapByLowerName;
};
Registry &GetRegistry()
{
	static Registry r;
	return r;
}

PreferenceChangedHook g_pChangedHook = nullptr;
}

void SetPreferenceChangedHook( PreferenceChangedHook pHook )
{
	g_pChangedHook = pHook;
}

void BroadcastPreferenceChanged( const IPreference &pref )
{
	if( g_pChangedHook )
		g_pChangedHook( pref.GetName() + "Changed" );
}

IPreference::IPreference( const CStdString &sName, PreferenceFile file ):
	m_sName( sName ), m_File( file )
{
	Registry &r = GetRegistry();
	const bool bNew = r.m_mapByLowerName.insert( std::make_pair( sName.ToLower(), this ) ).second;
	ASSERT_M( bNew, ssprintf( "Preference \"%s\" is defined twice", sName.c_str() ) );
	r.m_apPrefs.push_back( this );
}

IPreference::~IPreference()
{
	Registry &r = GetRegistry();
	r.m_mapByLowerName.erase( m_sName.ToLower() );
	for( auto it = r.m_apPrefs.begin(); it != r.m_apPrefs.end(); ++it )
	{
		if( *it == this )
		{
			r.m_apPrefs.erase( it );
			break;
		}
	}
}

void IPreference::ReadFrom( const XmlNode *pSection )
{
	const CStdString *pValue = pSection ? pSection->GetAttr( m_sName ) : nullptr;
	if( pValue != nullptr )
		LoadFromString( *pValue );
}

void IPreference::WriteTo( XmlNode *pSection ) const
{
	pSection->SetAttr( m_sName, ToString() );
}

IPreference *IPreference::GetPreferenceByName( const CStdString &sName )
{
	const Registry &r = GetRegistry();
	auto it = r.m_mapByLowerName.find( sName.ToLower() );
	return it == r.m_mapByLowerName.end() ? nullptr : it->second;
}

const std::vector<IPreference *> &IPreference::GetAll()
{
	return GetRegistry().m_apPrefs;
}

CStdString PrefConvert::ToString( bool b ) { return b ? "1" : "0"; }
CStdString PrefConvert::ToString( int i ) { return ssprintf( "%d", i ); }
// A zero is written without its sign: "-0" is refused on reading, and two
// defaults are -0.0, which the saved file would otherwise warn about at
// every start.
CStdString PrefConvert::ToString( float f ) { return ssprintf( "%f", f == 0 ? 0.0f : f ); }

void IPreference::WarnRefused( const CStdString &sText, const CStdString &sDefault ) const
{
	if( LOG == nullptr )
		return;
	// A 10 000-digit number need not be logged whole.
	const size_t MAX_SHOWN = 40;
	const CStdString sShown = sText.size() > MAX_SHOWN ? sText.substr( 0, MAX_SHOWN ) + "..." : sText;
	LOG->Warn( "Preference \"%s\": \"%s\" is not a usable value; the default %s is used.",
		m_sName.c_str(), sShown.c_str(), sDefault.c_str() );
}

namespace
{
// The number the text begins with, as the widest type reads it: false when
// it is one no setting can mean (NaN, infinite, too big for fMax, -0).
// Text without a number passes (it reads as 0).
bool IsUsableNumber( const CStdString &s, double fMax )
{
	const char *p = s.c_str();
	char *pEnd;
	const double f = strtod( p, &pEnd );
	if( pEnd == p )
		return true;
	if( !std::isfinite( f ) || std::fabs( f ) > fMax )
		return false;
	return !(f == 0 && std::signbit( f ));
}
}

bool PrefConvert::FromString( const CStdString &s, int &out )
{
	// 2^31 itself is INT32_MIN's size; strtol bounds the rest.
	if( !IsUsableNumber( s, 2147483648.0 ) )
		return false;
	// strtol rather than atoi: out-of-range text must not be undefined.
	long l = strtol( s.c_str(), nullptr, 10 );
	if( l > INT32_MAX || l < INT32_MIN )
		return false;
	out = (int) l;
	return true;
}

bool PrefConvert::FromString( const CStdString &s, bool &out )
{
	int i;
	if( !FromString( s, i ) )
		return false;
	out = i != 0;
	return true;
}

bool PrefConvert::FromString( const CStdString &s, float &out )
{
	if( !IsUsableNumber( s, FLT_MAX ) )
		return false;
	out = strtof( s.c_str(), nullptr );
	return true;
}
