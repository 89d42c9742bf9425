#ifndef XML_TREE_BUILDER_H
#define XML_TREE_BUILDER_H

// Builds an XmlNode tree from content given to a sink, for callers that
// want the tree (to inspect or merge it) rather than the text.

#include "config/XmlSink.h"
#include <vector>

class XmlNode;

class XmlTreeBuilder: public XmlSink
{
public:
	XmlTreeBuilder() {}
	XmlTreeBuilder( const XmlTreeBuilder & ) = delete;
	XmlTreeBuilder &operator=( const XmlTreeBuilder & ) = delete;
	~XmlTreeBuilder() override;

	void StartElement( std::string_view sName ) override;
	void Attr( std::string_view sName, std::string_view sValue ) override;
	void Text( std::string_view sText ) override;
	void EndElement() override;
	using XmlSink::Attr;
	using XmlSink::Text;

	// The finished root, the caller's to delete; every element must have ended.
	XmlNode *Release();

private:
	XmlNode *m_pRoot = nullptr;
	std::vector<XmlNode *> m_vpOpen;
};

// The tree of what obj.WriteXml( sink ) gives, the caller's to delete: one
// description of a record serves its tree and its text.
template<class T> XmlNode *BuildXmlNode( const T &obj )
{
	XmlTreeBuilder builder;
	obj.WriteXml( builder );
	return builder.Release();
}

#endif
