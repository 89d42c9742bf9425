/*
 * Takes requests for music and one-shot sounds from any caller and carries them out on a separate
 * thread, so that loading a file does not hold up the caller. The public calls append to queues
 * under g_Mutex and wake the thread, which swaps the queues out and starts the sounds without
 * holding the lock. New music replaces the g_Playing object, while its timing waits there until
 * the sound reports an exact position. Update, run with each frame's elapsed time, fades the
 * volume for dimming and passes the music's position on as the song position. SOUNDMAN must exist
 * before the manager is built, and the thread must end before g_Playing and g_Mutex are freed.
 */
#include "core/global.h"
#include "sound/GameSoundManager.h"
#include "sound/GameSoundRequestLog.h"
#include "sound/RageSound.h"
#include "sound/RageSoundManager.h"
#include "charts/TimingData.h"
#include "songs/formats/NotesLoaderJX.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageThreads.h"
#include "core/RageUtil.h"
#include "files/RageFileHelpers.h"

#include <cmath>
#include <vector>

GameSoundManager *SOUND = nullptr;

namespace
{
// The defaults of the seams: a record of the last song position.
float g_fRecordedSeconds = 0, g_fRecordedBeat = 0;
RageTimer g_RecordedTimestamp = RageZeroTimer;

float DefaultGetMusicSeconds() { return g_fRecordedSeconds; }
float DefaultGetSongBeat() { return g_fRecordedBeat; }
RageTimer DefaultGetTimestamp() { return g_RecordedTimestamp; }
void DefaultUpdateSongPosition( float fSeconds, const TimingData &timing, const RageTimer &timestamp )
{
	// RageZeroTimer means the caller has no timestamp; a default-constructed timer then takes its
	// place.
	g_RecordedTimestamp = timestamp.IsZero() ? RageTimer() : timestamp;
	g_fRecordedSeconds = fSeconds;
	g_fRecordedBeat = timing.GetBeatFromElapsedTime( fSeconds );
}
// One player makes SetPlayerBalance keep sounds centered.
int DefaultGetNumPlayersEnabled() { return 1; }
// A rate of 0 makes GetFrameTimingAdjustment return no adjustment.
int DefaultRate() { return 0; }
// An empty path makes PlayOneFromDir return at once, so announcer requests are silent until a path
// function is set.
CStdString DefaultGetPathTo( const CStdString & ) { return CStdString(); }

GameSoundManager::GameStateFns g_GameState = { DefaultGetMusicSeconds, DefaultGetSongBeat, DefaultGetTimestamp,
	DefaultUpdateSongPosition, DefaultGetNumPlayersEnabled };
int (*g_pGetFPS)() = DefaultRate;
int (*g_pGetRefreshRate)() = DefaultRate;
CStdString (*g_pGetPathTo)( const CStdString & ) = DefaultGetPathTo;

// A steady 120 beats per minute from beat 0, or half a second per beat, so that beat and time
// conversions work before any real timing is known.
TimingData DefaultTiming()
{
	TimingData t;
	t.AddBPMSegment( BPMSegment( 0, 120 ) );
	return t;
}

// Owns its sound and gives it back to SOUNDMAN on destruction; a copy would release the same sound
// twice. m_Timing is what the song position is computed with now, and m_NewTiming takes over when
// Update clears m_bTimingDelayed.
struct PlayingMusic
{
	bool m_bTimingDelayed = false;
	bool m_bHasTiming = false;
	TimingData m_Timing = DefaultTiming();
	TimingData m_NewTiming = DefaultTiming();
	RageSound *m_pSound;
	explicit PlayingMusic( RageSound *p ): m_pSound( p ) {}
	~PlayingMusic() { SOUNDMAN->StopAndDelete( m_pSound ); }
};

struct MusicRequest
{
	CStdString m_sFile, m_sTimingFile;
	bool m_bHasTiming = false;
	TimingData m_Timing;
	bool m_bForceLoop = false;
	// A length of -1 means that none was given, and StartMusic then skips fitting the loop to the
	// beat.
	float m_fStartSecond = 0, m_fLengthSeconds = -1, m_fFadeOutLengthSeconds = 0;
	bool m_bAlignBeat = true;
};

// Serves both as the lock and as the event on which the music thread and Flush sleep.
RageEvent *g_Mutex = nullptr;
PlayingMusic *g_Playing = nullptr;
bool g_bShutdown = false;
bool g_UpdatingTimer = false;
// Set by Flush and cleared by the music thread once the queues it found have been handled.
bool g_bFlushing = false;
bool g_bHeld = false;
std::vector<CStdString> g_SoundsToPlayOnce, g_DirsToPlayOnce, g_AnnouncersToPlayOnce;
std::vector<MusicRequest> g_MusicsToPlay;
int g_iDimState = 0; // 0 none, 1 down, 2 holding, 3 restoring
// The original volume is what state 3 returns to. DimMusic saves it only when no dimming is under
// way.
float g_fDimDurationRemaining = 0, g_fDimVolume = 1, g_fOriginalVolume = 1;
const float DIM_SECONDS = 0.3f, RESTORE_SECONDS = 1.5f;
RageThread g_MusicThread;

// Replaces the music with an empty sound; with the lock held.
void StopPlayingLocked( RageSound *&pOld )
{
	pOld = g_Playing->m_pSound;
	g_Playing->m_pSound = new RageSound;
}

void StopPlaying()
{
	RageSound *pOld;
	{
		ScopedLock lock( *g_Mutex );
		StopPlayingLocked( pOld );
	}
	SOUNDMAN->StopAndDelete( pOld );
}

void PlayOneFromDir( CStdString sDir )
{
	if( sDir.empty() )
		return;
	if( sDir.Right( 1 ) != "/" )
		sDir += "/";
	std::vector<CStdString> asFiles;
	GetDirListing( sDir + "*.mp3", asFiles );
	GetDirListing( sDir + "*.wav", asFiles );
	GetDirListing( sDir + "*.ogg", asFiles );
	if( asFiles.empty() )
		return;
	// The return on an empty list above also keeps this modulo from dividing by zero.
	SOUNDMAN->PlayOnce( sDir + asFiles[rand() % asFiles.size()] );
}

// Rounds down rather than toward zero, so the result is never negative: -0.25 gives 0.75.
float Frac( float f ) { return f - std::floor( f ); }

// Moves the value toward the goal by at most the step.
void Approach( float &fVal, float fGoal, float fStep )
{
	if( fVal < fGoal )
		fVal = std::min( fVal + fStep, fGoal );
	else
		fVal = std::max( fVal - fStep, fGoal );
}

// Runs on the music thread. It loads the sound, works out when it should start so that the beat
// carries on from the current music, and then puts it in place of g_Playing.
void StartMusic( MusicRequest &req )
{
	ScopedLock lock( *g_Mutex );
	// When the same file is already playing the whole request is dropped, including a different
	// start, length or loop setting.
	if( g_Playing->m_pSound->IsPlaying() && g_Playing->m_pSound->GetLoadedFilePath().EqualsNoCase( req.m_sFile ) )
		return;
	// The new sound gets fresh parameters, so a fade that belonged to the old one must not go on
	// working on its volume.
	g_iDimState = 0;

	// An empty file name is the request to stop.
	if( req.m_sFile.empty() )
	{
		RageSound *pOld;
		StopPlayingLocked( pOld );
		lock.Unlock();
		SOUNDMAN->StopAndDelete( pOld );
		return;
	}

	// Loading happens unlocked so that Update and the queueing calls need not wait for it. The
	// music thread alone replaces g_Playing while it runs, so the object is still the same after
	// locking again.
	lock.Unlock();
	RageSound *pSound = new RageSound;
	pSound->Load( req.m_sFile, false );
	g_Mutex->Lock();

	PlayingMusic *pNew = new PlayingMusic( pSound );
	// The old timing goes along because Update keeps using it until the new sound is really under
	// way.
	pNew->m_Timing = g_Playing->m_Timing;

	// A timing file is read only when the caller gave no timing. If it is missing or fails to
	// load, the music counts as having none.
	if( !req.m_bHasTiming && !req.m_sTimingFile.empty() && IsAFile( req.m_sTimingFile ) )
	{
		if( LOG ) LOG->Trace( "Found '%s'", req.m_sTimingFile.c_str() );
		if( JXLoader::LoadTimingFromFile( req.m_sTimingFile, req.m_Timing ) )
			req.m_bHasTiming = true;
	}
	if( req.m_bHasTiming )
		pNew->m_NewTiming = req.m_Timing;

	// Lengthens a loop until its end has the same beat fraction as its start, so the beat runs on
	// across the seam. At 120 BPM with beat 0 at second 0, a start of 1.0 and a length of 3.2 give
	// beats 2.0 and 8.4. The difference of -0.4 becomes 0.6, the end moves to beat 9 at 4.5
	// seconds, and the length becomes 3.5.
	if( req.m_bAlignBeat && req.m_bHasTiming && req.m_bForceLoop && req.m_fLengthSeconds != -1 )
	{
		const TimingData &t = pNew->m_NewTiming;
		const float fStartBeat = t.GetBeatFromElapsedTime( req.m_fStartSecond );
		float fEndBeat = t.GetBeatFromElapsedTime( req.m_fStartSecond + req.m_fLengthSeconds );
		float fDiff = Frac( fStartBeat ) - Frac( fEndBeat );
		if( fDiff < 0 )
			fDiff += 1;
		fEndBeat += fDiff;
		const float fNewLength = t.GetElapsedTimeFromBeat( fEndBeat ) - req.m_fStartSecond;
		// The added time goes to the fade-out as well, 0.3 seconds in the example above.
		req.m_fFadeOutLengthSeconds += fNewLength - req.m_fLengthSeconds;
		req.m_fLengthSeconds = fNewLength;
	}

	bool bStartImmediately = false;
	if( !req.m_bHasTiming )
	{
		// Keep the beat where it is: the new music's beat 0 is placed at the
		// current fraction of a beat.
		pNew->m_NewTiming.m_fBeat0OffsetInSeconds = pNew->m_NewTiming.GetElapsedTimeFromBeat( Frac( g_GameState.GetSongBeat() ) );
		bStartImmediately = true;
	}
	// The current music has no timing of its own and no song timer is running, so there is no beat
	// to wait for.
	if( !g_Playing->m_bHasTiming && !g_UpdatingTimer )
		bStartImmediately = true;
	if( !req.m_bAlignBeat )
		bStartImmediately = true;

	RageTimer when;
	if( !bStartImmediately )
	{
		const float fPresumedLatency = SOUNDMAN->GetPlayLatency() + 0.040f;
		// The music position expected by the time a sound started now could be heard, with 40 ms
		// of margin on top of the reported latency.
		const float fCurSecond = g_GameState.GetMusicSeconds() + fPresumedLatency;
		const float fCurBeat = g_Playing->m_Timing.GetBeatFromElapsedTime( fCurSecond );
		float fStartFrac = Frac( pNew->m_NewTiming.GetBeatFromElapsedTime( req.m_fStartSecond ) );
		// Picks the next point where the current music has the beat fraction at which the new
		// music starts. At beat 10.7 with a start fraction of 0.25, that fraction has passed, so
		// it becomes 1.25 and the start is beat 11.25.
		if( Frac( fCurBeat ) > fStartFrac )
			fStartFrac += 1;
		const float fStartBeat = std::trunc( fCurBeat ) + fStartFrac;
		float fDistance = g_Playing->m_Timing.GetElapsedTimeFromBeat( fStartBeat ) - fCurSecond;
		// Limits the wait when the current timing puts the next matching beat far away. A start
		// cut short by this no longer falls on that beat.
		fDistance = std::min( fDistance, 2.0f );
		// Counts from the timestamp of the last position, because GetMusicSeconds above belongs to
		// that moment and not to the present one.
		when = g_GameState.GetLastPositionTimestamp() + fPresumedLatency + fDistance;
	}
	g_Mutex->Unlock();

	pNew->m_bHasTiming = req.m_bHasTiming;
	if( req.m_bHasTiming )
		pNew->m_NewTiming = req.m_Timing;
	// From the swap below, Update advances the song position on the old timing until the sound
	// reports an exact position.
	pNew->m_bTimingDelayed = true;

	RageSoundParams p;
	p.m_fStartSecond = req.m_fStartSecond;
	p.m_fLengthSeconds = req.m_fLengthSeconds;
	p.m_fFadeSeconds = req.m_fFadeOutLengthSeconds;
	p.m_StartTime = when;
	if( req.m_bForceLoop )
		p.m_StopMode = StopMode::Loop;
	pSound->SetParams( p );
	pSound->SetPositionSeconds( p.m_fStartSecond );
	pSound->StartPlaying();

	// The swap needs the lock because Update holds a pointer to the old sound while it works.
	// Deleting the old object stops and releases that sound.
	ScopedLock swap( *g_Mutex, "StartMusic", 0 );
	delete g_Playing;
	g_Playing = pNew;
}

void DoPlayOnceFromDir( const CStdString &sDir ) { PlayOneFromDir( sDir ); }

// Empties the queues in one short locked step and then works on its own copies. Requests made
// meanwhile wait for the next pass. Order is kept within a queue but not between them: one-shot
// sounds go before music.
void StartQueuedSounds()
{
	g_Mutex->Lock();
	std::vector<CStdString> aOnce, aDirs, aAnnouncers;
	std::vector<MusicRequest> aMusic;
	aOnce.swap( g_SoundsToPlayOnce );
	aDirs.swap( g_DirsToPlayOnce );
	aAnnouncers.swap( g_AnnouncersToPlayOnce );
	aMusic.swap( g_MusicsToPlay );
	g_Mutex->Unlock();

	for( const CStdString &s : aOnce )
		if( !s.empty() )
			SOUNDMAN->PlayOnce( s );
	for( const CStdString &s : aDirs )
		DoPlayOnceFromDir( s );
	for( const CStdString &s : aAnnouncers )
		if( !s.empty() )
			DoPlayOnceFromDir( g_pGetPathTo( s ) );
	for( size_t i = 0; i < aMusic.size(); ++i )
	{
		// Only the last music request is loaded; each earlier one just stops what is playing. With
		// A playing and B then A queued, B's turn stops A, so the second A starts anew instead of
		// being dropped as already playing.
		if( i + 1 == aMusic.size() )
			StartMusic( aMusic[i] );
		else
			StopPlaying();
	}
}

int MusicThread_start( void * )
{
	while( !g_bShutdown )
	{
		g_Mutex->Lock();
		// Sleeps while there is nothing to do or the thread is held; only shutdown ends a hold
		// early. The test is repeated after each wake because the event is shared with Flush.
		while( !g_bShutdown && (g_bHeld || (g_SoundsToPlayOnce.empty() && g_DirsToPlayOnce.empty() &&
		       g_AnnouncersToPlayOnce.empty() && g_MusicsToPlay.empty() && !g_bFlushing)) )
			g_Mutex->Wait();
		// Read before the queues are taken. Requests made ahead of the flush are then sure to be
		// in this pass, and a flush that arrives later gets a pass of its own.
		const bool bFlushing = g_bFlushing;
		g_Mutex->Unlock();

		// Also runs once after shutdown has woken the thread, so requests still queued at that
		// point are started.
		StartQueuedSounds();

		if( bFlushing )
		{
			g_Mutex->Lock();
			// Waking before the flag is cleared does no harm, since the sleepers cannot go on
			// until the lock is released.
			g_Mutex->Broadcast();
			g_bFlushing = false;
			g_Mutex->Unlock();
		}
	}
	return 0;
}

GameSoundRequestLogFn g_pRequestLog = nullptr;

void LogRequest( const char *szWhat, const CStdString &sArg )
{
	if( g_pRequestLog )
		g_pRequestLog( sArg.empty() ? CStdString( szWhat ) : CStdString( szWhat ) + " " + sArg );
}

void QueueMusic( MusicRequest &req, bool bForceLoop, float fStartSecond, float fLengthSeconds,
	float fFadeOutLengthSeconds, bool bAlignBeat )
{
	// Logged when the request is made, on the caller's thread, so requests that are later skipped
	// appear too.
	if( req.m_sFile.empty() )
		LogRequest( "StopMusic", "" );
	else
		LogRequest( "PlayMusic", req.m_sFile + ssprintf( " start %.3f length %.3f loop %d fade %.3f align %d", fStartSecond,
			fLengthSeconds, bForceLoop, fFadeOutLengthSeconds, bAlignBeat ) );
	req.m_bForceLoop = bForceLoop;
	req.m_fStartSecond = fStartSecond;
	req.m_fLengthSeconds = fLengthSeconds;
	req.m_fFadeOutLengthSeconds = fFadeOutLengthSeconds;
	req.m_bAlignBeat = bAlignBeat;
	g_Mutex->Lock();
	g_MusicsToPlay.push_back( req );
	g_Mutex->Broadcast();
	g_Mutex->Unlock();
}

void QueueAndWake( std::vector<CStdString> &queue, const CStdString &s )
{
	g_Mutex->Lock();
	queue.push_back( s );
	// Wakes all sleepers, because a thread waiting in Flush sleeps on the same event and a single
	// wake could go to it instead of the music thread.
	g_Mutex->Broadcast();
	g_Mutex->Unlock();
}
}

