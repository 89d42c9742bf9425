/*
 * Reads INI text into a tree of sections and keys, looks values up and writes the tree back as
 * text. Both ReadFile calls end in ReadFromString, which adds to the tree line by line. The tree
 * holds text only: the typed GetValue calls parse what the text lookup returns, and the typed
 * SetValue calls format before storing. Comment lines and unusable lines are dropped on reading,
 * so a file read and written again loses them.
 */
#include "core/global.h"
#include "config/IniFile.h"
#include "files/RageFileHelpers.h"
#include "files/RageFile.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"

#include <cmath>

bool IniFile::ReadFile( const CStdString &sPath )
{
	// Set before opening, so GetPath names the file last tried even if that fails, and the stream
	// overload can name it in its log line.
	m_sPath = sPath;
	RageFile f;
	if( !f.Open( sPath, RageFile::READ ) )
	{
		m_sError = f.GetError();
		if( LOG )
			LOG->Trace( "Reading '%s' failed: %s", sPath.c_str(), m_sError.c_str() );
		return false;
	}
	return ReadFile( f );
}

bool IniFile::ReadFile( RageFileBasic &f )
{
	// Read everything first, so a failure part-way leaves the object as it was.
	CStdString sData;
	if( f.Read( sData, -1 ) < 0 )
	{
		m_sError = f.GetError();
		if( LOG )
			LOG->Trace( "Reading '%s' failed: %s", m_sPath.c_str(), m_sError.c_str() );
		return false;
	}
	ReadFromString( sData );
	return true;
}

void IniFile::ReadFromString( const CStdString &sData )
{
	// Null until the first section line; keys above that line are skipped.
	XmlNode *pSection = nullptr;
	size_t iPos = 0;
	// A UTF-8 byte order mark would otherwise hide a '[' at the start of the first line.
	if( sData.compare( 0, 3, "\xEF\xBB\xBF" ) == 0 )
		iPos = 3;
	while( iPos < sData.size() )
	{
		size_t iEnd = sData.find( '\n', iPos );
		// A last line without a newline ends at the end of the data; iPos then moves past the size
		// and the loop stops.
		if( iEnd == CStdString::npos )
			iEnd = sData.size();
		size_t iLineEnd = iEnd;
		if( iLineEnd > iPos && sData[iLineEnd-1] == '\r' )
			--iLineEnd;
		const char *szLine = sData.data() + iPos;
		const size_t iLen = iLineEnd - iPos;
		iPos = iEnd + 1;

		if( iLen == 0 || szLine[0] == '#' || (iLen >= 2 && szLine[0] == '/' && szLine[1] == '/') )
			continue;
		if( szLine[0] == '[' )
		{
			const char *szClose = (const char *) memchr( szLine, ']', iLen );
			// Text after the first ']' is ignored. A '[' line with no ']' falls through and can
			// still be read as a key if it holds an '='.
			if( szClose != nullptr )
			{
				// A section name that comes up again reuses the same node, so its keys are merged.
				pSection = GetOrCreateSection( CStdString( szLine + 1, szClose ) );
				continue;
			}
		}
		const char *szEquals = (const char *) memchr( szLine, '=', iLen );
		if( szEquals == nullptr || pSection == nullptr )
			continue;
		// Hand-edited files often pad the key; a key never meaningfully ends in blanks.
		CStdString sKey( szLine, szEquals );
		sKey.Trim();
		if( sKey.empty() )
			continue;
		// Only the first '=' divides the line and only the key is trimmed: "a = b=c" gives the key
		// "a" and the value " b=c" with its leading blank.
		pSection->SetAttr( sKey, CStdString( szEquals + 1, szLine + iLen ) );
	}
}

bool IniFile::WriteFile( const CStdString &sPath ) const
{
	if( WriteFileSafely( sPath, GetText(), m_sError ) )
		return true;
	if( LOG )
		LOG->Warn( "Writing '%s' failed: %s", sPath.c_str(), m_sError.c_str() );
	return false;
}

bool IniFile::WriteFile( RageFileBasic &f ) const
{
	const CStdString sOut = GetText();
	// A partial write counts as failure too, and the flush is tried only once all the text has
	// been accepted.
	if( f.Write( sOut ) != (int) sOut.size() || f.Flush() == -1 )
	{
		m_sError = f.GetError();
		return false;
	}
	return true;
}

