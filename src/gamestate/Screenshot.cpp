/*
 * Writes a screenshot record as XML and reads the same elements back; the high score handles its
 * own subtree.
 */
#include "core/global.h"
#include "gamestate/Screenshot.h"
#include "config/XmlFile.h"
#include "config/XmlTreeBuilder.h"

XmlNode *Screenshot::CreateNode() const { return BuildXmlNode( *this ); }

void Screenshot::WriteXml( XmlSink &sink ) const
{
	sink.StartElement( "Screenshot" );
	sink.Element( "FileName", sFileName );
	sink.Element( "MD5", sMD5 );
	highScore.WriteXml( sink );
	sink.EndElement();
}

void Screenshot::LoadFromNode( const XmlNode *pNode )
{
	ASSERT( pNode->m_sName == "Screenshot" );
	pNode->GetChildValue( "FileName", sFileName );
	pNode->GetChildValue( "MD5", sMD5 );
	// A node without a HighScore child leaves the current highScore as it was.
	if( const XmlNode *pHS = pNode->GetChild( "HighScore" ) )
		highScore.LoadFromNode( pHS );
}
