#ifndef RAGE_SOUND_READER_MP3_H
#define RAGE_SOUND_READER_MP3_H

// MPEG audio through libmad: always interleaved stereo at the stream's rate
// (mono streams are doubled), streamed from disk.

#include "sound/RageSoundReader_FileReader.h"
#include "files/RageFile.h"

struct madlib_t;

class RageSoundReader_MP3: public SoundReader_FileReader
{
public:
	RageSoundReader_MP3();
	~RageSoundReader_MP3();

	OpenResult Open( const CStdString &sFilename );
	int GetLength() const { return GetLengthInternal( false ); }
	int GetLength_Fast() const { return GetLengthInternal( true ); }
	int SetPosition_Accurate( int iMS );
	int SetPosition_Fast( int iMS );
	int Read( char *pBuf, unsigned iLen );
	SoundReader *Copy() const;
	int GetSampleRate() const { return SampleRate; }
	unsigned GetNumChannels() const { return 2; }
	bool IsStreamingFromDisk() const { return true; }

private:
	int SampleRate;
	// Channels of the first audio frame; frames with another count are silent.
	int Channels;
	CStdString m_sFilename;
	RageFile m_File;
	madlib_t *mad;

	int fill_buffer();
	int do_mad_frame_decode( bool bHeadersOnly = false );
	bool handle_first_frame();
	void fill_frame_index_cache();
	void synth_output();
	int get_this_frame_byte() const;
	int bytes_per_ms() const;
	void MADLIB_rewind();
	void seek_stream_to_byte( int iByte );
	int SetPosition_xing( int iMS );
	bool seek_to_table_entry( int iEntry );
	int SetPosition_estimate( int iMS );
	int GetLengthInternal( bool bFast ) const;
	int GetLengthConst( bool bFast );
};

#endif
