// menutool: a menu screen of the engine started headless, fed menu input
// frame by frame; prints the screens entered, system messages, what was
// asked of the sound manager, the music selection's state as it changes and
// the texts the screen shows.

#include "CoreTool.h"
#include "SelectMusicReport.h"
#include "core/global.h"
#include "actors/BitmapText.h"
#include "core/RageTimer.h"
#include "engine/EngineMain.h"
#include "engine/QuitFlag.h"
#include "engine/Screen.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "charts/GameInput.h"
#include "charts/Game.h"
#include "charts/GameManager.h"
#include "sound/GameSoundRequestLog.h"
#include <cstdio>
#include <cstdlib>
#include <map>

namespace
{
const char *const RUN_USAGE = "run --screen NAME [--input \"F P1 Start\" ...] [--frames N] [--style NAME] [--pref K=V ...] [--metric G::K=V ...]   "
	"the screens entered, system messages, sound requests, the music selection's state and shown texts, frame by frame at 1/60 s; "
	"--style joins P1 in that style of the current game and regular play (ScreenSelectMusic: \"single\" unless given)";

int g_iFrame = 0;
// The program clock and the actors' clock follow the frames, so delays and
// timers run as they would at 60 frames a second however fast the tool goes.
int64_t g_iClockUS = 0;
float g_fActorClock = 0;

void PrintSoundRequest( const CStdString &sRequest )
{
	printf( "%d: sound %s\n", g_iFrame, sRequest.c_str() );
}

struct Press
{
	int iFrame;
	PlayerNumber pn;
	MenuButton mb;
};

bool ParseInput( const std::string &s, Press &out )
{
	char szPlayer[8], szButton[32];
	if( sscanf( s.c_str(), "%d %7s %31s", &out.iFrame, szPlayer, szButton ) != 3 )
		return false;
	const std::string sPlayer = szPlayer;
	if( sPlayer != "P1" && sPlayer != "P2" )
		return false;
	out.pn = sPlayer == "P1" ? PLAYER_1 : PLAYER_2;
	static const std::map<std::string, MenuButton> buttons = { { "Left", MENU_BUTTON_LEFT }, { "Right", MENU_BUTTON_RIGHT },
		{ "Up", MENU_BUTTON_UP }, { "Down", MENU_BUTTON_DOWN }, { "Start", MENU_BUTTON_START }, { "Select", MENU_BUTTON_SELECT },
		{ "Back", MENU_BUTTON_BACK }, { "Coin", MENU_BUTTON_COIN } };
	auto it = buttons.find( szButton );
	if( it == buttons.end() )
		return false;
	out.mb = it->second;
	return true;
}

void PrintTexts( const Actor *p, const std::string &sIndent )
{
	const ActorFrame *pFrame = dynamic_cast<const ActorFrame *>( p );
	if( pFrame == nullptr )
		return;
	for( const Actor *c: pFrame->GetChildren() )
	{
		if( const BitmapText *t = dynamic_cast<const BitmapText *>( c ) )
			printf( "%stext %s \"%s\"\n", sIndent.c_str(), t->GetName().c_str(), t->GetText().c_str() );
		PrintTexts( c, sIndent );
	}
}

int Run( const std::vector<std::string> &args )
{
	std::string sScreen, sStyle;
	int iFrames = 60;
	std::vector<Press> aPresses;
	std::vector<std::string> asArgs = { "menutool", "--VideoRenderers=null", "--SoundDrivers=null", "--ConstantUpdateDeltaSeconds=0.016667" };
	for( size_t i = 0; i < args.size(); ++i )
	{
		const std::string &a = args[i];
		if( i + 1 >= args.size() )
			return CoreToolUsage( RUN_USAGE );
		const std::string &v = args[++i];
		Press p;
		if( a == "--screen" )
			sScreen = v;
		else if( a == "--style" )
			sStyle = v;
		else if( a == "--frames" )
			iFrames = atoi( v.c_str() );
		else if( a == "--pref" )
			asArgs.push_back( "--" + v );
		else if( a == "--metric" )
			asArgs.push_back( "--metric=" + v );
		else if( a == "--input" && ParseInput( v, p ) )
			aPresses.push_back( p );
		else
			return CoreToolUsage( RUN_USAGE );
	}
	if( sScreen.empty() )
		return CoreToolUsage( RUN_USAGE );

	ClearQuitRequest();
	StartUpGame( asArgs );

	if( sStyle.empty() && sScreen == "ScreenSelectMusic" && GAMESTATE->GetCurrentStyle() == nullptr )
		sStyle = "single";
	if( !sStyle.empty() )
	{
		const Style *pStyle = GameManager::GameAndStringToStyle( GAMESTATE->GetCurrentGame(), sStyle );
		if( pStyle == nullptr )
		{
			fprintf( stderr, "no style \"%s\" in game \"%s\"\n", sStyle.c_str(), GAMESTATE->GetCurrentGame()->m_szName );
			ShutdownGame();
			return 1;
		}
		GAMESTATE->JoinPlayer( PLAYER_1 );
		GAMESTATE->m_MasterPlayerNumber = PLAYER_1;
		GAMESTATE->m_PlayMode = PLAY_MODE_REGULAR;
		GAMESTATE->m_pCurStyle.Set( pStyle );
	}
	SetGameSoundRequestLog( PrintSoundRequest );
	g_iClockUS = RageTimer::GetMicrosecondsSinceStart();
	RageTimer::SetNowFn( [] { return g_iClockUS; } );
	Actor::SetProgramTimeFn( [] { return g_fActorClock; } );

	SCREENMAN->SetNewScreen( sScreen );
	CStdString sTop, sMessage, sReport;
	for( int f = 0; f <= iFrames; ++f )
	{
		g_iFrame = f;
		for( const Press &p: aPresses )
		{
			if( p.iFrame != f )
				continue;
			MenuInput mi;
			mi.player = p.pn;
			mi.button = p.mb;
			GameInput gi;
			gi.controller = (GameController) p.pn;
			printf( "%d: input P%d %d\n", f, p.pn + 1, (int) p.mb );
			SCREENMAN->Input( DeviceInput(), IET_FIRST_PRESS, gi, mi, StyleInput() );
		}
		g_iClockUS += 16667;
		g_fActorClock += 1 / 60.0f;
		SCREENMAN->Update( 1 / 60.0f );
		const Screen *pTop = SCREENMAN->GetTopScreen();
		const CStdString sNow = pTop ? pTop->GetName() : CStdString();
		if( sNow != sTop )
			printf( "%d: screen %s\n", f, sNow.c_str() );
		sTop = sNow;
		const CStdString sNowReport = SelectMusicReport( SCREENMAN->GetTopScreen() );
		if( sNowReport != sReport && !sNowReport.empty() )
			printf( "%d: %s\n", f, sNowReport.c_str() );
		sReport = sNowReport;
		if( SCREENMAN->GetCurrentSystemMessage() != sMessage )
		{
			sMessage = SCREENMAN->GetCurrentSystemMessage();
			printf( "%d: system message \"%s\"\n", f, sMessage.c_str() );
		}
		if( IsQuitRequested() )
		{
			printf( "%d: quit\n", f );
			break;
		}
	}
	if( SCREENMAN->GetTopScreen() )
		PrintTexts( SCREENMAN->GetTopScreen(), "  " );
	SetGameSoundRequestLog( nullptr );
	ShutdownGame();
	RageTimer::SetNowFn( nullptr );
	Actor::SetProgramTimeFn( nullptr );
	return 0;
}

CoreToolCommand g_Run( "run", RUN_USAGE, Run );
}
