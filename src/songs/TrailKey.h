#ifndef TRAIL_KEY_H
#define TRAIL_KEY_H

// A lasting reference to a trail of a course: its steps type and course
// difficulty, as profiles store it ("Trail").

#include "core/global.h"
#include "charts/GameConstantsAndTypes.h"

class Course;
class Trail;
class XmlNode;
class XmlSink;

class TrailKey
{
public:
	StepsType m_StepsType = STEPS_TYPE_INVALID;
	CourseDifficulty m_CourseDifficulty = COURSE_DIFFICULTY_INVALID;

	void FromTrail( const Trail *pTrail );
	// The course's trail for the key; null for an invalid key. A missing
	// trail is fatal unless bAllowNull: keys read from files (profiles)
	// must pass bAllowNull, since the songs may have changed since.
	Trail *ToTrail( Course *pCourse, bool bAllowNull ) const;
	bool IsValid() const { return m_StepsType != STEPS_TYPE_INVALID && m_CourseDifficulty != COURSE_DIFFICULTY_INVALID; }
	// The steps type's name, " ", the course difficulty's name.
	CStdString ToString() const;

	// "Trail" with the attributes "StepsType" and "CourseDifficulty".
	XmlNode *CreateNode() const;
	void WriteXml( XmlSink &sink ) const;
	// Opens the element with its attributes, for content inside; the
	// caller ends it.
	void StartXml( XmlSink &sink ) const;
	void LoadFromNode( const XmlNode *pNode );

	bool operator<( const TrailKey &o ) const;
	bool operator==( const TrailKey &o ) const { return m_StepsType == o.m_StepsType && m_CourseDifficulty == o.m_CourseDifficulty; }
	bool operator!=( const TrailKey &o ) const { return !(*this == o); }
};

#endif
