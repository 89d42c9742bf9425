#ifndef COMBO_GRAPH_H
#define COMBO_GRAPH_H

// The result screen's combo graph: a bar along the stage's time line for
// every combo of five steps or more, growing in from its middle, and the
// count of the longest combo above its bar.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include <memory>
#include <vector>

struct StageStats;
struct PlayerStageStats;

class ComboGraph: public ActorFrame
{
public:
	enum { MIN_COMBO_SIZE_TO_SHOW = 5 };

	ComboGraph();
	~ComboGraph() override;

	// sElement: "<group> <element> max" / " normal" graphics and the
	// "<group> <element>" font of the number.
	void Load( const CStdString &sMetricsGroup, const CStdString &sElement, const StageStats &s, const PlayerStageStats &pss );
	void Unload();

	const std::vector<std::unique_ptr<Actor>> &GetBars() const { return m_vpBars; }
	const std::vector<std::unique_ptr<Actor>> &GetNumbers() const { return m_vpNumbers; }
	// Whether bar i is one of the longest combos.
	bool IsMaxBar( int i ) const { return m_vbMax[i]; }

private:
	std::vector<std::unique_ptr<Actor>> m_vpBars, m_vpNumbers;
	std::vector<bool> m_vbMax;
};

#endif
