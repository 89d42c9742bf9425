/*
 * Compares the present sync values with the game state's baseline and puts each difference into
 * the question of a yes/no prompt. The machine offset comes first, then the song's offset, BPM
 * segments and stops. ScreenPrompt does the rest: its End calls SaveChanges or RevertChanges for
 * the confirmed answer. The text is made once, at construction, so later changes do not appear in
 * it.
 */
#include "core/global.h"
#include "engine/ScreenSaveSync.h"
#include "charts/TimingData.h"
#include "config/PrefsManager.h"
#include "core/RageUtil.h"
#include "engine/ScreenManager.h"
#include "engine/ScreenSyncOverlay.h"
#include "gamestate/GameState.h"
#include "songs/Song.h"
#include <vector>

REGISTER_SCREEN_CLASS( ScreenSaveSync );

namespace
{
// A larger offset makes notes earlier. Zero would read "later", but callers pass only differences
// that Changed has accepted.
const char *EarlierOrLater( float fChange ) { return fChange > 0 ? "earlier" : "later"; }

void SaveChanges( void * ) { GAMESTATE->SaveSyncChanges(); }
void RevertChanges( void * ) { GAMESTATE->RevertSyncChanges(); }
}

CStdString ScreenSaveSync::GetQuestion()
{
	CStdString s;
	const float fOldGlobal = GAMESTATE->m_fGlobalOffsetSecondsBaseline, fNewGlobal = PREFSMAN->m_fGlobalOffsetSeconds.Get();
	if( ScreenSyncOverlay::Changed( fOldGlobal, fNewGlobal ) )
		s += ssprintf( "You have changed the Global Offset\nfrom %+.3f to %+.3f (change of %+.3f, notes %s).\n\n",
			fOldGlobal, fNewGlobal, fNewGlobal - fOldGlobal, EarlierOrLater( fNewGlobal - fOldGlobal ) );

	// Without a current song (opened by name) only the machine offset is asked about.
	if( const Song *pSong = GAMESTATE->m_pCurSong.Get() )
	{
		std::vector<CStdString> asParagraphs;
		const TimingData &orig = *GAMESTATE->m_pTimingDataOriginal, &cur = pSong->m_Timing;
		const float fOld = orig.m_fBeat0OffsetInSeconds, fNew = cur.m_fBeat0OffsetInSeconds;
		if( ScreenSyncOverlay::Changed( fOld, fNew ) )
			asParagraphs.push_back( ssprintf( "The song offset changed from %+.3f to %+.3f (change of %+.3f, notes %s).\n\n",
				fOld, fNew, fNew - fOld, EarlierOrLater( fNew - fOld ) ) );
		// The count is that of the shorter list, so index i is valid in both the baseline and the
		// song.
		const size_t iBPMs = ScreenSyncOverlay::ComparableBPMSegments( pSong );
		for( size_t i = 0; i < iBPMs; ++i )
		{
			const float fOldBPS = orig.m_BPMSegments[i].m_fBPS, fNewBPS = cur.m_BPMSegments[i].m_fBPS;
			// The values are beats per second, so a segment shown as 2.000 BPS runs at 120 BPM.
			// The ordinal counts from one.
			if( ScreenSyncOverlay::Changed( fOldBPS, fNewBPS ) )
				asParagraphs.push_back( ssprintf( "The %s BPM segment changed from %+.3f BPS to %+.3f BPS (change of %+.3f).\n\n",
					OrdinalString( (int) i + 1 ).c_str(), fOldBPS, fNewBPS, fNewBPS - fOldBPS ) );
		}
		const size_t iStops = ScreenSyncOverlay::ComparableStopSegments( pSong );
		for( size_t i = 0; i < iStops; ++i )
		{
			const float fOldLen = orig.m_StopSegments[i].m_fStopSeconds, fNewLen = cur.m_StopSegments[i].m_fStopSeconds;
			if( ScreenSyncOverlay::Changed( fOldLen, fNewLen ) )
				asParagraphs.push_back( ssprintf( "The %s Stop segment changed from %+.3f seconds to %+.3f seconds (change of %+.3f).\n\n",
					OrdinalString( (int) i + 1 ).c_str(), fOldLen, fNewLen, fNewLen - fOldLen ) );
		}
		// The song's title is written only when at least one of its values changed.
		if( !asParagraphs.empty() )
		{
			s += ssprintf( "You have changed the timing of\n%s:\n\n", pSong->GetDisplayFullTitle().c_str() );
			for( size_t i = 0; i < asParagraphs.size(); ++i )
				s += ( i ? "\n" : "" ) + asParagraphs[i];
		}
	}
	// Added even when no difference was found, so the question is never empty.
	s += "\n\nWould you like to save these changes to the song file?\nChoosing NO will discard your changes.";
	return s;
}

// GetQuestion is static because it runs before the base class is constructed. Yes is highlighted
// at first, and Back does nothing in a two-answer prompt.
ScreenSaveSync::ScreenSaveSync( const CStdString &sName ):
	ScreenPrompt( sName, SM_None, GetQuestion(), PROMPT_YES_NO, ANSWER_YES, SaveChanges, RevertChanges, nullptr )
{
}
