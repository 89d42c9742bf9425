// A theme and a dance note skin built from the input in the memory file
// system, then every element they name asked for. Input lines:
//   T:<metrics line>          Themes/fuzz/metrics.ini
//   N:<metrics line>          NoteSkins/dance/fuzz/metrics.ini
//   E:<category>/<file>[=<first line>]   a theme element file (a ".redir"
//                             names its target with the first line)
//   S:<file>[=<first line>]   a note-skin file
// Fatal errors are thrown back here; a theme may end in one, but never hang
// or crash.
#include "FuzzLua.h"
#include "charts/GameManager.h"
#include "core/RageException.h"
#include "core/RageUtil.h"
#include "files/RageFile.h"
#include "files/RageFileHelpers.h"
#include "themes/NoteSkinManager.h"
#include "themes/ThemeManager.h"
#include <stdexcept>

namespace
{
struct FatalError: std::runtime_error
{
	using std::runtime_error::runtime_error;
};

void ThrowFatal( const CStdString &sError )
{
	FatalErrorRecovered();
	throw FatalError( sError );
}

void WriteFile( const CStdString &sPath, const CStdString &sContents )
{
	RageFile f;
	if( f.Open( sPath, RageFile::WRITE ) )
		f.Write( sContents );
}

// One component of a path: no folders, nothing that climbs out.
CStdString SafeName( CStdString s )
{
	s.Replace( '/', '_' );
	s.Replace( '\\', '_' );
	s.Replace( '*', '_' );
	if( s == "." || s == ".." )
		s = "_";
	return s;
}
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
	StartFuzzLua();
	SetFatalErrorHandler( ThrowFatal );
	DeleteRecursive( "/Themes/" );
	DeleteRecursive( "/NoteSkins/" );
	WriteFile( "/Themes/default/Graphics/_missing.png", "" );
	WriteFile( "/Themes/default/Sounds/_missing.wav", "" );

	std::vector<CStdString> asLines;
	SplitString( CStdString( (const char *) pData, iSize ), "\n", asLines );
	CStdString sThemeMetrics, sSkinMetrics;
	struct Request { ElementCategory category; CStdString sName; };
	std::vector<Request> aTheme;
	std::vector<CStdString> asSkin;
	for( const CStdString &sLine: asLines )
	{
		if( sLine.size() < 2 || sLine[1] != ':' )
			continue;
		const CStdString sRest = sLine.substr( 2 );
		const size_t iEquals = sRest.find( '=' );
		const CStdString sName = sRest.substr( 0, iEquals );
		const CStdString sContents = iEquals == CStdString::npos ? CStdString() : sRest.substr( iEquals + 1 );
		switch( sLine[0] )
		{
		// No "@" Lua values: a fatal error thrown through the Lua library's
		// frames would leave its state broken (Lua has its own fuzz target).
		case 'T': if( sRest.find( '@' ) == CStdString::npos ) sThemeMetrics += sRest + "\n"; break;
		case 'N': sSkinMetrics += sRest + "\n"; break;
		case 'E':
		{
			const size_t iSlash = sName.find( '/' );
			if( iSlash == CStdString::npos )
				break;
			const ElementCategory ec = StringToElementCategory( sName.substr( 0, iSlash ) );
			const CStdString sFile = SafeName( sName.substr( iSlash + 1 ) );
			if( ec == EC_INVALID || sFile.empty() )
				break;
			WriteFile( "/Themes/fuzz/" + ElementCategoryToString( ec ) + "/" + sFile, sContents );
			aTheme.push_back( Request{ ec, SetExtension( sFile, "" ) } );
			break;
		}
		case 'S':
		{
			const CStdString sFile = SafeName( sName );
			if( sFile.empty() )
				break;
			WriteFile( "/NoteSkins/dance/fuzz/" + sFile, sContents );
			asSkin.push_back( SetExtension( sFile, "" ) );
			break;
		}
		default: break;
		}
	}
	WriteFile( "/Themes/fuzz/metrics.ini", sThemeMetrics );
	WriteFile( "/NoteSkins/dance/fuzz/metrics.ini", sSkinMetrics );
	FILEMAN->FlushDirCache();

	ThemeManager theme;
	NoteSkinManager skins;
	try
	{
		theme.SwitchThemeAndLanguage( "fuzz", "english" );
		for( const Request &r: aTheme )
		{
			CStdString sClass, sElement;
			ThemeManager::SplitFullName( r.sName, sClass, sElement );
			try { theme.GetPath( r.category, sClass, sElement ); } catch( const FatalError & ) {}
			try { theme.GetPath( r.category, sClass, sElement, true ); } catch( const FatalError & ) {}
		}
		skins.LoadSkinsForGame( GameManager::StringToGame( "dance" ) );
		for( const CStdString &sName: asSkin )
		{
			CStdString sButton, sElement;
			ThemeManager::SplitFullName( sName, sButton, sElement );
			skins.SetCurrentNoteSkin( "fuzz" );
			try { skins.GetPath( sButton, sElement ); } catch( const FatalError & ) {}
			try { skins.GetMetric( sButton, sElement ); } catch( const FatalError & ) {}
			skins.SetCurrentNoteSkin( "" );
		}
	}
	catch( const FatalError & )
	{
	}
	return 0;
}
