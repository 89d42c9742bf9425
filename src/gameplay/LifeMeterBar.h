#ifndef LIFE_METER_BAR_H
#define LIFE_METER_BAR_H

// The life meter of the bar life type: life between 0 and 1 that every
// judgment moves by its preference, scaled by the life difficulty, with
// merciful and progressive drain and a regain window after losses.

#include "core/global.h"
#include "gameplay/LifeMeter.h"
#include "actors/Quad.h"
#include "widgets/StreamDisplay.h"
#include <memory>

class LifeMeterBar: public LifeMeter
{
public:
	LifeMeterBar();
	~LifeMeterBar() override;

	void Load( PlayerNumber pn ) override;
	void Update( float fDeltaTime ) override;

	void ChangeLife( TapNoteScore score ) override;
	void ChangeLife( HoldNoteScore score, TapNoteScore tscore ) override;
	void OnDancePointsChange() override {}
	bool IsInDanger() const override;
	bool IsHot() const override;
	bool IsFailing() const override;
	float GetLife() const override { return m_fLifePercentage; }
	// Clamped to 0..1; NaN (from a script) is ignored.
	void SetLife( float fLife ) override;
	void UpdateNonstopLifebar( int iCleared, int iTotal, int iProgressiveLifebarDifficulty ) override;
	void ForceFail() override;

	virtual void ChangeLife( float fDeltaLife );
	virtual void AfterLifeChanged();
	virtual bool IsPastPassmark() const;

	float GetLifeDifficulty() const { return m_fLifeDifficulty; }
	int GetProgressiveLevel() const { return m_iProgressiveLifebar; }
	float GetPassingAlpha() const { return m_fPassingAlpha; }
	float GetHotAlpha() const { return m_fHotAlpha; }
	const Quad &GetDangerGlow() const { return m_quadDangerGlow; }
	const StreamDisplay &GetStream() const { return *m_pStream; }

	// The children the bar and time meters share: background, danger glow,
	// stream and frame of sGroup, added in that order.
	struct Parts
	{
		std::unique_ptr<Actor> pBackground;
		Quad quadDangerGlow;
		std::unique_ptr<StreamDisplay> pStream;
		std::unique_ptr<Actor> pFrame;
	};
	static void LoadParts( ActorFrame &owner, const CStdString &sGroup, float fWidth, float fHeight,
		int iNumStrips, int iNumChambers, Parts &parts );

private:
	Parts m_Parts;
	Quad &m_quadDangerGlow = m_Parts.quadDangerGlow;
	std::unique_ptr<StreamDisplay> &m_pStream = m_Parts.pStream;

	float m_fLifePercentage;
	float m_fPassingAlpha = 0;
	float m_fHotAlpha = 0;
	float m_fBaseLifeDifficulty;
	float m_fLifeDifficulty;
	int m_iProgressiveLifebar;
	int m_iMissCombo = 0;
	int m_iComboToRegainLife = 0;
};

#endif
