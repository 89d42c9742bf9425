// charttool jx: checks of the song reader and writer on a file.
#include "CoreTool.h"
#include "core/global.h"
#include "ToolHost.h"
#include "config/MsdFile.h"
#include "songs/formats/NotesLoaderJX.h"
#include "songs/formats/NotesWriterJX.h"
#include "files/RageFileManager.h"
#include "songs/Song.h"
#include "songs/SongUtil.h"
#include <cstdio>
#include <memory>

namespace
{
const char *const JX_USAGE = "jx roundtrip FILE [--cache]";

// The host file system at "/", so a path from the command line names the
// same file inside the engine.
CStdString HostPath( const std::string &sPath )
{
	if( FILEMAN == nullptr )
	{
		FILEMAN = new RageFileManager( "charttool" );
		FILEMAN->Mount( "dir", "/", "/" );
	}
	return HostAbsolutePath( sPath );
}

// Reads the file, writes it, reads that back: the two songs must be equal
// and a second write must give the same bytes.
int RoundTrip( const CStdString &sPath, bool bCache )
{
	Song first;
	if( !JXLoader::LoadFromJXFile( sPath, first, bCache ) )
		return 1;
	const CStdString sText = NotesWriterJX::GetJXText( first, bCache );

	MsdFile msd;
	msd.ReadFromString( sText, MsdFile::ESCAPES_KEPT );
	Song second;
	JXLoader::LoadFromMsd( msd, sPath, second, bCache );
	const CStdString sDifference = SongUtil::GetFirstDifference( first, second );
	if( !sDifference.empty() )
	{
		printf( "differs: %s\n", sDifference.c_str() );
		return 1;
	}
	if( NotesWriterJX::GetJXText( second, bCache ) != sText )
	{
		printf( "differs: written text\n" );
		return 1;
	}
	printf( "equal\n" );
	return 0;
}

int Jx( const std::vector<std::string> &args )
{
	if( (args.size() != 2 && args.size() != 3) || args[0] != "roundtrip" )
		return CoreToolUsage( JX_USAGE );
	const bool bCache = args.size() == 3;
	if( bCache && args[2] != "--cache" )
		return CoreToolUsage( JX_USAGE );
	return RoundTrip( HostPath( args[1] ), bCache );
}

CoreToolCommand g_Jx( "jx", JX_USAGE, Jx );
}
