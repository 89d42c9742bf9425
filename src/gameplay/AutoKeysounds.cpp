/*
 * Builds one chained sound from the song's music at second 0 and the automatic keysounds of the
 * players' note data, placed by the beat of their notes. The note data must be filled in before
 * LoadAutoplaySounds, which drops the previous sound first.
 */
#include "core/global.h"
#include "gameplay/AutoKeysounds.h"
#include "core/RageLog.h"
#include "files/RageFileManager.h"
#include "gamestate/GameState.h"
#include "songs/Song.h"
#include "sound/RageSoundManager.h"
#include "sound/RageSoundReader_Chain.h"

bool AutoKeysounds::LoadAutoplaySounds( const Song *pSong )
{
	m_sSound.Unload();
	if( pSong == nullptr )
		return false;

	RageSoundReader_Chain *pChain = new RageSoundReader_Chain;
	// Files of different rates meet at the driver's, so nothing is resampled twice.
	if( SOUNDMAN )
		pChain->SetPreferredSampleRate( SOUNDMAN->GetDriverSampleRate( 44100 ) );
	const CStdString sMusic = pSong->GetMusicPath();
	const bool bMusic = !sMusic.empty() && FILEMAN->DoesFileExist( sMusic ) && pChain->AddSound( sMusic, 0, 0 );

	bool bAny = bMusic;
	for( int pn = 0; pn < NUM_PLAYERS; ++pn )
	{
		const NoteData &nd = m_ndAutoKeysoundsOnly[pn];
		// Both players' keysounds are heard from the middle unless two play.
		const float fPan = GAMESTATE && GAMESTATE->GetNumPlayersEnabled() == 2 ? ( pn == PLAYER_1 ? -1.0f : 1.0f ) : 0.0f;
		for( int t = 0; t < nd.GetNumTracks(); ++t )
			for( NoteData::const_iterator it = nd.begin( t ); it != nd.end( t ); ++it )
			{
				const TapNote &tn = it->second;
				// An index outside the song's keysound list is skipped, so the lookup below stays
				// in range.
				if( tn.type != TapNote::autoKeysound || tn.iKeysoundIndex < 0 ||
					tn.iKeysoundIndex >= (int) pSong->m_vsKeysoundFile.size() )
					continue;
				const CStdString sPath = pSong->GetSongDir() + pSong->m_vsKeysoundFile[tn.iKeysoundIndex];
				const float fSecond = pSong->GetElapsedTimeFromBeat( NoteRowToBeat( it->first ) );
				// A note before second 0 starts at 0.
				if( pChain->AddSound( sPath, std::max( 0.0f, fSecond ), fPan ) )
					bAny = true;
			}
	}
	// The chain has not been handed to m_sSound on this path, so it is deleted here.
	if( !bAny )
	{
		// Nothing to hear: the sound stays empty.
		delete pChain;
		return false;
	}
	pChain->Finish();
	m_sSound.AttachReader( pChain );
	// Tells of the music alone, not of the keysounds.
	return bMusic;
}
