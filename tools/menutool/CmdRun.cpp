// menutool: a menu screen of the engine started headless, fed menu input
// frame by frame; prints the screens entered, system messages, what was
// asked of the sound manager, the music selection's state as it changes and
// the texts the screen shows. With --png-at the engine draws by OpenGL in a
// window and the named frames are written as pictures.

#include "CoreTool.h"
#include "EditReport.h"
#include "RankingReport.h"
#include "SelectMusicReport.h"
#include "ToolHost.h"
#include "core/global.h"
#include "actors/BitmapText.h"
#include "core/RageTimer.h"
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
#include "arcade/ScreenPlayLights.h"
#include "core/RageLog.h"
#include "JudgmentLetters.h"
#include "charts/Game.h"
#include "charts/Steps.h"
#include "gamestate/ScoreKeeperMAX2.h"
#include "gamestate/StatsManager.h"
#include "results/ScreenEvaluation.h"
#include "songs/Song.h"
#include "sound/RageSoundManager.h"
#include "arch/Sound/RageSoundDriver_Stepped.h"
#include "sound/GameSoundRequestLog.h"
#include <sstream>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace
{
const char *const RUN_USAGE = "run --screen NAME [--input \"F P1 Start\" ...] [--frames N] [--style NAME] [--pref K=V ...] [--metric G::K=V ...] [--stage \"meter=7 M M M\" ...] [--seed N]   "
	"the screens entered, system messages, sound requests, the music selection's state, the ranking's pages and shown texts, frame by frame at 1/60 s, then the stages' results; "
	"--style joins P1 in that style of the current game and regular play (ScreenSelectMusic: \"single\" unless given); --seed seeds the random numbers; "
	"--song DIR --steps TYPE:DIFFICULTY opens that chart (ScreenEdit); --song DIR [--steps DIFFICULTY] makes the song and P1's chart "
	"of the style current (ScreenPlayLights, whose lamp blinks and messages are printed), --key \"FRAME KEY down|up\" presses or lets go a key";

// Kept at file level because the sound and trace callbacks are plain functions that are not told
// the frame.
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

// Reads text such as "12 P1 Start". The widths 7 and 31 leave room for the terminating zero in
// each buffer. Button names are matched exactly, and words after the third are ignored.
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

// Splits at the first colon, so "30:out/a.png" gives frame 30 and path "out/a.png", and the path
// itself may hold further colons. An empty frame or path is refused.
bool ParseShot( const std::string &s, Shot &out )
{
	const size_t iColon = s.find( ':' );
	if( iColon == std::string::npos || iColon == 0 || iColon + 1 == s.size() )
		return false;
	char *pEnd;
	out.iFrame = (int) strtol( s.c_str(), &pEnd, 10 );
	out.sPath = s.substr( iColon + 1 );
	// The number must end exactly at the colon, so "3x:a.png" fails.
	return pEnd == s.c_str() + iColon && out.iFrame >= 0;
}

// The stages of --stage, played by P1 in the single style: each is fed
// judgment by judgment through the score keeper; the last is the current
// stage, the others are the game's played stages.
struct Stage
{
	int iMeter = 5;
	std::string sLetters;
};

// Words may come in any order and letter groups are joined: "meter=7 MM P" gives meter 7 and
// letters "MMP". A stage without letters is refused, and one without a meter keeps the default 5.
bool ParseStage( const std::string &s, Stage &out )
{
	std::istringstream in( s );
	std::string sWord;
	while( in >> sWord )
	{
		if( sWord.rfind( "meter=", 0 ) == 0 )
			out.iMeter = atoi( sWord.c_str() + 6 );
		else if( sWord.find_first_not_of( "MPGgbxONRr" ) == std::string::npos )
			out.sLetters += sWord;
		else
			return false;
	}
	return !out.sLetters.empty();
}

// The two vectors own the songs and charts, while the stage statistics hold only plain pointers to
// them. The caller must therefore keep both vectors until the screens and statistics are done
// with.
void PlayStages( const std::vector<Stage> &aStages, std::vector<std::unique_ptr<Song>> &apSongs, std::vector<std::unique_ptr<Steps>> &apSteps )
{
	GAMESTATE->JoinPlayer( PLAYER_1 );
	GAMESTATE->m_MasterPlayerNumber = PLAYER_1;
	GAMESTATE->m_PlayMode = PLAY_MODE_REGULAR;
	GAMESTATE->m_pCurStyle.Set( GameManager::GameAndStringToStyle( GAMESTATE->GetCurrentGame(), "single" ) );
	for( size_t i = 0; i < aStages.size(); ++i )
	{
		apSongs.emplace_back( new Song );
		apSongs.back()->m_fMusicLengthSeconds = apSongs.back()->m_fStepsLengthSeconds = 60;
		apSteps.emplace_back( new Steps );
		Steps *pSteps = apSteps.back().get();
		pSteps->m_StepsType = STEPS_TYPE_DANCE_SINGLE;
		pSteps->SetMeter( aStages[i].iMeter );
		pSteps->SetDifficulty( DIFFICULTY_MEDIUM );
		// The chart is made from the same letters that are judged below, so its notes and the
		// scored rows belong together.
		const NoteData nd = JudgmentLettersToNoteData( aStages[i].sLetters );
		pSteps->SetNoteData( nd );
		StageStats &ss = STATSMAN->m_CurStageStats;
		// This is the shared current stage, cleared for each round. After the loop it still holds
		// the last stage.
		ss.Reset();
		ss.playMode = GAMESTATE->m_PlayMode;
		ss.pStyle = GAMESTATE->GetCurrentStyle();
		ss.StageType = 1;
		ss.vpPlayedSongs.push_back( apSongs.back().get() );
		ss.vpPossibleSongs.push_back( apSongs.back().get() );
		PlayerStageStats &pss = ss.m_player[PLAYER_1];
		pss.vpPlayedSteps.push_back( pSteps );
		pss.vpPossibleSteps.push_back( pSteps );
		pss.iSongsPlayed = pss.iSongsPassed = 1;
		ScoreKeeperMAX2 sk( GAMESTATE->m_pPlayerState[PLAYER_1], &pss );
		sk.Load( { apSongs.back().get() }, { pSteps }, std::vector<AttackArray>( 1 ) );
		sk.OnNextSong( 0, pSteps, &nd );
		const std::string &s = aStages[i].sLetters;
		for( size_t r = 0; r < s.size(); ++r )
		{
			// Misses in a row are counted here: miss, miss, hit gives 1, 2, 0. It is set before
			// the row is scored because the keeper works on the same statistics.
			pss.iCurMissCombo = JudgmentLetter( s[r] ) == TNS_MISS ? pss.iCurMissCombo + 1 : 0;
			// Each letter is one row of one note, 48 rows after the one before, so the third
			// letter is scored at row 96.
			sk.HandleTapRowScore( JudgmentLetter( s[r] ), 1, (int) r * 48 );
			// Hold letters score twice: first the tap at their head, then the hold as kept (O, R)
			// or dropped (N, r).
			if( s[r] == 'O' || s[r] == 'R' )
				sk.HandleHoldScore( HNS_OK, TNS_MARVELOUS, (int) r * 48 );
			else if( s[r] == 'N' || s[r] == 'r' )
				sk.HandleHoldScore( HNS_NG, TNS_MARVELOUS, (int) r * 48 );
		}
		// Only the earlier stages are copied to the played list. With three stages, two are copied
		// and the third stays current.
		if( i + 1 < aStages.size() )
			STATSMAN->m_vPlayedStageStats.push_back( ss );
	}
}

// What a results screen committed and handed out.
void PrintResults()
{
	// Prints only if the run ended on a results screen; on other screens, or with none, it does
	// nothing.
	const ScreenEvaluation *pEval = dynamic_cast<const ScreenEvaluation *>( SCREENMAN->GetTopScreen() );
	if( pEval == nullptr )
		return;
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		const PlayerNumber pn = (PlayerNumber) p;
		if( !GAMESTATE->IsPlayerEnabled( pn ) )
			continue;
		printf( "  P%d grade %s, record personal %d machine %d, name \"%s\", per-difficulty award %s, peak-combo award %s\n", p + 1,
			GradeToString( pEval->GetHighScore( pn ).m_Grade ).c_str(), pEval->GetPersonalRecordIndex( pn ), pEval->GetMachineRecordIndex( pn ),
			pEval->GetHighScore( pn ).m_sName.c_str(), PerDifficultyAwardToString( pEval->GetPerDifficultyAward( pn ) ).c_str(),
			PeakComboAwardToString( pEval->GetPeakComboAward( pn ) ).c_str() );
	}
}

