// The three structured-text readers on arbitrary bytes. Beyond not crashing:
// whatever XML the reader accepts, the writer must turn into a document the
// reader accepts again with the same elements and attributes; every INI key
// read must be found by its section and name.
#include "core/global.h"
#include "config/IniFile.h"
#include "config/MsdFile.h"
#include "config/XmlFile.h"

#include <cstdint>

#define CHECK( cond ) do { if( !(cond) ) __builtin_trap(); } while(0)

static XmlNode StripText( const XmlNode &node )
{
	XmlNode ret( node.m_sName );
	for( const auto &a : node.GetAttrs() )
		ret.AppendAttr( a.first, a.second );
	for( const auto &c : node.GetChildren() )
		ret.AppendChild( new XmlNode( StripText( *c.second ) ) );
	return ret;
}

static void CheckXml( const CStdString &sData )
{
	XmlNode xml;
	if( !xml.LoadFromString( sData ) )
	{
		CHECK( xml.m_sName.empty() && xml.GetChildren().empty() );
		return;
	}
	XmlNode back;
	CHECK( back.LoadFromString( xml.GetXML() ) );
	// Text may gain layout whitespace between children; the structure may not change.
	XmlWriteOptions noText;
	noText.m_bWriteLineBreaks = false;
	CHECK( StripText( back ).GetXML( noText ) == StripText( xml ).GetXML( noText ) );
}

static void CheckIni( const CStdString &sData )
{
	IniFile ini;
	ini.ReadFromString( sData );
	for( const auto &section : ini.GetChildren() )
		for( const auto &key : section.second->GetAttrs() )
		{
			CStdString s;
			CHECK( ini.GetValue( section.first, key.first, s ) && s == key.second );
		}
}

static void CheckMsd( const CStdString &sData )
{
	for( bool bUnescape : { true, false } )
	{
		MsdFile msd;
		msd.ReadFromString( sData, bUnescape );
		for( unsigned v = 0; v < msd.GetNumValues(); ++v )
		{
			CHECK( msd.GetNumParams( v ) >= 1 );
			CHECK( msd.GetParam( v, msd.GetNumParams( v ) ).empty() );
		}
	}
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
	const CStdString sData( (const char *) pData, iSize );
	CheckXml( sData );
	CheckIni( sData );
	CheckMsd( sData );
	return 0;
}
