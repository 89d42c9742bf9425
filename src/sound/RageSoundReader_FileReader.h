#ifndef RAGE_SOUND_READER_FILE_READER_H
#define RAGE_SOUND_READER_FILE_READER_H

// A reader that decodes a file, and the factory that picks the decoder.

#include "sound/RageSoundReader.h"

class SoundReader_FileReader: public SoundReader
{
public:
	enum OpenResult
	{
		OPEN_OK,
		// Bytes were read but are not this format: another reader may succeed.
		OPEN_UNKNOWN_FORMAT,
		// This format but unusable, or unreadable: trying others is pointless.
		OPEN_FAILED
	};
	// Called once, on a new reader; a reader that did not open is deleted.
	virtual OpenResult Open( const CStdString &sFilename ) = 0;

	// A new opened reader owned by the caller, or null with sError set.
	static SoundReader *OpenFile( const CStdString &sFilename, CStdString &sError );

private:
	static SoundReader *TryOpenFile( const CStdString &sFilename, CStdString &sError, const CStdString &sFormat, bool &bKeepTrying );
};

#endif
