#ifndef XML_DIGEST_H
#define XML_DIGEST_H

// An XML sink that keeps only an MD5 digest of what it was given: the same
// calls give the same digest, and, written with the same options, the same
// text. It tells whether a document changed without writing it out.

#include "core/global.h"
#include "config/XmlSink.h"
#include "crypto/CryptHash.h"

class XmlDigest: public XmlSink
{
public:
	XmlDigest();
	using XmlSink::Attr;
	using XmlSink::Text;
	// Anything else the text depends on (the writer's options).
	void Add( std::string_view s ) { Put( 'X', s ); }
	// Lower-case hex; starts over afterwards.
	CStdString Final();

	// Each call goes into the digest as it comes.
	void StartElement( std::string_view sName ) override;
	void Attr( std::string_view sName, std::string_view sValue ) override;
	void Text( std::string_view sText ) override;
	void EndElement() override;

private:
	// A kind and a counted string each, so no two call sequences meet.
	void Put( char cKind, std::string_view s );

	CryptHash m_Hash;
	CStdString m_sPending;
};

#endif
