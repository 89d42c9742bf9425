#ifndef PERCENTAGE_DISPLAY_H
#define PERCENTAGE_DISPLAY_H

// A player's dance-point percentage (or, with "DancePointsForOni", the raw
// dance points) read from the player's stage statistics; redrawn only when
// the points change.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "actors/BitmapText.h"
#include "core/PlayerNumber.h"
#include "themes/ThemeMetric.h"

struct PlayerStageStats;

// The percent text of a 0..1 score, cut (never rounded up) to the digits
// the group "PercentageDisplay" prints: "PercentTotalSize" wide with
// "PercentDecimalPlaces" decimals. Also the Lua global "FormatPercentScore".
CStdString FormatPercentScore( float fPercentDancePoints );
CStdString FormatPercentScore( double fPercentDancePoints, int iTotalSize, int iDecimalPlaces );

class PercentageDisplay: public ActorFrame
{
public:
	PercentageDisplay();
	void Load( PlayerNumber pn, const PlayerStageStats *pSource, const CStdString &sMetricsGroup, bool bAutoRefresh );
	void Update( float fDeltaTime ) override;
	void TurnOff();
	void Refresh();

	const BitmapText &GetPercent() const { return m_textPercent; }
	const BitmapText &GetRemainder() const { return m_textPercentRemainder; }
	bool UsesRemainder() const;

private:
	ThemeMetric<int> DANCE_POINT_DIGITS;
	ThemeMetric<bool> PERCENT_USE_REMAINDER;
	ThemeMetric<bool> APPLY_SCORE_DISPLAY_OPTIONS;

	PlayerNumber m_PlayerNumber = PLAYER_INVALID;
	const PlayerStageStats *m_pSource = nullptr;
	bool m_bAutoRefresh = false;
	int m_iLastActual = -1, m_iLastPossible = -1;
	BitmapText m_textPercent;
	BitmapText m_textPercentRemainder;
};

#endif
