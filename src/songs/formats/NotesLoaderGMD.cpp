/*
 * Loads a ".gmd" song by rewriting its charts in memory to the row-per-line form and handing the
 * result to the reader inherited from JXLoader, so that tags and charts of both formats pass
 * through one parser.
 */
#include "core/global.h"
#include "songs/formats/NotesLoaderGMD.h"
#include "config/MsdFile.h"
#include "songs/formats/NotesWriterGMD.h"
#include "files/RageFileManager.h"
#include "core/RageLog.h"
#include "songs/Song.h"

static NotesLoader *CreateGMDLoader() { return new GMDLoader; }
static NotesLoader::Registration g_RegisterGMD( 4, CreateGMDLoader );

void GMDLoader::GetApplicableFiles( const CStdString &sDir, std::vector<CStdString> &asOut )
{
	GetDirListing( sDir + "*.gmd", asOut, false, true );
}

bool GMDLoader::LoadFromDir( const CStdString &sDir, Song &out )
{
	std::vector<CStdString> asFiles;
	GetApplicableFiles( sDir, asFiles );
	CStdString sFile;
	if( !GetOnlyFile( sDir, asFiles, sFile ) )
		return false;
	return LoadFromGMDFile( sFile, out );
}

bool GMDLoader::LoadFromGMDFile( const CStdString &sPath, Song &out )
{
	MsdFile msd;
	if( !msd.ReadFile( sPath, MsdFile::ESCAPES_KEPT ) )
	{
		if( LOG )
			LOG->Warn( "Song file '%s' couldn't be opened: %s", sPath.c_str(), msd.GetError().c_str() );
		return false;
	}
	// Segmented charts back to the row-per-line text the JX reader takes.
	MsdFile normal;
	// Both reads keep escapes, because the JX reader must see which separators are escaped before
	// it unescapes. Warnings still name sPath, the file on disk.
	normal.ReadFromString( NotesWriterGMD::RewriteCharts( msd, NotesWriterGMD::FORM_NORMAL ), MsdFile::ESCAPES_KEPT );
	LoadFromMsd( normal, sPath, out, false );
	return true;
}
