/*
 * Keeps one number per radar category and moves the set between memory, comma-joined text and XML.
 * The text path is strict: reading needs a finite number in each field and changes nothing on
 * failure. The XML path goes by category name, so there the order of children carries no meaning.
 */
#include "core/global.h"
#include "charts/RadarValues.h"
#include "core/RageUtil.h"
#include "core/NumberText.h"
#include "config/XmlFile.h"
#include "config/XmlTreeBuilder.h"
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

void RadarValues::Zero()
{
	for( float &f : m_fValues )
		f = 0;
}

void RadarValues::MakeUnknown()
{
	for( float &f : m_fValues )
		f = -1;
}

RadarValues &RadarValues::operator+=( const RadarValues &other )
{
	for( int i = 0; i < NUM_RADAR_CATEGORIES; ++i )
		m_fValues[i] += other.m_fValues[i];
	return *this;
}

// Exact float comparison: 0.1234 is written as 0.123, so values read back from text may differ
// from those saved.
bool RadarValues::operator==( const RadarValues &other ) const
{
	for( int i = 0; i < NUM_RADAR_CATEGORIES; ++i )
		if( m_fValues[i] != other.m_fValues[i] )
			return false;
	return true;
}

CStdString RadarValues::ToString() const
{
	std::vector<CStdString> as;
	for( float f : m_fValues )
		as.push_back( ssprintf( "%.3f", f ) );
	return JoinStrings( ",", as );
}

bool RadarValues::FromString( const CStdString &sValues )
{
	// Every chart of a library is read with its values: the fields are
	// parsed where they lie, not split into strings first.
	static const char *const BLANKS = " \t\r\n\v\f";
	const char *p = sValues.data(), *const pEnd = p + sValues.size();
	float aValues[NUM_RADAR_CATEGORIES];
	for( int i = 0; i < NUM_RADAR_CATEGORIES; ++i )
	{
		const char *pComma = (const char *) memchr( p, ',', pEnd - p );
		if( pComma == nullptr )
			pComma = pEnd;
		// Exactly as many fields as categories.
		if( (pComma == pEnd) != (i == NUM_RADAR_CATEGORIES - 1) )
			return false;
		const char *pFirst = p, *pLast = pComma;
		// strchr also finds the terminator of BLANKS, so a zero byte needs its own test or it
		// would be trimmed as a blank.
		while( pFirst != pLast && strchr( BLANKS, *pFirst ) != nullptr && *pFirst != '\0' )
			++pFirst;
		while( pLast != pFirst && strchr( BLANKS, pLast[-1] ) != nullptr && pLast[-1] != '\0' )
			--pLast;
		const size_t iLen = pLast - pFirst;
		if( iLen == 0 )
			return false;
		char buf[64];
		CStdString sLong;
		const char *szField = buf;
		// strtof needs a terminated string. Up to 63 characters fit in buf with the zero; longer
		// fields go to sLong, which must outlive szField.
		if( iLen < sizeof(buf) )
		{
			memcpy( buf, pFirst, iLen );
			buf[iLen] = '\0';
		}
		else
		{
			sLong.assign( pFirst, iLen );
			szField = sLong.c_str();
		}
		char *pParsed;
		aValues[i] = strtof( szField, &pParsed );
		// Anything left after the number, as in "1.5x", refuses the field, as do infinities and
		// NaN.
		if( *pParsed != '\0' || !std::isfinite( aValues[i] ) )
			return false;
		p = pComma + 1;
	}
	// Copied only once all fields have parsed, so a bad last field cannot leave half-new values.
	memcpy( m_fValues, aValues, sizeof(m_fValues) );
	return true;
}

XmlNode *RadarValues::CreateNode() const { return BuildXmlNode( *this ); }

void RadarValues::WriteXml( XmlSink &sink ) const
{
	// In name order, as a writer puts them: a large catalog writes these
	// for every chart, and a writer then has nothing to sort.
	static const std::array<int, NUM_RADAR_CATEGORIES> aiByName = [] {
		std::array<int, NUM_RADAR_CATEGORIES> ai;
		for( int i = 0; i < NUM_RADAR_CATEGORIES; ++i )
			ai[i] = i;
		std::stable_sort( ai.begin(), ai.end(),
			[]( int a, int b ) {
				const CStdString sA = RadarCategoryToString( (RadarCategory) a ), sB = RadarCategoryToString( (RadarCategory) b );
				// The views point into sA and sB, which therefore have to be named locals.
				return std::string_view( sA ) < std::string_view( sB );
			} );
		return ai;
	}();
	sink.StartElement( "RadarValues" );
	for( int i: aiByName )
		sink.Element( RadarCategoryToString( (RadarCategory) i ), FloatToFixedString( m_fValues[i], 3 ) );
	sink.EndElement();
}

void RadarValues::LoadFromNode( const XmlNode *pNode )
{
	ASSERT( pNode != nullptr );
	for( int i = 0; i < NUM_RADAR_CATEGORIES; ++i )
		pNode->GetChildValue( RadarCategoryToString( (RadarCategory) i ), m_fValues[i] );
}
