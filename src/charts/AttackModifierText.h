#ifndef ATTACK_MODIFIER_TEXT_H
#define ATTACK_MODIFIER_TEXT_H

// An attack cell's modifiers, held out of the cell. Few cells are attacks,
// and a whole string in every cell made each cell of every chart several
// times its size; the cell keeps a 4-byte handle instead. Each distinct
// text is kept once for the process's life and never changes: charts use a
// handful of modifier texts, so a handle needs no reference count and a
// cell copies, moves and goes as plain bytes. It reads as a CStdString.

#include "core/global.h"
#include <cstdint>

class AttackModifierText
{
public:
	AttackModifierText() = default;
	AttackModifierText( const CStdString &s ): m_iId( s.empty() ? 0 : Intern( s ) ) { }
	AttackModifierText( const char *s ): m_iId( s == nullptr || *s == 0 ? 0 : Intern( s ) ) { }
	AttackModifierText &operator=( const CStdString &s ) { return *this = AttackModifierText( s ); }
	AttackModifierText &operator=( const char *s ) { return *this = AttackModifierText( s ); }

	const CStdString &Get() const { return Text( m_iId ); }
	operator const CStdString &() const { return Get(); }
	const char *c_str() const { return Get().c_str(); }
	bool empty() const { return m_iId == 0; }
	size_t size() const { return Get().size(); }
	CStdString::const_iterator begin() const { return Get().begin(); }
	CStdString::const_iterator end() const { return Get().end(); }

	// One handle a text, so the same text is the same handle.
	bool operator==( const AttackModifierText &other ) const { return m_iId == other.m_iId; }
	bool operator!=( const AttackModifierText &other ) const { return m_iId != other.m_iId; }
	friend bool operator==( const AttackModifierText &a, const CStdString &b ) { return a.Get() == b; }
	friend bool operator==( const CStdString &a, const AttackModifierText &b ) { return a == b.Get(); }
	friend bool operator!=( const AttackModifierText &a, const CStdString &b ) { return a.Get() != b; }
	friend bool operator!=( const CStdString &a, const AttackModifierText &b ) { return a != b.Get(); }
	friend bool operator==( const AttackModifierText &a, const char *b ) { return a.Get() == b; }
	friend bool operator==( const char *a, const AttackModifierText &b ) { return a == b.Get(); }
	friend bool operator!=( const AttackModifierText &a, const char *b ) { return a.Get() != b; }
	friend bool operator!=( const char *a, const AttackModifierText &b ) { return a != b.Get(); }

private:
	// The handle of a non-empty text, made on first sight.
	static uint32_t Intern( const CStdString &s );
	static const CStdString &Text( uint32_t iId );

	uint32_t m_iId = 0; // 0: ""
};

#endif
