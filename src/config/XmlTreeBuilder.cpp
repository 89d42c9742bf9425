/*
 * Builds the tree by keeping the chain of open elements in m_vpOpen, innermost last. A new node
 * joins its parent as soon as it starts, so m_vpOpen owns nothing and the destructor needs only
 * the root to free an unfinished tree.
 */
#include "core/global.h"
#include "config/XmlTreeBuilder.h"
#include "config/XmlFile.h"

XmlTreeBuilder::~XmlTreeBuilder()
{
	delete m_pRoot;
}

void XmlTreeBuilder::StartElement( std::string_view sName )
{
	XmlNode *pNode = new XmlNode( CStdString( sName ) );
	if( m_vpOpen.empty() )
	{
		ASSERT_M( m_pRoot == nullptr, "an XML document has one root element" );
		m_pRoot = pNode;
	}
	else
		m_vpOpen.back()->AppendChild( pNode );
	m_vpOpen.push_back( pNode );
}

// The writer's order rules hold here too, so content that builds a tree
// also writes.
void XmlTreeBuilder::Attr( std::string_view sName, std::string_view sValue )
{
	ASSERT_M( !m_vpOpen.empty() && m_vpOpen.back()->m_sValue.empty() && m_vpOpen.back()->GetChildren().empty(),
		"an attribute after its element's content" );
	m_vpOpen.back()->AppendAttr( CStdString( sName ), CStdString( sValue ) );
}

void XmlTreeBuilder::Text( std::string_view sText )
{
	ASSERT_M( !m_vpOpen.empty() && m_vpOpen.back()->GetChildren().empty(), "XML text after its element's children" );
	m_vpOpen.back()->m_sValue.append( sText.data(), sText.size() );
}

void XmlTreeBuilder::EndElement()
{
	ASSERT_M( !m_vpOpen.empty(), "an XML element ended twice" );
	m_vpOpen.pop_back();
}

XmlNode *XmlTreeBuilder::Release()
{
	ASSERT_M( m_vpOpen.empty(), "an XML element was not ended" );
	XmlNode *pRoot = m_pRoot;
	// Forgetting the root keeps the destructor from deleting what the caller now owns, and lets
	// another document be started.
	m_pRoot = nullptr;
	return pRoot;
}
