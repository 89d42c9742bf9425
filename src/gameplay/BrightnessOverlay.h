#ifndef BRIGHTNESS_OVERLAY_H
#define BRIGHTNESS_OVERLAY_H

// Darkens the song background: a quad over each player's half, blended
// across a 40-unit band in the middle, each following that player's
// "BGBrightness" and cover modifier. "ClampOutputPercent" mixes 50% grey in.

#include "actors/ActorFrame.h"
#include "actors/Quad.h"

class BrightnessOverlay: public ActorFrame
{
public:
	BrightnessOverlay();
	void Update( float fDeltaTime ) override;

	void SetBrightness( float fBrightness );
	void SetActualBrightness();
	void FadeToActualBrightness();

	// The darkening colour of a brightness (0 dark, 1 full).
	static RageColor GetDarkeningColor( float fBrightness, float fClampOutputPercent );

	const Quad &GetQuad( int i ) const { return *m_apQuads[i]; }

private:
	Quad m_quadBGBrightness[2]; // left, right
	Quad m_quadBGBrightnessFade;
	Quad *m_apQuads[3];
};

#endif