GameSoundManager::GameSoundManager()
{
	ASSERT( SOUNDMAN );
	g_Mutex = new RageEvent( "GameSoundManager" );
	// Starts with an empty sound, so code that uses g_Playing need not test for null.
	g_Playing = new PlayingMusic( new RageSound );
	g_UpdatingTimer = false;
	// The flags are globals and still hold the values of an earlier manager, whose shutdown left
	// this one true.
	g_bShutdown = false;
	g_bFlushing = false;
	g_bHeld = false;
	g_iDimState = 0;
	g_MusicThread.SetName( "MusicThread" );
	// Comes last because the thread at once reads the state set above.
	g_MusicThread.Create( MusicThread_start, this );
}

void GameSoundManager::StopMusicThread()
{
	if( !g_MusicThread.IsCreated() )
		return;
	if( LOG ) LOG->Trace( "Shutting down music start thread ..." );
	g_Mutex->Lock();
	// Set under the lock so that the thread cannot miss it between testing the flag and going to
	// sleep.
	g_bShutdown = true;
	g_Mutex->Broadcast();
	g_Mutex->Unlock();
	g_MusicThread.Wait();
	if( LOG ) LOG->Trace( "Music start thread shut down." );
}

GameSoundManager::~GameSoundManager()
{
	// The thread uses both objects deleted below, so it has to end first.
	StopMusicThread();

	SAFE_DELETE( g_Playing );
	SAFE_DELETE( g_Mutex );
	// The queues outlive the manager, and leftovers would be played by the next one.
	g_SoundsToPlayOnce.clear();
	g_DirsToPlayOnce.clear();
	g_AnnouncersToPlayOnce.clear();
	g_MusicsToPlay.clear();
}

