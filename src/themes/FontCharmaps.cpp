/*
 * Builds the named character sequences once, on first use, and finds them by name. A character's
 * index is its place in the run of frames, so a position without a character holds M_SKIP; leaving
 * it out would shift all later ones. Find returns a pointer into the static table, which stays
 * valid because nothing changes the table after it is filled.
 */
#include "core/global.h"
#include "themes/FontCharmaps.h"
#include <map>
#include <mutex>
#include <vector>

namespace
{
using FontCharmaps::M_SKIP;

// Windows-1252 positions 0x80-0x9F; its five undefined positions skip.
const wchar g_Cp1252High[32] = {
	0x20AC, M_SKIP, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, M_SKIP, 0x017D, M_SKIP,
	M_SKIP, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, M_SKIP, 0x017E, 0x0178,
};
// ISO 8859-2 positions 0xA0-0xFF.
const wchar g_Iso8859_2High[96] = {
	0x00A0, 0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A, 0x00A7, 0x00A8, 0x0160, 0x015E, 0x0164, 0x0179, 0x00AD, 0x017D, 0x017B,
	0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E, 0x015B, 0x02C7, 0x00B8, 0x0161, 0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C,
	0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
	0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
	0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
	0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

typedef std::map<CStdString, std::vector<wchar>> CharmapTable;

const CharmapTable &GetCharmaps()
{
	static CharmapTable t;
	static std::once_flag once;
	std::call_once( once, []{
		std::vector<wchar> &ascii = t["ascii"];
		for( int i = 0; i < 128; ++i )
			ascii.push_back( i >= 32 && i < 127 ? wchar( i ) : M_SKIP );

		std::vector<wchar> &latin1 = t["iso-8859-1"];
		for( int i = 0; i < 256; ++i )
			latin1.push_back( (i >= 32 && i < 128) || i >= 160 ? wchar( i ) : M_SKIP );

		std::vector<wchar> &cp1252 = t["cp1252"];
		// Position 128 gives g_Cp1252High[0], 0x20AC, while 127 and 0 to 31 skip.
		for( int i = 0; i < 256; ++i )
			cp1252.push_back( i >= 128 && i < 160 ? g_Cp1252High[i - 128] : (i >= 32 && i < 127) || i >= 160 ? wchar( i ) : M_SKIP );

		std::vector<wchar> &latin2 = t["iso-8859-2"];
		for( int i = 0; i < 256; ++i )
			latin2.push_back( i >= 160 ? g_Iso8859_2High[i - 160] : i >= 32 && i < 128 ? wchar( i ) : M_SKIP );

		std::vector<wchar> &japanese = t["basic-japanese"];
		for( int i = 0; i < 256; ++i )
			japanese.push_back( wchar( 0x3000 + i ) );

		std::vector<wchar> &jamo = t["korean-jamo"];
		// Swaps the two hex digits of the position: 1 gives 0x1110, 16 gives 0x1101 and 18 gives
		// 0x1121.
		for( int p = 0; p < 256; ++p )
			jamo.push_back( wchar( 0x1100 + (p % 16) * 16 + p / 16 ) );

		std::vector<wchar> &numbers = t["numbers"];
		// Fifteen characters in frame order, "0" at 0 and "x" at 14; the closing null ends the
		// loop and is not stored.
		for( const char *p = "0123456789%. :x"; *p; ++p )
			numbers.push_back( wchar( *p ) );
	} );
	return t;
}
}

const wchar *FontCharmaps::Find( const CStdString &sName, size_t *piLength )
{
	const CharmapTable &t = GetCharmaps();
	auto it = t.find( sName.ToLower() );
	if( it == t.end() )
		return nullptr;
	// The sequence has no end mark, so a caller that walks it needs this length; an unknown name
	// leaves *piLength unchanged.
	if( piLength )
		*piLength = it->second.size();
	return it->second.data();
}
