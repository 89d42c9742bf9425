/*
 * Holds the value types for a song's background changes and the searches that find the files they
 * name. Each search fills two parallel lists, paths and display names, where entry i of one
 * belongs to entry i of the other. The effect, transition, song and animation searches differ only
 * in the masks and flags they hand to ListWithNames. Random movies have their own search, which
 * falls back from a named file to the group's folder and then to the common one, filtered by the
 * genre mapping if there is one.
 */
#include "core/global.h"
#include "songs/BackgroundChange.h"
#include "config/IniFile.h"
#include "config/XmlFile.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "files/RageFileManager.h"
#include "songs/Song.h"
#include <algorithm>
#include <tuple>

// The folder names must keep their closing slash: masks are made by plain concatenation, and
// GetGlobalRandomMovies cuts this same text off its paths.
const CStdString BACKGROUND_EFFECTS_FOLDER = "BackgroundEffects/";
const CStdString BACKGROUND_TRANSITIONS_FOLDER = "BackgroundTransitions/";
const CStdString BG_ANIMATIONS_FOLDER = "BGAnimations/";
const CStdString RANDOM_MOVIES_FOLDER = "RandomMovies/";
const CStdString RANDOM_BACKGROUND_NAME = "-random-";
const CStdString NO_SONG_BACKGROUND_NAME = "-nosongbg-";
const CStdString SONG_BACKGROUND_NAME = "songbackground";
const CStdString EFFECT_UPPER_LEFT = "UpperLeft";
const CStdString EFFECT_CENTERED = "Centered";
const CStdString EFFECT_STRETCH_NORMAL = "StretchNormal";
const CStdString EFFECT_STRETCH_NO_LOOP = "StretchNoLoop";
const CStdString EFFECT_STRETCH_REWIND = "StretchRewind";
const CStdString TRANSITION_CROSS_FADE = "CrossFade";

// Equality and order both come from this one list, so they cannot disagree; a new field of the
// definition has to be added here to count in either. The tuple holds references into d and must
// not outlive it.
static std::tuple<const std::string &, const std::string &, const std::string &, const std::string &, const std::string &>
	Fields( const BackgroundDef &d )
{
	return std::tie( d.m_sEffect, d.m_sFile1, d.m_sFile2, d.m_sColor1, d.m_sColor2 );
}

bool BackgroundDef::operator==( const BackgroundDef &other ) const { return Fields( *this ) == Fields( other ); }
bool BackgroundDef::operator<( const BackgroundDef &other ) const { return Fields( *this ) < Fields( other ); }

// The caller receives a node made with new and has to free it or hand it on. Empty fields are left
// out, so a definition with just a first file gives a node with the single attribute File1.
XmlNode *BackgroundDef::CreateNode() const
{
	XmlNode *pNode = new XmlNode( "BackgroundDef" );
	const std::pair<const char *, const CStdString *> aAttrs[] = {
		{ "Effect", &m_sEffect }, { "File1", &m_sFile1 }, { "File2", &m_sFile2 },
		{ "Color1", &m_sColor1 }, { "Color2", &m_sColor2 } };
	for( const auto &a : aAttrs )
		if( !a.second->empty() )
			pNode->AppendAttr( a.first, *a.second );
	return pNode;
}

// The transition belongs to the change and not to m_def, so two changes can share an equal
// definition and still differ. The definition's colours are not set here.
BackgroundChange::BackgroundChange( float fStartBeat, const CStdString &sFile1, const CStdString &sFile2,
	float fRate, const CStdString &sEffect, const CStdString &sTransition ):
	m_fStartBeat( fStartBeat ), m_fRate( fRate ), m_sTransition( sTransition )
{
	m_def.m_sFile1 = sFile1;
	m_def.m_sFile2 = sFile2;
	m_def.m_sEffect = sEffect;
}

bool BackgroundChange::operator==( const BackgroundChange &other ) const
{
	return m_def == other.m_def && m_fStartBeat == other.m_fStartBeat &&
		m_fRate == other.m_fRate && m_sTransition == other.m_sTransition;
}

