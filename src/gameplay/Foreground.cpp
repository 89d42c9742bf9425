/*
 * Runs a song's actor files on the music clock. LoadFromSong makes each actor hidden and works out
 * its stop beat; Update shows it at its start beat, then feeds it the music time that has passed
 * since the last call. The entries in m_Animations own the actors, and Unload deletes them through
 * that list.
 */
#include "core/global.h"
#include "gameplay/Foreground.h"
#include "actors/ActorUtil.h"
#include "config/PrefsManager.h"
#include "display/RageTextureID.h"
#include "display/RageTextureManager.h"
#include "gamestate/GameState.h"
#include "songs/Song.h"

Foreground::Foreground() = default;

Foreground::~Foreground()
{
	Unload();
}

const std::vector<BackgroundChange> &Foreground::GetChanges( const Song *pSong ) const
{
	return pSong->GetForegroundChanges();
}

void Foreground::Unload()
{
	for( LoadedForegroundAnimation &a: m_Animations )
		delete a.m_pActor;
	m_Animations.clear();
	RemoveAllChildren();
	m_pSong = nullptr;
	m_fLastMusicSeconds = -9999;
}

void Foreground::LoadFromSong( const Song *pSong )
{
	// Loading again would otherwise keep the last song's animations playing.
	Unload();
	if( pSong == nullptr )
		return;
	const TexturePolicy oldPolicy = TEXTUREMAN->GetDefaultPolicy();
	// Applies to textures loaded by the actors made below; the old policy is put back after the
	// loop.
	TEXTUREMAN->SetDefaultPolicy( TEX_VOLATILE );
	m_pSong = pSong;
	for( const BackgroundChange &change: GetChanges( pSong ) )
	{
		LoadedForegroundAnimation a;
		a.m_pActor = ActorUtil::MakeActor( RageTextureID( pSong->GetSongDir() + change.m_def.m_sFile1 ) );
		a.m_pActor->PlayCommand( "On" );
		a.m_fStartBeat = change.m_fStartBeat;
		const float fStartSeconds = pSong->GetElapsedTimeFromBeat( change.m_fStartBeat );
		// Tween time is in seconds, so the sum is done there, after "On" has queued the tweens. At
		// a steady 120 BPM from second 0, beat 8 plus 3 seconds ends at beat 14.
		a.m_fStopBeat = pSong->GetBeatFromElapsedTime( fStartSeconds + a.m_pActor->GetTweenTimeLeft() );
		a.m_pActor->SetVisible( false );
		AddChild( a.m_pActor );
		m_Animations.push_back( a );
	}
	TEXTUREMAN->SetDefaultPolicy( oldPolicy );
	SortByDrawOrder();
}

void Foreground::Update( float fDeltaTime )
{
	const float fRate = PREFSMAN->m_bRateModsAffectFGChanges.Get() ? 1.0f : GAMESTATE->m_SongOptions.m_fMusicRate;
	const float fMusicSeconds = GAMESTATE->m_fMusicSeconds;
	const float fBeat = GAMESTATE->m_fSongBeat;
	for( LoadedForegroundAnimation &a: m_Animations )
	{
		// The finished flag is needed because a hidden actor otherwise counts as not yet started.
		if( fBeat < a.m_fStartBeat || a.m_bFinished )
			continue;
		float fStep;
		if( !a.m_pActor->GetVisible() )
		{
			a.m_pActor->SetVisible( true );
			// The first step catches up from the start beat, not from the last frame.
			fStep = fMusicSeconds - m_pSong->GetElapsedTimeFromBeat( a.m_fStartBeat );
		}
		else
			fStep = fMusicSeconds - m_fLastMusicSeconds;
		if( GAMESTATE->m_bPaused )
			fStep = fDeltaTime;
		a.m_pActor->Update( fStep / fRate );
		if( HidesFinishedAnimations() && fBeat > a.m_fStopBeat )
		{
			a.m_pActor->SetVisible( false );
			a.m_bFinished = true;
		}
	}
	m_fLastMusicSeconds = fMusicSeconds;
}
