/*
 * Compares two songs field by field in a fixed order and returns the name of the first field that
 * differs, or an empty string.
 */
#include "global.h"
#include "SongUtil.h"
#include "RageUtil.h"
#include "Song.h"

namespace
{
class Comparer
{
public:
	template<class T>
	void Field( const char *szName, const T &a, const T &b )
	{
		// Only the first mismatch is recorded, so the order of the FIELD lines decides which name
		// is reported. Testing !(a == b) asks no more of a field's type than operator==.
		if( m_sFirst.empty() && !(a == b) )
			m_sFirst = szName;
	}
	CStdString m_sFirst;
};
}

CStdString SongUtil::GetFirstDifference( const Song &a, const Song &b )
{
	Comparer c;
// The name is the macro's argument as written: a difference in any element of the unlock array is
// reported as "m_sStepsUnlockMethod[d]", without the value of d.
#define FIELD( f ) c.Field( #f, a.f, b.f )
	FIELD( m_SelectionMode );
	FIELD( m_sMainTitle );
	FIELD( m_sSubTitle );
	FIELD( m_sArtist );
	FIELD( m_sMainTitleTranslit );
	FIELD( m_sSubTitleTranslit );
	FIELD( m_sArtistTranslit );
	FIELD( m_sGenre );
	FIELD( m_sCredit );
	FIELD( m_sMusicFile );
	FIELD( m_fMusicSampleStartSeconds );
	FIELD( m_fMusicSampleLengthSeconds );
	FIELD( m_DisplayBpmKind );
	FIELD( m_fSpecifiedBpmMin );
	FIELD( m_fSpecifiedBpmMax );
	FIELD( m_iRequiredVersionDate );
	FIELD( m_Labels );
	FIELD( m_SpellCards );
	FIELD( m_sBannerFile );
	FIELD( m_sLyricsFile );
	FIELD( m_sBackgroundFile );
	FIELD( m_sCDTitleFile );
	FIELD( m_sCharacter );
	FIELD( m_sUnlockMethod );
	for( int d = 0; d < NUM_DIFFICULTIES; ++d )
		FIELD( m_sStepsUnlockMethod[d] );
	FIELD( m_bHasGmd );
	FIELD( m_Timing );
	FIELD( m_vsKeysoundFile );
	FIELD( GetBackgroundChanges( BACKGROUND_LAYER_1 ) );
	FIELD( GetBackgroundChanges( BACKGROUND_LAYER_2 ) );
	FIELD( GetForegroundChanges() );
	FIELD( GetBetterBackgroundChanges() );
#undef FIELD
	return c.m_sFirst;
}
