#ifndef LIFE_METER_TIME_H
#define LIFE_METER_TIME_H

// The life meter of the time life type: a stock of seconds that the stage
// clock drains, that each course song's gain seconds and good judgments
// refill and bad judgments shrink. A full bar stands for 90 s or more.

#include "core/global.h"
#include "gameplay/LifeMeterBar.h"
#include "sound/RageSound.h"

class LifeMeterTime: public LifeMeter
{
public:
	LifeMeterTime();
	~LifeMeterTime() override;

	void Load( PlayerNumber pn ) override;
	void Update( float fDeltaTime ) override;

	void OnLoadSong() override;
	void ChangeLife( TapNoteScore score ) override;
	void ChangeLife( HoldNoteScore score, TapNoteScore tscore ) override;
	void OnDancePointsChange() override {}
	bool IsInDanger() const override { return false; }
	bool IsHot() const override { return false; }
	bool IsFailing() const override;
	float GetLife() const override;
	void SetLife( float ) override {}
	void UpdateNonstopLifebar( int, int, int ) override {}
	void ForceFail() override;

	float GetLifeSeconds() const;
	const StreamDisplay &GetStream() const { return *m_Parts.pStream; }
	const Quad &GetDangerGlow() const { return m_Parts.quadDangerGlow; }

private:
	void SubtractSeconds( float fSeconds );

	LifeMeterBar::Parts m_Parts;
	float m_fLifeTotalGainedSeconds = 0;
	float m_fLifeTotalLostSeconds = 0;
	// The stage clock drains the stock only once a song has given some.
	bool m_bSongLoaded = false;
	RageSound m_soundGainLife;
};

#endif
