// widgettool: the pop-up options list fed menu input, and the menu timer
// stepped frame by frame.

#include "CoreTool.h"
#include "WidgetToolServices.h"
#include "core/global.h"
#include "engine/Screen.h"
#include "engine/ScreenMessage.h"
#include "widgets/MenuTimer.h"
#include "widgets/OptionRowHandler.h"
#include "widgets/OptionsList.h"
#include <cstdio>
#include <cstdlib>

namespace
{
// Drives two menu widgets without a real screen: a pair of linked options lists fed scripted
// buttons, and a menu timer stepped by a fixed time. Both commands record what the widget sends
// out, as broadcasts, sounds, announcer requests or screen messages, and print it after the step
// that caused it. The records are emptied after printing, so nothing is reported twice. The timer
// run also moves the tool's own clock, which must keep pace with the time passed to the widget.
const char *const OPTIONSLIST_USAGE = "optionslist [--theme DIR] [--player P] --input \"right; start down; start up; select up; "
	"left repeat; open; close; ...\"   the two linked lists \"OptionsListP1\" and \"OptionsListP2\", the player's opened: "
	"after each input its menu stack, cursor, page items and underlines, broadcasts and the player's options";
const char *const TIMER_USAGE = "timer [--theme DIR] --seconds S --dt D [--stall T ...]   the menu timer set to S and started, "
	"stepped by D (stalled at each T seconds of the run): its texts, warnings, sounds and screen messages per update";

// Every "OptionsList..." broadcast, in order.
class OptionsListBroadcasts: public IMessageSubscriber
{
public:
	// Builds each message name with its player, such as OptionsListLeftP1, and keeps the full list
	// so that the destructor can undo exactly the same subscriptions.
	OptionsListBroadcasts()
	{
		for( const char *sz: { "Left", "Right", "QuickChangeLeft", "QuickChangeRight", "Start", "Push", "Pop", "Reset" } )
			for( int p = 1; p <= NUM_PLAYERS; ++p )
				m_asNames.push_back( ssprintf( "OptionsList%sP%d", sz, p ) );
		for( const CStdString &s: m_asNames )
			MESSAGEMAN->Subscribe( this, s );
	}
	// The message manager was given a pointer to this object, so the subscriptions must end before
	// the object does.
	~OptionsListBroadcasts() override
	{
		for( const CStdString &s: m_asNames )
			MESSAGEMAN->Unsubscribe( this, s );
	}
	// Only stores the name; OptionsListCmd prints and clears the list after each input.
	void HandleMessage( const CStdString &sMessage ) override { m_asReceived.push_back( sMessage ); }
	std::vector<CStdString> m_asNames, m_asReceived;
};

void PrintList( const OptionsList &list )
{
	std::string sStack;
	for( const CStdString &s: list.GetMenuStack() )
		sStack += ( sStack.empty() ? "" : " > " ) + s;
	printf( "  menus: %s\n", list.IsOpened() ? sStack.c_str() : "(closed)" );
	// A closed list stops here, before its current page is asked for.
	if( !list.IsOpened() )
		return;
	const OptionListRow &row = list.GetCurrentPage();
	printf( "  cursor: %d%s\n", list.GetMenuStackSelection(), row.GetItemsInTwoRows() ? " (two columns)" : "" );
	for( int i = 0; i < row.GetNumItems(); ++i )
		printf( "  %s %d %s%s\n", i == list.GetMenuStackSelection() ? ">" : " ", i, row.GetText( i ).GetText().c_str(),
			row.IsUnderlineShown( i ) ? " [underlined]" : "" );
}

// Turns the optional second word of a step into an event type. When bOK comes back false the
// returned type is only a filler, and the caller must not send it.
InputEventType EventOf( const std::vector<std::string> &step, bool &bOK )
{
	bOK = true;
	// A lone button name counts as a press, so "right" and "right down" do the same.
	if( step.size() < 2 || step[1] == "down" || step[1] == "press" )
		return IET_FIRST_PRESS;
	if( step[1] == "up" || step[1] == "release" )
		return IET_RELEASE;
	if( step[1] == "repeat" )
		return IET_FAST_REPEAT;
	bOK = false;
	return IET_FIRST_PRESS;
}

int OptionsListCmd( const std::vector<std::string> &args )
{
	std::string sTheme, sInput;
	int iPlayer = 1;
	for( size_t i = 0; i + 1 < args.size(); i += 2 )
	{
		if( args[i] == "--theme" )
			sTheme = args[i + 1];
		else if( args[i] == "--player" )
			iPlayer = atoi( args[i + 1].c_str() );
		else if( args[i] == "--input" )
			sInput = args[i + 1];
		else
			return CoreToolUsage( OPTIONSLIST_USAGE );
	}
	// The loop takes arguments in pairs and leaves an odd last one unread, so the odd count is
	// refused here.
	if( args.size() % 2 != 0 || iPlayer < 1 || iPlayer > NUM_PLAYERS )
		return CoreToolUsage( OPTIONSLIST_USAGE );

	WidgetToolServices services( sTheme, "" );
	if( !services.m_sError.empty() )
		return services.Fail();
	const PlayerNumber pn = (PlayerNumber) ( iPlayer - 1 );
	// Both players start from the default modifiers, set before the lists are loaded, so the
	// printed options begin from a known state.
	for( int p = 0; p < NUM_PLAYERS; ++p )
		GAMESTATE->m_pPlayerState[p]->m_PlayerOptions.FromString( PREFSMAN->m_sDefaultModifiers );
	OptionsList lists[NUM_PLAYERS];
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		const CStdString sName = ssprintf( "OptionsListP%d", p + 1 );
		lists[p].SetName( sName );
		lists[p].Load( sName, (PlayerNumber) p );
	}
	// Each list holds a pointer to the other. They sit in one array, so neither can outlive the
	// function while the other is in use.
	lists[0].SetLinked( &lists[1] );
	lists[1].SetLinked( &lists[0] );
	OptionsList &list = lists[pn];
	// Subscribed before Open, so that messages sent while opening are caught too.
	OptionsListBroadcasts broadcasts;
	list.Open();
	// The result is dropped on purpose: sounds from opening would otherwise be printed under the
	// first input.
	services.TakeSounds();
	printf( "open\n" );
	PrintList( list );

