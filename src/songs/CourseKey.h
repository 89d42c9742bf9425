#ifndef COURSE_KEY_H
#define COURSE_KEY_H

// A lasting reference to a course, as profiles and the catalog store it
// ("Course"): the file path without its leading slash, or, for a course
// the program built, its transliterated full title.

#include "core/global.h"

class Course;
class XmlNode;
class XmlSink;

class CourseKey
{
public:
	CStdString m_sPath;      // empty for an autogen course
	CStdString m_sFullTitle; // only for an autogen course

	void FromCourse( const Course *pCourse );
	bool IsValid() const { return !m_sPath.empty() || !m_sFullTitle.empty(); }
	CStdString ToString() const { return !m_sPath.empty() ? m_sPath : m_sFullTitle; }
	// The path as courses know it: with its leading slash.
	CStdString GetCoursePath() const;
	// Whether the key names this course: its path ignoring case, else, with
	// a title, its display full title ignoring case.
	bool Matches( const Course *pCourse ) const;
	// The song manager's first course the key matches, or null.
	Course *ToCourse() const;

	// "Course" with the attributes "Path" and "FullTitle" when not empty.
	XmlNode *CreateNode() const;
	void WriteXml( XmlSink &sink ) const;
	// Opens the element with its attributes, for content inside; the
	// caller ends it.
	void StartXml( XmlSink &sink ) const;
	// A missing attribute leaves its member as it is.
	void LoadFromNode( const XmlNode *pNode );

	bool operator<( const CourseKey &o ) const;
	bool operator==( const CourseKey &o ) const { return m_sPath == o.m_sPath && m_sFullTitle == o.m_sFullTitle; }
	bool operator!=( const CourseKey &o ) const { return !(*this == o); }
};

#endif
