#ifndef RAGE_SOUND_READER_VORBISFILE_H
#define RAGE_SOUND_READER_VORBISFILE_H

// Ogg Vorbis through vorbisfile, fed from the engine's files. Gaps in the
// stream become silence; a stream that changes its channel count ends with
// an error.

#include "sound/RageSoundReader_FileReader.h"

typedef struct OggVorbis_File OggVorbis_File;
class RageFileBasic;

class RageSoundReader_Vorbisfile: public SoundReader_FileReader
{
public:
	RageSoundReader_Vorbisfile();
	~RageSoundReader_Vorbisfile();

	OpenResult Open( const CStdString &sFilename );
	int GetLength() const;
	int SetPosition_Accurate( int iMS ) { return SetPosition( iMS ); }
	int SetPosition_Fast( int iMS ) { return SetPosition( iMS ); }
	int Read( char *pBuf, unsigned iLen );
	SoundReader *Copy() const;
	int GetSampleRate() const;
	unsigned GetNumChannels() const { return m_iChannels; }
	bool IsStreamingFromDisk() const { return true; }

private:
	// Takes the file; it is deleted when the decoder closes (or fails to open).
	OpenResult OpenDecoder( RageFileBasic *pFile );
	int SetPosition( int iMS );

	OggVorbis_File *vf;
	bool m_bEOF;
	CStdString m_sFilename;
	// The sample position of the data handed out so far.
	int64_t m_iReadOffset;
	int m_iChannels;
};

#endif
