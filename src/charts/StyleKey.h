#ifndef STYLE_KEY_H
#define STYLE_KEY_H

// A lasting reference to a style, as profiles count plays by style.

#include "core/global.h"

class Style;
class XmlNode;
class XmlSink;

class StyleKey
{
public:
	CStdString m_sGame, m_sStyle;

	void Unset() { m_sGame = m_sStyle = ""; }
	void FromStyle( const Style *pStyle );
	// The style, or null when no game has it.
	const Style *ToStyle() const;
	bool IsValid() const { return ToStyle() != nullptr; }

	// "Style" with the attributes "Game" and "Style".
	XmlNode *CreateNode() const;
	void WriteXml( XmlSink &sink ) const;
	// Opens the element with its attributes, for content inside; the
	// caller ends it.
	void StartXml( XmlSink &sink ) const;
	// Unset when the node is not a "Style" element.
	void LoadFromNode( const XmlNode *pNode );

	bool operator<( const StyleKey &o ) const;
	bool operator==( const StyleKey &o ) const { return m_sGame == o.m_sGame && m_sStyle == o.m_sStyle; }
	bool operator!=( const StyleKey &o ) const { return !(*this == o); }
};

#endif