// The frame as the screen manager draws it.
bool WriteShot( const std::string &sPath )
{
	// Drawn here because the frame loop only updates. The picture then shows this frame's state.
	SCREENMAN->Draw();
	// Without a display the pointer stays null and the write ends in the same failure path as a
	// file error.
	std::unique_ptr<RageSurface> pShot( DISPLAY ? DISPLAY->CreateScreenshot() : nullptr );
	// The engine's files live under its own root: the picture's folder is
	// mounted for the write.
	const CStdString sHost = HostAbsolutePath( sPath );
	// "/tmp/a.png" is split into the folder "/tmp/", which is mounted, and the name "a.png", which
	// is opened under the mount.
	const size_t iSlash = sHost.rfind( '/' );
	const CStdString sMount = "/@menutool-png/";
	FILEMAN->Mount( "dir", sHost.substr( 0, iSlash + 1 ), sMount );
	RageFile f;
	CStdString sError;
	const bool bOK = pShot && f.Open( sMount + sHost.substr( iSlash + 1 ), RageFile::WRITE ) && SavePNG( pShot.get(), f, sError );
	// The file is closed before its folder is unmounted.
	f.Close();
	FILEMAN->Unmount( "dir", sHost.substr( 0, iSlash + 1 ), sMount );
	if( !bOK )
	{
		fprintf( stderr, "menutool: cannot write %s %s\n", sPath.c_str(), sError.c_str() );
		return false;
	}
	return true;
}

