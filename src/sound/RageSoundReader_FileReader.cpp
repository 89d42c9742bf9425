/*
 * Finds the decoder that can open a sound file. OpenFile checks that the file can be read, tries
 * the format named by the extension, then the remaining ones, until one opens or one fails for a
 * reason other than an unknown format. The caller owns the reader returned; on null, sError says
 * why.
 */
#include "core/global.h"
#include "sound/RageSoundReader_FileReader.h"
#include "sound/RageSoundReader_WAV.h"
#include "sound/RageSoundReader_MP3.h"
#include "sound/RageSoundReader_Vorbisfile.h"
#include "files/RageFile.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include <set>

SoundReader *SoundReader_FileReader::TryOpenFile( const CStdString &sFilename, CStdString &sError, const CStdString &sFormat, bool &bKeepTrying )
{
	SoundReader_FileReader *pReader = nullptr;
	if( !sFormat.CompareNoCase( "wav" ) )
		pReader = new RageSoundReader_WAV;
	else if( !sFormat.CompareNoCase( "mp3" ) )
		pReader = new RageSoundReader_MP3;
	else if( !sFormat.CompareNoCase( "ogg" ) )
		pReader = new RageSoundReader_Vorbisfile;
	// No reader has this format name: sError and bKeepTrying stay as they were.
	if( pReader == nullptr )
		return nullptr;

	const OpenResult ret = pReader->Open( sFilename );
	if( ret == OPEN_OK )
		return pReader;

	// Taken before the reader that holds it is deleted.
	const CStdString sReaderError = pReader->GetError();
	delete pReader;
	if( LOG )
		LOG->Trace( "Format %s failed: %s", sFormat.c_str(), sReaderError.c_str() );

	if( ret == OPEN_UNKNOWN_FORMAT )
	{
		bKeepTrying = true;
		sError = "Unknown file format";
	}
	else
	{
		// The file failed for a more specific reason, so the search ends and this decoder's own
		// message is kept.
		bKeepTrying = false;
		sError = sReaderError;
	}
	return nullptr;
}

SoundReader *SoundReader_FileReader::OpenFile( const CStdString &sFilename, CStdString &sError )
{
	{
		// An unreadable file is reported as such; no decoder need look at it.
		RageFile f;
		if( !f.Open( sFilename ) )
		{
			sError = f.GetError();
			return nullptr;
		}
	}

	std::set<CStdString> asFormats { "ogg", "mp3", "wav" };

	CStdString sFormat = GetExtension( sFilename );
	sFormat.MakeLower();
	sError = "";
	bool bKeepTrying = true;

	if( asFormats.find( sFormat ) != asFormats.end() )
	{
		SoundReader *pReader = TryOpenFile( sFilename, sError, sFormat, bKeepTrying );
		if( pReader != nullptr )
			return pReader;
		asFormats.erase( sFormat );
	}

	// For a file named .mp3 this tries ogg, then wav, in the set's sorted order; success here
	// means the extension was wrong or unknown.
	for( std::set<CStdString>::const_iterator it = asFormats.begin(); bKeepTrying && it != asFormats.end(); ++it )
	{
		SoundReader *pReader = TryOpenFile( sFilename, sError, *it, bKeepTrying );
		if( pReader != nullptr )
		{
			if( LOG )
				LOG->Warn( "File \"%s\" is really %s", sFilename.c_str(), it->c_str() );
			return pReader;
		}
	}

	return nullptr;
}
