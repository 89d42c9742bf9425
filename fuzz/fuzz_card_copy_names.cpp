// Names from a card song's chart through the copy plan of the music choice:
// whatever the names, a planned copy reads only from under the owner's card
// and writes one plain file directly in "/@mem/".
#include "core/global.h"
#include "core/RageUtil.h"
#include "menus/CustomSongFiles.h"
#include "songs/Song.h"

#include <cstdint>
#include <vector>

#define CHECK( cond ) do { if( !(cond) ) __builtin_trap(); } while(0)

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size )
{
	// Lines: the song folder under the card, the music file, the in-memory
	// name, the owner (1 or 2).
	std::vector<CStdString> asLines;
	SplitString( CStdString( (const char *) data, size ), "\n", asLines, false );
	asLines.resize( 4 );
	const PlayerNumber pn = asLines[3] == "2" ? PLAYER_2 : PLAYER_1;
	const CStdString sMount = pn == PLAYER_1 ? "/@mc1/" : "/@mc2/";

	Song song;
	song.m_bIsCustomSong = true;
	song.m_OwnerPlayer = pn;
	song.m_sSongDir = sMount + asLines[0];
	if( song.m_sSongDir.empty() || song.m_sSongDir.back() != '/' )
		song.m_sSongDir += '/';
	song.m_sMusicFile = asLines[1];

	CStdString sSource, sDest, sError;
	if( !CustomSongFiles::Plan( song, asLines[2], sSource, sDest, sError ) )
	{
		CHECK( BeginsWith( sError, "Error loading song: " ) );
		return 0;
	}
	CHECK( CustomSongFiles::IsUnderMountPoint( sMount, sSource ) );
	CHECK( sSource.find( "/../" ) == CStdString::npos && sSource.find( "/./" ) == CStdString::npos );
	CHECK( BeginsWith( sDest, "/@mem/" ) );
	const CStdString sName = sDest.substr( 6 );
	CHECK( !sName.empty() && sName.find( '/' ) == CStdString::npos && sName.find( ".." ) == CStdString::npos );
	CHECK( sName.find( '\\' ) == CStdString::npos && sName.find( '\0' ) == CStdString::npos );
	return 0;
}
