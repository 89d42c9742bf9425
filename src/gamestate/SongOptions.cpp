/*
 * Reads song options from a comma-separated modifier string and describes them as text. FromString
 * changes only the options its words name, so words layer over the current values and a later one
 * wins; Init sets the defaults. GetString builds its text from the parts that differ from the
 * usual setting.
 */
#include "core/global.h"
#include "gamestate/SongOptions.h"
#include "config/PrefsManager.h"
#include "core/RageUtil.h"
#include <cerrno>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

void SongOptions::Init()
{
	m_LifeType = LIFE_BAR;
	m_DrainType = DRAIN_NORMAL;
	m_iBatteryLives = 4;
	m_FailType = FAIL_IMMEDIATE;
	m_fMusicRate = 1.0f;
	m_bAssistTick = false;
	m_AutosyncType = AUTOSYNC_OFF;
	m_bSaveScore = true;
}

namespace
{
// The number "^[0-9]+(\.[0-9]+)?" at the start of s (no fraction unless
// bFraction), read checked: one that does not fit is no number.
bool LeadingNumber( const CStdString &s, bool bFraction, double &dOut, size_t &iEnd )
{
	size_t i = 0;
	while( i < s.size() && isdigit( (unsigned char) s[i] ) )
		++i;
	if( i == 0 )
		return false;
	if( bFraction && i < s.size() && s[i] == '.' )
	{
		// A point needs a digit after it: "1.5xmusic" passes, "1.xmusic" does not.
		const size_t iFrac = ++i;
		while( i < s.size() && isdigit( (unsigned char) s[i] ) )
			++i;
		if( i == iFrac )
			return false;
	}
	iEnd = i;
	errno = 0;
	// Cutting the text at i keeps strtod to the digits checked above; given the whole string it
	// would read "1e5" as 100000.
	dOut = strtod( s.substr( 0, i ).c_str(), nullptr );
	return errno != ERANGE && std::isfinite( dOut );
}
}

void SongOptions::FromString( const CStdString &sOptions )
{
	FromString( sOptions, false );
}

void SongOptions::FromString( const CStdString &sOptions, bool bInsideDefault )
{
	CStdString sTemp = sOptions;
	sTemp.MakeLower();
	std::vector<CStdString> asBits;
	SplitString( sTemp, ",", asBits, true );

	for( CStdString sBit: asBits )
	{
		sBit.Trim( "\r\n\t " );
		double d;
		size_t iEnd;
		// A rate of 0 would stop the music and divide the approach by zero.
		if( LeadingNumber( sBit, true, d, iEnd ) && sBit.substr( iEnd ) == "xmusic" && d > 0 && d < 1e6 )
			m_fMusicRate = (float) d;
		// Lives are decimal ("08 lives" is 8).
		if( LeadingNumber( sBit, false, d, iEnd ) && d <= 1e9 )
		{
			// Both "4 lives" and "4lives" are accepted; the 1e9 limit above keeps the cast within
			// an int.
			CStdString sRest = sBit.substr( iEnd );
			if( !sRest.empty() && sRest[0] == ' ' )
				sRest.erase( 0, 1 );
			if( sRest == "lives" || sRest == "life" )
				m_iBatteryLives = (int) d;
		}

		std::vector<CStdString> asParts;
		SplitString( sBit, " ", asParts, true );
		if( asParts.empty() )
			continue;
		bool on = true;
		CStdString sWord = asParts[0];
		if( asParts.size() > 1 )
		{
			// With two words the second is the option and the first its qualifier: "no assisttick"
			// gives assisttick with on false. Only the on/off options look at it.
			sWord = asParts[1];
			if( asParts[0] == "no" )
				on = false;
		}

		if( sWord == "norecover" || sWord == "power-drop" )
			m_DrainType = DRAIN_NO_RECOVER;
		else if( sWord == "suddendeath" || sWord == "death" )
			m_DrainType = DRAIN_SUDDEN_DEATH;
		else if( sWord == "normal-drain" )
			m_DrainType = DRAIN_NORMAL;
		else if( sWord == "failarcade" || sWord == "failimmediate" )
			m_FailType = FAIL_IMMEDIATE;
		else if( sWord == "failendofsong" )
			m_FailType = FAIL_END_OF_SONG;
		else if( sWord == "failoff" )
			m_FailType = FAIL_OFF;
		else if( sWord == "faildefault" )
		{
			// Takes the fail type from the default modifiers preference. If that says faildefault
			// itself, bInsideDefault stops a recursion that would not end, and the fresh object's
			// own fail type is used.
			SongOptions so;
			if( !bInsideDefault && PREFSMAN )
				so.FromString( PREFSMAN->m_sDefaultModifiers.Get(), true );
			m_FailType = so.m_FailType;
		}
		else if( sWord == "assisttick" )
			m_bAssistTick = on;
		else if( sWord == "autosync" || sWord == "autosyncsong" )
			m_AutosyncType = on ? AUTOSYNC_SONG : AUTOSYNC_OFF;
		else if( sWord == "autosyncmachine" )
			m_AutosyncType = on ? AUTOSYNC_MACHINE : AUTOSYNC_OFF;
		else if( sWord == "savescore" )
			m_bSaveScore = on;
		else if( sWord == "bar" )
			m_LifeType = LIFE_BAR;
		else if( sWord == "battery" )
			m_LifeType = LIFE_BATTERY;
		else if( sWord == "lifetime" )
			m_LifeType = LIFE_TIME;
	}
}

