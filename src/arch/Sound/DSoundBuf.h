#ifndef DSOUND_BUF_H
#define DSOUND_BUF_H

// One looping buffer kept filled a write-ahead distance in front of its play
// cursor, widening the write-ahead after an underrun and giving it back as
// the extra data plays.

#include "core/global.h"
#include <cstdint>
#include <mutex>
#include <vector>

class DSound;
class AlsaSoundBuffer;

class DSoundBuf
{
public:
	DSoundBuf();
	~DSoundBuf();
	DSoundBuf( const DSoundBuf & ) = delete;
	DSoundBuf &operator=( const DSoundBuf & ) = delete;

	// iSampleRate -1: 44100, adjustable. "" on success.
	CStdString Init( DSound &ds, bool bHardware, int iChannels, int iSampleRate, int iSampleBits, int iWriteAheadFrames );
	// False when the device refuses the rate.
	bool SetSampleRate( int iHz );
	int GetSampleRate() const { return m_iSampleRate; }
	void SetVolume( float fVolume );
	void Play();
	void Stop();
	bool IsPlaying() const { return m_bPlaying; }
	// The frame being heard; never goes back. Any thread.
	int64_t GetPosition() const;
	int64_t GetFramesWritten() const;
	int GetWriteAheadFrames() const { return m_iWriteAhead / FrameBytes(); }

	// Room for at least iChunkFrames: the buffer to fill and its size.
	bool get_output_buf( char **pBuffer, unsigned *piBytes, int iChunkFrames );
	void release_output_buf( char *pBuffer, unsigned iBytes );

private:
	int FrameBytes() const { return m_iChannels * m_iSampleBits / 8; }
	CStdString History() const;
	bool Contains( int iStart, int iEnd, int iPos ) const;

	AlsaSoundBuffer *m_pBuffer;
	int m_iChannels, m_iSampleRate, m_iSampleBits;
	int m_iWriteAhead;
	int m_iVolume;
	int m_iBufferSize;
	int m_iWriteCursor;
	int m_iBufferBytesFilled;
	int m_iExtraWriteahead;
	int64_t m_iFramesWritten;
	mutable int64_t m_iLastPosition;
	bool m_bPlaying;
	bool m_bBufferLocked;
	void *m_pLocked[2];
	int m_iLocked[2];
	std::vector<char> m_Staging;
	int m_iHistory[4][2];
	// The write cursor and the frames written change together; the
	// position is read from other threads.
	mutable std::mutex m_PositionLock;
};

#endif
