#ifndef LEGACY_TEXT_H
#define LEGACY_TEXT_H

// Text from chart formats written before UTF-8 was usual. Their authors save
// in whatever their system used: UTF-8 (often with a byte-order mark),
// Shift-JIS for Japanese charts, or a Western code page.

#include "core/global.h"

namespace LegacyText
{
	// Removes a leading UTF-8 byte-order mark.
	void StripBOM( CStdString &s );
	bool IsValidUtf8( const CStdString &s );
	// UTF-8 as it is; otherwise Shift-JIS (code page 932) when the whole text
	// decodes as that; otherwise Windows-1252, whose few unassigned bytes
	// become U+FFFD. A byte-order mark is dropped.
	CStdString ToUtf8( const CStdString &s );
}

#endif
