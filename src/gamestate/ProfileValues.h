#ifndef PROFILE_VALUES_H
#define PROFILE_VALUES_H

// Checked reading of numbers from profile files, which are untrusted: text
// that is not a whole number in range, or a float that is not finite, is
// refused and the caller keeps its reset value.

#include "core/global.h"

class XmlNode;

namespace ProfileValues
{
	bool ParseInt( const CStdString &s, int &iOut );
	bool ParseFloat( const CStdString &s, float &fOut );
	// The child's text through the checks above; false when absent or refused.
	bool GetChildInt( const XmlNode *pNode, const CStdString &sName, int &iOut );
	bool GetChildFloat( const XmlNode *pNode, const CStdString &sName, float &fOut );
}

#endif
