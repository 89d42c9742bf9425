#ifndef WHEEL_NOTIFY_ICON_H
#define WHEEL_NOTIFY_ICON_H

// The small icon on a song row of a wheel: its rank among the three most
// played songs, edits, a long or marathon song, an easy song. With two icons
// to show it alternates between them, half a second each; a lone rank icon
// blinks against the empty frame.

#include "core/global.h"
#include "actors/Sprite.h"
#include <cstdint>
#include <vector>

class WheelNotifyIcon: public Sprite
{
public:
	// Frames of the theme's "icons 4x2" sheet.
	enum Icon { training, best1, best2, best3, edits, long_ver, marathon, empty };

	// The flags block of every wheel record.
	struct Flags
	{
		// The flags side by side: every record of a wheel's lists holds one.
		bool bHasBeginnerOr1Meter = false;
		bool bEdits = false;
		int8_t iPlayersBestNumber = 0; // 1-3 on the first records of the popularity sort
		int8_t iStagesForSong = 0;     // 1-3 once a song fills it in
	};

	WheelNotifyIcon();
	// Fails an assertion for stages other than 1, 2 or 3.
	void SetFlags( const Flags &flags );
	const std::vector<int> &GetIcons() const { return m_vIconsToShow; }

	bool EarlyAbortDraw() const override;
	// Picks the frame from program time (Actor::GetProgramTime).
	void Update( float fDeltaTime ) override;

private:
	std::vector<int> m_vIconsToShow;
};

#endif
