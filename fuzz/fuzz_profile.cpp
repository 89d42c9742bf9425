// The profile loader on arbitrary bytes: the input, split at "\n#=#\n",
// becomes Stats.xml, Editable.ini and Extra.ini of a folder in memory,
// loaded as a player's and as the machine's profile with the theme's
// Serialize in place. Whatever loads must save, load again and save the
// same bytes (the text of "Data" aside: a table's key order is Lua's own),
// and the streamed save must be the text of the profile's tree.
#include "core/global.h"
#include "FuzzFiles.h"
#include "FuzzLua.h"
#include "config/PrefsManager.h"
#include "config/XmlFile.h"
#include "core/RageUtil.h"
#include "gamestate/Profile.h"
#include "themes/LuaHelpers.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>

#define CHECK( cond ) do { if( !(cond) ) __builtin_trap(); } while(0)

namespace
{
// Once per process, from the first input.
bool Start()
{
	StartFuzzLua();
	PREFSMAN = new PrefsManager;
	// Extra.ini (the speed modifiers) is read only with extra options on.
	PREFSMAN->m_bAllowExtraPlayerOptions.Set( true );
	std::ifstream f( TREVALION_SOURCE_DIR "/Themes/default/Scripts/Serialize.lua" );
	const std::string sSerialize( ( std::istreambuf_iterator<char>( f ) ), std::istreambuf_iterator<char>() );
	lua_State *L = LUA->Get();
	CStdString sError;
	if( !LuaHelpers::RunScript( L, sSerialize, "Serialize", sError, 0 ) )
		FuzzAbort( "Serialize.lua: " + sError );
	LUA->Release( L );
	return true;
}

CStdString WithoutData( CStdString s )
{
	const size_t iStart = s.find( "<Data>" ), iEnd = s.find( "</Data>" );
	if( iStart != CStdString::npos && iEnd != CStdString::npos && iEnd > iStart )
		s.erase( iStart, iEnd - iStart );
	return s;
}

CStdString Read( const CStdString &sPath )
{
	CStdString s;
	GetFileContents( sPath, s );
	return s;
}

void SaveAndCompare( Profile &pro, bool bMachine )
{
	FILEMAN->Remove( "/a/Stats.xml" );
	FILEMAN->Remove( "/b/Stats.xml" );
	CHECK( pro.SaveAllToDir( "/a/", false ) );
	std::unique_ptr<XmlNode> pTree( pro.SaveStatsXmlCreateNode() );
	XmlWriteOptions opts;
	opts.m_bWriteTabs = false;
	opts.m_sStylesheet = "Stats.xsl";
	CHECK( WithoutData( Read( "/a/Stats.xml" ) ) == WithoutData( pTree->GetXML( opts ) ) );
	Profile again;
	again.SetTreatAsMachine( bMachine );
	CHECK( again.LoadAllFromDir( "/a/", false ) == Profile::success );
	CHECK( again.SaveAllToDir( "/b/", false ) );
	for( const char *szFile: { "Editable.ini", "Extra.ini" } )
		CHECK( Read( CStdString( "/a/" ) + szFile ) == Read( CStdString( "/b/" ) + szFile ) );
	CHECK( WithoutData( Read( "/a/Stats.xml" ) ) == WithoutData( Read( "/b/Stats.xml" ) ) );
}
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
	static const bool s_bStarted = Start();
	(void) s_bStarted;
	const std::string sInput( (const char *) pData, iSize );
	std::vector<CStdString> vsParts;
	split( CStdString( sInput ), "\n#=#\n", vsParts, false );
	vsParts.resize( 3 );
	FuzzWriteFile( "/in/Stats.xml", vsParts[0] );
	FuzzWriteFile( "/in/Editable.ini", vsParts[1] );
	FuzzWriteFile( "/in/Extra.ini", vsParts[2] );
	for( bool bMachine: { false, true } )
	{
		Profile pro;
		pro.SetTreatAsMachine( bMachine );
		if( pro.LoadAllFromDir( "/in/", false ) == Profile::success )
			SaveAndCompare( pro, bMachine );
	}
	return 0;
}
