#ifndef RAGE_SOUND_H
#define RAGE_SOUND_H

// A sound that the engine holds: one reader turned into 16-bit stereo frames
// at the driver's rate, shaped by its play parameters, and able to say which
// source frame is being heard.

#include "core/global.h"
#include "core/RageThreads.h"
#include "core/RageUtil_CircularBuffer.h"
#include "sound/RageSoundBase.h"
#include "sound/RageSoundParams.h"
#include "sound/RageSoundPosMap.h"

#include <atomic>

class SoundReader;
struct lua_State;

class RageSound: public RageSoundBase
{
public:
	RageSound();
	RageSound( const RageSound &cpy );
	RageSound &operator=( const RageSound &cpy );
	~RageSound() override;

	// Always true: a file that cannot be opened loads as silence.
	bool Load( const CStdString &sPath, bool bPrecache );
	bool Load( const CStdString &sPath ) { return Load( sPath, false ); }
	// Takes ownership; a reader at another rate than the driver's is resampled.
	void AttachReader( SoundReader *pReader );
	void Unload();
	bool IsLoaded() const { return m_pSource != nullptr; }
	CStdString GetError() const { return m_sError; }

	void SetParams( const RageSoundParams &p );
	const RageSoundParams &GetParams() const { return m_Param; }
	float GetPlaybackRate() const;
	void SetStopMode( const CStdString &sName );
	StopMode GetStopMode() const;
	CStdString GetStopModeName() const { return RageSoundParams::StopModeToString( GetStopMode() ); }

	// This sound, or an owned copy when it is already playing; null when not loaded.
	RageSound *Play( const RageSoundParams *pParams = nullptr );
	void StartPlaying();
	void StopPlaying();
	void Stop() { StopPlaying(); }
	bool Pause( bool bPause );
	bool IsPlaying() const { return m_bPlaying; }
	bool IsPaused() const { return m_bPaused; }

	bool SetPositionSeconds( float fSeconds );
	bool SetPositionFrames( int iFrames );
	float GetPositionSeconds( bool *bApproximate = nullptr, RageTimer *pTimestamp = nullptr ) const;
	float GetLengthSeconds();

	// Inserts a block heard from the output frame on (the sound manager's
	// hand-over of the driver's records).
	void CommitPlayingPosition( int64_t iOutputFrame, int iSourceFrame, int iFrames );
	// Whether the driver has said where any frame of this playing is heard
	// (the records of its mixing are taken over in the manager's Update).
	bool HasPositionRecords() const;
	// The driver frame just after the last one this playing was given; it
	// stays once the sound has finished, so a caller can wait for the driver
	// to play out what it holds. 0 before anything was given.
	int64_t GetOutputEndFrame() const;

	// RageSoundBase
	void SoundIsFinishedPlaying() override;
	bool GetPCM( int16_t *pBuffer, int iFrames, int &iSourceFrame, int &iGotFrames ) override;
	int ReadAndCommit( char *pBuffer, int iBytes, int64_t iOutputFrame ) override;
	int GetSampleRate() const override;
	RageTimer GetStartTime() const override;
	float GetVolume() const override;
	int GetID() const override { return m_iID; }
	CStdString GetLoadedFilePath() const override { return m_sFilePath; }
	bool IsStreamingFromDisk() const override;

	virtual void PushSelf( lua_State *L );

private:
	void ApplyParams();
	int64_t GetPositionSecondsInternal( bool *bApproximate ) const;
	// With the decode lock held.
	bool SeekDecoder( int iFrames );
	bool FillBuffer( int iFrames );
	int ReadBuffered( int16_t *pBuffer, int iFrames );
	int FramesLeftInLength() const;
	void SetDecodeError( const CStdString &sError );
	void RenewID();

	std::atomic<int> m_iStoppedPosition;
	std::atomic<bool> m_bPlaying;
	bool m_bPaused;
	// Guards the stopped position's meaning, the playing state, the position
	// map and the largest driver frame.
	mutable RageMutex m_Mutex;
	// Innermost: guards the reader, the data buffer, the decode position and
	// the parameters, which the decoding thread and seeks share.
	mutable RageMutex m_DecodeMutex;
	SoundReader *m_pSource;
	RingBuffer<char> m_DataBuffer;
	SoundPositionMap m_PositionMap;
	CStdString m_sFilePath;
	RageSoundParams m_Param;
	int m_iDecodePosition;
	mutable int64_t m_iMaxDriverFrame;
	int64_t m_iOutputEndFrame = 0;
	std::atomic<int> m_iID;
	CStdString m_sError;
};

#endif