void SortBackgroundChanges( std::vector<BackgroundChange> &vChanges )
{
	// Stable, so changes on the same beat keep the order they had: beats 8, 4, 4 become the first
	// 4, the second 4, then 8.
	std::stable_sort( vChanges.begin(), vChanges.end(),
		[]( const BackgroundChange &a, const BackgroundChange &b ) { return a.m_fStartBeat < b.m_fStartBeat; } );
}

static void StripToNames( const std::vector<CStdString> &vsPaths, std::vector<CStdString> &vsNamesOut, bool bWithoutExtension )
{
	for( const CStdString &sPath : vsPaths )
		vsNamesOut.push_back( bWithoutExtension ? GetFileNameWithoutExtension( sPath ) : Basename( sPath ) );
}

static void ListWithNames( const std::vector<CStdString> &vsMasks, bool bOnlyDirs, bool bWithoutExtension,
	std::vector<CStdString> &vsPathsOut, std::vector<CStdString> &vsNamesOut )
{
	// Cleared once, ahead of the loop, because the listings of all masks gather in the same
	// vector. The names are made from the finished list, which keeps the two in step.
	vsPathsOut.clear();
	vsNamesOut.clear();
	for( const CStdString &sMask : vsMasks )
		GetDirListing( sMask, vsPathsOut, bOnlyDirs, true );
	StripToNames( vsPathsOut, vsNamesOut, bWithoutExtension );
}

void GetBackgroundEffects( const CStdString &sName, std::vector<CStdString> &vsPathsOut, std::vector<CStdString> &vsNamesOut )
{
	ListWithNames( { BACKGROUND_EFFECTS_FOLDER + (sName.empty() ? CStdString( "*" ) : sName) + ".xml" }, false, true, vsPathsOut, vsNamesOut );
}

void GetBackgroundTransitions( const CStdString &sName, std::vector<CStdString> &vsPathsOut, std::vector<CStdString> &vsNamesOut )
{
	ListWithNames( { BACKGROUND_TRANSITIONS_FOLDER + (sName.empty() ? CStdString( "*" ) : sName) + ".xml" }, false, true, vsPathsOut, vsNamesOut );
}

// A given match replaces the default masks altogether, extensions included: GetSongMovies with
// "intro.avi" looks for just that file in the song's folder. pSong must not be null.
static std::vector<CStdString> SongMasks( const Song *pSong, const CStdString &sMatch, std::initializer_list<const char *> defaults )
{
	std::vector<CStdString> v;
	if( !sMatch.empty() )
		v.push_back( pSong->GetSongDir() + sMatch );
	else
		for( const char *sz : defaults )
			v.push_back( pSong->GetSongDir() + sz );
	return v;
}

void GetSongBGAnimations( const Song *pSong, const CStdString &sMatch, std::vector<CStdString> &vsPathsOut, std::vector<CStdString> &vsNamesOut )
{
	ListWithNames( SongMasks( pSong, sMatch, { "*" } ), true, false, vsPathsOut, vsNamesOut );
}

void GetSongMovies( const Song *pSong, const CStdString &sMatch, std::vector<CStdString> &vsPathsOut, std::vector<CStdString> &vsNamesOut )
{
	ListWithNames( SongMasks( pSong, sMatch, { "*.avi", "*.mpg", "*.mpeg" } ), false, false, vsPathsOut, vsNamesOut );
}

void GetSongBitmaps( const Song *pSong, const CStdString &sMatch, std::vector<CStdString> &vsPathsOut, std::vector<CStdString> &vsNamesOut )
{
	ListWithNames( SongMasks( pSong, sMatch, { "*.png", "*.jpg", "*.gif", "*.bmp" } ), false, false, vsPathsOut, vsNamesOut );
}

// The match is a prefix: "Sky" finds both "Sky" and "Skyline", and an empty one lists every
// folder.
void GetGlobalBGAnimations( const CStdString &sMatch, std::vector<CStdString> &vsPathsOut, std::vector<CStdString> &vsNamesOut )
{
	ListWithNames( { BG_ANIMATIONS_FOLDER + sMatch + "*" }, true, false, vsPathsOut, vsNamesOut );
}

static void Warn( const CStdString &s )
{
	if( LOG )
		LOG->Warn( "%s", s.c_str() );
}

