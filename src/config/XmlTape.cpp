/*
 * Packs each recorded string into one growing buffer as a kind byte, a 32-bit length and the
 * characters, then walks that buffer in order to repeat the calls.
 */
#include "core/global.h"
#include "config/XmlTape.h"
#include <cstring>

void XmlTape::Put( Kind kind, std::string_view s )
{
	const uint32_t iSize = uint32_t( s.size() );
	m_sCalls += char( kind );
	m_sCalls.append( reinterpret_cast<const char *>( &iSize ), sizeof( iSize ) );
	m_sCalls.append( s.data(), s.size() );
}

void XmlTape::Replay( XmlSink &sink ) const
{
	size_t i = 0;
	const auto Next = [&] {
		uint32_t iSize;
		memcpy( &iSize, m_sCalls.data() + i + 1, sizeof( iSize ) );
		const std::string_view s( m_sCalls.data() + i + 1 + sizeof( iSize ), iSize );
		i += 1 + sizeof( iSize ) + iSize;
		return s;
	};
	while( i < m_sCalls.size() )
	{
		const Kind kind = Kind( m_sCalls[i] );
		const std::string_view s = Next();
		switch( kind )
		{
		case START: sink.StartElement( s ); break;
		// An attribute is two records: s holds its name, and Next moves on to its value.
		case ATTR: sink.Attr( s, Next() ); break;
		case TEXT: sink.Text( s ); break;
		case END: sink.EndElement(); break;
		}
	}
}
