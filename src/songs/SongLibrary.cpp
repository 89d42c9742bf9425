/*
 * Answers questions about songs and groups without tying the asker to where the songs come from.
 * Get returns the installed library, or a shared empty one while the pointer is null, so its
 * callers need no null test. SongListLibrary scans its song and group lists from the front, and
 * its single-result lookups return the first match; AddSong keeps the group list in step with the
 * songs.
 */
#include "core/global.h"
#include "songs/SongLibrary.h"
#include "core/RageUtil.h"
#include "songs/Song.h"

namespace
{
class EmptySongLibrary: public SongLibrary
{
public:
	Song *FindSong( const CStdString &, const CStdString & ) const override { return nullptr; }
	bool DoesSongGroupExist( const CStdString & ) const override { return false; }
	const std::vector<Song *> &GetAllSongs() const override { return m_vpNone; }
	void GetSongsOfGroup( const CStdString &, std::vector<Song *> &out ) const override { out.clear(); }
	void GetMachineBestSongs( std::vector<Song *> &out ) const override { out.clear(); }
	CStdString GetSongGroupBannerPath( const CStdString & ) const override { return CStdString(); }
	CStdString ShortenGroupName( const CStdString &sGroup ) const override { return sGroup; }

private:
	std::vector<Song *> m_vpNone;
};

const EmptySongLibrary g_EmptyLibrary;
const SongLibrary *g_pLibrary = nullptr;
}

void SongLibrary::SetLibrary( const SongLibrary *pLibrary )
{
	// Only the pointer is kept, so the library must stay alive until another one, or null, is
	// installed.
	g_pLibrary = pLibrary;
}

const SongLibrary &SongLibrary::Get()
{
	return g_pLibrary ? *g_pLibrary : g_EmptyLibrary;
}

Song *SongLibrary::FindSongByPath( const CStdString &sPath ) const
{
	CStdString s = sPath;
	s.Replace( "\\", "/" );
	std::vector<CStdString> asBits;
	SplitString( s, "/", asBits, true );
	// One part means no group was given, and FindSong gets an empty one: "Tune/" searches for Tune
	// alone, "Pop\Tune" for Tune within Pop.
	if( asBits.size() == 1 )
		return FindSong( CStdString(), asBits[0] );
	if( asBits.size() == 2 )
		return FindSong( asBits[0], asBits[1] );
	return nullptr;
}

int SongLibrary::GetNumStagesForSong( const Song *pSong )
{
	ASSERT_M( pSong != nullptr, "pSong" );
	if( pSong->IsMarathon() )
		return 3;
	if( pSong->IsLong() )
		return 2;
	return 1;
}

void SongListLibrary::AddSong( Song *pSong )
{
	m_vpSongs.push_back( pSong );
	for( const auto &g: m_Groups )
		if( g.first == pSong->m_sGroupName )
			return;
	m_Groups.emplace_back( pSong->m_sGroupName, CStdString() );
}

void SongListLibrary::SetGroupBannerPath( const CStdString &sGroup, const CStdString &sPath )
{
	for( auto &g: m_Groups )
		if( g.first == sGroup )
		{
			g.second = sPath;
			return;
		}
	// A banner may be set before the group's first song. AddSong then finds this entry and leaves
	// the banner alone, but until then the group exists without songs.
	m_Groups.emplace_back( sGroup, sPath );
}

Song *SongListLibrary::FindSong( const CStdString &sGroup, const CStdString &sFolder ) const
{
	for( Song *p: m_vpSongs )
		if( p->Matches( sGroup, sFolder ) )
			return p;
	return nullptr;
}

bool SongListLibrary::DoesSongGroupExist( const CStdString &sGroup ) const
{
	for( const auto &g: m_Groups )
		if( g.first.CompareNoCase( sGroup ) == 0 )
			return true;
	return false;
}

void SongListLibrary::GetSongsOfGroup( const CStdString &sGroup, std::vector<Song *> &out ) const
{
	out.clear();
	for( Song *p: m_vpSongs )
		if( p->m_sGroupName == sGroup )
			out.push_back( p );
}

CStdString SongListLibrary::GetSongGroupBannerPath( const CStdString &sGroup ) const
{
	for( const auto &g: m_Groups )
		if( g.first == sGroup )
			return g.second;
	return CStdString();
}
