#ifndef RAGE_SOUND_READER_CHAIN_H
#define RAGE_SOUND_READER_CHAIN_H

// A timeline of sounds, each placed at an offset with a pan, mixed into one
// stream (the keysound track: the music plus one sound per keysound note).

#include "sound/RageSoundReader.h"
#include <map>
#include <vector>

class RageSoundReader_Chain: public SoundReader
{
public:
	RageSoundReader_Chain();
	~RageSoundReader_Chain();

	// Rate used when the sounds disagree; set before Finish.
	void SetPreferredSampleRate( int iSampleRate ) { m_iPreferredSampleRate = iSampleRate; }
	// False (with a warning) when the file cannot be opened or the offset is
	// beyond what the timeline holds; nothing is added.
	bool AddSound( const CStdString &sPath, float fOffsetSecs, float fPan );
	// Once, after the last AddSound and before reading.
	void Finish();

	int GetLength() const { return GetLengthInternal( false ); }
	int GetLength_Fast() const { return GetLengthInternal( true ); }
	int SetPosition_Accurate( int iMS );
	int SetPosition_Fast( int iMS ) { return SetPosition_Accurate( iMS ); }
	int Read( char *pBuf, unsigned iLen );
	// A new chain at its start over copies of the loaded readers; null (with
	// an error text) before Finish or when a reader cannot be copied.
	SoundReader *Copy() const;
	int GetSampleRate() const { return m_iActualSampleRate; }
	unsigned GetNumChannels() const { return m_iChannels; }
	bool IsStreamingFromDisk() const;

private:
	struct ChainedSound
	{
		// Lower case: the key of its loaded reader.
		CStdString sPath;
		int iOffsetMS;
		float fPan;
	};
	struct ActiveChainedSound
	{
		SoundReader *pSound;
		float fPan;
	};

	int64_t GetStartFrame( const ChainedSound &s ) const { return int64_t( s.iOffsetMS ) * m_iActualSampleRate / 1000; }
	int GetLengthInternal( bool bFast ) const;
	int ActivateSound( const ChainedSound &s );
	void ReleaseSound( unsigned n );
	void ReleaseAllSounds();
	unsigned FindNextSound() const;
	int ReadBlock( int16_t *pBuffer, int iFrames );

	int m_iPreferredSampleRate;
	int m_iActualSampleRate;
	unsigned m_iChannels;
	std::map<CStdString, SoundReader *> m_LoadedReaders;
	std::vector<ChainedSound> m_Sounds;
	int64_t m_iCurrentFrame;
	unsigned m_iNextSound;
	std::vector<ActiveChainedSound> m_ActiveSounds;
};

#endif
