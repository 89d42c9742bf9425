// The zip driver on arbitrary bytes: loading either fails with a text or
// gives entries that can all be listed and read to their end.
#include "core/global.h"
#include "files/RageFile.h"
#include "files/RageFileDriverMem.h"
#include "files/RageFileDriverZip.h"

#include <cstdint>
#include <memory>

#define CHECK( cond ) do { if( !(cond) ) __builtin_trap(); } while(0)

static void ReadAll( RageFileDriverZip &zip, const CStdString &sDir, int iDepth )
{
	std::vector<CStdString> asNames;
	// The root already ends in a slash, so only other folders get one added.
	zip.GetDirListing( sDir, "*", asNames, false, sDir == "/" ? "/" : sDir + "/" );
	for( const CStdString &sPath: asNames )
	{
		const FileType type = zip.GetFileType( sPath );
		CHECK( type != TYPE_NONE );
		if( type == TYPE_DIR )
		{
			// Bounds the recursion: with "/" at depth 0, folders are listed down to depth 8 and
			// skipped below that.
			if( iDepth < 8 )
				ReadAll( zip, sPath, iDepth + 1 );
			continue;
		}
		int iError = 0;
		std::unique_ptr<RageFileBasic> pFile( zip.Open( sPath, RageFile::READ, iError ) );
		if( pFile == nullptr )
		{
			// An entry may refuse to open, but it must then say why.
			CHECK( iError != 0 );
			continue;
		}
		char buf[4096];
		int iTotal = 0, iGot;
		while( (iGot = pFile->Read( buf, sizeof(buf) )) > 0 )
			iTotal += iGot;
		CHECK( iTotal <= pFile->GetFileSize() );
		// The loop ends on 0 or on a negative result, and a failure must leave a text.
		CHECK( iGot == 0 || !pFile->GetError().empty() );
		// Going back after the end exercises rewinding; the results are ignored.
		pFile->Seek( 1 );
		pFile->Read( buf, 1 );
	}
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
	RageFileDriverMem mem;
	int iError = 0;
	{
		// The inner scope destroys the write handle before the file is opened for reading.
		std::unique_ptr<RageFileBasic> pOut( mem.Open( "/in.zip", RageFile::WRITE, iError ) );
		pOut->Write( pData, iSize );
	}
	// Declared before zip, so it is destroyed after the driver that was given its raw pointer.
	std::unique_ptr<RageFileBasic> pIn( mem.Open( "/in.zip", RageFile::READ, iError ) );
	RageFileDriverZip zip;
	if( !zip.Load( pIn.get() ) )
	{
		CHECK( !zip.GetError().empty() );
		return 0;
	}
	ReadAll( zip, "/", 0 );
	return 0;
}
