#ifndef SCREEN_TEST_SUPPORT_H
#define SCREEN_TEST_SUPPORT_H

// What screen tests stand on: the fixture theme "screens" (tests/data/engine)
// over a Lua state, message bus, preferences and sound manager (without a
// driver) of the test's own; a
// recording display that also counts frames; a recording screen class
// ("ScreenRecording") that logs its constructions, initialisations, updates,
// messages, menu calls, draws and deletions; and a recording message
// subscriber. Tests drive SCREENMAN->Update, Draw and Input frame by frame.

#include "core/global.h"
#include "../themes/ThemeTestSupport.h"
#include "ScopedDisplay.h"
#include "../sound/SoundOutputUtil.h"
#include "config/PrefsManager.h"
#include "engine/Screen.h"
#include "engine/ScreenHooks.h"
#include "engine/ScreenManager.h"
#include "input/InputHooks.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

class FrameCountingDisplay: public RageDisplay_Recording
{
public:
	explicit FrameCountingDisplay( const VideoModeParams &p ): RageDisplay_Recording( p ) {}
	bool BeginFrame() override { ++m_iFrames; return RageDisplay_Recording::BeginFrame(); }
	int m_iFrames = 0;
};

// Every screen event in order, as "what name [detail]".
inline std::vector<std::string> &ScreenEvents()
{
	static std::vector<std::string> v;
	return v;
}
inline void RecordScreenEvent( const std::string &s ) { ScreenEvents().push_back( s ); }

class ScreenRecording;
// How recording screens of one name behave, set by the test.
struct RecordingBehaviour
{
	std::function<void( ScreenRecording & )> OnInit;
	std::function<void( ScreenRecording &, ScreenMessage )> OnMessage;
	bool bUsesBackground = true;
	bool bConsumeOverlayInput = false;
};
inline std::map<std::string, RecordingBehaviour> &Behaviours()
{
	static std::map<std::string, RecordingBehaviour> m;
	return m;
}

class ScreenRecording: public Screen
{
public:
	explicit ScreenRecording( const CStdString &sName ): Screen( sName ) { Record( "construct" ); }
	~ScreenRecording() override { Record( "delete" ); }
	void Init() override
	{
		Screen::Init();
		Record( "init" );
		if( Behaviour().OnInit )
			Behaviour().OnInit( *this );
	}
	void Update( float fDelta ) override
	{
		std::ostringstream s;
		s << fDelta;
		Record( "update", s.str() );
		Screen::Update( fDelta );
	}
	void HandleScreenMessage( ScreenMessage sm ) override
	{
		Record( "message", std::to_string( sm ) );
		if( Behaviour().OnMessage )
			Behaviour().OnMessage( *this, sm );
		Screen::HandleScreenMessage( sm );
	}
	bool OverlayInput( const DeviceInput &, InputEventType, const GameInput &, const MenuInput &, const StyleInput & ) override
	{
		Record( "overlayinput" );
		return Behaviour().bConsumeOverlayInput;
	}
	void Input( const DeviceInput &di, InputEventType t, const GameInput &gi, const MenuInput &mi, const StyleInput &si ) override
	{
		Record( "input" );
		Screen::Input( di, t, gi, mi, si );
	}
	bool UsesBackground() const override { return Behaviour().bUsesBackground; }
	void DrawPrimitives() override
	{
		Record( "draw" );
		Screen::DrawPrimitives();
	}
	void MenuStart( PlayerNumber pn ) override { Record( "MenuStart", PlayerNumberToString( pn ) ); }
	void MenuBack( PlayerNumber pn ) override { Record( "MenuBack", PlayerNumberToString( pn ) ); }
	void MenuLeft( PlayerNumber pn ) override { Record( "MenuLeft", PlayerNumberToString( pn ) ); }
	void MenuCoin( PlayerNumber pn ) override { Record( "MenuCoin", PlayerNumberToString( pn ) ); }
	using Screen::MenuStart;
	using Screen::MenuBack;
	using Screen::MenuLeft;
	using Screen::MenuCoin;

	void Record( const std::string &sWhat, const std::string &sDetail = "" ) const
	{
		RecordScreenEvent( sWhat + " " + GetName() + ( sDetail.empty() ? "" : " " + sDetail ) );
	}

private:
	const RecordingBehaviour &Behaviour() const { return Behaviours()[GetName()]; }
};
REGISTER_SCREEN_CLASS( ScreenRecording );

// Every message of the names it was given, in order.
class MessageRecorder: public IMessageSubscriber
{
public:
	explicit MessageRecorder( const std::vector<CStdString> &asNames ): m_asNames( asNames )
	{
		for( const CStdString &s: m_asNames )
			MESSAGEMAN->Subscribe( this, s );
	}
	~MessageRecorder() override
	{
		if( MESSAGEMAN )
			for( const CStdString &s: m_asNames )
				MESSAGEMAN->Unsubscribe( this, s );
	}
	void HandleMessage( const CStdString &sMessage ) override { m_asReceived.push_back( sMessage ); }
	std::vector<std::string> m_asReceived;

private:
	std::vector<CStdString> m_asNames;
};

