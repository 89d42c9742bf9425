#include "core/global.h"
#include "gamestate/Screenshot.h"
#include "config/XmlFile.h"

XmlNode *Screenshot::CreateNode() const
{
	XmlNode *pNode = new XmlNode( "Screenshot" );
	pNode->AppendChild( "FileName", sFileName );
	pNode->AppendChild( "MD5", sMD5 );
	pNode->AppendChild( highScore.CreateNode() );
	return pNode;
}

void Screenshot::LoadFromNode( const XmlNode *pNode )
{
	ASSERT( pNode->m_sName == "Screenshot" );
	pNode->GetChildValue( "FileName", sFileName );
	pNode->GetChildValue( "MD5", sMD5 );
	if( const XmlNode *pHS = pNode->GetChild( "HighScore" ) )
		highScore.LoadFromNode( pHS );
}
