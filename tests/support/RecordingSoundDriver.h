#ifndef RECORDING_SOUND_DRIVER_H
#define RECORDING_SOUND_DRIVER_H

// A sound driver that mixes nothing and writes down what it is asked:
// "start FILE", "pause FILE 1", "stop FILE" (file names without folders),
// so tests see sounds start, pause and stop. Installed with a sound manager
// of its own for as long as the scope lives.

#include "core/global.h"
#include "core/RageUtil.h"
#include "sound/RageSoundBase.h"
#include "sound/RageSoundDriver.h"
#include "sound/RageSoundManager.h"
#include <string>
#include <vector>

class RecordingSoundDriver: public RageSoundDriver
{
public:
	CStdString Init() override { return CStdString(); }
	void StartMixing( RageSoundBase *p ) override { Add( "start", p ); }
	void StopMixing( RageSoundBase *p ) override { Add( "stop", p ); }
	bool PauseMixing( RageSoundBase *p, bool bPause ) override { Add( bPause ? "pause" : "resume", p ); return true; }
	int64_t GetPosition( const RageSoundBase * ) const override { return 0; }

	std::vector<std::string> m_asEvents;
	int Count( const std::string &sVerb ) const
	{
		int i = 0;
		for( const std::string &s: m_asEvents )
			i += s.compare( 0, sVerb.size() + 1, sVerb + " " ) == 0;
		return i;
	}

private:
	void Add( const char *szVerb, RageSoundBase *p )
	{
		m_asEvents.push_back( std::string( szVerb ) + " " + Basename( p->GetLoadedFilePath() ) );
	}
};

struct ScopedRecordingSound
{
	RageSoundManager *m_pOld = SOUNDMAN;
	RecordingSoundDriver *m_pDriver = new RecordingSoundDriver;
	ScopedRecordingSound()
	{
		SOUNDMAN = new RageSoundManager;
		SOUNDMAN->SetDriver( m_pDriver );
	}
	~ScopedRecordingSound()
	{
		delete SOUNDMAN;
		SOUNDMAN = m_pOld;
	}
	RecordingSoundDriver *operator->() const { return m_pDriver; }
};

#endif
