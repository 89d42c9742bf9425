#ifndef NUMBER_TEXT_H
#define NUMBER_TEXT_H

// Numbers as text, the same bytes as ssprintf( "%d", i ) and
// ssprintf( "%.*f", iDecimals, f ) without printf's parsing: a profile's
// save writes hundreds of thousands of numbers.

#include "core/global.h"

CStdString IntToString( int i );
// Appends what ssprintf( "%0*d", iWidth, i ) makes.
void AppendZeroPadded( CStdString &s, int i, int iWidth );
CStdString FloatToFixedString( float f, int iDecimals = 6 );

#endif
