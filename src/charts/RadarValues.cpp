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
	std::vector<CStdString> as;
	SplitString( sValues, ",", as, false );
	if( as.size() != NUM_RADAR_CATEGORIES )
		return false;
	float aValues[NUM_RADAR_CATEGORIES];
	for( int i = 0; i < NUM_RADAR_CATEGORIES; ++i )
	{
		CStdString s = as[i];
		s.Trim();
		char *pEnd;
		aValues[i] = strtof( s.c_str(), &pEnd );
		if( s.empty() || *pEnd != '\0' || !std::isfinite( aValues[i] ) )
			return false;
	}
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