// A null member puts the default back, so the stored pointers can be called without a test.
void GameSoundManager::SetGameStateFns( const GameStateFns &fns )
{
	g_GameState.GetMusicSeconds = fns.GetMusicSeconds ? fns.GetMusicSeconds : DefaultGetMusicSeconds;
	g_GameState.GetSongBeat = fns.GetSongBeat ? fns.GetSongBeat : DefaultGetSongBeat;
	g_GameState.GetLastPositionTimestamp = fns.GetLastPositionTimestamp ? fns.GetLastPositionTimestamp : DefaultGetTimestamp;
	g_GameState.UpdateSongPosition = fns.UpdateSongPosition ? fns.UpdateSongPosition : DefaultUpdateSongPosition;
	g_GameState.GetNumPlayersEnabled = fns.GetNumPlayersEnabled ? fns.GetNumPlayersEnabled : DefaultGetNumPlayersEnabled;
}

void GameSoundManager::SetDisplayRateFns( int (*pGetFPS)(), int (*pGetRefreshRate)() )
{
	g_pGetFPS = pGetFPS ? pGetFPS : DefaultRate;
	g_pGetRefreshRate = pGetRefreshRate ? pGetRefreshRate : DefaultRate;
}

void GameSoundManager::SetAnnouncerPathFn( CStdString (*pGetPathTo)( const CStdString & ) )
{
	g_pGetPathTo = pGetPathTo ? pGetPathTo : DefaultGetPathTo;
}

