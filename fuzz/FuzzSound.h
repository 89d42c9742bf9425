#ifndef FUZZ_SOUND_H
#define FUZZ_SOUND_H

// Feeds one input to the sound-reader factory as a file with the given
// extension, then reads, seeks and copies whatever reader comes back.

#include "core/global.h"
#include "files/RageFileManager.h"
#include "sound/RageSoundReader_FileReader.h"
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace FuzzSound
{
// The input file's engine path; its host folder is mounted once.
inline CStdString InputFile( const char *szExt, std::string &sHostPath )
{
	static std::string s_sHostDir;
	if( s_sHostDir.empty() )
	{
		char szTemplate[] = "/tmp/fuzz-sound-XXXXXX";
		if( mkdtemp( szTemplate ) == nullptr )
			abort();
		s_sHostDir = szTemplate;
		if( FILEMAN == nullptr )
			FILEMAN = new RageFileManager( "fuzz" );
		// Present before the mount, so the driver's listing holds it.
		for( const char *szE: { "wav", "mp3", "ogg" } )
			fclose( fopen( (s_sHostDir + "/in." + szE).c_str(), "wb" ) );
		FILEMAN->Mount( "dir", s_sHostDir, "/fuzzsound" );
	}
	sHostPath = s_sHostDir + "/in." + szExt;
	return CStdString( "/fuzzsound/in." ) + szExt;
}

// Reads at most iMaxBytes; false on a read error.
inline bool ReadSome( SoundReader *p, int iMaxBytes )
{
	std::vector<char> buf( 4096 );
	for( int iTotal = 0; iTotal < iMaxBytes; )
	{
		const int iGot = p->Read( buf.data(), buf.size() );
		if( iGot <= 0 )
			return iGot == 0;
		iTotal += iGot;
	}
	return true;
}

inline int Run( const uint8_t *pData, size_t iSize, const char *szExt )
{
	std::string sHostPath;
	const CStdString sPath = InputFile( szExt, sHostPath );
	FILE *f = fopen( sHostPath.c_str(), "wb" );
	if( f == nullptr )
		abort();
	fwrite( pData, 1, iSize, f );
	fclose( f );

	CStdString sError;
	std::unique_ptr<SoundReader> p( SoundReader_FileReader::OpenFile( sPath, sError ) );
	if( !p )
		return 0;

	// Bounded, so a long stream in a small input cannot stall the fuzzer.
	const int MAX_BYTES = 1 << 20;
	const int iLength = p->GetLength_Fast();
	ReadSome( p.get(), MAX_BYTES );
	for( int iMS: { 0, 7, iLength / 2, iLength + 1000 } )
	{
		p->SetPosition_Fast( iMS );
		ReadSome( p.get(), 16384 );
		p->SetPosition_Accurate( iMS );
		ReadSome( p.get(), 16384 );
	}
	std::unique_ptr<SoundReader> pCopy( p->Copy() );
	if( pCopy )
		ReadSome( pCopy.get(), 16384 );
	p->GetLength();
	return 0;
}
}

#endif
