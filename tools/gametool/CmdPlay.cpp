// gametool play: plays one song's steps through the whole gameplay screen
// on a clock of its own (120 frames a second, no window, no sound card: the
// music is decoded and mixed in step with the clock),
// by autoplay, a seeded computer player or a script of presses and keys,
// and prints the first player's final stage statistics.

#include "CoreTool.h"
#include "ToolHost.h"
#include "ToolThemeSession.h"
#include "core/global.h"
#include "arch/Sound/RageSoundDriver_Stepped.h"
#include "charts/GameManager.h"
#include "charts/Steps.h"
#include "charts/Style.h"
#include "config/PrefsManager.h"
#include "core/RageUtil.h"
#include "core/RandomGenerator.h"
#include "engine/ScreenManager.h"
#include "files/RageFileManager.h"
#include "gameplay/PlayerReplayer.h"
#include "gameplay/ReplayScript.h"
#include "gameplay/ScreenGameplay.h"
#include "gameplay/ScreenGameplayMultiplayer.h"
#include "gameplay/ScreenReplayer.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerState.h"
#include "gamestate/StatsManager.h"
#include "input/LightsManager.h"
#include "songs/Song.h"
#include "sound/RageSoundManager.h"
#include <cstdlib>
#include <fstream>
#include <memory>