// Reads the record kept by the default UpdateSongPosition; another function set in its place
// leaves this record unchanged.
float GameSoundManager::GetRecordedMusicSeconds() { return g_fRecordedSeconds; }
RageTimer GameSoundManager::GetRecordedTimestamp() { return g_RecordedTimestamp; }

float GameSoundManager::GetFrameTimingAdjustment( float fDeltaTime )
{
	static int s_iLastFPS = 0;
	const int iFPS = g_pGetFPS();
	const int iRefresh = g_pGetRefreshRate();
	// Adjusts only when the frame rate equals the refresh rate and is the same as in the previous
	// call. A changed rate gives one call without adjustment.
	if( iFPS <= 0 || iFPS != iRefresh || iFPS != s_iLastFPS )
	{
		s_iLastFPS = iFPS;
		return 0;
	}
	const float fExpected = 1.0f / iFPS;
	const float fExtra = fDeltaTime - fExpected;
	// At 60 FPS a frame is expected to take 16.7 ms. One of 20 ms gives -3.3 ms, one of 14 ms
	// gives 0, and one of 34 ms is a whole frame late and gives 0 too.
	if( std::fabs( fExtra ) >= fExpected )
		return 0;
	return std::min( -fExtra, 0.0f );
}

void GameSoundManager::Update( float fDeltaTime )
{
	// Held to the end, so the music thread cannot replace or delete the sound while pMusic is in
	// use.
	ScopedLock lock( *g_Mutex, "GameSoundManager::Update", 0 );
	RageSound *pMusic = g_Playing->m_pSound;

	{
		float fVolume = pMusic->GetParams().m_fVolume;
		switch( g_iDimState )
		{
		case 1:
			Approach( fVolume, g_fDimVolume, fDeltaTime / DIM_SECONDS );
			if( std::fabs( fVolume - g_fDimVolume ) < 0.001f )
				g_iDimState = 2;
			break;
		case 2:
			// The duration starts to run only once the dimmed volume is reached, not at the call
			// to DimMusic.
			g_fDimDurationRemaining -= fDeltaTime;
			if( g_fDimDurationRemaining <= 0 )
				g_iDimState = 3;
			break;
		case 3:
			Approach( fVolume, g_fOriginalVolume, fDeltaTime / RESTORE_SECONDS );
			if( std::fabs( fVolume - g_fOriginalVolume ) < 0.001f )
				g_iDimState = 0;
			break;
		}
		RageSoundParams p = pMusic->GetParams();
		p.m_fVolume = fVolume;
		pMusic->SetParams( p );
	}

	// Dimming above works even while the song timer is off.
	if( !g_UpdatingTimer )
		return;

	const float fAdjust = GetFrameTimingAdjustment( fDeltaTime );
	if( !pMusic->IsPlaying() )
	{
		CHECKPOINT_M( ssprintf( "%f, delta %f", g_GameState.GetMusicSeconds(), fDeltaTime ).c_str() );
		// Without playing music the song position moves on by frame time alone.
		g_GameState.UpdateSongPosition( g_GameState.GetMusicSeconds() + fDeltaTime, g_Playing->m_Timing, RageZeroTimer );
		return;
	}

	RageTimer tm;
	bool bApproximate;
	const float fSeconds = pMusic->GetPositionSeconds( &bApproximate, &tm );

	if( PREFSMAN && PREFSMAN->m_bLogSkips && !g_Playing->m_bTimingDelayed )
	{
		static CStdString s_sLastFile;
		// Compares the real time since the last position, scaled by the playback rate, with the
		// advance of the sound. At rate 1, 16 ms against 10 ms differ by 6 ms and are logged,
		// being over the 3 ms limit. A new file or a jump backward, as at a loop, is left out.
		const float fExpected = (tm - g_GameState.GetLastPositionTimestamp()) * pMusic->GetPlaybackRate();
		const float fPassed = fSeconds - g_GameState.GetMusicSeconds();
		const float fDiff = fExpected - fPassed;
		const CStdString sFile = pMusic->GetLoadedFilePath();
		if( sFile == s_sLastFile && fPassed >= 0 && std::fabs( fDiff ) > 0.003f && LOG )
			LOG->Trace( "Song position skip in %s: expected %.3f, got %.3f (cur %f, prev %f) (%.3f difference)",
				Basename( sFile ).c_str(), fExpected, fPassed, fSeconds, g_GameState.GetMusicSeconds(), fDiff );
		s_sLastFile = sFile;
	}

	// An exact position shows that the new sound is being heard, so its timing takes over now.
	if( g_Playing->m_bTimingDelayed && !bApproximate )
	{
		g_Playing->m_Timing = g_Playing->m_NewTiming;
		g_Playing->m_bTimingDelayed = false;
	}
	// Until the switch, the old beat keeps running by frame time so that it does not jump.
	if( g_Playing->m_bTimingDelayed )
		g_GameState.UpdateSongPosition( g_GameState.GetMusicSeconds() + fDeltaTime, g_Playing->m_Timing, RageZeroTimer );
	else
		g_GameState.UpdateSongPosition( fSeconds + fAdjust, g_Playing->m_Timing, tm + fAdjust );
}

