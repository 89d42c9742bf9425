#ifndef STREAM_DISPLAY_H
#define STREAM_DISPLAY_H

// The striped fill of a bar-shaped life meter: scrolling strips from the
// meter's left end to the shown fill, split into chambers (even chambers
// fill left to right, odd ones bottom up), in three cross-faded layers
// (normal, passing, hot). The shown fill follows its target on a damped
// spring, so it overshoots a little and settles.

#include "core/global.h"
#include "actors/Actor.h"
#include "actors/Quad.h"
#include "actors/Sprite.h"
#include "themes/ActorCommands.h"

class StreamDisplay: public Actor
{
public:
	StreamDisplay();

	// A strip or chamber count below 1, or a spacing that leaves no room
	// between strips, is reported once as a theme error naming sGroup and
	// drawn with a count of 1 or a spacing of one chamber.
	void Load( float fMeterWidth, float fMeterHeight, int iNumStrips, int iNumChambers,
		const CStdString &sNormalPath, const CStdString &sHotPath, const CStdString &sPassingPath,
		const apActorCommands &acNormalOnCommand, const apActorCommands &acHotOnCommand,
		const apActorCommands &acPassingOnCommand, const CStdString &sGroup = "StreamDisplay" );

	void Update( float fDeltaSecs ) override;
	void DrawPrimitives() override;

	void SetFillTarget( float fPercent );
	void SetPassingLayerAlpha( float f ) { m_fPassingAlpha = f; }
	void SetHotLayerAlpha( float f ) { m_fHotAlpha = f; }

	float GetFillTarget() const { return m_fPercent; }
	float GetShownFill() const { return m_fTrailingPercent; }
	float GetVelocity() const { return m_fVelocity; }
	// The strip spacing as a fraction of the meter width, after the chamber
	// adjustments and the theme-error fallback.
	float GetStripSpacing() const;

private:
	static float RawStripSpacing( int iNumStrips, int iNumChambers );
	void DrawMask( float fPercent );
	void DrawStrip( float fRightEdgePercent );

	Sprite m_sprStreamNormal;
	Sprite m_sprStreamHot;
	Sprite m_sprStreamPassing;
	Quad m_quadMask;

	float m_fMeterHeight = 1;
	float m_fMeterWidth = 1;
	int m_iNumStrips = 1;
	int m_iNumChambers = 1;

	float m_fPercent = 0;
	float m_fTrailingPercent = 0;
	float m_fVelocity = 0;

	float m_fPassingAlpha = 0;
	float m_fHotAlpha = 0;
};

#endif
