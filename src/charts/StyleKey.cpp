/*
 * Names a style by its game and style names, so it can be stored as XML and looked up again later.
 * No pointer is kept; each lookup goes through the game manager.
 */
#include "core/global.h"
#include "charts/StyleKey.h"
#include "charts/Game.h"
#include "charts/GameManager.h"
#include "charts/Style.h"
#include "config/XmlFile.h"
#include "config/XmlTreeBuilder.h"
#include <tuple>

void StyleKey::FromStyle( const Style *pStyle )
{
	Unset();
	if( pStyle == nullptr )
		return;
	m_sGame = pStyle->m_pGame->m_szName;
	m_sStyle = pStyle->m_szName;
}

const Style *StyleKey::ToStyle() const
{
	// The game is found first, as the style is looked up within it; an unknown game gives null.
	const Game *pGame = GameManager::StringToGame( m_sGame );
	return pGame != nullptr ? GameManager::GameAndStringToStyle( pGame, m_sStyle ) : nullptr;
}

XmlNode *StyleKey::CreateNode() const { return BuildXmlNode( *this ); }

void StyleKey::WriteXml( XmlSink &sink ) const
{
	StartXml( sink );
	sink.EndElement();
}

// Leaves the element open: the caller has to end it, as WriteXml does.
void StyleKey::StartXml( XmlSink &sink ) const
{
	sink.StartElement( "Style" );
	sink.Attr( "Game", m_sGame );
	sink.Attr( "Style", m_sStyle );
}

void StyleKey::LoadFromNode( const XmlNode *pNode )
{
	Unset();
	if( pNode == nullptr || pNode->m_sName != "Style" )
		return;
	pNode->GetAttrValue( "Game", m_sGame );
	pNode->GetAttrValue( "Style", m_sStyle );
}

bool StyleKey::operator<( const StyleKey &o ) const
{
	return std::tie( m_sGame, m_sStyle ) < std::tie( o.m_sGame, o.m_sStyle );
}