void GameSoundManager::PlayMusic( const CStdString &sFile, const CStdString &sTimingFile, bool bForceLoop,
	float fStartSecond, float fLengthSeconds, float fFadeOutLengthSeconds, bool bAlignBeat )
{
	MusicRequest req;
	req.m_sFile = sFile;
	req.m_sTimingFile = sTimingFile;
	// Without a timing file the one beside the music is tried: "a/b.ogg" looks for "a/b.jx".
	// StartMusic checks whether it exists.
	if( req.m_sTimingFile.empty() && !sFile.empty() )
		req.m_sTimingFile = SetExtension( sFile, "jx" );
	QueueMusic( req, bForceLoop, fStartSecond, fLengthSeconds, fFadeOutLengthSeconds, bAlignBeat );
}

void GameSoundManager::PlayMusic( const CStdString &sFile, const TimingData *pTiming, bool bForceLoop,
	float fStartSecond, float fLengthSeconds, float fFadeOutLengthSeconds, bool bAlignBeat )
{
	MusicRequest req;
	req.m_sFile = sFile;
	if( pTiming )
	{
		req.m_bHasTiming = true;
		// Copied into the request, so the caller's object need not live until the thread gets to
		// it.
		req.m_Timing = *pTiming;
	}
	else if( !sFile.empty() )
		req.m_sTimingFile = SetExtension( sFile, "jx" );
	QueueMusic( req, bForceLoop, fStartSecond, fLengthSeconds, fFadeOutLengthSeconds, bAlignBeat );
}