// Walks the tree depth first. The indent is passed on unchanged, so nested texts are listed at one
// level, in drawing-tree order.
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
			// Printing starts at the key text, which cuts off the time stamp and whatever else
			// stands before it.
			if( iPos != std::string::npos )
				printf( "%d: %s\n", iFrame, sLine.substr( iPos ).c_str() );
		}
	}
	if( iNum > 0 )
		sLastSeen = RageLog::GetRecentLine( iNum - 1 );
}

// Reads the options, starts the engine, sets the game state up, then runs the frame loop and
// prints the closing reports. Once the engine is started, each early return has to shut it down
// first.
int Run( const std::vector<std::string> &args )
{
	std::string sScreen, sStyle;
	int iFrames = 60;
	std::vector<Press> aPresses;
	std::vector<Shot> aShots;
	int iSeed = -1;
	std::vector<Stage> aStages;
	std::string sSongDir, sSteps;
	std::vector<EditKey> aKeys;
	// The position matters: entry 1 is the renderer, and the picture option below replaces it by
	// index.
	std::vector<std::string> asArgs = { "menutool", "--VideoRenderers=null", "--SoundDrivers=null", "--ConstantUpdateDeltaSeconds=0.016667" };
	for( size_t i = 0; i < args.size(); ++i )
	{
		const std::string &a = args[i];
		// Every option takes a value, so a lone last word is a usage error.
		if( i + 1 >= args.size() )
			return CoreToolUsage( RUN_USAGE );
		const std::string &v = args[++i];
		// Made anew for each option, so nothing parsed for one stage or press leaks into the next.
		Press p;
		Shot shot;
		Stage stage;
		EditKey key;
		// Where a value has to be parsed, a failed parse falls through the chain to the usage
		// text.
		if( a == "--song" )
			sSongDir = v;
		else if( a == "--steps" )
			sSteps = v;
		else if( a == "--key" && ParseEditKey( v, key ) )
			aKeys.push_back( key );
		else if( a == "--screen" )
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
		else if( a == "--stage" && ParseStage( v, stage ) )
			aStages.push_back( stage );
		else if( a == "--png-at" && ParseShot( v, shot ) )
			aShots.push_back( shot );
		else
			return CoreToolUsage( RUN_USAGE );
	}
	if( sScreen.empty() || ( sSongDir.empty() && !sSteps.empty() ) )
		return CoreToolUsage( RUN_USAGE );
	if( !aShots.empty() )
	{
		asArgs[1] = "--VideoRenderers=opengl";
		asArgs.push_back( "--AllowUnacceleratedRenderer=1" );
	}

	// The frame loop stops on a quit request, so one left from before must not end this run at
	// frame 0.
	ClearQuitRequest();
	StartUpGame( asArgs );

	// -1 means no seed was given, and 0 is a valid seed. Seeding follows start-up, so random
	// numbers drawn while starting do not shift the sequence the screen sees.
	if( iSeed >= 0 )
	{
		srand( iSeed );
		g_RandomNumberGenerator.SeedExact( iSeed );
	}
	if( sStyle.empty() && sScreen == "ScreenSelectMusic" && GAMESTATE->GetCurrentStyle() == nullptr )
		sStyle = "single";
	if( !sStyle.empty() )
	{
		// Needs the started engine, since a style is looked up by name within the current game.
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
	// The replaced clock goes on from the real time reached so far, so times taken during start-up
	// do not lie in its future. From here on it moves only in the frame loop.
	g_iClockUS = RageTimer::GetMicrosecondsSinceStart();
	RageTimer::SetNowFn( [] { return g_iClockUS; } );
	Actor::SetProgramTimeFn( [] { return g_fActorClock; } );

	// These own what the game state and statistics point to. As locals they are destroyed at the
	// return, after ShutdownGame has run.
	std::vector<std::unique_ptr<Song>> apSongs;
	std::vector<std::unique_ptr<Steps>> apSteps;
	std::unique_ptr<Song> pEditSong;
	// The colon decides the mode: "TYPE:Hard" opens a chart for editing, while "Hard" or no steps
	// at all sets up a song for play.
	const bool bEditChart = sSteps.find( ':' ) != std::string::npos;
	if( !sSongDir.empty() && !( bEditChart ? LoadEditSong( sSongDir, sSteps, pEditSong ) : LoadPlaySong( sSongDir, sSteps, pEditSong ) ) )
	{
		ShutdownGame();
		return 1;
	}
	EditReport editReport;
	// Comes after the style option and sets the style to single itself, so with stages given a
	// different --style does not last.
	if( !aStages.empty() )
		PlayStages( aStages, apSongs, apSteps );

	// Each try of the jukebox's song choice, as it happens: gameplay's set-up
	// logs too much for the recent lines to keep them.
	ScreenJukebox::SetChoiceLogFn( []( const CStdString &s ) { printf( "%d: jukebox %s\n", g_iFrame, s.c_str() ); } );
	ScreenPlayLights::SetTraceFn( []( const CStdString &s ) { printf( "%d: lights %s\n", g_iFrame, s.c_str() ); } );
	// Taken before the screen is made, so lines logged during start-up are not reported as flow.
	std::string sLastLogLine = RageLog::GetNumRecentLines() ? RageLog::GetRecentLine( RageLog::GetNumRecentLines() - 1 ) : "";
	// A song played for its lights follows its music: mixed in step with
	// the frames' clock.
	const bool bPlaySong = !sSongDir.empty() && !bEditChart;
	// Must be in place before the screen is made, so that music the screen starts plays on the
	// stepped driver.
	if( bPlaySong )
		SOUNDMAN->SetDriver( new RageSoundDriver_Stepped );
	SCREENMAN->SetNewScreen( sScreen );
	PrintNewFlowLines( sLastLogLine, 0 );
	CStdString sTop, sMessage, sReport;
	int iResult = 0;
	// The end is included: 60 frames means frames 0 to 60, which is 61 updates.
	for( int f = 0; f <= iFrames; ++f )
	{
		g_iFrame = f;
		// Input goes in before the update, so a press at frame 12 is already acted on in frame
		// 12's update. Presses are sent in command-line order, and keys follow them.
		for( const Press &p: aPresses )
		{
			if( p.iFrame != f )
				continue;
			MenuInput mi;
			mi.player = p.pn;
			mi.button = p.mb;
			GameInput gi;
			// The controller is taken straight from the player number, so P1 presses on the first
			// controller. No release is sent afterwards.
			gi.controller = (GameController) p.pn;
			printf( "%d: input P%d %d\n", f, p.pn + 1, (int) p.mb );
			SCREENMAN->Input( DeviceInput(), IET_FIRST_PRESS, gi, mi, StyleInput() );
		}
		for( const EditKey &k: aKeys )
			if( k.iFrame == f )
			{
				printf( "%d: key %s %s\n", f, DeviceButtonToString( DEVICE_KEYBOARD, k.iKey ).c_str(), k.bDown ? "down" : "up" );
				SendEditKey( k );
			}
		// Both clocks move before the updates read them. The step is rounded to whole
		// microseconds, so 60 frames add 1000020, which is 20 more than a second.
		g_iClockUS += 16667;
		g_fActorClock += 1 / 60.0f;
		// Sound is advanced before the screen, so the screen's update sees the music position of
		// this frame.
		if( bPlaySong )
			SOUNDMAN->Update( 1 / 60.0f );
		SCREENMAN->Update( 1 / 60.0f );
		PrintNewFlowLines( sLastLogLine, f );
		// A failed picture only changes the exit code; the run goes on.
		for( const Shot &shot: aShots )
			if( shot.iFrame == f && !WriteShot( shot.sPath ) )
				iResult = 1;
		// The top screen can be null, which counts as an empty name and so is reported as a change
		// too.
		const Screen *pTop = SCREENMAN->GetTopScreen();
		const CStdString sNow = pTop ? pTop->GetName() : CStdString();
		if( sNow != sTop )
			printf( "%d: screen %s\n", f, sNow.c_str() );
		sTop = sNow;
		CStdString sNowReport = SelectMusicReport( SCREENMAN->GetTopScreen() );
		if( sNowReport.empty() )
			sNowReport = RankingReport( SCREENMAN->GetTopScreen() );
		// An empty report is remembered but not printed. The same text therefore prints again when
		// its screen comes back after another one.
		if( sNowReport != sReport && !sNowReport.empty() )
			printf( "%d: %s\n", f, sNowReport.c_str() );
		sReport = sNowReport;
		editReport.PrintChanges( f, SCREENMAN->GetTopScreen() );
		if( SCREENMAN->GetCurrentSystemMessage() != sMessage )
		{
			sMessage = SCREENMAN->GetCurrentSystemMessage();
			printf( "%d: system message \"%s\"\n", f, sMessage.c_str() );
		}
		// Tested last, so the frame in which the quit came is still fully reported.
		if( IsQuitRequested() )
		{
			printf( "%d: quit\n", f );
			break;
		}
	}
	// The closing reports read live screens, so they have to come before ShutdownGame.
	if( SCREENMAN->GetTopScreen() )
		PrintTexts( SCREENMAN->GetTopScreen(), "  " );
	editReport.PrintFinal();
	// The trace callbacks are removed first, so nothing done during shutdown is printed as part of
	// the run.
	ScreenJukebox::SetChoiceLogFn( nullptr );
	ScreenPlayLights::SetTraceFn( nullptr );
	SetGameSoundRequestLog( nullptr );
	PrintResults();

	ShutdownGame();
	// The frame clocks stay in force through the shutdown and are given back only afterwards.
	RageTimer::SetNowFn( nullptr );
	Actor::SetProgramTimeFn( nullptr );
	return iResult;
}

CoreToolCommand g_Run( "run", RUN_USAGE, Run );
}
