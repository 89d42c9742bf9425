#ifndef CSTDSTR_H
#define CSTDSTR_H

// The engine's string: a byte string (UTF-8 text) on std::basic_string with the
// case-folding, trimming and formatting helpers the engine leans on everywhere.

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <iosfwd>
#include <string>

template<typename CT>
class CStdStr : public std::basic_string<CT>
{
public:
	typedef std::basic_string<CT> Base;
	using Base::Base;
	using Base::npos;

	CStdStr() {}
	CStdStr( const Base &s ): Base(s) {}
	CStdStr( Base &&s ): Base(std::move(s)) {}
	// A null pointer is an empty string, never a crash.
	CStdStr( const CT *s ): Base() { if( s ) Base::assign( s ); }

	CStdStr &operator=( const CT *s ) { if( s ) Base::assign( s ); else Base::clear(); return *this; }
	CStdStr &operator=( const Base &s ) { Base::assign( s ); return *this; }
	CStdStr &operator=( CT c ) { Base::assign( 1, c ); return *this; }

	// Pieces stay engine strings, so their helpers chain.
	CStdStr substr( size_t iPos = 0, size_t iCount = npos ) const { return CStdStr( Base::substr( iPos, iCount ) ); }

	int GetLength() const { return (int) Base::size(); }
	bool IsEmpty() const { return Base::empty(); }
	void Empty() { Base::clear(); }
	CT GetAt( int i ) const { return (*this)[i]; }

	// Whole string when it is shorter than n.
	CStdStr Left( int n ) const { if( n < 0 ) n = 0; return CStdStr( Base::substr( 0, (size_t) n ) ); }
	CStdStr Right( int n ) const
	{
		if( n < 0 ) n = 0;
		if( (size_t) n >= Base::size() ) return *this;
		return CStdStr( Base::substr( Base::size() - n ) );
	}
	CStdStr Mid( int iStart, int n = -1 ) const
	{
		if( iStart < 0 ) iStart = 0;
		if( (size_t) iStart >= Base::size() ) return CStdStr();
		return CStdStr( Base::substr( iStart, n < 0 ? npos : (size_t) n ) );
	}

	static CT ToLowerASCII( CT c ) { return (c >= 'A' && c <= 'Z') ? CT(c + ('a' - 'A')) : c; }
	static CT ToUpperASCII( CT c ) { return (c >= 'a' && c <= 'z') ? CT(c - ('a' - 'A')) : c; }

	CStdStr &MakeLower() { for( CT &c : *this ) c = ToLowerASCII( c ); return *this; }
	CStdStr &MakeUpper() { for( CT &c : *this ) c = ToUpperASCII( c ); return *this; }
	CStdStr ToLower() const { CStdStr s( *this ); s.MakeLower(); return s; }
	CStdStr ToUpper() const { CStdStr s( *this ); s.MakeUpper(); return s; }

	// Negative, zero or positive, folding ASCII letters only.
	int CompareNoCase( const Base &other ) const
	{
		size_t n = std::min( Base::size(), other.size() );
		for( size_t i = 0; i < n; ++i )
		{
			CT a = ToLowerASCII( (*this)[i] ), b = ToLowerASCII( other[i] );
			if( a != b )
				return (typename std::make_unsigned<CT>::type) a < (typename std::make_unsigned<CT>::type) b ? -1 : 1;
		}
		if( Base::size() == other.size() ) return 0;
		return Base::size() < other.size() ? -1 : 1;
	}
	bool EqualsNoCase( const Base &other ) const { return CompareNoCase( other ) == 0; }

	// Replaces every occurrence, case-sensitively, resuming after each insert.
	int Replace( const Base &sOld, const Base &sNew )
	{
		if( sOld.empty() ) return 0;
		int iCount = 0;
		size_t pos = 0;
		while( (pos = Base::find( sOld, pos )) != npos )
		{
			Base::replace( pos, sOld.size(), sNew );
			pos += sNew.size();
			++iCount;
		}
		return iCount;
	}
	int Replace( CT cOld, CT cNew )
	{
		int iCount = 0;
		for( CT &c : *this ) if( c == cOld ) { c = cNew; ++iCount; }
		return iCount;
	}