CStdString IniFile::GetText() const
{
	CStdString sOut;
	for( const auto &section : GetChildren() )
	{
		sOut += "[" + section.first + "]\r\n";
		for( const auto &key : section.second->GetAttrs() )
			sOut += key.first + "=" + key.second + "\r\n";
		sOut += "\r\n";
	}
	return sOut;
}

bool IniFile::GetValue( const CStdString &sSection, const CStdString &sKey, CStdString &sOut ) const
{
	const XmlNode *pSection = GetChild( sSection );
	return pSection != nullptr && pSection->GetAttrValue( sKey, sOut );
}

// Numbers go through sscanf so that text with no number in it reads as absent.
template<class T>
static bool ScanValue( const IniFile &ini, const CStdString &sSection, const CStdString &sKey, const char *szFormat, T &out )
{
	CStdString s;
	if( !ini.GetValue( sSection, sKey, s ) )
		return false;
	T val;
	// Parsed into a local so a failure leaves the caller's value alone. Trailing text is ignored:
	// with "%d", both "3.7" and "3abc" read as 3.
	if( sscanf( s.c_str(), szFormat, &val ) != 1 )
		return false;
	out = val;
	return true;
}

bool IniFile::GetValue( const CStdString &sSection, const CStdString &sKey, int &iOut ) const
{
	return ScanValue( *this, sSection, sKey, "%d", iOut );
}

bool IniFile::GetValue( const CStdString &sSection, const CStdString &sKey, unsigned &uOut ) const
{
	return ScanValue( *this, sSection, sKey, "%u", uOut );
}

bool IniFile::GetValue( const CStdString &sSection, const CStdString &sKey, float &fOut ) const
{
	CStdString s;
	if( !GetValue( sSection, sKey, s ) )
		return false;
	char *pEnd;
	const double f = strtod( s.c_str(), &pEnd );
	// NaN, infinity or a number beyond float range would stick in whatever
	// it reaches: read as missing, so the caller keeps its default.
	if( pEnd == s.c_str() || !std::isfinite( (float) f ) )
		return false;
	fOut = (float) f;
	return true;
}

bool IniFile::GetValue( const CStdString &sSection, const CStdString &sKey, bool &bOut ) const
{
	CStdString s;
	if( !GetValue( sSection, sKey, s ) )
		return false;
	// Text without a leading number gives 0, so "true" reads as false and the key still counts as
	// found.
	bOut = atoi( s.c_str() ) != 0;
	return true;
}

XmlNode *IniFile::GetOrCreateSection( const CStdString &sSection )
{
	XmlNode *pSection = GetChild( sSection );
	return pSection ? pSection : AppendChild( sSection );
}

void IniFile::SetValue( const CStdString &sSection, const CStdString &sKey, const CStdString &sValue )
{
	GetOrCreateSection( sSection )->SetAttr( sKey, sValue );
}

void IniFile::SetValue( const CStdString &sSection, const CStdString &sKey, int iValue ) { SetValue( sSection, sKey, ssprintf( "%d", iValue ) ); }
void IniFile::SetValue( const CStdString &sSection, const CStdString &sKey, unsigned uValue ) { SetValue( sSection, sKey, ssprintf( "%u", uValue ) ); }
// "%f" keeps six decimals, so 0.1234567 is stored as "0.123457".
void IniFile::SetValue( const CStdString &sSection, const CStdString &sKey, float fValue ) { SetValue( sSection, sKey, ssprintf( "%f", fValue ) ); }
void IniFile::SetValue( const CStdString &sSection, const CStdString &sKey, bool bValue ) { SetValue( sSection, sKey, CStdString( bValue ? "1" : "0" ) ); }

bool IniFile::DeleteKey( const CStdString &sSection, const CStdString &sKey )
{
	XmlNode *pSection = GetChild( sSection );
	return pSection != nullptr && pSection->RemoveAttr( sKey );
}

bool IniFile::DeleteSection( const CStdString &sSection )
{
	return RemoveChild( GetChild( sSection ) );
}

bool IniFile::RenameSection( const CStdString &sOld, const CStdString &sNew )
{
	// Tested before anything is detached, so a refusal changes nothing; renaming a section to its
	// own name is refused as well.
	if( GetChild( sNew ) != nullptr )
		return false;
	XmlNode *pSection = ReleaseChild( GetChild( sOld ) );
	if( pSection == nullptr )
		return false;
	// The node is taken out, renamed and added again because the children are kept by name;
	// renaming it in place would leave it filed under the old one. Its keys go with it.
	pSection->m_sName = sNew;
	AppendChild( pSection );
	return true;
}
