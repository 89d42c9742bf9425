#ifndef SONG_KEY_H
#define SONG_KEY_H

// A lasting reference to a song, as profiles store it with scores: its
// folder path without the leading slash.

#include "core/global.h"

class Song;
class XmlNode;
class XmlSink;

class SongKey
{
public:
	CStdString m_sDir; // empty for no song

	void FromSong( const Song *pSong );
	bool IsValid() const { return !m_sDir.empty(); }
	CStdString ToString() const { return m_sDir; }
	// The folder as a song knows it: with its leading slash.
	CStdString GetSongDir() const;
	// The song manager's song in that folder (ignoring case), or null.
	Song *ToSong() const;

	// "Song" with the attribute "Dir".
	XmlNode *CreateNode() const;
	void WriteXml( XmlSink &sink ) const;
	// Opens the element with its attributes, for content inside; the
	// caller ends it.
	void StartXml( XmlSink &sink ) const;
	void LoadFromNode( const XmlNode *pNode );

	bool operator<( const SongKey &o ) const { return m_sDir < o.m_sDir; }
	bool operator==( const SongKey &o ) const { return m_sDir == o.m_sDir; }
	bool operator!=( const SongKey &o ) const { return !(*this == o); }
};

#endif
