/*
 * Turns keys, menu buttons and joystick input into changes of four centring preferences. An input
 * without an analog level calls Move at once; one with a level only sets the axis's speed, which
 * Update turns into a Move every frame. Move writes the preference, hands all four values to the
 * display and shows them as a system message. Update calls it for every axis even at speed zero,
 * and this is how values set elsewhere, such as the reset in Input, reach the display.
 */
#include "core/global.h"
#include "arcade/ScreenCenterImage.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "display/RageDisplay.h"
#include "engine/ScreenManager.h"
#include "input/InputFilter.h"
#include <cmath>

REGISTER_SCREEN_CLASS( ScreenCenterImage );

// Returns a reference so that callers change the preference itself. An index outside the first
// three falls through to the height.
static Preference<int> &AxisPref( int iAxis )
{
	switch( iAxis )
	{
	case ScreenCenterImage::AXIS_TRANS_X: return PREFSMAN->m_iCenterImageTranslateX;
	case ScreenCenterImage::AXIS_TRANS_Y: return PREFSMAN->m_iCenterImageTranslateY;
	case ScreenCenterImage::AXIS_ADD_WIDTH: return PREFSMAN->m_iCenterImageAddWidth;
	default: return PREFSMAN->m_iCenterImageAddHeight;
	}
}

ScreenCenterImage::ScreenCenterImage( const CStdString &sName ): ScreenWithMenuElements( sName ),
	ALLOW_RESIZE( sName, "AllowResize" )
{
	LOG->Trace( "ScreenCenterImage::ScreenCenterImage()" );
}

ScreenCenterImage::~ScreenCenterImage()
{
	LOG->Trace( "ScreenCenterImage::~ScreenCenterImage()" );
}

void ScreenCenterImage::Init()
{
	ScreenWithMenuElements::Init();
}

void ScreenCenterImage::Update( float fDeltaTime )
{
	for( int a = 0; a < NUM_AXES; ++a )
		Move( a, m_fSpeed[a] * fDeltaTime );
	Screen::Update( fDeltaTime );
}

void ScreenCenterImage::Move( int iAxis, float fAmount )
{
	// A frame's fraction of a pixel is dropped for good: slow speeds move nothing.
	Preference<int> &pref = AxisPref( iAxis );
	// At 60 frames a second a speed of 25 gives 0.42 and rounds to 0, while 625 gives 10.4 and
	// moves by 10.
	pref.Set( pref.Get() + (int) std::lround( fAmount ) );

	const int iX = PREFSMAN->m_iCenterImageTranslateX, iY = PREFSMAN->m_iCenterImageTranslateY;
	const int iW = PREFSMAN->m_iCenterImageAddWidth, iH = PREFSMAN->m_iCenterImageAddHeight;
	if( DISPLAY )
		DISPLAY->ChangeCentering( iX, iY, iW, iH );
	SCREENMAN->SystemMessageNoAnimate( ssprintf( "Centering: x=%d, y=%d, width=%d, height=%d", iX, iY, iW, iH ) );
}

void ScreenCenterImage::Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI )
{
	if( IsTransitioning() )
		return;

	if( type == IET_FIRST_PRESS )
	{
		// Handled before the ALLOW_RESIZE test, so the reset works even where that metric is off.
		if( DeviceI.device == DEVICE_KEYBOARD && DeviceI.button == KB_SPACE )
		{
			for( int a = 0; a < NUM_AXES; ++a )
				AxisPref( a ).Set( 0 );
			return;
		}
		if( MenuI.IsValid() && MenuI.button == MENU_BUTTON_START )
		{
			SCREENMAN->PlayStartSound();
			StartTransitioning( SM_ToNextScreen );
			return;
		}
		if( MenuI.IsValid() && MenuI.button == MENU_BUTTON_BACK )
		{
			// The preferences have already changed by now, so leaving by Back keeps the new values
			// just as Start does.
			StartTransitioning( SM_ToPrevScreen );
			return;
		}
	}

	// In spite of its name the metric gates moving as well as resizing.
	if( !ALLOW_RESIZE )
		return;

	int iAxis = -1;
	bool bDecrease = false;
	switch( MenuI.IsValid() ? MenuI.button : MENU_BUTTON_INVALID )
	{
	case MENU_BUTTON_LEFT: iAxis = AXIS_TRANS_X; bDecrease = true; break;
	case MENU_BUTTON_RIGHT: iAxis = AXIS_TRANS_X; break;
	case MENU_BUTTON_UP: iAxis = AXIS_TRANS_Y; bDecrease = true; break;
	case MENU_BUTTON_DOWN: iAxis = AXIS_TRANS_Y; break;
	default:
		// Joystick buttons 0 to 7: decrease and increase of each axis in turn.
		if( DeviceI.device >= DEVICE_JOY1 && DeviceI.device <= DEVICE_JOY16 && DeviceI.button >= 0 && DeviceI.button <= 7 )
		{
			// Button 5 gives axis 2, the added width, and being odd increases it; button 0
			// decreases the x shift.
			iAxis = DeviceI.button / 2;
			bDecrease = DeviceI.button % 2 == 0;
		}
		break;
	}
	if( iAxis == -1 )
		return;

	// Shift turns moving into resizing and back.
	if( INPUTFILTER && ( INPUTFILTER->IsBeingPressed( DeviceInput( DEVICE_KEYBOARD, KB_RSHIFT ) ) ||
		INPUTFILTER->IsBeingPressed( DeviceInput( DEVICE_KEYBOARD, KB_LSHIFT ) ) ) )
		iAxis = ( iAxis + 2 ) % NUM_AXES;

	// Strength from 0 to 1. Levels under 0.1 are a dead zone and the rest is stretched to fill the
	// range, so a level of 0.55 gives 0.5.
	float v = type == IET_RELEASE ? 0.0f : 1.0f;
	if( DeviceI.level >= 0 )
		v = DeviceI.level < 0.1f ? 0.0f : ( DeviceI.level - 0.1f ) / 0.9f;

	// A negative level marks an input with no analog value: a press moves by 1, a slow repeat by
	// 4, a fast repeat by 16, and a release by 0.
	if( DeviceI.level < 0 )
	{
		if( type == IET_SLOW_REPEAT )
			v *= 4;
		else if( type == IET_FAST_REPEAT )
			v *= 16;
		Move( iAxis, bDecrease ? -v : v );
	}
	else
	{
		// Squaring gives fine control near the centre: strength 0.5 makes 156.25 a second, full
		// strength 625. The speed holds until another event for this axis, so a level inside the
		// dead zone is what stops it.
		const float fSpeed = ( 25 * v ) * ( 25 * v );
		m_fSpeed[iAxis] = bDecrease ? -fSpeed : fSpeed;
	}
}

void ScreenCenterImage::HandleScreenMessage( ScreenMessage sm )
{
	if( sm == SM_ToNextScreen || sm == SM_ToPrevScreen )
		SCREENMAN->SetNewScreen( "ScreenOptionsMenu" );
}
