#include "core/global.h"
#include "songs/SongUtil.h"
#include "charts/NoteData.h"
#include "config/PrefsManager.h"
#include "core/RageUtil.h"
#include "songs/Song.h"
#include "charts/Steps.h"
#include <algorithm>

namespace
{
class Comparer
{
public:
	template<class T>
	void Field( const char *szName, const T &a, const T &b )
	{
		if( m_sFirst.empty() && !(a == b) )
			m_sFirst = szName;
	}
	CStdString m_sFirst;
};

// The charts a chart file holds: neither generated nor from a profile.
std::vector<const Steps *> StoredSteps( const Song &song )
{
	std::vector<const Steps *> v;
	for( const Steps *p : song.GetAllSteps() )
		if( !p->IsAutogen() && p->GetLoadedFromProfileSlot() == PROFILE_SLOT_INVALID )
			v.push_back( p );
	return v;
}
}

CStdString SongUtil::GetFirstDifference( const Song &a, const Song &b )
{
	Comparer c;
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
	FIELD( m_Attacks );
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

	const std::vector<const Steps *> va = StoredSteps( a ), vb = StoredSteps( b );
	c.Field( "charts", va.size(), vb.size() );
	for( size_t i = 0; c.m_sFirst.empty() && i < va.size(); ++i )
	{
		const Steps &sa = *va[i], &sb = *vb[i];
		c.Field( "chart steps type", sa.m_StepsType, sb.m_StepsType );
		c.Field( "chart difficulty", sa.GetDifficulty(), sb.GetDifficulty() );
		c.Field( "chart meter", sa.GetMeter(), sb.GetMeter() );
		c.Field( "chart description", sa.GetDescription(), sb.GetDescription() );
		c.Field( "chart radar values", sa.GetRadarValues(), sb.GetRadarValues() );
		NoteData na, nb;
		sa.GetNoteData( na );
		sb.GetNoteData( nb );
		c.Field( "chart notes", na, nb );
		if( !c.m_sFirst.empty() )
			c.m_sFirst += ssprintf( " (chart %d)", (int) i + 1 );
	}
	return c.m_sFirst;
}

// What the Lua views add to song time.
static float LuaViewExtraSeconds()
{
	float fExtra = TimingData::GetGlobalOffsetSeconds();
	if( PREFSMAN && PREFSMAN->m_bSyncToPelkoHardware.Get() )
		fExtra += 0.009f;
	return fExtra;
}

void SongUtil::ListNotesInRange( const NoteData &nd, int iStartRow, int iEndRow, bool bSeconds, const Song &song,
	std::vector<NoteData::NoteRecord> &aOut )
{
	nd.ListNotesInRange( iStartRow, iEndRow, bSeconds ? &song.m_Timing : nullptr, bSeconds ? LuaViewExtraSeconds() : 0, aOut );
}

CStdString SongUtil::NotesToLuaText( const NoteData &nd, const CStdString &sName, int iStartRow, int iEndRow, const Song *pSong )
{
	return nd.NotesToLuaText( sName, iStartRow, iEndRow, pSong ? &pSong->m_Timing : nullptr, pSong ? LuaViewExtraSeconds() : 0 );
}

void SongUtil::RemoveLockedSteps( const Song *pSong, std::vector<Steps *> &vpStepsInOut )
{
	vpStepsInOut.erase( std::remove_if( vpStepsInOut.begin(), vpStepsInOut.end(), [pSong]( const Steps *pSteps ) {
		return Song::IsStepsLocked( pSong, pSteps );
	} ), vpStepsInOut.end() );
}
