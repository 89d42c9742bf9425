#ifndef GAME_SOUND_MANAGER_H
#define GAME_SOUND_MANAGER_H

// Plays the background music and the one-shot sounds that screens and
// announcers ask for, on a thread of its own ("MusicThread"), and runs the
// song timer: while on, each frame turns the music's position into song time.
//
// What it reads of the game state, the display and the announcer comes
// through plug-in functions that those subsystems fill; the defaults keep a
// record of the last song position, make no frame-timing adjustment and know
// no announcer folder.

#include "core/global.h"
#include "core/RageTimer.h"

class TimingData;
struct RageSoundParams;

class GameSoundManager
{
public:
	GameSoundManager();
	~GameSoundManager();
	// Joins the music thread, which starts sounds through the sound driver:
	// it must end before the driver goes. Later requests are only queued.
	void StopMusicThread();

	void Update( float fDeltaTime );

	// An empty timing file means the music path with the extension "jx".
	void PlayMusic( const CStdString &sFile, const CStdString &sTimingFile, bool bForceLoop = false,
		float fStartSecond = 0, float fLengthSeconds = -1, float fFadeOutLengthSeconds = 0, bool bAlignBeat = true );
	void PlayMusic( const CStdString &sFile, const TimingData *pTiming, bool bForceLoop = false,
		float fStartSecond = 0, float fLengthSeconds = -1, float fFadeOutLengthSeconds = 0, bool bAlignBeat = true );
	void PlayMusic( const CStdString &sFile, bool bForceLoop = false,
		float fStartSecond = 0, float fLengthSeconds = -1, float fFadeOutLengthSeconds = 0, bool bAlignBeat = true );
	void StopMusic();
	void DimMusic( float fVolume, float fDurationSeconds );
	// 0 not dimmed, 1 going down, 2 holding, 3 restoring.
	int GetDimState() const;
	CStdString GetMusicPath() const;
	// The current music's volume (its parameters).
	float GetMusicVolume() const;

	void PlayOnce( const CStdString &sPath );
	void PlayOnceFromDir( const CStdString &sDir );
	void PlayOnceFromAnnouncer( const CStdString &sGroup );
	// Waits until everything queued so far was carried out.
	void Flush();
	// For tests: while held, the music thread takes no request (a Flush
	// waits for the release), so requests made meanwhile meet in one batch.
	static void HoldMusicThread( bool bHold );

	void HandleSongTimer( bool bOn = true );
	float GetPlayLatency() const;
	static float GetFrameTimingAdjustment( float fDeltaTime );
	// Balance -1 / +1 for two players, else 0.
	static void SetPlayerBalance( int iPlayerNumber, RageSoundParams &params );

	// Seams.
	struct GameStateFns
	{
		float (*GetMusicSeconds)();
		float (*GetSongBeat)();
		RageTimer (*GetLastPositionTimestamp)();
		void (*UpdateSongPosition)( float fSeconds, const TimingData &timing, const RageTimer &timestamp );
		int (*GetNumPlayersEnabled)();
	};
	// Null members mean the defaults, so an empty set restores them all.
	static void SetGameStateFns( const GameStateFns &fns );
	static void SetDisplayRateFns( int (*pGetFPS)(), int (*pGetRefreshRate)() );
	static void SetAnnouncerPathFn( CStdString (*pGetPathTo)( const CStdString &sGroup ) );
	// The defaults' record of the last song position.
	static float GetRecordedMusicSeconds();
	static RageTimer GetRecordedTimestamp();
};

extern GameSoundManager *SOUND;

#endif
