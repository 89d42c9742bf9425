#ifndef LIFE_METER_BATTERY_H
#define LIFE_METER_BATTERY_H

// The life meter of the battery life type: a count of lives; every bad
// judgment costs one, the end of each course song gives some back, and the
// player fails when none is left.

#include "core/global.h"
#include "gameplay/LifeMeter.h"
#include "actors/BitmapText.h"
#include "actors/Sprite.h"
#include "sound/RageSound.h"
#include "widgets/PercentageDisplay.h"

class LifeMeterBattery: public LifeMeter
{
public:
	LifeMeterBattery();
	~LifeMeterBattery() override;

	void Load( PlayerNumber pn ) override;
	void Update( float fDeltaTime ) override;

	void OnSongEnded() override;
	void ChangeLife( TapNoteScore score ) override;
	void ChangeLife( HoldNoteScore score, TapNoteScore tscore ) override;
	void OnDancePointsChange() override {}
	bool IsInDanger() const override { return false; }
	bool IsHot() const override { return false; }
	bool IsFailing() const override;
	float GetLife() const override;
	// Counts lives; rounded half up, saturating, NaN as 0.
	void SetLife( float fLife ) override;
	void UpdateNonstopLifebar( int, int, int ) override {}
	void ForceFail() override;

	int GetLivesLeft() const { return m_iLivesLeft; }
	int GetBatteryFrame() const { return m_sprBattery.GetState(); }
	CStdString GetLivesText() const { return m_textNumLives.GetText(); }
	const BitmapText &GetLivesNumber() const { return m_textNumLives; }
	bool ShowsBattery() const;

private:
	void Refresh();

	int m_iLivesLeft;
	int m_iTrailingLivesLeft;
	float m_fBatteryBlinkTime = 0;

	Sprite m_sprFrame;
	Sprite m_sprBattery;
	BitmapText m_textNumLives;
	PercentageDisplay m_Percent;

	RageSound m_soundLoseLife;
	RageSound m_soundGainLife;
};

#endif
