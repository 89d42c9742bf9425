#include "core/global.h"
#include "songs/SongKey.h"
#include "config/XmlFile.h"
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

XmlNode *SongKey::CreateNode() const
{
	XmlNode *pNode = new XmlNode( "Song" );
	pNode->AppendAttr( "Dir", m_sDir );
	return pNode;
}

void SongKey::LoadFromNode( const XmlNode *pNode )
{
	ASSERT_M( pNode->m_sName == "Song", "pNode->m_sName" );
	m_sDir = "";
	pNode->GetAttrValue( "Dir", m_sDir );
}

Song *SongKey::ToSong() const
{
	if( !IsValid() || SONGMAN == nullptr )
		return nullptr;
	return SONGMAN->GetSongFromDir( GetSongDir() );
}
