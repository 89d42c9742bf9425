#include "core/global.h"
#include "core/Regex.h"
#include "core/RageUtil.h"

// Patterns come from themes and data files, so a pathological one must fail
// its match instead of spinning for minutes or exhausting the stack.
static const unsigned long MATCH_LIMIT = 1000000;
static const unsigned long MATCH_LIMIT_RECURSION = 10000;

Regex::Regex( const CStdString &sPattern ):
	m_sPattern( sPattern ), m_pReg( nullptr ), m_iBackrefs( 0 )
{
	Compile();
}

Regex::Regex( const Regex &rhs ):
	m_sPattern( rhs.m_sPattern ), m_pReg( nullptr ), m_iBackrefs( 0 )
{
	Compile();
}

Regex &Regex::operator=( const Regex &rhs )
{
	if( this != &rhs )
		Set( rhs.m_sPattern );
	return *this;
}

Regex::~Regex()
{
	Release();
}

void Regex::Set( const CStdString &sPattern )
{
	Release();
	m_sPattern = sPattern;
	Compile();
}

void Regex::Release()
{
	if( m_pReg )
		pcre_free( m_pReg );
	m_pReg = nullptr;
	m_iBackrefs = 0;
	m_sError.clear();
}

void Regex::Compile()
{
	m_Extra = pcre_extra();
	m_Extra.flags = PCRE_EXTRA_MATCH_LIMIT | PCRE_EXTRA_MATCH_LIMIT_RECURSION;
	m_Extra.match_limit = MATCH_LIMIT;
	m_Extra.match_limit_recursion = MATCH_LIMIT_RECURSION;

	if( m_sPattern.find( '\0' ) != CStdString::npos )
	{
		m_sError = "pattern contains a NUL byte";
		return;
	}

	const char *szError = nullptr;
	int iErrorOffset = 0;
	m_pReg = pcre_compile( m_sPattern.c_str(), PCRE_CASELESS, &szError, &iErrorOffset, nullptr );
	if( m_pReg == nullptr )
	{
		m_sError = ssprintf( "%s at offset %d", szError ? szError : "error", iErrorOffset );
		return;
	}

	pcre_fullinfo( m_pReg, nullptr, PCRE_INFO_CAPTURECOUNT, &m_iBackrefs );
	// Groups past the matcher's capacity would come back silently empty.
	if( m_iBackrefs >= MAX_CAPTURE_PAIRS )
	{
		m_sError = ssprintf( "too many groups (%d; at most %d)", m_iBackrefs, MAX_CAPTURE_PAIRS - 1 );
		pcre_free( m_pReg );
		m_pReg = nullptr;
		m_iBackrefs = 0;
	}
}

int Regex::Exec( const CStdString &sText, int *piOffsets, int iOffsets ) const
{
	if( m_pReg == nullptr )
		return -1;
	return pcre_exec( m_pReg, &m_Extra, sText.data(), (int) sText.size(), 0, 0, piOffsets, iOffsets );
}

bool Regex::Compare( const CStdString &sText ) const
{
	int aiOffsets[MAX_CAPTURE_PAIRS * 3];
	return Exec( sText, aiOffsets, MAX_CAPTURE_PAIRS * 3 ) >= 0;
}

bool Regex::Compare( const CStdString &sText, std::vector<CStdString> &asMatches ) const
{
	int aiOffsets[MAX_CAPTURE_PAIRS * 3];
	const int iSet = Exec( sText, aiOffsets, MAX_CAPTURE_PAIRS * 3 );
	if( iSet < 0 )
		return false;

	// Pairs from iSet on belong to trailing groups that took no part; an
	// earlier group that took no part reads -1.
	asMatches.clear();
	for( int i = 1; i <= m_iBackrefs; ++i )
	{
		const int iStart = i < iSet ? aiOffsets[i*2] : -1;
		if( iStart < 0 )
			asMatches.push_back( CStdString() );
		else
			asMatches.push_back( sText.substr( iStart, aiOffsets[i*2+1] - iStart ) );
	}
	return true;
}
