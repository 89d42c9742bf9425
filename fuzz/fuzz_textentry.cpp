// The text entry's answer under typed keys, pastes and erasing. The first
// byte is the length limit; then each operation byte: low two bits 0 a typed
// key (the next byte, shifted when bit 2 is set), 1 a paste (the next byte
// says how many bytes follow), 2 a backspace, 3 a clear. Beyond not
// crashing: the answer never passes its limit, and it and what the screen
// shows (masked or not, font aliases replaced) are always valid UTF-8.
#include "FuzzFiles.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include "engine/TextEntryAnswer.h"

#include <cstdint>
#include <memory>

#define CHECK( cond ) do { if( !(cond) ) __builtin_trap(); } while(0)

static bool IsValidUtf8( const CStdString &s )
{
	size_t i = 0;
	while( i < s.size() )
	{
		const unsigned char c = (unsigned char) s[i];
		int iMore;
		uint32_t iCode;
		if( c < 0x80 ) { ++i; continue; }
		else if( c >= 0xC2 && c <= 0xDF ) { iMore = 1; iCode = c & 0x1F; }
		else if( c >= 0xE0 && c <= 0xEF ) { iMore = 2; iCode = c & 0x0F; }
		else if( c >= 0xF0 && c <= 0xF4 ) { iMore = 3; iCode = c & 0x07; }
		else return false;
		if( i + iMore >= s.size() )
			return false;
		for( int k = 1; k <= iMore; ++k )
		{
			const unsigned char d = (unsigned char) s[i + k];
			if( ( d & 0xC0 ) != 0x80 )
				return false;
			iCode = ( iCode << 6 ) | ( d & 0x3F );
		}
		static const uint32_t iMin[] = { 0, 0x80, 0x800, 0x10000 };
		if( iCode < iMin[iMore] || iCode > 0x10FFFF || ( iCode >= 0xD800 && iCode <= 0xDFFF ) )
			return false;
		i += iMore + 1;
	}
	return true;
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
	FuzzInitLog();
	if( iSize == 0 )
		return 0;
	const int iMax = pData[0];
	TextEntryAnswer answer( "", iMax );
	size_t i = 1;
	while( i < iSize )
	{
		const uint8_t op = pData[i++];
		switch( op & 3 )
		{
		case 0:
			if( i < iSize )
			{
				const char c = (char) pData[i++];
				if( c >= 32 && c != 127 )
					answer.TryAppend( CStdString( 1, ( op & 4 ) ? TextEntryAnswer::ShiftChar( c ) : c ) );
			}
			break;
		case 1:
		{
			if( i >= iSize )
				break;
			size_t n = pData[i++];
			if( n > iSize - i )
				n = iSize - i;
			answer.TryAppend( CStdString( (const char *) pData + i, n ) );
			i += n;
			break;
		}
		case 2: answer.Backspace(); break;
		case 3: answer.Clear(); break;
		}
		CHECK( answer.GetLength() <= iMax );
		const CStdString s = answer.GetUtf8();
		CHECK( IsValidUtf8( s ) );
		CHECK( IsValidUtf8( answer.GetDisplayText( false ) ) );
		CHECK( answer.GetDisplayText( true ) == CStdString( s.size(), '*' ) );
		// What was read back reads as the same answer.
		CHECK( TextEntryAnswer( s, iMax ).GetUtf8() == s );
	}
	return 0;
}
