#include "display/RendererRegistration.h"
#include "display/RageDisplay_Null.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include <map>

namespace
{
struct Renderer
{
	CStdString sHeading;
	CreateRendererFn pfn;
};
struct NoCaseLess
{
	bool operator()( const CStdString &a, const CStdString &b ) const { return a.CompareNoCase( b ) < 0; }
};
typedef std::map<CStdString, Renderer, NoCaseLess> RendererMap;
// Built on first use: registrations of other files may run before this
// file's own statics are made.
RendererMap &Renderers()
{
	static RendererMap m;
	return m;
}

RageDisplay *CreateNull( const VideoModeParams &p, CStdString & )
{
	return new RageDisplay_Null( p );
}
const RendererRegistration g_NullRenderer( "null", "", CreateNull );
}

RendererRegistration::RendererRegistration( const char *szName, const char *szHeading, CreateRendererFn pfn )
{
	ASSERT_M( Renderers().find( szName ) == Renderers().end(), ssprintf( "Renderer \"%s\" registered twice", szName ) );
	Renderers()[szName] = Renderer{ szHeading, pfn };
}

RageDisplay *CreateRendererFromList( const CStdString &sRenderers, const VideoModeParams &p, CStdString &sErrors,
	const CStdString &sDefault )
{
	std::vector<CStdString> asPieces, asNames;
	split( sRenderers, ",", asPieces, true );
	for( CStdString s : asPieces )
	{
		TrimLeft( s );
		TrimRight( s );
		if( s.empty() )
			continue;
		// A name this build does not know is skipped: a bad value kept in
		// the preferences file must not stop every later start.
		if( Renderers().find( s ) == Renderers().end() )
		{
			if( LOG )
				LOG->Warn( "Unknown video renderer value: %s", s.c_str() );
			continue;
		}
		asNames.push_back( s );
	}
	if( asNames.empty() && !sDefault.empty() && sDefault != sRenderers )
	{
		if( LOG )
			LOG->Warn( "No known video renderer in \"%s\"; trying \"%s\".", sRenderers.c_str(), sDefault.c_str() );
		return CreateRendererFromList( sDefault, p, sErrors );
	}
	if( asNames.empty() )
		RageFatalError( "No video renderers attempted." );

	for( const CStdString &sName : asNames )
	{
		const Renderer &r = Renderers().find( sName )->second;
		CStdString sError;
		RageDisplay *pDisplay = r.pfn( p, sError );
		if( pDisplay != nullptr )
			return pDisplay;
		// Each renderer's reason on lines of its own.
		if( !sError.empty() && sError.back() != '\n' )
			sError += "\n";
		sErrors += r.sHeading + sError;
	}
	return nullptr;
}
