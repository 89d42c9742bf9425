/*
 * Picks the reader for a song folder and supplies the parsing helpers that the readers share.
 * Readers enter a sorted list through static Registration objects, and MakeLoader later walks that
 * list until one of them finds files. The number parsers write their output only on success, and
 * the splitting helpers treat a backslash as making the next character literal.
 */
#include "core/global.h"
#include "songs/formats/NotesLoader.h"
#include "config/MsdFile.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>

void NotesLoader::GetMainAndSubTitlesFromFullTitle( const CStdString &sFullTitle, CStdString &sMainTitleOut, CStdString &sSubTitleOut )
{
	static const char *const szSeparators[] = { " -", " ~", " (", " [" };
	// Separators are tried in list order, not by their position in the title: "A (B) -C-" splits
	// at " -" into "A (B)" and "-C-".
	for( const char *szSep : szSeparators )
	{
		const size_t iPos = sFullTitle.find( szSep );
		if( iPos == CStdString::npos )
			continue;
		// The blank goes; the delimiter stays with the subtitle.
		sMainTitleOut = sFullTitle.substr( 0, iPos );
		sSubTitleOut = sFullTitle.substr( iPos + 1 );
		return;
	}
	sMainTitleOut = sFullTitle;
	sSubTitleOut = "";
}

namespace
{
struct RegisteredLoader
{
	int iOrder;
	NotesLoader::CreateFn fn;
};
// The list is built on first use because registrations are static objects in other source files,
// which may be constructed before the statics of this one.
std::vector<RegisteredLoader> &Loaders()
{
	static std::vector<RegisteredLoader> v;
	return v;
}
}

NotesLoader::Registration::Registration( int iOrder, CreateFn fn )
{
	std::vector<RegisteredLoader> &v = Loaders();
	// upper_bound places an entry after those of equal order, so ties keep the order of
	// registration.
	auto it = std::upper_bound( v.begin(), v.end(), iOrder, []( int i, const RegisteredLoader &r ) { return i < r.iOrder; } );
	v.insert( it, RegisteredLoader{ iOrder, fn } );
}

NotesLoader *NotesLoader::MakeLoader( const CStdString &sDir )
{
	for( const RegisteredLoader &r : Loaders() )
	{
		// A reader has to exist before it can list its files; the one that matches is returned
		// with nothing loaded yet.
		NotesLoader *pLoader = r.fn();
		std::vector<CStdString> asFiles;
		pLoader->GetApplicableFiles( sDir, asFiles );
		if( !asFiles.empty() )
			return pLoader;
		delete pLoader;
	}
	return nullptr;
}

void NotesLoader::LoadWarning( const CStdString &sPath, const CStdString &sTag, const char *fmt, ... )
{
	if( LOG == nullptr )
		return;
	va_list va;
	va_start( va, fmt );
	const CStdString sMessage = vssprintf( fmt, va );
	va_end( va );
	LOG->Warn( "%s: #%s: %s", sPath.c_str(), sTag.c_str(), sMessage.c_str() );
}

bool NotesLoader::ParseFloat( const CStdString &sText, float &fOut )
{
	CStdString s = sText;
	s.Trim();
	if( s.empty() )
		return false;
	char *pEnd;
	errno = 0;
	const double f = strtod( s.c_str(), &pEnd );
	// strtod also accepts "inf" and "nan" and overflows to infinity, hence isfinite; the size
	// limit keeps the conversion to float in range.
	if( *pEnd != '\0' || !std::isfinite( f ) || std::fabs( f ) > 3.4e38 )
		return false;
	fOut = (float) f;
	return true;
}

bool NotesLoader::ParseInt( const CStdString &sText, int &iOut )
{
	CStdString s = sText;
	s.Trim();
	if( s.empty() )
		return false;
	char *pEnd;
	errno = 0;
	const long i = strtol( s.c_str(), &pEnd, 10 );
	// ERANGE catches overflow of long; the INT limits matter where long is wider than int.
	if( *pEnd != '\0' || errno == ERANGE || i < INT_MIN || i > INT_MAX )
		return false;
	iOut = (int) i;
	return true;
}

size_t NotesLoader::FindUnescaped( const CStdString &sText, char cDelim, size_t iStart )
{
	for( size_t i = iStart; i < sText.size(); ++i )
	{
		// Steps over the escaped character as well: in "a\,b,c" the first comma that counts is at
		// index 4.
		if( sText[i] == '\\' )
			++i;
		else if( sText[i] == cDelim )
			return i;
	}
	return CStdString::npos;
}

void NotesLoader::SplitEscaped( const CStdString &sText, char cDelim, std::vector<CStdString> &asOut, bool bUnescape )
{
	if( sText.empty() )
		return;
	for( size_t iStart = 0; ; )
	{
		const size_t iEnd = FindUnescaped( sText, cDelim, iStart );
		const CStdString sPiece = sText.substr( iStart, iEnd == CStdString::npos ? CStdString::npos : iEnd - iStart );
		asOut.push_back( bUnescape ? MsdFile::Unescape( sPiece ) : sPiece );
		if( iEnd == CStdString::npos )
			return;
		// A delimiter at the very end leaves an empty last piece: "a," gives "a" and "".
		iStart = iEnd + 1;
	}
}

bool NotesLoader::GetOnlyFile( const CStdString &sDir, const std::vector<CStdString> &asFiles, CStdString &sOut )
{
	if( asFiles.size() != 1 )
	{
		if( LOG )
			LOG->Warn( "Song folder '%s' holds %d chart files of one format; it needs exactly one.", sDir.c_str(), (int) asFiles.size() );
		return false;
	}
	sOut = asFiles[0];
	return true;
}
