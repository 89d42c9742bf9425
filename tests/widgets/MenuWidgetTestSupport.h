/*
 * Prepares a theme, a top screen and logs for the menu widget tests. The fixture writes fonts,
 * graphics and sounds first, then the metrics that refer to them, and last puts the recording
 * screen on top. Commands in those metrics call back into C++ and append to one trace log, while
 * screen messages wait in the screen's queue until DeliverMessages updates it.
 */
#ifndef MENU_WIDGET_TEST_SUPPORT_H
#define MENU_WIDGET_TEST_SUPPORT_H

// The menu chrome and pop-up menus over the wheels' fixture theme: the
// timer's, help text's, options lists' and linked menus' fonts, graphics,
// sounds and metrics; a Lua "TestTrace" that theme commands call to log what
// ran; a recording top screen that logs the screen messages it gets; and a
// recorder of broadcasts.

#include "core/global.h"
#include "WheelTestSupport.h"
#include "engine/Screen.h"
#include "engine/ScreenManager.h"
#include "themes/LuaManager.h"
#include "themes/MessageManager.h"
#include <lua.hpp>
#include <string>
#include <vector>

// A static inside an inline function is one object for the whole program and exists from its first
// use, whichever file calls it first.
inline std::vector<std::string> &TraceLog()
{
	static std::vector<std::string> v;
	return v;
}
inline int LuaTrace( lua_State *L )
{
	// lua_tostring gives null for a value that is neither a string nor a number, and a std::string
	// must not be built from null.
	TraceLog().push_back( lua_tostring( L, 1 ) ? lua_tostring( L, 1 ) : "" );
	return 0;
}
static LuaFunction g_TraceFunction( "TestTrace", LuaTrace );

// A command metric that logs "<actor name> <what>".
inline std::string TraceCommand( const std::string &sWhat )
{
	// The actor's name is looked up when the command runs, so one text serves every actor that
	// plays it.
	return "%function(self) TestTrace(self:GetName()..' " + sWhat + "') end";
}

// The top screen: its screen messages, as numbers.
class ScreenMessageLog: public Screen
{
public:
	explicit ScreenMessageLog( const CStdString &sName ): Screen( sName ) {}
	void HandleScreenMessage( ScreenMessage sm ) override { m_Messages.push_back( sm ); }
	std::vector<int> m_Messages;
};

class BroadcastLog: public IMessageSubscriber
{
public:
	explicit BroadcastLog( const std::vector<std::string> &asNames )
	{
		for( const std::string &s: asNames )
			m_asNames.push_back( s );
		for( const CStdString &s: m_asNames )
			MESSAGEMAN->Subscribe( this, s );
	}
	// Unsubscribes the same names the constructor subscribed, so that no broadcast reaches a
	// destroyed object.
	~BroadcastLog() override
	{
		for( const CStdString &s: m_asNames )
			MESSAGEMAN->Unsubscribe( this, s );
	}
	void HandleMessage( const CStdString &sMessage ) override { m_asReceived.push_back( sMessage ); }
	std::vector<std::string> Take()
	{
		std::vector<std::string> v;
		// The swap empties the record, so each call returns just what came since the last one.
		v.swap( m_asReceived );
		return v;
	}
	std::vector<std::string> m_asReceived;

private:
	std::vector<CStdString> m_asNames;
};

struct MenuWidgetFixture: WheelFixture
{
	// Kept after the screen is handed to SCREENMAN, so that tests can update it and read its
	// messages.
	ScreenMessageLog *m_pTop = nullptr;

	MenuWidgetFixture()
	{
		// The log is static and outlives each test, so it still holds the entries of the one
		// before.
		TraceLog().clear();
		for( const char *f: { "MenuTimer numbers", "HelpDisplay text", "GenreDisplay text", "ArtistDisplay text", "OptionsList normal",
			"MenuA menutext", "MenuB menutext", "MenuC menutext" } )
			WriteFont( f );
		for( const char *g: { "OptionsListP1 cursor", "OptionsListP2 cursor", "OptionsList underline" } )
			WriteImage( ssprintf( "Themes/readouts/Graphics/%s.png", g ), 32, 8 );
		for( const char *m: { "MenuA", "MenuB", "MenuC" } )
		{
			for( const char *g: { "line highlight", "page", "cursor 3x2", "indicator up", "indicator down" } )
				WriteImage( ssprintf( "Themes/readouts/Graphics/%s %s.png", m, g ), 48, 16 );
			for( const char *s: { "move row", "switch menu" } )
				WriteSound( ssprintf( "%s %s", m, s ) );
		}
		for( const char *s: { "MenuTimer tick", "OptionsList left", "OptionsList right", "OptionsList opened", "OptionsList closed",
			"OptionsList push", "OptionsList pop", "OptionsList start" } )
			WriteSound( s );
		SetMetrics( BaseMetrics() );
		m_pTop = new ScreenMessageLog( "Top" );
		SCREENMAN->SetFromNewScreen( m_pTop, false );
	}

	void WriteFont( const std::string &sName )
	{
		// Six lines of 16 cells match the "16x6" page of 128 x 96 below, which gives cells of 8 x
		// 16 from the space onwards.
		Write( "Themes/readouts/Fonts/" + sName + ".ini", "[common]\nDefaultWidth=8\n[main]\nLine 0= !\"#$%&'()*+,-./\nLine 1=0123456789:;<=>?\n"
			"Line 2=@ABCDEFGHIJKLMNO\nLine 3=PQRSTUVWXYZ[\\]^_\nLine 4=`abcdefghijklmno\nLine 5=pqrstuvwxyz{|}~\n" );
		WriteImage( "Themes/readouts/Fonts/" + sName + " 16x6.png", 128, 96 );
	}
	void WriteSound( const std::string &sName )
	{
		// 441 samples at 44100 Hz make a sound of 10 ms.
		Write( "Themes/readouts/Sounds/" + sName + ".wav", SoundTest::MakeWav16( 44100, 1, std::vector<int16_t>( 441, 1000 ) ) );
	}

	static std::string BaseMetrics()
	{
		std::string s = "[MenuTimer]\nWarningStart=9\nWarningBeepStart=5\nMaxStallSeconds=1\n"
			"Text1FormatFunction=function(f) return string.format('%.2f', f) end\n"
			"Text2FormatFunction=function(f) return 'T2' end\nText1OnCommand=" + TraceCommand( "On" ) + "\nText2OnCommand=\n";
		// The doubled percent sign leaves a single one after formatting. Only Text1 logs, so a
		// second text playing the same command does not count a warning twice.
		for( int i = 0; i <= 9; ++i )
			s += ssprintf( "WarningCommand%d=%%function(self) if self:GetName() == 'Text1' then TestTrace('warn %d') end end\n", i, i );
		s += "[HelpDisplay]\nTipShowTime=3\nTipOnCommand=\n[GenreDisplay]\nTipShowTime=3\n";
		return s;
	}

	// Delivers queued screen messages to the top screen.
	void DeliverMessages()
	{
		// A time step of 0 handles the queue without moving the screen's clock.
		m_pTop->Update( 0 );
	}
	int MessagesOf( int sm ) const
	{
		int i = 0;
		for( int m: m_pTop->m_Messages )
			i += m == sm;
		return i;
	}
};

#endif