CStdString SongOptions::GetString() const
{
	CStdString s;
	switch( m_LifeType )
	{
	case LIFE_BAR:
		// The drain is named only together with the life bar.
		switch( m_DrainType )
		{
		case DRAIN_NORMAL: break;
		case DRAIN_NO_RECOVER: s += "NoRecover, "; break;
		case DRAIN_SUDDEN_DEATH: s += "SuddenDeath, "; break;
		}
		break;
	case LIFE_BATTERY: s += ssprintf( "%dLives, ", m_iBatteryLives ); break;
	case LIFE_TIME: s += "LifeTime, "; break;
	default: ASSERT( 0 );
	}
	switch( m_FailType )
	{
	case FAIL_IMMEDIATE: break;
	case FAIL_END_OF_SONG: s += "FailEndOfSong, "; break;
	case FAIL_OFF: s += "FailOff, "; break;
	default: ASSERT( 0 );
	}
	if( m_fMusicRate != 1 )
	{
		// Two decimals with one trailing zero dropped: 1.5 prints as 1.50 and becomes 1.5xMusic,
		// while 1.25 stays whole.
		CStdString sRate = ssprintf( "%2.2f", m_fMusicRate );
		if( !sRate.empty() && sRate.back() == '0' )
			sRate.erase( sRate.size() - 1 );
		s += sRate + "xMusic, ";
	}
	switch( m_AutosyncType )
	{
	case AUTOSYNC_OFF: break;
	case AUTOSYNC_SONG: s += "AutosyncSong, "; break;
	case AUTOSYNC_MACHINE: s += "AutosyncMachine, "; break;
	default: ASSERT( 0 );
	}
	// Each part ends in a comma and a space, so the last two characters go; the defaults give an
	// empty string.
	if( s.size() > 2 )
		s.erase( s.size() - 2 );
	return s;
}

bool SongOptions::operator==( const SongOptions &o ) const
{
	// The rate is compared exactly. A field added to Init must be added here too, or two sets that
	// differ in it alone compare equal.
	return m_LifeType == o.m_LifeType && m_DrainType == o.m_DrainType && m_iBatteryLives == o.m_iBatteryLives &&
		m_FailType == o.m_FailType && m_fMusicRate == o.m_fMusicRate && m_bAssistTick == o.m_bAssistTick &&
		m_AutosyncType == o.m_AutosyncType && m_bSaveScore == o.m_bSaveScore;
}