void GameSoundManager::PlayMusic( const CStdString &sFile, bool bForceLoop, float fStartSecond,
	float fLengthSeconds, float fFadeOutLengthSeconds, bool bAlignBeat )
{
	PlayMusic( sFile, CStdString(), bForceLoop, fStartSecond, fLengthSeconds, fFadeOutLengthSeconds, bAlignBeat );
}

void GameSoundManager::StopMusic()
{
	// Stopping goes through the same queue, which keeps it in order with earlier calls. The music
	// may still be playing when this returns.
	PlayMusic( CStdString(), CStdString(), false, 0, -1, 0, true );
}

int GameSoundManager::GetDimState() const
{
	ScopedLock lock( *g_Mutex, "GameSoundManager::GetDimState", 0 );
	return g_iDimState;
}

void GameSoundManager::DimMusic( float fVolume, float fDurationSeconds )
{
	ScopedLock lock( *g_Mutex, "GameSoundManager::DimMusic", 0 );
	// A second call during a dim must not save the lowered volume. From 1.0 dimmed to 0.4, another
	// call still restores to 1.0.
	if( g_iDimState == 0 )
		g_fOriginalVolume = g_Playing->m_pSound->GetParams().m_fVolume;
	g_fDimDurationRemaining = fDurationSeconds;
	g_fDimVolume = fVolume;
	g_iDimState = 1;
}

