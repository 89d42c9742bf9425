// menutool: a menu screen of the engine started headless, fed menu input
// frame by frame; prints the screens entered, system messages and the texts
// the screen shows. With --png-at the engine draws by OpenGL in a window
// and the named frames are written as pictures.

#include "CoreTool.h"
#include "ToolHost.h"
#include "core/global.h"
#include "actors/BitmapText.h"
#include "display/RageDisplay.h"
#include "display/RageSurface.h"
#include "display/RageSurface_Save_PNG.h"
#include "files/RageFile.h"
#include "files/RageFileManager.h"
#include "engine/EngineMain.h"
#include "engine/QuitFlag.h"
#include "engine/Screen.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "charts/GameInput.h"
#include "charts/GameManager.h"
#include "core/RandomGenerator.h"
#include "menus/ScreenJukebox.h"
#include "core/RageLog.h"
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace
{
const char *const RUN_USAGE = "run --screen NAME [--input \"F P1 Start\" ...] [--frames N] [--pref K=V ...] [--metric G::K=V ...] [--seed N] [--style NAME]   "
	"the screens entered, system messages and shown texts, frame by frame at 1/60 s; --seed seeds the random "
	"numbers, --style joins player 1 in that style of the current game first";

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

struct Shot
{
	int iFrame;
	std::string sPath;
};

bool ParseShot( const std::string &s, Shot &out )
{
	const size_t iColon = s.find( ':' );
	if( iColon == std::string::npos || iColon == 0 || iColon + 1 == s.size() )
		return false;
	char *pEnd;
	out.iFrame = (int) strtol( s.c_str(), &pEnd, 10 );
	out.sPath = s.substr( iColon + 1 );
	return pEnd == s.c_str() + iColon && out.iFrame >= 0;
}

// The frame as the screen manager draws it.
bool WriteShot( const std::string &sPath )
{
	SCREENMAN->Draw();
	std::unique_ptr<RageSurface> pShot( DISPLAY ? DISPLAY->CreateScreenshot() : nullptr );
	// The engine's files live under its own root: the picture's folder is
	// mounted for the write.
	const CStdString sHost = HostAbsolutePath( sPath );
	const size_t iSlash = sHost.rfind( '/' );
	const CStdString sMount = "/@menutool-png/";
	FILEMAN->Mount( "dir", sHost.substr( 0, iSlash + 1 ), sMount );
	RageFile f;
	CStdString sError;
	const bool bOK = pShot && f.Open( sMount + sHost.substr( iSlash + 1 ), RageFile::WRITE ) && SavePNG( pShot.get(), f, sError );
	f.Close();
	FILEMAN->Unmount( "dir", sHost.substr( 0, iSlash + 1 ), sMount );
	if( !bOK )
	{
		fprintf( stderr, "menutool: cannot write %s %s\n", sPath.c_str(), sError.c_str() );
		return false;
	}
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

// The log lines of the flow worth showing: the branch a branch screen took
// and the difficulty cursors' moves. The log keeps its recent lines, each
// stamped with its time; lines after the last one seen are new.
void PrintNewFlowLines( std::string &sLastSeen, int iFrame )
{
	const int iNum = RageLog::GetNumRecentLines();
	int iFirstNew = 0;
	for( int i = iNum - 1; i >= 0 && !sLastSeen.empty(); --i )
		if( sLastSeen == RageLog::GetRecentLine( i ) )
		{
			iFirstNew = i + 1;
			break;
		}
	for( int i = iFirstNew; i < iNum; ++i )
	{
		const std::string sLine = RageLog::GetRecentLine( i );
		for( const char *szKey: { "Branching to '", "ScreenSelectDifficulty: P" } )
		{
			const size_t iPos = sLine.find( szKey );
			if( iPos != std::string::npos )
				printf( "%d: %s\n", iFrame, sLine.substr( iPos ).c_str() );
		}
	}
	if( iNum > 0 )
		sLastSeen = RageLog::GetRecentLine( iNum - 1 );
}

int Run( const std::vector<std::string> &args )
{
	std::string sScreen;
	int iFrames = 60;
	std::vector<Press> aPresses;
	std::vector<Shot> aShots;
	int iSeed = -1;
	std::string sStyle;
	std::vector<std::string> asArgs = { "menutool", "--VideoRenderers=null", "--SoundDrivers=null", "--ConstantUpdateDeltaSeconds=0.016667" };
	for( size_t i = 0; i < args.size(); ++i )
	{
		const std::string &a = args[i];
		if( i + 1 >= args.size() )
			return CoreToolUsage( RUN_USAGE );
		const std::string &v = args[++i];
		Press p;
		Shot shot;
		if( a == "--screen" )
			sScreen = v;
		else if( a == "--seed" )
			iSeed = atoi( v.c_str() );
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
		else if( a == "--png-at" && ParseShot( v, shot ) )
			aShots.push_back( shot );
		else
			return CoreToolUsage( RUN_USAGE );
	}
	if( sScreen.empty() )
		return CoreToolUsage( RUN_USAGE );
	if( !aShots.empty() )
	{
		asArgs[1] = "--VideoRenderers=opengl";
		asArgs.push_back( "--AllowUnacceleratedRenderer=1" );
	}

	std::vector<char *> argv;
	for( std::string &s: asArgs )
		argv.push_back( &s[0] );
	argv.push_back( nullptr );
	ClearQuitRequest();
	StartUpGame( (int) asArgs.size(), argv.data() );

	if( iSeed >= 0 )
	{
		srand( iSeed );
		g_RandomNumberGenerator.SeedExact( iSeed );
	}
	if( !sStyle.empty() )
	{
		const Style *pStyle = GameManager::GameAndStringToStyle( GAMESTATE->GetCurrentGame(), sStyle );
		if( pStyle == nullptr )
		{
			fprintf( stderr, "menutool: no style \"%s\" in this game\n", sStyle.c_str() );
			ShutdownGame();
			return 1;
		}
		GAMESTATE->JoinPlayer( PLAYER_1 );
		GAMESTATE->m_MasterPlayerNumber = PLAYER_1;
		GAMESTATE->m_pCurStyle.Set( pStyle );
	}

	// Each try of the jukebox's song choice, as it happens: gameplay's set-up
	// logs too much for the recent lines to keep them.
	int iFrameNow = 0;
	ScreenJukebox::SetChoiceLogFn( [&iFrameNow]( const CStdString &s ) { printf( "%d: jukebox %s\n", iFrameNow, s.c_str() ); } );

	std::string sLastLogLine = RageLog::GetNumRecentLines() ? RageLog::GetRecentLine( RageLog::GetNumRecentLines() - 1 ) : "";
	SCREENMAN->SetNewScreen( sScreen );
	PrintNewFlowLines( sLastLogLine, 0 );
	CStdString sTop, sMessage;
	int iResult = 0;
	for( int f = 0; f <= iFrames; ++f )
	{
		iFrameNow = f;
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
		SCREENMAN->Update( 1 / 60.0f );
		PrintNewFlowLines( sLastLogLine, f );
		for( const Shot &shot: aShots )
			if( shot.iFrame == f && !WriteShot( shot.sPath ) )
				iResult = 1;
		const Screen *pTop = SCREENMAN->GetTopScreen();
		const CStdString sNow = pTop ? pTop->GetName() : CStdString();
		if( sNow != sTop )
			printf( "%d: screen %s\n", f, sNow.c_str() );
		sTop = sNow;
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
	ScreenJukebox::SetChoiceLogFn( nullptr );
	ShutdownGame();
	return iResult;
}

CoreToolCommand g_Run( "run", RUN_USAGE, Run );
}
