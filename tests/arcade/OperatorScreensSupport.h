#ifndef OPERATOR_SCREENS_SUPPORT_H
#define OPERATOR_SCREENS_SUPPORT_H

// The operator screens in the menu harness: device inputs go through the
// input filter (so "held" asks see them) and the mapper (so menu buttons
// follow), the way the game loop hands them on.

#include "core/global.h"
#include "../menus/MenuScreenHarness.h"
#include "input/InputFilter.h"
#include "input/InputMapper.h"
#include "input/LightsManager.h"
#include "themes/MessageManager.h"
#include <map>

struct OperatorHarness
{
	explicit OperatorHarness( std::vector<std::string> asMetrics = {}, const std::vector<std::string> &asPrefs = {} ):
		h( WithRecordingScreens( asMetrics ), asPrefs )
	{
	}
	static std::vector<std::string> WithRecordingScreens( std::vector<std::string> v )
	{
		v.push_back( "ScreenOptionsMenu::Class=ScreenRecording" );
		return v;
	}

	MenuHarness h;

	static void Send( const DeviceInput &di, InputEventType type )
	{
		GameInput gi;
		MenuInput mi;
		StyleInput si;
		if( INPUTMAPPER->DeviceToGame( di, gi ) && gi.IsValid() )
		{
			mi = INPUTMAPPER->GameToMenu( gi );
			si = INPUTMAPPER->GameToStyle( gi );
		}
		SCREENMAN->Input( di, type, gi, mi, si );
	}
	// A device button pressed (a first press) or let go (a release).
	static void Button( InputDevice d, DeviceButton b, bool bDown = true, float fLevel = -2 )
	{
		const float l = fLevel != -2 ? fLevel : ( bDown ? 1.0f : 0.0f );
		DeviceInput di( d, b, l, RageTimer() );
		di.bDown = bDown;
		INPUTFILTER->ButtonPressed( di, bDown );
		Send( di, bDown ? IET_FIRST_PRESS : IET_RELEASE );
	}
	static void Key( DeviceButton b, bool bDown = true ) { Button( DEVICE_KEYBOARD, b, bDown ); }
	// Pressed and let go at once.
	static void Tap( DeviceButton b ) { Key( b, true ); Key( b, false ); }
	// The first key the mapper gives a menu button of a player.
	static DeviceInput KeyFor( PlayerNumber pn, MenuButton mb )
	{
		GameInput agi[4];
		INPUTMAPPER->MenuToGame( MenuInput( pn, mb ), agi );
		DeviceInput di;
		for( int i = 0; i < 4; ++i )
			for( int s = 0; agi[i].IsValid() && s < InputMapper::NUM_GAME_TO_DEVICE_SLOTS; ++s )
				if( INPUTMAPPER->GameToDevice( agi[i], s, di ) )
					return di;
		return DeviceInput();
	}
};

// Counts the named messages as they are broadcast.
struct MessageCounter: IMessageSubscriber
{
	std::vector<std::string> m_asNames;
	std::vector<std::string> m_asSeen;
	explicit MessageCounter( const std::vector<std::string> &as ): m_asNames( as )
	{
		for( const std::string &s: as )
			MESSAGEMAN->Subscribe( this, s );
	}
	~MessageCounter() override
	{
		for( const std::string &s: m_asNames )
			MESSAGEMAN->Unsubscribe( this, s );
	}
	void HandleMessage( const CStdString &s ) override { m_asSeen.push_back( s ); }
	int Count( const std::string &s ) const { return (int) std::count( m_asSeen.begin(), m_asSeen.end(), s ); }
};

#endif
