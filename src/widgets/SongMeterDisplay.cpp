/*
 * Works out the fill afresh from the music position on each update, so a change of song or a jump
 * in the music needs no reset.
 */
#include "core/global.h"
#include "widgets/SongMeterDisplay.h"
#include "actors/ActorUtil.h"
#include "gamestate/GameState.h"
#include "songs/Song.h"

float SongMeterDisplay::FillAt( float fSeconds, float t0, float t1 )
{
	// Written as a negation so that a NaN time, which fails every comparison, gives an empty
	// meter.
	if( !( fSeconds >= t0 ) )
		return 0;
	if( !( t1 > t0 ) )
		return 1;
	// With notes from 10 s to 110 s, second 60 gives 50 / 100 = 0.5.
	return std::min( ( fSeconds - t0 ) / ( t1 - t0 ), 1.0f );
}

void SongMeterDisplay::Update( float fDeltaTime )
{
	// Screens may show the meter before a song is chosen: it stays empty.
	float fFill = 0;
	if( GAMESTATE && GAMESTATE->m_pCurSong )
	{
		const Song *pSong = GAMESTATE->m_pCurSong;
		const float t0 = pSong->m_Timing.GetElapsedTimeFromBeat( pSong->m_fFirstBeat );
		const float t1 = pSong->m_Timing.GetElapsedTimeFromBeat( pSong->m_fLastBeat );
		fFill = FillAt( GAMESTATE->m_fMusicSeconds, t0, t1 );
	}
	SetFill( fFill );
	MeterDisplay::Update( fDeltaTime );
}

namespace
{
Actor *CreateSongMeterDisplay( const CStdString &sDir, const XmlNode *pNode )
{
	SongMeterDisplay *p = new SongMeterDisplay;
	p->LoadFromNode( sDir, pNode );
	return p;
}
}

REGISTER_ACTOR_CLASS_WITH_NAME( "SongMeterDisplay", &CreateSongMeterDisplay )
