#ifndef RAGE_SOUND_READER_H
#define RAGE_SOUND_READER_H

// A source of decoded audio: interleaved signed 16-bit samples, one or two
// channels, at the reader's own rate. Failures return -1 (or false) and leave
// a text in the reader.

#include "core/global.h"

class SoundReader
{
public:
	SoundReader() {}
	SoundReader( const SoundReader &cpy ): m_sError( cpy.m_sError ) {}
	SoundReader &operator=( const SoundReader & ) = delete;

	// Length of the whole stream in ms; -1 on error. Does not move the position.
	virtual int GetLength() const = 0;
	// May estimate; -1 when that is not cheap.
	virtual int GetLength_Fast() const { return GetLength(); }

	// -1 on error; 0 when the position is at or beyond the end (the reader is
	// left at its end); otherwise the position reached in ms.
	virtual int SetPosition_Accurate( int iMS ) = 0;
	virtual int SetPosition_Fast( int iMS ) { return SetPosition_Accurate( iMS ); }

	// Bytes stored (whole samples), 0 at the end, -1 on error.
	virtual int Read( char *pBuf, unsigned iLen ) = 0;

	virtual ~SoundReader() {}
	// A new reader over the same source, owned by the caller; null (with an
	// error text here) when the source cannot be opened again.
	virtual SoundReader *Copy() const = 0;
	virtual int GetSampleRate() const = 0;
	virtual unsigned GetNumChannels() const { return 2; }
	virtual bool IsStreamingFromDisk() const = 0;
	virtual bool SetProperty( const CStdString &sProperty, float fValue ) { return false; }

	const CStdString &GetError() const { return m_sError; }

protected:
	// Returns false, so a reader can fail and explain in one statement.
	bool SetError( const CStdString &sError ) const { m_sError = sError; return false; }

private:
	// Length queries are const but may fail and explain.
	mutable CStdString m_sError;
};

#endif
