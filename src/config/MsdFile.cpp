#include "core/global.h"
#include "config/MsdFile.h"
#include "files/RageFile.h"
#include <algorithm>
#include <cstring>

bool MsdFile::ReadFile( const CStdString &sPath, Escapes escapes )
{
	RageFile f;
	CStdString sData;
	if( !f.Open( sPath, RageFile::READ ) || f.Read( sData, -1 ) < 0 )
	{
		m_sError = f.GetError();
		return false;
	}
	ReadFromString( sData, escapes );
	return true;
}

// A "#" that is the first non-blank character of a line while a value is
// still open starts a new value: a forgotten ";" must not swallow the rest
// of the file into one parameter.
static bool IsAtLineStart( const CStdString &s, size_t i )
{
	while( i > 0 )
	{
		const char c = s[--i];
		if( c == '\n' || c == '\r' )
			return true;
		if( c != ' ' && c != '\t' )
			return false;
	}
	return true;
}

// The number of backslashes that end s.
static size_t TrailingBackslashes( const CStdString &s )
{
	const size_t iLast = s.find_last_not_of( '\\' );
	return iLast == CStdString::npos ? s.size() : s.size() - iLast - 1;
}

void MsdFile::ReadFromString( const CStdString &sData, Escapes escapes )
{
	m_aValues.clear();
	m_sError.clear();
	m_Escapes = escapes;

	// A value per "#" at most, most of them a tag and one parameter.
	m_aValues.reserve( std::count( sData.begin(), sData.end(), '#' ) );
	auto StartValue = [&]() { m_aValues.emplace_back(); m_aValues.back().reserve( 2 ); };

	bool bInValue = false;
	CStdString sParam;
	auto EndParam = [&]() { m_aValues.back().push_back( std::move( sParam ) ); sParam.clear(); };
	// Only these can end or change a run of plain text inside a value.
	static const char szSpecial[] = "/#\\:;";

	const size_t iLen = sData.size();
	for( size_t i = 0; i < iLen; ++i )
	{
		const char c = sData[i];
		if( c == '/' && i + 1 < iLen && sData[i+1] == '/' )
		{
			const size_t iEol = sData.find( '\n', i );
			if( iEol == CStdString::npos )
				break;
			i = iEol - 1; // keep the line break inside a value
			continue;
		}
		if( !bInValue )
		{
			if( c == '#' )
			{
				StartValue();
				bInValue = true;
			}
			continue;
		}
		if( strchr( szSpecial, c ) == nullptr )
		{
			// Copy the whole run of plain text at once, found by strcspn,
			// which scans many characters a step (the bulk of reading a
			// chart). A NUL stops it early; the NUL is then added below as
			// text, as any other character.
			const size_t iEnd = i + 1 + strcspn( sData.c_str() + i + 1, szSpecial );
			sParam.append( sData, i, iEnd - i );
			i = iEnd - 1;
			continue;
		}
		if( c == '#' && IsAtLineStart( sData, i ) )
		{
			// Drop the blank lines between the unterminated value and this one.
			sParam.TrimRight();
			// An escaped blank went with them; its backslash goes too.
			if( escapes == ESCAPES_KEPT && TrailingBackslashes( sParam ) % 2 == 1 )
				sParam.erase( sParam.size() - 1 );
			EndParam();
			StartValue();
			continue;
		}
		if( c == '\\' && escapes != ESCAPES_NONE )
		{
			if( escapes == ESCAPES_KEPT )
			{
				// A last backslash with nothing to escape is itself literal.
				sParam += '\\';
				sParam += i + 1 < iLen ? sData[++i] : '\\';
				continue;
			}
			if( i + 1 < iLen )
			{
				sParam += sData[++i];
				continue;
			}
		}
		if( c == ':' )
			EndParam();
		else if( c == ';' )
		{
			EndParam();
			bInValue = false;
		}
		else
			sParam += c;
	}
	if( bInValue )
		EndParam();
}

unsigned MsdFile::GetNumParams( unsigned val ) const
{
	return (unsigned) GetValue( val ).size();
}

const MsdFile::Value &MsdFile::GetValue( unsigned val ) const
{
	ASSERT( val < GetNumValues() );
	return m_aValues[val];
}

MsdFile::Value &MsdFile::GetValue( unsigned val )
{
	ASSERT( val < GetNumValues() );
	return m_aValues[val];
}

const MsdFile::Value &MsdFile::GetEscapedValue( unsigned val, Value &vTemp ) const
{
	const Value &v = GetValue( val );
	if( m_Escapes == ESCAPES_KEPT )
		return v;
	vTemp.clear();
	for( const CStdString &s : v )
		vTemp.push_back( Escape( s ) );
	return vTemp;
}

CStdString MsdFile::GetParam( unsigned val, unsigned par ) const
{
	const Value &v = GetValue( val );
	return par < v.size() ? v[par] : CStdString();
}

CStdString MsdFile::Escape( const CStdString &sText, const char *szAlsoSpecial )
{
	CStdString sOut;
	sOut.reserve( sText.size() );
	for( size_t i = 0; i < sText.size(); ++i )
	{
		const char c = sText[i];
		const bool bSpecial = c == '\\' || c == ':' || c == ';' || c == '#' ||
			(c != '\0' && strchr( szAlsoSpecial, c ) != nullptr) ||
			(c == '/' && i > 0 && sText[i-1] == '/'); // "//" would start a comment
		if( bSpecial )
			sOut += '\\';
		sOut += c;
	}
	return sOut;
}

CStdString MsdFile::Unescape( const CStdString &sText )
{
	size_t iPos = sText.find( '\\' );
	if( iPos == CStdString::npos )
		return sText;
	CStdString sOut( sText, 0, iPos );
	for( ; iPos < sText.size(); ++iPos )
	{
		if( sText[iPos] == '\\' && iPos + 1 < sText.size() )
			++iPos;
		sOut += sText[iPos];
	}
	return sOut;
}
