/*
 * Turns script text into a time-ordered list of events and places their song seconds on a
 * microsecond clock. Parse cuts comments and blanks from each line, hands those starting with "@"
 * to ParseKeyLine and reads the rest as column events itself. One bad line rejects the whole
 * script, so the list holds either every event or none after a parse. LoadFromFile only adds the
 * reading of the file.
 */
#include "core/global.h"
#include "gameplay/ReplayScript.h"
#include "core/RageUtil.h"
#include "files/RageFile.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>

// Fills the event only once the whole line has passed, so a refused line leaves it unchanged.
// "@2.5 left shift down" gives second 2.5, the key "left shift" and a press.
bool ReplayScript::ParseKeyLine( const CStdString &sLine, ReplayEvent &ev )
{
	std::vector<CStdString> asWords;
	split( sLine, " ", asWords, true );
	// A lone "@" must go here: strtod would read the nothing after it as 0 and find the end of the
	// string.
	if( asWords.size() < 3 || asWords[0].size() < 2 || asWords[0][0] != '@' )
		return false;
	char *pEnd = nullptr;
	const double fSeconds = strtod( asWords[0].c_str() + 1, &pEnd );
	// strtod accepts "inf" and "nan", hence the finite test.
	if( *pEnd != '\0' || !std::isfinite( fSeconds ) || std::fabs( fSeconds ) >= 1e6 )
		return false;
	const CStdString &sDir = asWords.back();
	if( sDir != "down" && sDir != "up" )
		return false;
	// Key names may hold blanks: the key is what lies between.
	const CStdString sKey = JoinStrings( " ", std::vector<CStdString>( asWords.begin() + 1, asWords.end() - 1 ) );
	const DeviceButton b = StringToDeviceButton( DEVICE_KEYBOARD, sKey );
	if( b == KB_INVALID )
		return false;
	ev.fSongSeconds = fSeconds;
	ev.iCol = -1;
	ev.key = b;
	ev.bPress = sDir == "down";
	return true;
}

bool ReplayScript::Parse( const CStdString &sText, CStdString &sError )
{
	m_Events.clear();
	std::vector<CStdString> asLines;
	// Empty lines are kept in the split so that the index plus one is the line number in the
	// script.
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
		ReplayEvent ev;
		ev.iLine = (int) i + 1;
		if( sLine[0] == '@' )
		{
			if( !ParseKeyLine( sLine, ev ) )
			{
				sError = ssprintf( "line %d: \"%s\" is not \"@SECONDS KEY down|up\"", ev.iLine, sLine.c_str() );
				m_Events.clear();
				return false;
			}
			m_Events.push_back( ev );
			continue;
		}
		std::vector<CStdString> asWords;
		split( sLine, " ", asWords, true );
		char *pEnd = nullptr;
		// From here each check runs only if the earlier ones held, so the word indexes stay in
		// range.
		bool bOK = asWords.size() == 3 || ( asWords.size() == 5 && asWords[3] == "slot" );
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
		if( bOK && asWords.size() == 5 )
		{
			// Written from 1, stored from 0: "slot 3" becomes 2.
			const long iSlot = strtol( asWords[4].c_str(), &pEnd, 10 );
			bOK = *pEnd == '\0' && iSlot >= 1 && iSlot <= 16;
			ev.iSlot = (int) iSlot - 1;
		}
		if( !bOK )
		{
			sError = ssprintf( "line %d: \"%s\" is not \"SECONDS COLUMN press|release [slot N]\"", ev.iLine, sLine.c_str() );
			m_Events.clear();
			return false;
		}
		m_Events.push_back( ev );
	}
	// A stable sort, so a press and release written for the same second cannot change places.
	std::stable_sort( m_Events.begin(), m_Events.end(),
		[]( const ReplayEvent &a, const ReplayEvent &b ) { return a.fSongSeconds < b.fSongSeconds; } );
	return true;
}

// If the file cannot be opened or read, events loaded earlier stay, as only Parse clears them.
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

// Song time runs fRate times as fast as the clock, so fRate must not be 0. Second 2.5 with start
// 0.5 at 1000000 and rate 2 gives 2000000. Seconds before the start give earlier stamps.
int64_t ReplayScript::StampMicroseconds( double fSongSeconds, double fStartSeconds, int64_t iStartUS, float fRate )
{
	return iStartUS + (int64_t) std::llround( ( fSongSeconds - fStartSeconds ) / fRate * 1e6 );
}
