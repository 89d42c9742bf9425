/*
 * Turns a song into a key that can be saved, and the key back into a song. FromSong drops one
 * leading slash and GetSongDir restores it for the lookup in ToSong, so "/Songs/A/B/" is held as
 * "Songs/A/B/".
 */
#include "core/global.h"
#include "songs/SongKey.h"
#include "config/XmlFile.h"
#include "config/XmlTreeBuilder.h"
#include "core/RageUtil.h"
#include "songs/Song.h"
#include "songs/SongManager.h"

void SongKey::FromSong( const Song *pSong )
{
	m_sDir = pSong ? pSong->GetSongDir() : CStdString();
	if( BeginsWith( m_sDir, "/" ) )
		m_sDir.erase( 0, 1 );
}

CStdString SongKey::GetSongDir() const
{
	return BeginsWith( m_sDir, "/" ) ? m_sDir : "/" + m_sDir;
}

XmlNode *SongKey::CreateNode() const { return BuildXmlNode( *this ); }

void SongKey::WriteXml( XmlSink &sink ) const
{
	StartXml( sink );
	sink.EndElement();
}

void SongKey::StartXml( XmlSink &sink ) const
{
	sink.StartElement( "Song" );
	sink.Attr( "Dir", m_sDir );
}

void SongKey::LoadFromNode( const XmlNode *pNode )
{
	ASSERT_M( pNode->m_sName == "Song", "pNode->m_sName" );
	// Cleared first, so that a reused key does not keep its old path when the attribute is
	// missing.
	m_sDir = "";
	pNode->GetAttrValue( "Dir", m_sDir );
}

Song *SongKey::ToSong() const
{
	if( !IsValid() || SONGMAN == nullptr )
		return nullptr;
	return SONGMAN->GetSongFromDir( GetSongDir() );
}
