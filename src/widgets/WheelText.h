#ifndef WHEEL_TEXT_H
#define WHEEL_TEXT_H

// The text of a wheel record: one immutable copy per distinct text, shared
// by every record made from it. A section's name is held by each record of
// the section in each sort's list (hundreds of thousands of records for a
// large library): a pointer each rather than a string each, and no heap copy
// per record for a name longer than a string's inline buffer.

#include "core/global.h"
#include <atomic>
#include <iosfwd>
#include <utility>

class WheelText
{
public:
	WheelText() noexcept {}
	WheelText( const std::string &s );
	WheelText( const char *s );
	WheelText( const WheelText &o ) noexcept: m_p( o.m_p )
	{
		if( m_p != nullptr )
			m_p->iRefs.fetch_add( 1, std::memory_order_relaxed );
	}
	WheelText( WheelText &&o ) noexcept: m_p( o.m_p ) { o.m_p = nullptr; }
	WheelText &operator=( const WheelText &o ) noexcept
	{
		WheelText copy( o );
		Swap( copy );
		return *this;
	}
	WheelText &operator=( WheelText &&o ) noexcept
	{
		WheelText moved( std::move( o ) );
		Swap( moved );
		return *this;
	}
	~WheelText() { Release(); }

	const CStdString &str() const { return m_p != nullptr ? m_p->s : Empty(); }
	operator const CStdString &() const { return str(); }
	const char *c_str() const { return str().c_str(); }
	// The empty text holds nothing.
	bool empty() const { return m_p == nullptr; }
	size_t size() const { return str().size(); }
	// Copies of one text compare without reading it.
	bool SameAs( const WheelText &o ) const { return m_p == o.m_p; }

	// Friends, found only beside a text: a string converts to a text, and
	// free overloads would make == between two strings ambiguous elsewhere.
	friend bool operator==( const WheelText &a, const WheelText &b ) { return a.SameAs( b ) || a.str().compare( b.str() ) == 0; }
	friend bool operator==( const WheelText &a, const std::string &b ) { return a.str().compare( b ) == 0; }
	friend bool operator==( const std::string &a, const WheelText &b ) { return b.str().compare( a ) == 0; }
	friend bool operator==( const WheelText &a, const char *b ) { return a.str().compare( b ) == 0; }
	friend bool operator==( const char *a, const WheelText &b ) { return b.str().compare( a ) == 0; }
	friend bool operator!=( const WheelText &a, const WheelText &b ) { return !( a == b ); }
	friend bool operator!=( const WheelText &a, const std::string &b ) { return !( a == b ); }
	friend bool operator!=( const std::string &a, const WheelText &b ) { return !( a == b ); }
	friend bool operator!=( const WheelText &a, const char *b ) { return !( a == b ); }
	friend bool operator!=( const char *a, const WheelText &b ) { return !( a == b ); }

private:
	struct Rep
	{
		explicit Rep( const std::string &sText ): s( sText ) {}
		std::atomic<unsigned> iRefs{ 1 };
		const CStdString s;
	};
	void Swap( WheelText &o ) noexcept
	{
		Rep *p = m_p;
		m_p = o.m_p;
		o.m_p = p;
	}
	void Release() noexcept
	{
		if( m_p != nullptr && m_p->iRefs.fetch_sub( 1, std::memory_order_acq_rel ) == 1 )
			delete m_p;
		m_p = nullptr;
	}
	static const CStdString &Empty();

	Rep *m_p = nullptr;
};

std::ostream &operator<<( std::ostream &os, const WheelText &s );

#endif
