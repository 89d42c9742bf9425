/*
 * Vets both ends of the copy of a card song's music into memory, working on strings alone. Plan
 * takes the source path from the song, tests it against the owner's mount point, then builds the
 * destination from the music's extension and the caller's name. The other methods are the tests it
 * chains, and the first one to fail decides the error text.
 */
#include "core/global.h"
#include "menus/CustomSongFiles.h"
#include "core/RageUtil.h"
#include "input/MemoryCardManager.h"
#include "songs/Song.h"
#include <cctype>

// The cast matters: isalnum is undefined for negative values, which a plain char can hold for
// bytes above 127.
static bool IsAlnum( char c ) { return isalnum( (unsigned char) c ) != 0; }

bool CustomSongFiles::IsUnderMountPoint( const CStdString &sMountPoint, const CStdString &sPath )
{
	// The required final slash makes the prefix end at a folder boundary; without it "/card1"
	// would also accept "/card10/a.ogg".
	if( sMountPoint.empty() || sMountPoint.back() != '/' || !BeginsWith( sPath, sMountPoint ) || sPath.size() == sMountPoint.size() )
		return false;
	const CStdString sRest = sPath.substr( sMountPoint.size() );
	if( sRest.find( '\\' ) != CStdString::npos || sRest.find( '\0' ) != CStdString::npos )
		return false;
	std::vector<CStdString> asParts;
	// Empty parts are kept, so "a//b" is caught below.
	split( sRest, "/", asParts, false );
	for( const CStdString &s: asParts )
		if( s.empty() || s == "." || s == ".." )
			return false;
	return true;
}

bool CustomSongFiles::MusicExtension( const CStdString &sMusicFile, CStdString &sExt )
{
	if( sMusicFile.size() < 4 )
		return false;
	// "song.ogg" gives ".ogg", while "a.gz" fails because its last three characters include the
	// dot.
	const CStdString sLast = sMusicFile.substr( sMusicFile.size() - 3 );
	for( char c: sLast )
		if( !IsAlnum( c ) )
			return false;
	sExt = "." + sLast;
	return true;
}

bool CustomSongFiles::MemoryPath( const CStdString &sName, const CStdString &sExt, CStdString &sOut )
{
	if( sName.empty() || sExt.size() != 4 || sExt[0] != '.' )
		return false;
	for( char c: sName + sExt.substr( 1 ) )
		if( !IsAlnum( c ) )
			return false;
	sOut = "/@mem/" + sName + sExt;
	return true;
}

bool CustomSongFiles::Plan( const Song &song, const CStdString &sName, CStdString &sSource, CStdString &sDest, CStdString &sError )
{
	const PlayerNumber pn = song.m_OwnerPlayer;
	sSource = song.GetMusicPath();
	CStdString sExt;
	// The player is checked first because the next test uses pn to look up a mount point. sSource
	// is already set, even when the result is false.
	if( pn != PLAYER_1 && pn != PLAYER_2 )
		sError = "Error loading song: the song belongs to no player's card";
	else if( !IsUnderMountPoint( MemoryCardManager::MountPoint( pn ), sSource ) )
		sError = ssprintf( "Error loading song: the music \"%s\" is not on the player's card", song.m_sMusicFile.c_str() );
	else if( !MusicExtension( song.m_sMusicFile, sExt ) || !MemoryPath( sName, sExt, sDest ) )
		sError = ssprintf( "Error loading song: the music \"%s\" has no usable extension", song.m_sMusicFile.c_str() );
	else
		return true;
	return false;
}
