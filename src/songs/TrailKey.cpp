/*
 * Reduces a trail to its steps type and course difficulty, which can be compared, ordered and
 * stored as XML, and asks a course for the trail of that pair again. The key holds no pointer, so
 * it outlives the trail it was made from.
 */
#include "core/global.h"
#include "songs/TrailKey.h"
#include "charts/GameManager.h"
#include "config/XmlFile.h"
#include "config/XmlTreeBuilder.h"
#include "core/RageException.h"
#include "songs/Course.h"
#include "songs/Trail.h"

void TrailKey::FromTrail( const Trail *pTrail )
{
	// A null trail gives an invalid key, which ToTrail turns back into null.
	m_StepsType = pTrail ? pTrail->m_StepsType : STEPS_TYPE_INVALID;
	m_CourseDifficulty = pTrail ? pTrail->m_CourseDifficulty : COURSE_DIFFICULTY_INVALID;
}

Trail *TrailKey::ToTrail( Course *pCourse, bool bAllowNull ) const
{
	ASSERT_M( pCourse != nullptr, "pCourse" );
	// Comes before the fatal branch, so an invalid key yields null even when bAllowNull is false.
	if( !IsValid() )
		return nullptr;
	Trail *pTrail = pCourse->GetTrail( m_StepsType, m_CourseDifficulty );
	if( pTrail == nullptr && !bAllowNull )
		RageFatalError( "%i, %i, \"%s\"", (int) m_StepsType, (int) m_CourseDifficulty, pCourse->GetDisplayFullTitle().c_str() );
	return pTrail;
}

CStdString TrailKey::ToString() const
{
	return GameManager::StepsTypeToString( m_StepsType ) + " " + CourseDifficultyToString( m_CourseDifficulty );
}

XmlNode *TrailKey::CreateNode() const { return BuildXmlNode( *this ); }

void TrailKey::WriteXml( XmlSink &sink ) const
{
	StartXml( sink );
	sink.EndElement();
}

void TrailKey::StartXml( XmlSink &sink ) const
{
	sink.StartElement( "Trail" );
	sink.Attr( "StepsType", GameManager::StepsTypeToString( m_StepsType ) );
	sink.Attr( "CourseDifficulty", CourseDifficultyToString( m_CourseDifficulty ) );
}

void TrailKey::LoadFromNode( const XmlNode *pNode )
{
	// The node must exist and be named "Trail". An absent attribute leaves its member as it was.
	ASSERT_M( pNode->m_sName == "Trail", "pNode->m_sName == \"Trail\"" );
	CStdString s;
	if( pNode->GetAttrValue( "StepsType", s ) )
		m_StepsType = GameManager::StringToStepsTypeOrInvalid( s );
	if( pNode->GetAttrValue( "CourseDifficulty", s ) )
		m_CourseDifficulty = StringToCourseDifficulty( s );
}

bool TrailKey::operator<( const TrailKey &o ) const
{
	if( m_StepsType != o.m_StepsType )
		return m_StepsType < o.m_StepsType;
	return m_CourseDifficulty < o.m_CourseDifficulty;
}
