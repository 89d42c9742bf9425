#include "core/global.h"
#include "gameplay/ReplayScript.h"
#include "core/RageUtil.h"
#include "files/RageFile.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>

bool ReplayScript::Parse( const CStdString &sText, CStdString &sError )
{
	m_Events.clear();
	std::vector<CStdString> asLines;
	split( sText, "\n", asLines, false );
	for( size_t i = 0; i < asLines.size(); ++i )
	{
		CStdString sLine = asLines[i];
		const size_t iHash = sLine.find( '#' );
		if( iHash != CStdString::npos )
			sLine = sLine.substr( 0, iHash );
		TrimLeft( sLine );
		TrimRight( sLine );
		if( sLine.empty() )
			continue;
		std::vector<CStdString> asWords;
		split( sLine, " ", asWords, true );
		ReplayEvent ev;
		ev.iLine = (int) i + 1;
		char *pEnd = nullptr;
		bool bOK = asWords.size() == 3;
		if( bOK )
		{
			ev.fSongSeconds = strtod( asWords[0].c_str(), &pEnd );
			bOK = *pEnd == '\0' && std::isfinite( ev.fSongSeconds ) && std::fabs( ev.fSongSeconds ) < 1e6;
		}
		if( bOK )
		{
			const long iCol = strtol( asWords[1].c_str(), &pEnd, 10 );
			bOK = *pEnd == '\0' && iCol >= 0 && iCol < 16;
			ev.iCol = (int) iCol;
		}
		if( bOK )
		{
			bOK = asWords[2] == "press" || asWords[2] == "release";
			ev.bPress = asWords[2] == "press";
		}
		if( !bOK )
		{
			sError = ssprintf( "line %d: \"%s\" is not \"SECONDS COLUMN press|release\"", ev.iLine, sLine.c_str() );
			m_Events.clear();
			return false;
		}
		m_Events.push_back( ev );
	}
	std::stable_sort( m_Events.begin(), m_Events.end(),
		[]( const ReplayEvent &a, const ReplayEvent &b ) { return a.fSongSeconds < b.fSongSeconds; } );
	return true;
}

bool ReplayScript::LoadFromFile( const CStdString &sPath, CStdString &sError )
{
	RageFile f;
	if( !f.Open( sPath ) )
	{
		sError = ssprintf( "\"%s\": %s", sPath.c_str(), f.GetError().c_str() );
		return false;
	}
	CStdString sText;
	if( f.Read( sText ) < 0 )
	{
		sError = ssprintf( "\"%s\": %s", sPath.c_str(), f.GetError().c_str() );
		return false;
	}
	return Parse( sText, sError );
}

int64_t ReplayScript::StampMicroseconds( double fSongSeconds, double fStartSeconds, int64_t iStartUS, float fRate )
{
	return iStartUS + (int64_t) std::llround( ( fSongSeconds - fStartSeconds ) / fRate * 1e6 );
}