	for( const std::vector<std::string> &step: SplitScript( sInput ) )
	{
		const std::string &sVerb = step[0];
		static const struct { const char *sz; MenuButton mb; } BUTTONS[] = {
			{ "left", MENU_BUTTON_LEFT }, { "right", MENU_BUTTON_RIGHT }, { "up", MENU_BUTTON_UP }, { "down", MENU_BUTTON_DOWN },
			{ "start", MENU_BUTTON_START }, { "select", MENU_BUTTON_SELECT }, { "back", MENU_BUTTON_BACK } };
		// Stays invalid for words that are not buttons, which is how the branches below tell an
		// unknown word from a button.
		MenuButton mb = MENU_BUTTON_INVALID;
		for( const auto &b: BUTTONS )
			if( sVerb == b.sz )
				mb = b.mb;
		bool bOK = true;
		if( sVerb == "open" )
		{
			// Opening an open list does nothing, yet the step is still printed with the list's
			// state.
			if( !list.IsOpened() )
				list.Open();
		}
		else if( sVerb == "close" )
			list.Close();
		else if( mb != MENU_BUTTON_INVALID && list.IsOpened() )
		{
			// Only reached with the list open. A button given while it is closed is accepted and
			// ignored, and its second word is not checked.
			const InputEventType type = EventOf( step, bOK );
			GameInput gi;
			// The controller is taken from the player number, so the input comes from that
			// player's own side.
			gi.controller = (GameController) pn;
			if( bOK )
				list.Input( DeviceInput(), type, gi, MenuInput( pn, mb ), StyleInput() );
		}
		else if( mb == MENU_BUTTON_INVALID )
			bOK = false;
		if( !bOK )
		{
			fprintf( stderr, "widgettool optionslist: unknown input \"%s\"\n", sVerb.c_str() );
			return 2;
		}
		std::string sLine;
		for( const std::string &s: step )
			sLine += ( sLine.empty() ? "" : " " ) + s;
		printf( "%s\n", sLine.c_str() );
		PrintList( list );
		for( const CStdString &s: broadcasts.m_asReceived )
			printf( "  broadcast: %s\n", s.c_str() );
		broadcasts.m_asReceived.clear();
		for( const std::string &s: services.TakeSounds() )
			printf( "  sound: %s\n", s.c_str() );
		printf( "  options: %s\n", GAMESTATE->m_pPlayerState[pn]->m_PlayerOptions.GetString().c_str() );
	}
	return 0;
}

// The top screen of the timer run: the messages it is sent.
class TimerToolScreen: public Screen
{
public:
	TimerToolScreen(): Screen( "WidgetToolTimer" ) {}
	bool UsesBackground() const override { return false; }
	// Keeps the messages for printing instead of acting on them, so the timer running out does not
	// change the screen.
	void HandleScreenMessage( ScreenMessage sm ) override { m_Messages.push_back( sm ); }
	std::vector<ScreenMessage> m_Messages;
};

