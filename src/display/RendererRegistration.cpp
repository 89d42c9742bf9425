#include "display/RendererRegistration.h"
#include "display/RageDisplay_Null.h"
#include "core/RageException.h"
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

RageDisplay *CreateRendererFromList( const CStdString &sRenderers, const VideoModeParams &p, CStdString &sErrors )
{
	std::vector<CStdString> asPieces, asNames;
	split( sRenderers, ",", asPieces, true );
	for( CStdString s : asPieces )
	{
		TrimLeft( s );
		TrimRight( s );
		if( !s.empty() )
			asNames.push_back( s );
	}
	if( asNames.empty() )
		RageFatalError( "No video renderers attempted." );

	for( const CStdString &sName : asNames )
	{
		const RendererMap::const_iterator it = Renderers().find( sName );
		if( it == Renderers().end() )
			RageFatalError( "Unknown video renderer value: %s", sName.c_str() );

		CStdString sError;
		RageDisplay *pDisplay = it->second.pfn( p, sError );
		if( pDisplay != nullptr )
			return pDisplay;
		sErrors += it->second.sHeading + sError;
	}
	return nullptr;
}