namespace
{
const char *const PLAY_USAGE = "play SONGDIR --steps DIFFICULTY [--autoplay | --cpu --seed N] [--script F] [--trace F] [--lights] [--hbt] "
	"[--multiplayer N] [--root DIR] [--theme NAME]";

// The stage ends here: a screen with nothing on it.
class ScreenPlayDone: public Screen
{
public:
	explicit ScreenPlayDone( const CStdString &sName ): Screen( sName ) {}
};
// Makes the class available by name, which lets the "ScreenPlayDone::Class" metric passed to
// session.Start create it.
REGISTER_SCREEN_CLASS( ScreenPlayDone );

// Parses the options, starts the session with the stage's exits pointed at ScreenPlayDone, and
// mounts and loads the song. It then sets up the game state, clock, seed, lamps and callbacks,
// opens the gameplay screen and lets the ScreenReplayer drive it. The trace and statistics are
// written afterwards, and at the end the globals that refer to locals are cleared.
int Play( const std::vector<std::string> &argsIn )
{
	std::vector<std::string> args = argsIn;
	ToolThemeSession session( args );
	std::string sSongDir, sSteps, sScript, sTrace;
	bool bAutoplay = false, bCpu = false, bLights = false, bHbt = false;
	int iSeed = 1, iSlots = 0;
	for( size_t i = 0; i < args.size(); ++i )
	{
		const std::string &a = args[i];
		const bool bValue = i + 1 < args.size();
		if( a == "--autoplay" ) bAutoplay = true;
		else if( a == "--cpu" ) bCpu = true;
		else if( a == "--lights" ) bLights = true;
		else if( a == "--hbt" ) bHbt = true;
		else if( a == "--multiplayer" && bValue )
		{
			char *pEnd;
			const long l = strtol( args[++i].c_str(), &pEnd, 10 );
			// Without this option iSlots stays 0, which later selects the ordinary gameplay screen
			// and its statistics.
			if( *pEnd || l < 1 || l > ScreenGameplayMultiplayer::NUM_SLOTS )
				return CoreToolUsage( PLAY_USAGE );
			iSlots = (int) l;
		}
		else if( a == "--steps" && bValue ) sSteps = args[++i];
		else if( a == "--script" && bValue ) sScript = args[++i];
		else if( a == "--trace" && bValue ) sTrace = args[++i];
		else if( a == "--seed" && bValue )
		{
			char *pEnd;
			const long l = strtol( args[++i].c_str(), &pEnd, 10 );
			// The upper limit is the largest 32-bit int, so the cast below keeps the value.
			if( *pEnd || l < 1 || l > 0x7fffffff )
				return CoreToolUsage( PLAY_USAGE );
			iSeed = (int) l;
		}
		else if( a.compare( 0, 2, "--" ) != 0 && sSongDir.empty() ) sSongDir = a;
		else return CoreToolUsage( PLAY_USAGE );
	}
	const Difficulty dc = StringToDifficulty( sSteps );
	// The two computer controllers exclude each other. With neither, the player is human and input
	// comes from the script, if there is one.
	if( sSongDir.empty() || dc == DIFFICULTY_INVALID || ( bAutoplay && bCpu ) )
		return CoreToolUsage( PLAY_USAGE );

	// Stages end on a screen of the tool's own; "--metric" may not move it.
	if( !session.Start( { "ScreenGameplay::NextScreen=ScreenPlayDone", "ScreenGameplay::PrevScreen=ScreenPlayDone",
		"ScreenGameplayMultiplayer::NextScreen=ScreenPlayDone", "ScreenGameplayMultiplayer::PrevScreen=ScreenPlayDone",
		"ScreenPlayDone::Class=ScreenPlayDone" } ) )
		return 1;

	// Without --script it stays as constructed and is passed to the replayer like that.
	ReplayScript script;
	CStdString sError;
	if( !sScript.empty() && !script.LoadFromFile( HostAbsolutePath( sScript ), sError ) )
	{
		fprintf( stderr, "gametool: %s: %s\n", sScript.c_str(), sError.c_str() );
		return 1;
	}

	// The song folder, read-only, where the library would have it.
	CStdString sDir = HostAbsolutePath( sSongDir );
	// Trailing slashes go so that Basename finds the folder's name: "/a/Tune//" becomes "/a/Tune"
	// and is mounted at "/Songs/gametool play/Tune/". The size test keeps a lone "/" from becoming
	// empty.
	while( sDir.size() > 1 && sDir.back() == '/' )
		sDir.erase( sDir.size() - 1 );
	const CStdString sGameDir = "/Songs/gametool play/" + Basename( sDir ) + "/";
	FILEMAN->Mount( "dirro", sDir, sGameDir );
	Song song;
	if( !song.LoadFromSongDir( sGameDir ) )
	{
		fprintf( stderr, "gametool: cannot read the song in %s\n", sSongDir.c_str() );
		return 1;
	}
	const Style *pStyle = GameManager::GameAndStringToStyle( GAMESTATE->m_pCurGame, "single" );
	Steps *pSteps = nullptr;
	// The first match wins. Difficulty alone is not enough: the steps type must also fit the
	// "single" style, so a doubles chart of the same difficulty is passed over. A missing style
	// matches nothing and ends in the message below.
	for( Steps *p: song.GetAllSteps() )
		if( pSteps == nullptr && p->GetDifficulty() == dc && pStyle && p->m_StepsType == pStyle->m_StepsType )
			pSteps = p;
	if( pSteps == nullptr )
	{
		fprintf( stderr, "gametool: %s has no single %s steps\n", sSongDir.c_str(), DifficultyToString( dc ).c_str() );
		return 1;
	}

	int iResult = 0;
	{
		GAMESTATE->m_pCurStyle.Set( pStyle );
		GAMESTATE->m_MasterPlayerNumber = PLAYER_1;
		GAMESTATE->m_pCurSong.Set( &song );
		GAMESTATE->m_pCurSteps[PLAYER_1].Set( pSteps );
		PREFSMAN->m_iAutoPlay.Set( bCpu ? PC_CPU : bAutoplay ? PC_AUTOPLAY : PC_HUMAN );
		// The seed and the clock are set before any screen exists, so two runs with the same seed
		// start from the same point.
		g_RandomNumberGenerator.Seed( iSeed );
		PlayerReplayer::ClockUS() = PlayerReplayer::START_US;
		std::unique_ptr<ScreenManager> pScreens( new ScreenManager );
		ScreenReplayer replayer;
		// Blinks and pad-lamp values join the trace; the pads take the lamp
		// mode the stage sets.
		std::unique_ptr<LightsManager> pLights;
		int iLampMode = 0;
		// Creates a manager only when there is none. pLights stays null otherwise, and the cleanup
		// then leaves the existing one in place.
		if( bLights && LIGHTSMAN == nullptr )
		{
			PREFSMAN->m_bDebugLights.Set( true );
			pLights.reset( new LightsManager( "" ) );
			LIGHTSMAN = pLights.get();
		}
		ScreenGameplay::SetTraceLights( bLights || bHbt );
		if( bHbt )
		{
			PREFSMAN->m_bHBTConnected.Set( true );
			// The hooks share iLampMode by reference: SetMode stores what the stage asks for and
			// GetMode hands it back. They must be replaced before that local goes away.
			ScreenGameplay::PADLAMPS().GetMode = [&iLampMode]() { return iLampMode; };
			ScreenGameplay::PADLAMPS().SetMode = [&iLampMode]( int i ) { iLampMode = i; };
		}
		std::vector<CStdString> asSlots;
		// Collects a line for each of the first iSlots slots and ignores the rest. Slots count
		// from 0 but print from 1, so slot 0 is "slot 1". The lambda refers to asSlots and has to
		// be removed before this scope ends.
		ScreenGameplayMultiplayer::SetSlotStatsFn( [&asSlots, iSlots]( int iSlot, const PlayerStageStats &pss ) {
			if( iSlot < iSlots )
				asSlots.push_back( ssprintf( "slot %d Score %d DancePoints %d/%d", iSlot + 1, pss.iScore, pss.iActualDancePoints, pss.iPossibleDancePoints ) );
		} );
		// The music is mixed in step with the replay's clock.
		SOUNDMAN->SetDriver( new RageSoundDriver_Stepped );
		// The controller, clock, hooks and sound driver are all set before this, so the screen
		// finds them when it is created.
		SCREENMAN->SetNewScreen( iSlots ? "ScreenGameplayMultiplayer" : "ScreenGameplay" );
		// Slot states belong to the screen, so their controllers can only be set once it exists.
		// With the ordinary screen the cast gives null and nothing is done.
		if( ScreenGameplayMultiplayer *pMulti = dynamic_cast<ScreenGameplayMultiplayer *>( SCREENMAN->GetTopScreen() ) )
			for( int s = 0; s < iSlots; ++s )
				pMulti->GetSlotState( s ).m_PlayerController = bCpu ? PC_CPU : bAutoplay ? PC_AUTOPLAY : PC_HUMAN;
		// The music's playing time plus a minute to spare: 120 seconds at rate 1.5 is 80, so the
		// limit is 140.
		const float fLimit = song.m_fMusicLengthSeconds / GAMESTATE->m_SongOptions.m_fMusicRate + 60;
		// Running out of time does not return at once. The trace and any statistics are still
		// written, which shows how far the stage got, and the exit code is 1.
		if( !replayer.Run( script.m_Events, "ScreenPlayDone", fLimit ) )
		{
			fprintf( stderr, "gametool: the stage did not end within %.0f s\n", fLimit );
			iResult = 1;
		}
		if( !sTrace.empty() )
		{
			std::ofstream f( HostAbsolutePath( sTrace ).c_str(), std::ios::trunc );
			for( const std::string &s: replayer.GetTimedTrace() )
				f << s << "\n";
			for( const CStdString &s: asSlots )
				f << s << "\n";
			// A failed open leaves the stream in a failed state through the writes, so this one
			// test covers it as well as write errors.
			if( !f )
			{
				fprintf( stderr, "gametool: cannot write %s\n", sTrace.c_str() );
				iResult = 1;
			}
		}
		// The last entry is the stage just played. Its statistics are printed only for the
		// ordinary screen; with --multiplayer the slot lines below take their place.
		if( STATSMAN->m_vPlayedStageStats.empty() )
		{
			fprintf( stderr, "gametool: the stage was not played to its end\n" );
			iResult = 1;
		}
		else if( iSlots == 0 )
			for( const CStdString &s: ScreenGameplay::DescribeStats( STATSMAN->m_vPlayedStageStats.back().m_player[PLAYER_1] ) )
				printf( "%s\n", s.c_str() );
		for( const CStdString &s: asSlots )
			printf( "%s\n", s.c_str() );
		// The screens go first, while the callbacks, lamp hooks, song and steps they may use are
		// still there. Only then are the globals that refer to locals of this scope reset.
		pScreens.reset();
		ScreenGameplayMultiplayer::SetSlotStatsFn( nullptr );
		ScreenGameplay::SetTraceLights( false );
		ScreenGameplay::PADLAMPS() = ScreenGameplay::PadLamps();
		// True for the manager made here, which pLights deletes when the scope ends. One that
		// existed before does not match and stays.
		if( LIGHTSMAN == pLights.get() )
			LIGHTSMAN = nullptr;
		SOUNDMAN->SetDriver( nullptr );
		// The steps belong to the song, a local that ends with this function, so GAMESTATE must
		// let go of both.
		for( int p = 0; p < NUM_PLAYERS; ++p )
			GAMESTATE->m_pCurSteps[p].Set( nullptr );
		GAMESTATE->m_pCurSong.Set( nullptr );
	}
	return iResult;
}
}

static CoreToolCommand g_Play( "play", "play SONGDIR --steps DIFFICULTY [--autoplay | --cpu --seed N] [--script F] [--trace F] "
	"[--lights] [--hbt] [--multiplayer N]  (plays the song's single steps through the gameplay screen at 120 frames a second on "
	"a clock of its own; prints the first player's final stage statistics; --trace writes the stage events with their music "
	"seconds, --lights and --hbt add the cabinet and button blinks and the pad-lamp values to it; --multiplayer N plays the "
	"sixteen-pad screen, the first N slots by the chosen controller, and prints their scores)", Play );