// An input filter of the test's own: buttons go in through
// InputFilter::ButtonPressed and each event comes out to SCREENMAN->Input
// with the menu input the test gives, as the game loop's mapping would.
struct ScopedScreenInput
{
	InputFilter *m_pOld = INPUTFILTER;
	std::unique_ptr<InputFilter> m_pFilter;

	ScopedScreenInput()
	{
		PREFSMAN->m_bThreadedInput.Set( false );
		PREFSMAN->m_fInputDebounceTime.Set( 0 );
		m_pFilter.reset( new InputFilter );
		INPUTFILTER = m_pFilter.get();
	}
	~ScopedScreenInput() { INPUTFILTER = m_pOld; }

	void Set( const DeviceInput &di, bool bDown, const MenuInput &mi = MenuInput() )
	{
		DeviceInput d( di.device, di.button, bDown ? 1.0f : 0.0f, RageTimer() );
		INPUTFILTER->ButtonPressed( d, bDown );
		std::vector<InputEvent> v;
		INPUTFILTER->GetInputEvents( v );
		for( const InputEvent &ev: v )
			SCREENMAN->Input( ev.m_DeviceInput, ev.m_Type, GameInput(), mi, StyleInput() );
	}
	void Press( const DeviceInput &di, const MenuInput &mi = MenuInput() )
	{
		Set( di, true, mi );
		Set( di, false, mi );
	}
	void Key( DeviceButton b, const MenuInput &mi = MenuInput() ) { Press( DeviceInput( DEVICE_KEYBOARD, b ), mi ); }
	// A key pressed while another is held (shift, control).
	void KeyWith( DeviceButton held, DeviceButton b )
	{
		Set( DeviceInput( DEVICE_KEYBOARD, held ), true );
		Key( b );
		Set( DeviceInput( DEVICE_KEYBOARD, held ), false );
	}
	void Type( const std::string &s )
	{
		for( char c: s )
			Key( (DeviceButton) (unsigned char) c );
	}
	// A pad's menu button: not the keyboard.
	void Pad( MenuButton mb, PlayerNumber pn = PLAYER_1 ) { Press( DeviceInput( DEVICE_JOY1, JOY_1 + mb ), MenuInput( pn, mb ) ); }
};

struct ScreenFixture: ThemeFixture, testing::Test
{
	std::unique_ptr<PrefsManager> m_pPrefs{ new PrefsManager };
	PrefsManager *m_pOldPrefs = PREFSMAN;
	ScopedDisplay<FrameCountingDisplay> m_Display;
	SoundTest::ScopedSoundManager<> m_Sound; // the shared sounds need one; no driver
	ScreenHooks m_OldScreenHooks = SCREENHOOKS();
	InputHooks m_OldInputHooks = INPUTHOOKS();
	std::unique_ptr<ScreenManager> m_pScreenMan;

	ScreenFixture()
	{
		PREFSMAN = m_pPrefs.get();
		ScreenEvents().clear();
		Behaviours().clear();
	}
	~ScreenFixture() override
	{
		m_pScreenMan.reset();
		SCREENHOOKS() = m_OldScreenHooks;
		INPUTHOOKS() = m_OldInputHooks;
		PREFSMAN = m_pOldPrefs;
	}

	// Installs the fixture theme, its [Common] "OverlayScreens" set to
	// sOverlays, and makes SCREENMAN.
	void Start( const std::string &sOverlays = "" )
	{
		std::ifstream f( TREVALION_TEST_DATA "/engine/Themes/screens/metrics.ini" );
		std::stringstream ss;
		ss << f.rdbuf();
		std::string sMetrics = ss.str();
		const std::string sKey = "OverlayScreens=";
		sMetrics.insert( sMetrics.find( sKey ) + sKey.size(), sOverlays );
		Write( "Themes/screens/metrics.ini", sMetrics );
		const std::filesystem::path dir( TREVALION_TEST_DATA "/engine/Themes/screens" );
		for( const auto &e: std::filesystem::recursive_directory_iterator( dir ) )
		{
			const std::string sRel = std::filesystem::relative( e.path(), dir ).string();
			if( !e.is_regular_file() || sRel == "metrics.ini" )
				continue;
			std::ifstream in( e.path() );
			std::stringstream s;
			s << in.rdbuf();
			Write( "Themes/screens/" + sRel, s.str() );
		}
		Switch( "screens" );
		m_pScreenMan.reset( new ScreenManager );
	}

	// One frame of the game loop's screen part.
	void Frame( float fDelta = 0.1f )
	{
		SCREENMAN->Update( fDelta );
		SCREENMAN->Draw();
	}

	// The events that begin with sPrefix, in order.
	static std::vector<std::string> Events( const std::string &sPrefix = "" )
	{
		std::vector<std::string> v;
		for( const std::string &s: ScreenEvents() )
			if( s.compare( 0, sPrefix.size(), sPrefix ) == 0 )
				v.push_back( s );
		return v;
	}
	static int CountEvents( const std::string &sEvent )
	{
		int i = 0;
		for( const std::string &s: ScreenEvents() )
			i += s == sEvent;
		return i;
	}
};

#endif
