#ifndef STEPS_KEY_H
#define STEPS_KEY_H

// A lasting reference to a chart of a song, as profiles store it with scores:
// its steps type and difficulty, and for Edit charts, of which a song may
// have several, also its description and hash.

#include "core/global.h"
#include "charts/GameConstantsAndTypes.h"

class Song;
class Steps;
class XmlNode;
class XmlSink;

class StepsKey
{
public:
	StepsType m_StepsType = STEPS_TYPE_INVALID;
	Difficulty m_Difficulty = DIFFICULTY_INVALID;
	CStdString m_sDescription; // Edit charts only
	unsigned m_uHash = 0;      // Edit charts only

	void Unset() { *this = StepsKey(); }
	void FromSteps( const Steps *pSteps );
	bool IsValid() const { return m_StepsType != STEPS_TYPE_INVALID && m_Difficulty != DIFFICULTY_INVALID; }
	// The song's chart of this key (generated charts included), or null.
	// Results are remembered until ClearCache.
	Steps *ToSteps( const Song *pSong, bool bAllowNull = true ) const;
	// Charts were removed: no remembered result may be used again.
	static void ClearCache();

	// "Steps" with the attributes "StepsType" and "Difficulty", and for Edit
	// charts "Description" and "Hash".
	XmlNode *CreateNode() const;
	void WriteXml( XmlSink &sink ) const;
	// Opens the element with its attributes, for content inside; the
	// caller ends it.
	void StartXml( XmlSink &sink ) const;
	// Unset when the node is not such an element or names no known type.
	void LoadFromNode( const XmlNode *pNode );

	bool operator<( const StepsKey &o ) const;
	bool operator==( const StepsKey &o ) const;
	bool operator!=( const StepsKey &o ) const { return !(*this == o); }
};

#endif