	static bool IsSpace( CT c ) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
	static const CT *WhiteSpace() { static const CT s[] = { ' ', '\t', '\r', '\n', '\v', '\f', 0 }; return s; }
	CStdStr &TrimLeft() { return TrimLeft( WhiteSpace() ); }
	CStdStr &TrimRight() { return TrimRight( WhiteSpace() ); }
	CStdStr &Trim() { TrimRight(); return TrimLeft(); }

	// Trimming removes the characters of a set; the forms without one, white space.
	static bool InSet( CT c, const CT *szSet ) { for( ; *szSet; ++szSet ) if( *szSet == c ) return true; return false; }
	CStdStr &TrimLeft( const CT *szSet )
	{
		size_t i = 0;
		while( i < Base::size() && InSet( (*this)[i], szSet ) ) ++i;
		Base::erase( 0, i );
		return *this;
	}
	CStdStr &TrimRight( const CT *szSet )
	{
		size_t n = Base::size();
		while( n > 0 && InSet( (*this)[n-1], szSet ) ) --n;
		Base::erase( n );
		return *this;
	}
	CStdStr &Trim( const CT *szSet ) { TrimRight( szSet ); return TrimLeft( szSet ); }

	// printf-style formatting into this string (byte strings only).
	void Format( const char *fmt, ... );
	void FormatV( const char *fmt, va_list va );
};

template<>
inline void CStdStr<char>::FormatV( const char *fmt, va_list va )
{
	va_list va2;
	va_copy( va2, va );
	char buf[512];
	int n = vsnprintf( buf, sizeof(buf), fmt, va );
	if( n < 0 ) { clear(); va_end( va2 ); return; }
	if( (size_t) n < sizeof(buf) ) { assign( buf, n ); va_end( va2 ); return; }
	Base::resize( n );
	vsnprintf( &(*this)[0], n + 1, fmt, va2 );
	va_end( va2 );
}

template<>
inline void CStdStr<char>::Format( const char *fmt, ... )
{
	va_list va;
	va_start( va, fmt );
	FormatV( fmt, va );
	va_end( va );
}

// Sums stay engine strings.  A plain std::basic_string operand is taken by
// value: as a reference it would tie with the library's rvalue overloads.
template<typename CT> CStdStr<CT> operator+( CStdStr<CT> a, const CStdStr<CT> &b ) { a += b; return a; }
template<typename CT> CStdStr<CT> operator+( CStdStr<CT> a, std::basic_string<CT> b ) { a += b; return a; }
template<typename CT> CStdStr<CT> operator+( std::basic_string<CT> a, const CStdStr<CT> &b ) { a += b; return CStdStr<CT>( std::move( a ) ); }
template<typename CT> CStdStr<CT> operator+( CStdStr<CT> a, const CT *b ) { if( b ) a += b; return a; }
template<typename CT> CStdStr<CT> operator+( const CT *a, const CStdStr<CT> &b ) { CStdStr<CT> s( a ); s += b; return s; }
template<typename CT> CStdStr<CT> operator+( CStdStr<CT> a, CT b ) { a += b; return a; }
template<typename CT> CStdStr<CT> operator+( CT a, const CStdStr<CT> &b ) { CStdStr<CT> s( 1, a ); s += b; return s; }

typedef CStdStr<char> CStdString;
// Wide text is 16-bit characters, as drawn by fonts.
typedef char16_t wchar;
typedef CStdStr<char16_t> CStdStringW;

// Quoted, with escapes, so that test failures show the text rather than a
// list of characters.
void PrintTo( const CStdString &s, std::ostream *os );
void PrintTo( const CStdStringW &s, std::ostream *os );

namespace std
{
	template<typename CT> struct hash<CStdStr<CT>> : hash<basic_string<CT>> {};
}

#endif
