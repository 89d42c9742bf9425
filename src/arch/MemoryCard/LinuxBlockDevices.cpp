/*
 * Turns the text that the kernel, fstab and udev supply into plain records and strings. Both table
 * parsers split the text into lines, split each line at white space and only then decode octal
 * escapes, so an escaped space can't break a field in two. Lines with too few fields are dropped,
 * and absent later fields stay empty.
 */
#include "core/global.h"
#include "arch/MemoryCard/LinuxBlockDevices.h"
#include "core/RageUtil.h"
#include <cctype>
#include <fstream>

namespace LinuxBlockDevices
{
CStdString UnescapeOctal( const CStdString &s )
{
	CStdString sOut;
	for( size_t i = 0; i < s.size(); ++i )
	{
		// The first digit stops at 3 so that the value fits a byte: "\040" gives 0<<6 | 4<<3 | 0 =
		// 32, a space. Anything else, such as an escape cut off by the end, is copied as it
		// stands.
		if( s[i] == '\\' && i + 3 < s.size() &&
			s[i+1] >= '0' && s[i+1] <= '3' && s[i+2] >= '0' && s[i+2] <= '7' && s[i+3] >= '0' && s[i+3] <= '7' )
		{
			sOut += (char) (((s[i+1] - '0') << 6) | ((s[i+2] - '0') << 3) | (s[i+3] - '0'));
			i += 3;
		}
		else
			sOut += s[i];
	}
	return sOut;
}

namespace
{
std::vector<CStdString> SplitWhitespace( const CStdString &sLine )
{
	std::vector<CStdString> asOut;
	size_t i = 0;
	while( i < sLine.size() )
	{
		while( i < sLine.size() && isspace( (unsigned char) sLine[i] ) )
			++i;
		const size_t iStart = i;
		while( i < sLine.size() && !isspace( (unsigned char) sLine[i] ) )
			++i;
		if( i > iStart )
			asOut.push_back( sLine.substr( iStart, i - iStart ) );
	}
	return asOut;
}

std::vector<CStdString> Lines( const CStdString &sText )
{
	std::vector<CStdString> asLines;
	split( sText, "\n", asLines, true );
	return asLines;
}
}

std::vector<MountEntry> ParseMountInfo( const CStdString &sText )
{
	std::vector<MountEntry> aOut;
	for( const CStdString &sLine: Lines( sText ) )
	{
		// id parent major:minor root mount-point options [optional...] - type source super-options
		const std::vector<CStdString> asFields = SplitWhitespace( sLine );
		if( asFields.size() < 5 )
			continue;
		// The optional fields vary in number, so type and source are found from the "-" after
		// them; index 6 is the first place it can stand.
		size_t iDash = 6;
		while( iDash < asFields.size() && asFields[iDash] != "-" )
			++iDash;
		MountEntry e;
		e.sDev = asFields[2];
		e.sMountPoint = UnescapeOctal( asFields[4] );
		if( iDash + 1 < asFields.size() )
			e.sFsType = asFields[iDash + 1];
		if( iDash + 2 < asFields.size() )
			e.sSource = UnescapeOctal( asFields[iDash + 2] );
		aOut.push_back( e );
	}
	return aOut;
}

std::vector<FstabEntry> ParseFstab( const CStdString &sText )
{
	std::vector<FstabEntry> aOut;
	for( const CStdString &sLine: Lines( sText ) )
	{
		const std::vector<CStdString> asFields = SplitWhitespace( sLine );
		// SplitWhitespace yields no empty fields, so a first character exists to look at.
		if( asFields.size() < 2 || asFields[0][0] == '#' )
			continue;
		FstabEntry e;
		e.sSource = UnescapeOctal( asFields[0] );
		e.sMountPoint = UnescapeOctal( asFields[1] );
		if( asFields.size() > 2 )
			e.sFsType = asFields[2];
		if( asFields.size() > 3 )
			e.sOptions = asFields[3];
		aOut.push_back( e );
	}
	return aOut;
}

CStdString DecodeUdevEncoded( const CStdString &s )
{
	CStdString sOut;
	for( size_t i = 0; i < s.size(); ++i )
	{
		if( s[i] == '\\' && i + 3 < s.size() && s[i+1] == 'x' && isxdigit( (unsigned char) s[i+2] ) && isxdigit( (unsigned char) s[i+3] ) )
		{
			sOut += (char) strtol( s.substr( i + 2, 2 ).c_str(), nullptr, 16 );
			i += 3;
		}
		else
			sOut += s[i];
	}
	return sOut;
}

bool ParseUsbDevPath( const CStdString &sDevPath, int &iPort, int &iLevel )
{
	std::vector<CStdString> asParts;
	split( sDevPath, ".", asParts, false );
	if( asParts.empty() )
		return false;
	// At most four digits a part keeps atoi far from overflow.
	for( const CStdString &s: asParts )
		if( s.empty() || s.size() > 4 || !IsAllDigits( s ) )
			return false;
	iPort = atoi( asParts.back().c_str() );
	iLevel = (int) asParts.size();
	return true;
}

CStdString ReadSysfsValue( const CStdString &sPath )
{
	std::ifstream f( sPath.c_str() );
	std::string sLine;
	if( !f || !std::getline( f, sLine ) )
		return CStdString();
	CStdString s = sLine;
	TrimLeft( s );
	TrimRight( s );
	return s;
}
}
