/*
 * Turns character names into characters through two tables filled together on first use: one maps
 * a bare name to its character, the other a whole "&name;" marker to its UTF-8 text. LookUp reads
 * the first; ReplaceMarkers runs through the second, rewriting the text in place, and then
 * resolves numeric references. After the filling both tables are only read, so callers share them
 * without a lock.
 */
#include "core/global.h"
#include "themes/FontCharAliases.h"
#include "core/RageUnicode.h"
#include "core/RageUtil.h"
#include <map>
#include <mutex>

namespace
{
// Orders names without regard to case, so "HKA" finds "hka" and the two can't be separate keys.
struct NoCaseLess
{
	bool operator()( const CStdString &a, const CStdString &b ) const { return a.CompareNoCase( b ) < 0; }
};
typedef std::map<CStdString, wchar, NoCaseLess> AliasMap;

// In g_Kana the character is the hiragana form and the name still lacks its prefix; in g_Other
// both are used as they stand.
struct Syllable { const char *szName; wchar cHiragana; };
const Syllable g_Kana[] = {
	{"a",0x3042},{"i",0x3044},{"u",0x3046},{"e",0x3048},{"o",0x304A},{"ka",0x304B},{"ki",0x304D},{"ku",0x304F},
	{"ke",0x3051},{"ko",0x3053},{"ga",0x304C},{"gi",0x304E},{"gu",0x3050},{"ge",0x3052},{"go",0x3054},{"za",0x3056},
	{"zi",0x3058},{"zu",0x305A},{"ze",0x305C},{"zo",0x305E},{"ta",0x305F},{"ti",0x3061},{"tu",0x3064},{"te",0x3066},
	{"to",0x3068},{"da",0x3060},{"di",0x3062},{"du",0x3065},{"de",0x3067},{"do",0x3069},{"na",0x306A},{"ni",0x306B},
	{"nu",0x306C},{"ne",0x306D},{"no",0x306E},{"ha",0x306F},{"hi",0x3072},{"hu",0x3075},{"he",0x3078},{"ho",0x307B},
	{"ba",0x3070},{"bi",0x3073},{"bu",0x3076},{"be",0x3079},{"bo",0x307C},{"pa",0x3071},{"pi",0x3074},{"pu",0x3077},
	{"pe",0x307A},{"po",0x307D},{"ma",0x307E},{"mi",0x307F},{"mu",0x3080},{"me",0x3081},{"mo",0x3082},{"ya",0x3084},
	{"yu",0x3086},{"yo",0x3088},{"ra",0x3089},{"ri",0x308A},{"ru",0x308B},{"re",0x308C},{"ro",0x308D},{"wa",0x308F},
	{"wi",0x3090},{"we",0x3091},{"wo",0x3092},{"n",0x3093},{"vu",0x3094},{"as",0x3041},{"is",0x3043},{"us",0x3045},
	{"es",0x3047},{"os",0x3049},{"kas",0x3095},{"kes",0x3096},{"sa",0x3055},{"si",0x3057},{"su",0x3059},{"se",0x305B},
	{"so",0x305D},{"yas",0x3083},{"yus",0x3085},{"yos",0x3087},{"was",0x308E},{"q",0x3063},
};
const Syllable g_Other[] = {
	{"default",0xF8FF},{"invalid",0xFFFD},{"kji",0x30B8},{"kdot",0x30FB},{"kdash",0x30FC},
	{"nbsp",0x00A0},{"delta",0x0394},{"sigma",0x03A3},{"omega",0x03A9},{"angle",0x2220},{"whiteheart",0x2661},
	{"blackstar",0x2605},{"whitestar",0x2606},{"flipped-a",0x2200},{"squared",0x00B2},{"cubed",0x00B3},
	{"oq",0x201C},{"cq",0x201D},{"leftarrow",0x2190},{"uparrow",0x2191},{"rightarrow",0x2192},{"downarrow",0x2193},
	{"doublezeta",0xE009},{"planet",0xE00A},{"4thnote",0x2669},{"8thnote",0x266A},{"b8thnote",0x266B},
	{"b16thnote",0x266C},{"flat",0x266D},{"natural",0x266E},{"sharp",0x266F},{"up",0xE000},{"down",0xE001},
	{"left",0xE002},{"right",0xE003},{"menuup",0xE004},{"menudown",0xE005},{"menuleft",0xE006},{"menuright",0xE007},
	{"start",0xE008},{"back",0xE009},{"ok",0xE00A},{"nextrow",0xE00B},{"select",0xE00C},{"aux1",0xE010},
	{"aux2",0xE011},{"aux3",0xE012},{"aux4",0xE013},{"aux5",0xE014},{"aux6",0xE015},{"aux7",0xE016},
	{"aux8",0xE017},{"aux9",0xE018},
};

struct Tables
{
	AliasMap aliases;
	std::map<CStdString, CStdString> markers; // "&name;" -> UTF-8, in ascending order
};

const Tables &GetTables()
{
	static Tables t;
	static std::once_flag once;
	std::call_once( once, []{
		for( const Syllable &s: g_Kana )
		{
			// Katakana lie 0x60 above hiragana in Unicode: "ka" with 0x304B gives "hka" for 0x304B
			// and "kka" for 0x30AB. The plain name "ka" is therefore "k" plus "a", katakana
			// 0x30A2.
			t.aliases[CStdString( "h" ) + s.szName] = s.cHiragana;
			t.aliases[CStdString( "k" ) + s.szName] = wchar( s.cHiragana + 0x60 );
		}
		for( const Syllable &s: g_Other )
			t.aliases[s.szName] = s.cHiragana;
		for( const auto &a: t.aliases )
			t.markers[ssprintf( "&%s;", a.first.c_str() )] = WStringToUtf8( a.second );
	} );
	return t;
}

// Finds sNeedle in sText from iStart, ignoring ASCII case.
size_t FindNoCase( const CStdString &sText, const CStdString &sNeedle, size_t iStart )
{
	// Adding on the left keeps the unsigned sizes from wrapping when the needle is longer than the
	// text.
	for( size_t i = iStart; i + sNeedle.size() <= sText.size(); ++i )
	{
		size_t j = 0;
		while( j < sNeedle.size() && CStdString::ToLowerASCII( sText[i + j] ) == CStdString::ToLowerASCII( sNeedle[j] ) )
			++j;
		if( j == sNeedle.size() )
			return i;
	}
	return CStdString::npos;
}
}

void FontCharAliases::ReplaceMarkers( CStdString &sText )
{
	// Markers and numeric references both start with "&", so text without one needs no table.
	if( sText.find( '&' ) == CStdString::npos )
		return;
	for( const auto &m: GetTables().markers )
	{
		size_t iPos = 0;
		while( (iPos = FindNoCase( sText, m.first, iPos )) != CStdString::npos )
		{
			sText.replace( iPos, m.first.size(), m.second );
			// The search resumes behind the inserted bytes: "&hka;" at 0 becomes three UTF-8
			// bytes, so the next search starts at 3.
			iPos += m.second.size();
		}
	}
	// Runs last, so characters that come from numeric references are not searched for names again.
	ReplaceNumericCharRefs( sText );
}

// Takes the name without "&" and ";"; cOut keeps its old value when the name is unknown.
bool FontCharAliases::LookUp( const CStdString &sName, wchar &cOut )
{
	const AliasMap &aliases = GetTables().aliases;
	auto it = aliases.find( sName );
	if( it == aliases.end() )
		return false;
	cOut = it->second;
	return true;
}
