/*
 * Chooses which driver plays a movie file. Create logs the codec tags found in the file, then
 * walks a comma-separated list of driver names, constructing each named driver and calling its
 * Init until one returns an empty error string. A driver that fails is deleted before the next is
 * tried. A static object gives the texture manager its way into Create during static
 * initialisation, so no caller has to register anything.
 */
#include "arch/MovieTexture/MovieTexture.h"
#include "arch/MovieTexture/MovieTexture_FFMpeg.h"
#include "arch/MovieTexture/MovieTexture_Null.h"
#include "display/RageTextureManager.h"
#include "files/RageFile.h"
#include "config/Preference.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"

namespace
{
Preference<CStdString> g_sMovieDrivers( "MovieDrivers", "" );

// What the container says about the codec: the AVI stream header's handler
// and type, or "MPEG" for MPEG files (which are not opened for it).
void LogCodecNames( const CStdString &sPath )
{
	CStdString sExt = GetExtension( sPath );
	sExt.MakeLower();
	CStdString sHandler, sType;
	if( sExt == "mpg" || sExt == "mpeg" || sExt == "mpv" || sExt == "mpe" )
		sHandler = sType = "MPEG";
	else
	{
		RageFile f;
		const char *szError = nullptr;
		char szHandler[4], szType[4];
		if( !f.Open( sPath, RageFile::READ ) )
			szError = "Could not open file.";
		else if( f.Seek( 112 ) != 112 )
			szError = "Could not seek.";
		else if( f.Read( szHandler, 4 ) != 4 )
			szError = "Could not read.";
		else if( f.Seek( 188 ) != 188 )
			szError = "Could not seek.";
		else if( f.Read( szType, 4 ) != 4 )
			szError = "Could not read.";
		// A failed read costs only the log line; Create goes on to the drivers regardless.
		if( szError )
		{
			LOG->Warn( "Error reading %s: %s", sPath.c_str(), szError );
			return;
		}
		for( int i = 0; i < 4; ++i )
		{
			// Control characters become '?' to keep the log readable. Where char is signed, bytes
			// from 0x80 up are negative and are replaced too.
			sHandler += (szHandler[i] < 32 || szHandler[i] == 127) ? '?' : szHandler[i];
			sType += (szType[i] < 32 || szType[i] == 127) ? '?' : szType[i];
		}
	}
	LOG->Trace( "Movie %s has handler '%s', type '%s'", sPath.c_str(), sHandler.c_str(), sType.c_str() );
}

RageTexture *CreateForManager( const RageTextureID &id )
{
	return MovieTexture::Create( id );
}

struct RegisterFactory
{
	RegisterFactory() { RageTextureManager::SetMovieFactory( CreateForManager ); }
} g_RegisterFactory;
}

RageMovieTexture *MovieTexture::Create( const RageTextureID &id )
{
	LogCodecNames( id.filename );

	CStdString sDrivers = g_sMovieDrivers.Get();
	if( sDrivers.empty() )
		sDrivers = "FFMpeg,Null";
	std::vector<CStdString> asDriversToTry;
	split( sDrivers, ",", asDriversToTry, true );
	ASSERT_M( asDriversToTry.size() != 0, "DriversToTry.size() != 0" );

	for( const CStdString &sDriver : asDriversToTry )
	{
		LOG->Trace( "Initializing driver: %s", sDriver.c_str() );
		RageMovieTexture *pRet = nullptr;
		if( sDriver.CompareNoCase( "FFMpeg" ) == 0 )
			pRet = new MovieTexture_FFMpeg( id );
		else if( sDriver.CompareNoCase( "Null" ) == 0 )
			pRet = new MovieTexture_Null( id );
		else
		{
			// An unknown name is skipped rather than fatal, so the rest of the list still gets its
			// turn.
			LOG->Warn( "Unknown movie driver name: %s", sDriver.c_str() );
			continue;
		}

		const CStdString sError = pRet->Init();
		if( !sError.empty() )
		{
			LOG->Info( "Couldn't load driver %s: %s", sDriver.c_str(), sError.c_str() );
			delete pRet;
			continue;
		}
		LOG->Trace( "Created movie texture \"%s\" with driver \"%s\"", id.filename.c_str(), sDriver.c_str() );
		return pRet;
	}

	// A movie is never worth ending the program over: show a blank one.
	LOG->Warn( "Couldn't create a movie texture" );
	// Init is not called on this one: its constructor has already made the texture.
	return new MovieTexture_Null( id );
}
