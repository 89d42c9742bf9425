#ifndef BACKGROUND_CHANGE_H
#define BACKGROUND_CHANGE_H

// A song's background is a timed list of changes: at a beat a layer switches
// to an effect that shows one or two files in one or two colours, entering
// with a transition.

#include "core/global.h"
#include <set>
#include <vector>

class Song;

class XmlNode;

extern const CStdString BACKGROUND_EFFECTS_FOLDER;     // "BackgroundEffects/"
extern const CStdString BACKGROUND_TRANSITIONS_FOLDER; // "BackgroundTransitions/"
extern const CStdString BG_ANIMATIONS_FOLDER;          // "BGAnimations/"
extern const CStdString RANDOM_MOVIES_FOLDER;          // "RandomMovies/"
extern const CStdString RANDOM_BACKGROUND_NAME;        // "-random-"
extern const CStdString NO_SONG_BACKGROUND_NAME;       // "-nosongbg-"
extern const CStdString SONG_BACKGROUND_NAME;          // "songbackground"
extern const CStdString EFFECT_UPPER_LEFT;
extern const CStdString EFFECT_CENTERED;
extern const CStdString EFFECT_STRETCH_NORMAL;
extern const CStdString EFFECT_STRETCH_NO_LOOP;
extern const CStdString EFFECT_STRETCH_REWIND;
extern const CStdString TRANSITION_CROSS_FADE;

struct BackgroundDef
{
	CStdString m_sEffect;
	CStdString m_sFile1;
	CStdString m_sFile2;
	CStdString m_sColor1; // kept as the text it was given
	CStdString m_sColor2;

	bool operator==( const BackgroundDef &other ) const;
	bool operator!=( const BackgroundDef &other ) const { return !(*this == other); }
	// Field by field in the order above, so a definition can key a map.
	bool operator<( const BackgroundDef &other ) const;

	// "BackgroundDef" with an attribute per non-empty field.
	XmlNode *CreateNode() const;
};

struct BackgroundChange
{
	BackgroundChange() = default;
	BackgroundChange( float fStartBeat, const CStdString &sFile1, const CStdString &sFile2 = CStdString(),
		float fRate = 1.0f, const CStdString &sEffect = CStdString(), const CStdString &sTransition = CStdString() );

	BackgroundDef m_def;
	float m_fStartBeat = -1;
	float m_fRate = 1.0f;
	CStdString m_sTransition; // empty: no transition

	bool operator==( const BackgroundChange &other ) const;
	bool operator!=( const BackgroundChange &other ) const { return !(*this == other); }
};

// Stable: changes on one beat keep their order.
void SortBackgroundChanges( std::vector<BackgroundChange> &vChanges );

// What a background can show. Each search clears its lists, then gives the
// paths and, in step, the names to show.

// Effect and transition files ("<name>.xml"; every one for an empty name),
// named without the extension.
void GetBackgroundEffects( const CStdString &sName, std::vector<CStdString> &vsPathsOut, std::vector<CStdString> &vsNamesOut );
void GetBackgroundTransitions( const CStdString &sName, std::vector<CStdString> &vsPathsOut, std::vector<CStdString> &vsNamesOut );
// The song folder's animation folders, movies and pictures matching sMatch
// (by default every folder, every movie, every picture), named by file.
void GetSongBGAnimations( const Song *pSong, const CStdString &sMatch, std::vector<CStdString> &vsPathsOut, std::vector<CStdString> &vsNamesOut );
void GetSongMovies( const Song *pSong, const CStdString &sMatch, std::vector<CStdString> &vsPathsOut, std::vector<CStdString> &vsNamesOut );
void GetSongBitmaps( const Song *pSong, const CStdString &sMatch, std::vector<CStdString> &vsPathsOut, std::vector<CStdString> &vsNamesOut );
void GetGlobalBGAnimations( const CStdString &sMatch, std::vector<CStdString> &vsPathsOut, std::vector<CStdString> &vsNamesOut );
// Random movies: the exact match when there is one; else the group's own
// folder first (bTryGroup), then the top folder, keeping only the movies
// the song's genre maps to (bTryGenre) when it maps to any. Names are the
// paths below RANDOM_MOVIES_FOLDER.
void GetGlobalRandomMovies( const Song *pSong, const CStdString &sMatch, std::vector<CStdString> &vsPathsOut,
	std::vector<CStdString> &vsNamesOut, bool bTryGenre = true, bool bTryGroup = true );
// The movie names that "<sFolder><group>/BackgroundMapping.ini" maps the
// song's genre to.
void GetMappedMovieNames( const CStdString &sFolder, const Song *pSong, std::set<CStdString> &vsNamesOut );

#endif
