#ifndef COMBO_H
#define COMBO_H

// A player's current combo (or miss combo) as a number with a label: pulses
// on every change, fires the milestone animations (every 100 below 600,
// every 200 from there) and tells the theme how full the combo still is.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "actors/BitmapText.h"
#include "themes/ThemeMetric.h"
#include <memory>

class PlayerState;
struct PlayerStageStats;

class Combo: public ActorFrame
{
public:
	Combo();
	~Combo() override;
	void Load( const PlayerState *pPlayerState, const PlayerStageStats *pPlayerStageStats );
	void SetCombo( int iCombo, int iMisses );

	const BitmapText &GetNumber() const { return m_textNumber; }
	Actor *GetLabel() const { return m_pLabel.get(); }
	Actor *GetMisses() const { return m_pMisses.get(); }

private:
	ThemeMetric<int> SHOW_COMBO_AT;
	ThemeMetric<float> LABEL_X, LABEL_Y;
	ThemeMetric<apActorCommands> LABEL_ON_COMMAND;
	ThemeMetric<float> NUMBER_X, NUMBER_Y;
	ThemeMetric<apActorCommands> NUMBER_ON_COMMAND;
	ThemeMetric<float> NUMBER_MIN_ZOOM, NUMBER_MAX_ZOOM, NUMBER_MAX_ZOOM_AT;
	ThemeMetric<apActorCommands> PULSE_COMMAND;
	ThemeMetric<apActorCommands> FULL_COMBO_GREATS_COMMAND, FULL_COMBO_PERFECTS_COMMAND,
		FULL_COMBO_MARVELOUSES_COMMAND, FULL_COMBO_BROKEN_COMMAND, MISS_COMBO_COMMAND;
	ThemeMetric<bool> SHOW_MISS_COMBO;

	const PlayerState *m_pPlayerState = nullptr;
	const PlayerStageStats *m_pPlayerStageStats = nullptr;
	std::unique_ptr<Actor> m_p100Milestone, m_p1000Milestone, m_pLabel, m_pMisses;
	BitmapText m_textNumber;
	int m_iLastSeenCombo = -1;
};

#endif
