/*
 * Replaces the pattern functions in Lua's string table with ones whose matching work counts
 * against the running call's instruction budget. The library functions set up a MatchState and try
 * match at successive positions; do_match walks the pattern and calls match again wherever it may
 * have to back up. Step counts the work, CheckSteps raises an error once the budget is spent or a
 * quit is requested, and Spend charges the total when matching is over. Captures live in the
 * shared MatchState, so level must go back to 0 before each new start position. Install needs the
 * string table on top of the stack.
 */
#include "core/global.h"
#include "themes/LuaPatterns.h"
#include "themes/LuaManager.h"
#include <lua.hpp>
#include <cctype>
#include <climits>
#include <cstring>

// The matcher follows the stock library's step for step (patterns end at
// their first NUL, as there), so every pattern gives the same captures,
// positions and error texts. Errors leave by longjmp: nothing on these
// frames has a destructor.

namespace
{
const char L_ESC = '%';
// A pattern without any of these characters matches only itself, which lets find use a plain
// search.
const char SPECIALS[] = "^$*+?.([%-";
const int MAX_CAPTURES = 32;
// Bounds the nesting of match calls and with it the C stack a pattern can use.
const int MAX_DEPTH = 200;
// The two markers are negative so that they cannot be mistaken for a real capture length.
const ptrdiff_t CAP_UNFINISHED = -1;
const ptrdiff_t CAP_POSITION = -2;
// Steps between two looks at the budget and the quit request.
const long long CHECK_EVERY = 4096;

// State of one library call. level counts the captures begun, open or closed; depth counts the
// match calls now nested; steps keeps growing over all start positions. src_init is the base for
// reported positions.
struct MatchState
{
	const char *src_init;
	const char *src_end;
	lua_State *L;
	int level;
	int depth;
	long long steps, limit, nextCheck; // limit -1: none
	struct { const char *init; ptrdiff_t len; } capture[MAX_CAPTURES];
};

// The ctype functions need values from 0 to 255, and a plain char may be negative.
inline int uchar( char c ) { return (unsigned char) c; }

void StartState( MatchState &ms, lua_State *L, const char *s, size_t len )
{
	ms.L = L;
	ms.src_init = s;
	ms.src_end = s + len;
	ms.level = 0;
	ms.depth = 0;
	ms.steps = 0;
	// The ceiling is what the running call has left at this moment, not the full limit.
	ms.limit = LuaManager::InstructionsLeft( L );
	ms.nextCheck = CHECK_EVERY;
}

void CheckSteps( MatchState *ms )
{
	if( ms->limit >= 0 && ms->steps > ms->limit )
		LuaManager::InstructionLimitError( ms->L, "pattern match" );
	if( LuaManager::IsInterrupted() )
		LuaManager::InterruptError( ms->L );
	ms->nextCheck = ms->steps + CHECK_EVERY;
	// Puts the next look on the first step over the limit. With a limit of 5000, the look at 4096
	// would set 8192; this makes it 5001.
	if( ms->limit >= 0 && ms->nextCheck > ms->limit + 1 )
		ms->nextCheck = ms->limit + 1;
}

inline void Step( MatchState *ms, long long n = 1 )
{
	ms->steps += n;
	if( ms->steps >= ms->nextCheck )
		CheckSteps( ms );
}

// What the call matched is charged to the budget its caller runs on.
void Spend( MatchState &ms ) { LuaManager::SpendInstructions( ms.L, ms.steps ); }

// Turns the digit character into an index: '1' gives 0. '0' gives -1 and is refused, as is a
// capture still open, such as the %1 in "(a%1)".
int check_capture( MatchState *ms, int l )
{
	l -= '1';
	if( l < 0 || l >= ms->level || ms->capture[l].len == CAP_UNFINISHED )
		return luaL_error( ms->L, "invalid capture index" );
	return l;
}

// Searches from the newest capture down, so ")" closes the innermost open one. In "((a)b)" the
// first ")" closes index 1 and the second finds index 0. Position captures have their own marker
// and are passed over.
int capture_to_close( MatchState *ms )
{
	int level = ms->level;
	for( level--; level >= 0; level-- )
		if( ms->capture[level].len == CAP_UNFINISHED )
			return level;
	return luaL_error( ms->L, "invalid pattern capture" );
}

// Returns the place just after one single-character item, where a repeat sign may stand: the "+"
// of "%a+" or the "*" of "[a-z]*".
const char *classEnd( MatchState *ms, const char *p )
{
	switch( *p++ )
	{
	case L_ESC:
		if( *p == '\0' )
			luaL_error( ms->L, "malformed pattern (ends with '%%')" );
		return p + 1;
	case '[':
		if( *p == '^' )
			p++;
		// The body runs before "]" is tested, so a "]" in first place is a member of the set:
		// "[]]" matches a "]".
		do
		{
			if( *p == '\0' )
				luaL_error( ms->L, "malformed pattern (missing ']')" );
			// Also skips the character after "%", so "%]" does not close the set.
			if( *(p++) == L_ESC && *p != '\0' )
				p++;
		} while( *p != ']' );
		return p + 1;
	default:
		return p;
	}
}

int match_class( int c, int cl )
{
	int res;
	switch( tolower( cl ) )
	{
	case 'a': res = isalpha( c ); break;
	case 'c': res = iscntrl( c ); break;
	case 'd': res = isdigit( c ); break;
	case 'l': res = islower( c ); break;
	case 'p': res = ispunct( c ); break;
	case 's': res = isspace( c ); break;
	case 'u': res = isupper( c ); break;
	case 'w': res = isalnum( c ); break;
	case 'x': res = isxdigit( c ); break;
	// Patterns end at a NUL and so cannot contain one; %z is the way to match it.
	case 'z': res = ( c == 0 ); break;
	// Not a class letter, so the character stands for itself: "%." matches a dot.
	default: return cl == c;
	}
	// An upper-case letter inverts its class: %D rejects "7" and accepts "x".
	if( isupper( cl ) )
		res = !res;
	return res;
}

// p is at "[" and ec at the closing "]". A hit returns sig and running out of members returns its
// opposite, so "^" only has to flip sig.
int matchbracketclass( int c, const char *p, const char *ec )
{
	int sig = 1;
	if( *(p + 1) == '^' )
	{
		sig = 0;
		p++;
	}
	while( ++p < ec )
	{
		if( *p == L_ESC )
		{
			p++;
			if( match_class( c, uchar( *p ) ) )
				return sig;
		}
		else if( *(p + 1) == '-' && p + 2 < ec )
		{
			// Moves to the upper end of the range, leaving the lower end at p - 2. The test above
			// wants a member after "-", so in "[a-]" the "-" is an ordinary character.
			p += 2;
			if( uchar( *(p - 2) ) <= c && c <= uchar( *p ) )
				return sig;
		}
		else if( uchar( *p ) == c )
			return sig;
	}
	return !sig;
}

// Callers make sure that c is a real byte of the subject, so "." need not look at it.
int singlematch( int c, const char *p, const char *ep )
{
	switch( *p )
	{
	case '.': return 1;
	case L_ESC: return match_class( c, uchar( *(p + 1) ) );
	case '[': return matchbracketclass( c, p, ep - 1 );
	default: return uchar( *p ) == c;
	}
}

const char *match( MatchState *ms, const char *s, const char *p );

const char *matchbalance( MatchState *ms, const char *s, const char *p )
{
	if( *p == 0 || *(p + 1) == 0 )
		luaL_error( ms->L, "unbalanced pattern" );
	// At the subject's end *s is the NUL that Lua keeps after each string. *p is not NUL here, so
	// that counts as a mismatch.
	if( *s != *p )
		return nullptr;
	const int b = *p, e = *(p + 1);
	int cont = 1;
	while( ++s < ms->src_end )
	{
		Step( ms );
		// The closing character is tested first, so a pair of equal characters ends at the next
		// one. For "%b()" on "(a(b))", cont goes 1, 2, 1, 0.
		if( *s == e )
		{
			if( --cont == 0 )
				return s + 1;
		}
		else if( *s == b )
			cont++;
	}
	return nullptr;
}

// Takes as many repeats as fit, then gives them back one by one until the rest of the pattern
// matches. "a*ab" on "aaab" takes three, fails, and succeeds with two.
const char *max_expand( MatchState *ms, const char *s, const char *p, const char *ep )
{
	ptrdiff_t i = 0;
	while( s + i < ms->src_end && singlematch( uchar( *(s + i) ), p, ep ) )
	{
		Step( ms );
		i++;
	}
	// Zero is included: the item may match nothing at all.
	while( i >= 0 )
	{
		const char *res = match( ms, s + i, ep + 1 );
		if( res )
			return res;
		i--;
	}
	return nullptr;
}

const char *min_expand( MatchState *ms, const char *s, const char *p, const char *ep )
{
	// Tries the rest of the pattern first and takes one more character only when that fails. Each
	// round goes through match, which does the step counting.
	for( ;; )
	{
		const char *res = match( ms, s, ep + 1 );
		if( res != nullptr )
			return res;
		if( s < ms->src_end && singlematch( uchar( *s ), p, ep ) )
			s++;
		else
			return nullptr;
	}
}

const char *start_capture( MatchState *ms, const char *s, const char *p, ptrdiff_t what )
{
	const int level = ms->level;
	if( level >= MAX_CAPTURES )
		luaL_error( ms->L, "too many captures" );
	ms->capture[level].init = s;
	ms->capture[level].len = what;
	ms->level = level + 1;
	const char *res = match( ms, s, p );
	// Undone on failure, so that the next alternative sees the captures as they were.
	if( res == nullptr )
		ms->level--;
	return res;
}

const char *end_capture( MatchState *ms, const char *s, const char *p )
{
	const int l = capture_to_close( ms );
	ms->capture[l].len = s - ms->capture[l].init;
	const char *res = match( ms, s, p );
	// Opened again so that a later try can close it elsewhere. For "(a*)ab" on "aab", length 2
	// fails and length 1 then succeeds.
	if( res == nullptr )
		ms->capture[l].len = CAP_UNFINISHED;
	return res;
}

const char *match_capture( MatchState *ms, const char *s, int l )
{
	l = check_capture( ms, l );
	const size_t len = (size_t) ms->capture[l].len;
	// A position capture's -2 turns into a huge size_t here, so a back reference to one does not
	// match.
	if( (size_t) ( ms->src_end - s ) >= len )
	{
		// Comparing memory is cheap per byte, so one step covers 64 bytes: 640 bytes cost 10
		// steps, fewer than 64 cost none.
		Step( ms, (long long) ( len / 64 ) );
		if( memcmp( ms->capture[l].init, s, len ) == 0 )
			return s + len;
	}
	return nullptr;
}

// Returns the end of the match, or null. Where nothing has to be retried it jumps back to init
// instead of calling match, so long plain patterns do not use up the depth.
const char *do_match( MatchState *ms, const char *s, const char *p )
{
init:
	Step( ms );
	switch( *p )
	{
	case '(':
		if( *(p + 1) == ')' )
			return start_capture( ms, s, p + 2, CAP_POSITION );
		return start_capture( ms, s, p + 1, CAP_UNFINISHED );
	case ')':
		return end_capture( ms, s, p + 1 );
	case L_ESC:
		switch( *(p + 1) )
		{
		case 'b':
			s = matchbalance( ms, s, p + 2 );
			if( s == nullptr )
				return nullptr;
			// Passes the four characters of "%bxy".
			p += 4;
			goto init;
		case 'f':
		{
			p += 2;
			if( *p != '[' )
				luaL_error( ms->L, "missing '[' after '%%f' in pattern" );
			const char *ep = classEnd( ms, p );
			// The subject counts as having a NUL before its start, and *s is a NUL at its end, so
			// a frontier can lie at either edge.
			const char previous = ( s == ms->src_init ) ? '\0' : *(s - 1);
			// Holds where the previous character is outside the set and the current one inside,
			// and consumes nothing: "%f[%a]" on "1a" matches just before the "a".
			if( matchbracketclass( uchar( previous ), p, ep - 1 ) || !matchbracketclass( uchar( *s ), p, ep - 1 ) )
				return nullptr;
			p = ep;
			goto init;
		}
		default:
			if( isdigit( uchar( *(p + 1) ) ) )
			{
				s = match_capture( ms, s, uchar( *(p + 1) ) );
				if( s == nullptr )
					return nullptr;
				p += 2;
				goto init;
			}
			goto dflt;
		}
	case '\0':
		return s;
	case '$':
		// Special only as the last character of the pattern; elsewhere "$" is an ordinary
		// character.
		if( *(p + 1) == '\0' )
			return ( s == ms->src_end ) ? s : nullptr;
		goto dflt;
	default:
	dflt:
	{
		const char *ep = classEnd( ms, p );
		const int m = s < ms->src_end && singlematch( uchar( *s ), p, ep );
		switch( *ep )
		{
		case '?':
		{
			const char *res;
			// Tries with the item first. Going on without it is the last choice, so that needs no
			// further call.
			if( m && ( res = match( ms, s + 1, ep + 1 ) ) != nullptr )
				return res;
			p = ep + 1;
			goto init;
		}
		case '*':
			return max_expand( ms, s, p, ep );
		case '+':
			// One required match, then as many more as "*" would take.
			return m ? max_expand( ms, s + 1, p, ep ) : nullptr;
		case '-':
			return min_expand( ms, s, p, ep );
		default:
			if( !m )
				return nullptr;
			s++;
			p = ep;
			goto init;
		}
	}
	}
}

// The depth is not restored when an error jumps out, which does no harm: the MatchState is
// abandoned with the call.
const char *match( MatchState *ms, const char *s, const char *p )
{
	if( ++ms->depth > MAX_DEPTH )
		luaL_error( ms->L, "pattern too complex" );
	const char *res = do_match( ms, s, p );
	--ms->depth;
	return res;
}

void push_onecapture( MatchState *ms, int i, const char *s, const char *e )
{
	// With no captures, index 0 stands for the whole match from s to e.
	if( i >= ms->level )
	{
		if( i == 0 )
			lua_pushlstring( ms->L, s, e - s );
		else
			luaL_error( ms->L, "invalid capture index" );
	}
	else
	{
		const ptrdiff_t l = ms->capture[i].len;
		if( l == CAP_UNFINISHED )
			luaL_error( ms->L, "unfinished capture" );
		if( l == CAP_POSITION )
			lua_pushinteger( ms->L, ms->capture[i].init - ms->src_init + 1 );
		else
			lua_pushlstring( ms->L, ms->capture[i].init, l );
	}
}

int push_captures( MatchState *ms, const char *s, const char *e )
{
	// find passes a null s, so a pattern without captures adds nothing to the two positions it
	// returns.
	const int nlevels = ( ms->level == 0 && s ) ? 1 : ms->level;
	// Lua promises a C function 20 free slots, and there can be 32 captures.
	luaL_checkstack( ms->L, nlevels, "too many captures" );
	for( int i = 0; i < nlevels; i++ )
		push_onecapture( ms, i, s, e );
	return nlevels;
}

// Negative positions count from the end: for length 5, -1 gives 5, while -9 gives -3 and is raised
// to 0.
ptrdiff_t posrelat( ptrdiff_t pos, size_t len )
{
	if( pos < 0 )
		pos += (ptrdiff_t) len + 1;
	return pos >= 0 ? pos : 0;
}

int str_find_aux( lua_State *L, bool find )
{
	size_t l1;
	const char *s = luaL_checklstring( L, 1, &l1 );
	const char *p = luaL_checkstring( L, 2 );
	if( find && ( lua_toboolean( L, 4 ) || strpbrk( p, SPECIALS ) == nullptr ) )
	{
		// A plain search cannot backtrack: the stock function does it.
		lua_pushvalue( L, lua_upvalueindex( 1 ) );
		// The stock find, kept as upvalue 1 by Install, goes under the arguments. Only str_find
		// has that upvalue, so the test on find must come first.
		lua_insert( L, 1 );
		lua_call( L, lua_gettop( L ) - 1, LUA_MULTRET );
		return lua_gettop( L );
	}
	ptrdiff_t init = posrelat( luaL_optinteger( L, 3, 1 ), l1 ) - 1;
	if( init < 0 )
		init = 0;
	else if( (size_t) init > l1 )
		init = (ptrdiff_t) l1;
	MatchState ms;
	StartState( ms, L, s, l1 );
	const int anchor = ( *p == '^' ) ? ( p++, 1 ) : 0;
	const char *s1 = s + init;
	// Also tries the position at src_end, where an empty match is still possible. An anchored
	// pattern gets one try.
	do
	{
		ms.level = 0;
		const char *res = match( &ms, s1, p );
		if( res != nullptr )
		{
			Spend( ms );
			if( find )
			{
				// Lua positions start at 1 and the end is inclusive: "b." in "abc" gives 2 and 3.
				lua_pushinteger( L, s1 - s + 1 );
				lua_pushinteger( L, res - s );
				return push_captures( &ms, nullptr, nullptr ) + 2;
			}
			return push_captures( &ms, s1, res );
		}
	} while( s1++ < ms.src_end && !anchor );
	Spend( ms );
	lua_pushnil( L );
	return 1;
}

int str_find( lua_State *L ) { return str_find_aux( L, true ); }
int str_match( lua_State *L ) { return str_find_aux( L, false ); }

// The closure carries the subject, the pattern and the offset to go on from. A leading "^" is not
// stripped here, so it matches a literal "^".
int gmatch_aux( lua_State *L )
{
	size_t ls;
	const char *s = lua_tolstring( L, lua_upvalueindex( 1 ), &ls );
	const char *p = lua_tostring( L, lua_upvalueindex( 2 ) );
	MatchState ms;
	StartState( ms, L, s, ls );
	for( const char *src = s + (size_t) lua_tointeger( L, lua_upvalueindex( 3 ) ); src <= ms.src_end; src++ )
	{
		ms.level = 0;
		const char *e = match( &ms, src, p );
		if( e != nullptr )
		{
			Spend( ms );
			lua_Integer newstart = e - s;
			// An empty match moves on by one, or the next call would find it again forever. Once
			// the offset is past the end the loop is skipped, and returning nothing ends the
			// iteration.
			if( e == src )
				newstart++;
			lua_pushinteger( L, newstart );
			lua_replace( L, lua_upvalueindex( 3 ) );
			return push_captures( &ms, src, e );
		}
	}
	Spend( ms );
	return 0;
}

int gmatch( lua_State *L )
{
	// These checks also turn number arguments into strings in place, so the iterator finds strings
	// in its upvalues.
	luaL_checkstring( L, 1 );
	luaL_checkstring( L, 2 );
	lua_settop( L, 2 );
	lua_pushinteger( L, 0 );
	lua_pushcclosure( L, gmatch_aux, 3 );
	return 1;
}

void add_s( MatchState *ms, luaL_Buffer *b, const char *s, const char *e )
{
	size_t l;
	const char *news = lua_tolstring( ms->L, 3, &l );
	for( size_t i = 0; i < l; i++ )
	{
		if( news[i] != L_ESC )
			luaL_addchar( b, news[i] );
		else
		{
			i++;
			if( !isdigit( uchar( news[i] ) ) )
				luaL_addchar( b, news[i] );
			else if( news[i] == '0' )
				luaL_addlstring( b, s, e - s );
			else
			{
				// "%1" gives the whole match when the pattern has no captures. A "%" before a
				// non-digit adds that character, so "%%" gives "%".
				push_onecapture( ms, news[i] - '1', s, e );
				luaL_addvalue( b );
			}
		}
	}
}

void add_value( MatchState *ms, luaL_Buffer *b, const char *s, const char *e )
{
	lua_State *L = ms->L;
	switch( lua_type( L, 3 ) )
	{
	case LUA_TNUMBER:
	case LUA_TSTRING:
		add_s( ms, b, s, e );
		return;
	case LUA_TFUNCTION:
	{
		lua_pushvalue( L, 3 );
		const int n = push_captures( ms, s, e );
		lua_call( L, n, 1 );
		break;
	}
	case LUA_TTABLE:
		// The key is the first capture, or the whole match without one.
		push_onecapture( ms, 0, s, e );
		lua_gettable( L, 3 );
		break;
	}
	// A nil or false result keeps the matched text as it was.
	if( !lua_toboolean( L, -1 ) )
	{
		lua_pop( L, 1 );
		lua_pushlstring( L, s, e - s );
	}
	else if( !lua_isstring( L, -1 ) )
		luaL_error( L, "invalid replacement value (a %s)", luaL_typename( L, -1 ) );
	luaL_addvalue( b );
}

int str_gsub( lua_State *L )
{
	size_t srcl;
	const char *src = luaL_checklstring( L, 1, &srcl );
	const char *p = luaL_checkstring( L, 2 );
	const int tr = lua_type( L, 3 );
	// By default there is room for one match at each position and one at the end, the most there
	// can be.
	const int max_s = luaL_optint( L, 4, (int) ( srcl + 1 ) );
	const int anchor = ( *p == '^' ) ? ( p++, 1 ) : 0;
	int n = 0;
	luaL_argcheck( L, tr == LUA_TNUMBER || tr == LUA_TSTRING || tr == LUA_TFUNCTION || tr == LUA_TTABLE, 3,
		"string/function/table expected" );
	luaL_Buffer b;
	luaL_buffinit( L, &b );
	MatchState ms;
	StartState( ms, L, src, srcl );
	while( n < max_s )
	{
		ms.level = 0;
		const char *e = match( &ms, src, p );
		if( e )
		{
			n++;
			add_value( &ms, &b, src, e );
		}
		// A non-empty match is skipped over; otherwise one byte is copied so that the loop moves
		// on. Replacing "" by "-" in "abc" gives "-a-b-c-" with n = 4.
		if( e && e > src )
			src = e;
		else if( src < ms.src_end )
			luaL_addchar( &b, *src++ );
		else
			break;
		if( anchor )
			break;
	}
	Spend( ms );
	luaL_addlstring( &b, src, ms.src_end - src );
	luaL_pushresult( &b );
	lua_pushinteger( L, n );
	return 2;
}
}

void LuaPatterns::Install( lua_State *L )
{
	lua_getfield( L, -1, "find" );
	// The closure takes the stock find off the stack as its upvalue, so the table is again just
	// below the top for the store.
	lua_pushcclosure( L, str_find, 1 );
	lua_setfield( L, -2, "find" );
	lua_pushcfunction( L, str_match );
	lua_setfield( L, -2, "match" );
	lua_pushcfunction( L, gmatch );
	lua_setfield( L, -2, "gmatch" );
	// The old name of gmatch, where the library still has it.
	lua_getfield( L, -1, "gfind" );
	const bool bGfind = !lua_isnil( L, -1 );
	lua_pop( L, 1 );
	if( bGfind )
	{
		lua_pushcfunction( L, gmatch );
		lua_setfield( L, -2, "gfind" );
	}
	lua_pushcfunction( L, str_gsub );
	lua_setfield( L, -2, "gsub" );
}