CStdString GameSoundManager::GetMusicPath() const
{
	// While new music is loading this still gives the old path, since g_Playing changes only at
	// the end.
	ScopedLock lock( *g_Mutex, "GameSoundManager::GetMusicPath", 0 );
	return g_Playing->m_pSound->GetLoadedFilePath();
}

float GameSoundManager::GetMusicVolume() const
{
	ScopedLock lock( *g_Mutex );
	return g_Playing->m_pSound->GetParams().m_fVolume;
}

void SetGameSoundRequestLog( GameSoundRequestLogFn pFn ) { g_pRequestLog = pFn; }

void GameSoundManager::PlayOnce( const CStdString &sPath )
{
	LogRequest( "PlayOnce", sPath );
	QueueAndWake( g_SoundsToPlayOnce, sPath );
}
void GameSoundManager::PlayOnceFromDir( const CStdString &sDir )
{
	LogRequest( "PlayOnceFromDir", sDir );
	QueueAndWake( g_DirsToPlayOnce, sDir );
}
void GameSoundManager::PlayOnceFromAnnouncer( const CStdString &sGroup )
{
	LogRequest( "PlayOnceFromAnnouncer", sGroup );
	QueueAndWake( g_AnnouncersToPlayOnce, sGroup );
}

// Blocks until the music thread has handled everything queued before the call. It must not be
// called on that thread, which would wait for itself, and during a hold it waits until the hold
// ends.
void GameSoundManager::Flush()
{
	g_Mutex->Lock();
	// With the thread gone nothing would ever end the flush.
	if( g_bShutdown )
	{
		g_Mutex->Unlock();
		return;
	}
	g_bFlushing = true;
	g_Mutex->Broadcast();
	while( g_bFlushing )
		g_Mutex->Wait();
	g_Mutex->Unlock();
	SOUNDMAN->Update( 0 );
}

void GameSoundManager::HoldMusicThread( bool bHold )
{
	g_Mutex->Lock();
	// Requests pile up during a hold. On release they are handled in one pass, so only the last
	// music among them is started.
	g_bHeld = bHold;
	g_Mutex->Broadcast();
	g_Mutex->Unlock();
}

void GameSoundManager::HandleSongTimer( bool bOn )
{
	ScopedLock lock( *g_Mutex, "GameSoundManager::HandleSongTimer", 0 );
	g_UpdatingTimer = bOn;
}

float GameSoundManager::GetPlayLatency() const
{
	return SOUNDMAN->GetPlayLatency();
}

void GameSoundManager::SetPlayerBalance( int iPlayerNumber, RageSoundParams &params )
{
	// With exactly two players, player 0 goes fully to one side and the other player to the
	// opposite one.
	if( g_GameState.GetNumPlayersEnabled() == 2 )
		params.m_fBalance = iPlayerNumber == 0 ? -1.0f : 1.0f;
	else
		params.m_fBalance = 0;
}
