/*
 * Turns each XML event into a record of a kind byte, a 32-bit length and the bytes, gathers
 * records in a pending buffer and hashes that buffer whenever it reaches a block; Final hashes the
 * rest.
 */
#include "core/global.h"
#include "crypto/XmlDigest.h"

namespace
{
// Fed to the hash in blocks: most pieces are a few bytes.
const size_t BLOCK_BYTES = 64 * 1024;
}

XmlDigest::XmlDigest(): m_Hash( CryptHash::MD5 )
{
	m_sPending.reserve( BLOCK_BYTES + 256 );
}

void XmlDigest::Put( char cKind, std::string_view s )
{
	// The length goes before the bytes, so "ab" then "c" hashes differently from "a" then "bc".
	const uint32_t iSize = uint32_t( s.size() );
	m_sPending += cKind;
	m_sPending.append( reinterpret_cast<const char *>( &iSize ), sizeof( iSize ) );
	m_sPending.append( s.data(), s.size() );
	if( m_sPending.size() >= BLOCK_BYTES )
	{
		m_Hash.Update( m_sPending );
		m_sPending.clear();
	}
}

void XmlDigest::StartElement( std::string_view sName ) { Put( 'S', sName ); }

void XmlDigest::Attr( std::string_view sName, std::string_view sValue )
{
	Put( 'A', sName );
	Put( '=', sValue );
}

void XmlDigest::Text( std::string_view sText ) { Put( 'T', sText ); }

void XmlDigest::EndElement() { Put( 'E', std::string_view() ); }

CStdString XmlDigest::Final()
{
	m_Hash.Update( m_sPending );
	m_sPending.clear();
	return BinaryToHex( m_Hash.Final() );
}
