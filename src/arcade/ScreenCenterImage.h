#ifndef SCREEN_CENTER_IMAGE_H
#define SCREEN_CENTER_IMAGE_H

// Shifts the picture on the monitor and changes its width and height, in
// steps or at a speed; the four centring preferences change at once and
// the display follows every frame.

#include "core/global.h"
#include "engine/ScreenWithMenuElements.h"
#include "themes/ThemeMetric.h"

class ScreenCenterImage: public ScreenWithMenuElements
{
public:
	enum Axis { AXIS_TRANS_X, AXIS_TRANS_Y, AXIS_ADD_WIDTH, AXIS_ADD_HEIGHT, NUM_AXES };

	explicit ScreenCenterImage( const CStdString &sName );
	~ScreenCenterImage() override;
	void Init() override;
	void Update( float fDeltaTime ) override;
	void Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI ) override;
	void HandleScreenMessage( ScreenMessage sm ) override;

	float GetSpeed( int iAxis ) const { return m_fSpeed[iAxis]; }

private:
	void Move( int iAxis, float fAmount );

	float m_fSpeed[NUM_AXES] = { 0, 0, 0, 0 };
	ThemeMetric<bool> ALLOW_RESIZE;
};

#endif