// The two texts, the second only when the theme fills it.
std::string Texts( const MenuTimer &t )
{
	const CStdString s2 = t.GetText( 1 ).GetText();
	return t.GetText( 0 ).GetText() + ( s2.empty() ? "" : " " + s2 );
}

std::vector<std::string> &AnnouncerRequests()
{
	// A local static, because the timer's hook is a plain function pointer and cannot carry an
	// object to write into.
	static std::vector<std::string> v;
	return v;
}
void RecordAnnouncer( const CStdString &sFolder )
{
	AnnouncerRequests().push_back( sFolder );
}

int TimerCmd( const std::vector<std::string> &args )
{
	std::string sTheme;
	// The negative defaults make a missing --seconds or --dt fail the check below. Zero seconds is
	// allowed, but the step must be above zero or the run would not advance.
	float fSeconds = -1, fDelta = -1;
	std::vector<float> afStalls;
	for( size_t i = 0; i + 1 < args.size(); i += 2 )
	{
		if( args[i] == "--theme" )
			sTheme = args[i + 1];
		else if( args[i] == "--seconds" )
			fSeconds = (float) atof( args[i + 1].c_str() );
		else if( args[i] == "--dt" )
			fDelta = (float) atof( args[i + 1].c_str() );
		else if( args[i] == "--stall" )
			afStalls.push_back( (float) atof( args[i + 1].c_str() ) );
		else
			return CoreToolUsage( TIMER_USAGE );
	}
	if( args.size() % 2 != 0 || fSeconds < 0 || fDelta <= 0 )
		return CoreToolUsage( TIMER_USAGE );

	WidgetToolServices services( sTheme, "" );
	if( !services.m_sError.empty() )
		return services.Fail();
	TimerToolScreen *pTop = new TimerToolScreen; // the screen manager owns it
	SCREENMAN->SetFromNewScreen( pTop, false );
	// Announcer requests are noted by folder name from here on; the hook is global and is removed
	// at the end.
	MenuTimer::SetPlayAnnouncerFn( &RecordAnnouncer );
	int iRet = 0;
	{
		// The inner block ends the timer's life before the announcer hook is taken away.
		MenuTimer timer;
		timer.SetSeconds( fSeconds );
		timer.Start();
		printf( "set %g: %s\n", fSeconds, Texts( timer ).c_str() );
		services.TakeSounds();
		pTop->Update( 0 ); // its focus message
		pTop->m_Messages.clear();
		float fRun = 0;
		// Until the time is out and one frame more, at most a long while.
		for( int iFrame = 0; iFrame < 1000000 && ( !timer.IsPaused() || iFrame == 0 ); ++iFrame )
		{
			// The window includes its start and not its end, so a stall falls in one frame at
			// most. With steps of 0.5, a stall at 1.2 is applied when fRun is 1, before that
			// frame's update.
			for( float fStall: afStalls )
				if( fStall >= fRun && fStall < fRun + fDelta )
				{
					timer.Stall();
					printf( "stall at %g\n", fRun );
				}
			// The clock moves by the same amount and before the update, so code that reads the
			// clock agrees with the time step it is given.
			WidgetToolServices::Clock() += fDelta;
			fRun += fDelta;
			timer.Update( fDelta );
			// Passes on what the timer has just sent, so the messages show on the same line as the
			// update that caused them.
			pTop->Update( 0 );
			printf( "%g: %s", fRun, Texts( timer ).c_str() );
			if( timer.GetStallSeconds() > 0 )
				printf( " (stalled)" );
			// A negative value means that there is no warning to print.
			if( timer.GetLastWarning() >= 0 )
				printf( " warning %d", timer.GetLastWarning() );
			for( const std::string &s: AnnouncerRequests() )
				printf( " announcer \"%s\"", s.c_str() );
			AnnouncerRequests().clear();
			for( const std::string &s: services.TakeSounds() )
				printf( " sound %s", s.c_str() );
			for( ScreenMessage sm: pTop->m_Messages )
				printf( " message %d", sm );
			pTop->m_Messages.clear();
			printf( "\n" );
		}
	}
	MenuTimer::SetPlayAnnouncerFn( nullptr );
	return iRet;
}

CoreToolCommand g_OptionsList( "optionslist", OPTIONSLIST_USAGE, OptionsListCmd );
CoreToolCommand g_Timer( "timer", TIMER_USAGE, TimerCmd );
}
