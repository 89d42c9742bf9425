/*
 * Turns a course into a key that can be stored, compared and resolved later. FromCourse fills
 * either the path or the title, the XML methods carry both as attributes, and ToCourse goes back
 * to a live course through the song manager. The path is held without its leading slash, so
 * lookups and matches go through GetCoursePath, which puts it back.
 */
#include "core/global.h"
#include "songs/CourseKey.h"
#include "songs/SongManager.h"
#include "config/XmlFile.h"
#include "config/XmlTreeBuilder.h"
#include "core/RageUtil.h"
#include "songs/Course.h"

void CourseKey::FromCourse( const Course *pCourse )
{
	// Cleared first, so a null course leaves a key that IsValid rejects.
	m_sPath = m_sFullTitle = "";
	if( pCourse == nullptr )
		return;
	if( pCourse->m_bAutogen )
		m_sFullTitle = pCourse->GetTranslitFullTitle();
	else
		m_sPath = pCourse->m_sFilePath;
	if( BeginsWith( m_sPath, "/" ) )
		m_sPath.erase( 0, 1 );
}

CStdString CourseKey::GetCoursePath() const
{
	// An empty path comes out as "/", so callers test m_sPath before they use this.
	return BeginsWith( m_sPath, "/" ) ? m_sPath : "/" + m_sPath;
}

bool CourseKey::Matches( const Course *pCourse ) const
{
	if( !m_sPath.empty() && GetCoursePath().CompareNoCase( pCourse->m_sFilePath ) == 0 )
		return true;
	return !m_sFullTitle.empty() && m_sFullTitle.CompareNoCase( pCourse->GetDisplayFullTitle() ) == 0;
}

XmlNode *CourseKey::CreateNode() const { return BuildXmlNode( *this ); }

void CourseKey::WriteXml( XmlSink &sink ) const
{
	StartXml( sink );
	sink.EndElement();
}

void CourseKey::StartXml( XmlSink &sink ) const
{
	sink.StartElement( "Course" );
	if( !m_sPath.empty() )
		sink.Attr( "Path", m_sPath );
	if( !m_sFullTitle.empty() )
		sink.Attr( "FullTitle", m_sFullTitle );
}

void CourseKey::LoadFromNode( const XmlNode *pNode )
{
	ASSERT_M( pNode->m_sName == "Course", "pNode->m_sName == \"Course\"" );
	pNode->GetAttrValue( "Path", m_sPath );
	pNode->GetAttrValue( "FullTitle", m_sFullTitle );
}

bool CourseKey::operator<( const CourseKey &o ) const
{
	if( m_sPath != o.m_sPath )
		return m_sPath < o.m_sPath;
	return m_sFullTitle < o.m_sFullTitle;
}

Course *CourseKey::ToCourse() const
{
	if( !IsValid() || SONGMAN == nullptr )
		return nullptr;
	// The path before the title, whichever course comes first.
	if( !m_sPath.empty() )
		if( Course *p = SONGMAN->GetCourseFromPath( GetCoursePath() ) )
			return p;
	// Reached by title keys and by paths the direct lookup did not find.
	std::vector<Course *> apCourses;
	SONGMAN->GetAllCourses( apCourses, true );
	for( Course *p: apCourses )
		if( Matches( p ) )
			return p;
	return nullptr;
}