// Finds the whitelist in two steps: GenreToSection turns the song's genre into a section name, and
// the attribute names of that section are the movie file names; their values are not read. Each
// failure leaves the set empty, which GetGlobalRandomMovies takes as no filter.
void GetMappedMovieNames( const CStdString &sFolder, const Song *pSong, std::set<CStdString> &vsNamesOut )
{
	vsNamesOut.clear();
	// A song loaded from outside the song folders has no group, and so no
	// group's mapping file.
	if( pSong->m_sGenre.empty() || pSong->m_sGroupName.empty() )
		return;
	const CStdString sPath = sFolder + pSong->m_sGroupName + "/BackgroundMapping.ini";
	IniFile ini;
	// Without the file the ini stays empty, so the lookup below fails and the genre is reported as
	// not mapped.
	if( DoesFileExist( sPath ) )
		ini.ReadFile( sPath );
	CStdString sSection;
	if( !ini.GetValue( "GenreToSection", pSong->m_sGenre, sSection ) )
	{
		Warn( ssprintf( "Genre '%s' isn't mapped", pSong->m_sGenre.c_str() ) );
		return;
	}
	const XmlNode *pSection = ini.GetChild( sSection );
	if( pSection == nullptr )
	{
		// A data error in the operator's file: no whitelist, and play goes on.
		Warn( ssprintf( "File '%s' refers to a section '%s' that is missing.", sPath.c_str(), sSection.c_str() ) );
		return;
	}
	for( const auto &attr : pSection->GetAttrs() )
		vsNamesOut.insert( attr.first );
}

void GetGlobalRandomMovies( const Song *pSong, const CStdString &sMatch, std::vector<CStdString> &vsPathsOut,
	std::vector<CStdString> &vsNamesOut, bool bTryGenre, bool bTryGroup )
{
	vsPathsOut.clear();
	vsNamesOut.clear();

	bool bFound = false;
	if( !sMatch.empty() )
	{
		GetDirListing( RANDOM_MOVIES_FOLDER + sMatch, vsPathsOut, false, true );
		bFound = !vsPathsOut.empty();
		// NO_SONG_BACKGROUND_NAME may well match no file; it then falls through to the random
		// choice without a warning. Other names that find nothing fall through too, but are
		// logged.
		if( !bFound && sMatch != NO_SONG_BACKGROUND_NAME )
			Warn( ssprintf( "Background missing: %s", sMatch.c_str() ) );
	}

	if( !bFound )
	{
		std::set<CStdString> whitelist;
		if( bTryGenre && pSong != nullptr && !pSong->m_sGenre.empty() )
			GetMappedMovieNames( RANDOM_MOVIES_FOLDER, pSong, whitelist );

		std::vector<CStdString> vsFolders;
		// The group's folder comes first because the loop stops at the first folder that yields a
		// movie.
		if( bTryGroup && pSong != nullptr && !pSong->m_sGroupName.empty() )
			vsFolders.push_back( RANDOM_MOVIES_FOLDER + pSong->m_sGroupName + "/" );
		vsFolders.push_back( RANDOM_MOVIES_FOLDER );

		for( const CStdString &sFolder : vsFolders )
		{
			for( const char *szMask : { "*.avi", "*.mpg", "*.mpeg" } )
				GetDirListing( sFolder + szMask, vsPathsOut, false, true );
			// Filtered per folder, before the test for a result: if the whitelist rejects all of
			// the group's movies, the common folder is still tried. If nothing passes there
			// either, both lists come back empty.
			if( !whitelist.empty() )
				vsPathsOut.erase( std::remove_if( vsPathsOut.begin(), vsPathsOut.end(), [&]( const CStdString &s ) {
					return whitelist.find( Basename( s ) ) == whitelist.end();
				} ), vsPathsOut.end() );
			if( !vsPathsOut.empty() )
				break;
		}
	}

	for( const CStdString &sPath : vsPathsOut )
	{
		// The name is the path below the movie folder, not just the file name:
		// "RandomMovies/Pop/a.avi" becomes "Pop/a.avi". Passed back as sMatch, such a name leads
		// to the same file again, which "a.avi" alone would not.
		CStdString sName = sPath;
		const size_t iPos = sName.find( RANDOM_MOVIES_FOLDER );
		if( iPos != CStdString::npos )
			sName.erase( 0, iPos + RANDOM_MOVIES_FOLDER.size() );
		vsNamesOut.push_back( sName );
	}
}
