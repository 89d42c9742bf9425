// gametool play: plays one song's steps through the whole gameplay screen
// on a clock of its own (120 frames a second, no window, no sound card: the
// music is decoded and mixed in step with the clock),
// by autoplay, a seeded computer player or a script of presses and keys,
// and prints the first player's final stage statistics.  With --course the
// stage is a course file's songs, found in a library folder of groups.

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
#include "engine/EngineMain.h"
#include "engine/ScreenManager.h"
#include "files/RageFileHelpers.h"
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
#include "songs/Course.h"
#include "songs/Song.h"
#include "songs/SongLibrary.h"
#include "songs/Trail.h"
#include "sound/RageSoundManager.h"
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace
{
const char *const PLAY_USAGE = "play (SONGDIR --steps DIFFICULTY | --course F [LIBRARYDIR] [--steps COURSEDIFFICULTY]) "
	"[--autoplay | --cpu --seed N] [--script F] [--trace F] [--lights] [--hbt] [--multiplayer N] [--root DIR] [--theme NAME]";

// The stage ends here: a screen with nothing on it.
class ScreenPlayDone: public Screen
{
public:
	explicit ScreenPlayDone( const CStdString &sName ): Screen( sName ) {}
};
REGISTER_SCREEN_CLASS( ScreenPlayDone );

int Play( const std::vector<std::string> &argsIn )
{
	std::vector<std::string> args = argsIn;
	ToolThemeSession session( args );
	std::string sSongDir, sSteps, sScript, sTrace, sCourse;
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
			if( *pEnd || l < 1 || l > ScreenGameplayMultiplayer::NUM_SLOTS )
				return CoreToolUsage( PLAY_USAGE );
			iSlots = (int) l;
		}
		else if( a == "--steps" && bValue ) sSteps = args[++i];
		else if( a == "--script" && bValue ) sScript = args[++i];
		else if( a == "--trace" && bValue ) sTrace = args[++i];
		else if( a == "--course" && bValue ) sCourse = args[++i];
		else if( a == "--seed" && bValue )
		{
			char *pEnd;
			const long l = strtol( args[++i].c_str(), &pEnd, 10 );
			if( *pEnd || l < 1 || l > 0x7fffffff )
				return CoreToolUsage( PLAY_USAGE );
			iSeed = (int) l;
		}
		else if( a.compare( 0, 2, "--" ) != 0 && sSongDir.empty() ) sSongDir = a;
		else return CoreToolUsage( PLAY_USAGE );
	}
	const bool bCourse = !sCourse.empty();
	const Difficulty dc = bCourse ? DIFFICULTY_INVALID : StringToDifficulty( sSteps );
	const CourseDifficulty cd = !bCourse ? COURSE_DIFFICULTY_INVALID :
		sSteps.empty() ? COURSE_DIFFICULTY_REGULAR : StringToCourseDifficulty( sSteps );
	if( bCourse ? ( cd == COURSE_DIFFICULTY_INVALID || iSlots ) : ( sSongDir.empty() || dc == DIFFICULTY_INVALID ) )
		return CoreToolUsage( PLAY_USAGE );
	if( bAutoplay && bCpu )
		return CoreToolUsage( PLAY_USAGE );
	if( bCourse && sSongDir.empty() )
		sSongDir = GetBundledDataDir() + "/Songs";

	// Stages end on a screen of the tool's own; "--metric" may not move it.
	if( !session.Start( { "ScreenGameplay::NextScreen=ScreenPlayDone", "ScreenGameplay::PrevScreen=ScreenPlayDone",
		"ScreenGameplayMultiplayer::NextScreen=ScreenPlayDone", "ScreenGameplayMultiplayer::PrevScreen=ScreenPlayDone",
		"ScreenPlayDone::Class=ScreenPlayDone" } ) )
		return 1;

	ReplayScript script;
	CStdString sError;
	if( !sScript.empty() )
	{
		// A file of the host's, not of the game's tree.
		std::ifstream f( HostAbsolutePath( sScript ).c_str() );
		std::stringstream text;
		text << f.rdbuf();
		if( !f )
			sError = "cannot be read";
		if( !f || !script.Parse( text.str(), sError ) )
		{
			fprintf( stderr, "gametool: %s: %s\n", sScript.c_str(), sError.c_str() );
			return 1;
		}
	}

	const Style *pStyle = GameManager::GameAndStringToStyle( GAMESTATE->m_pCurGame, "single" );
	if( pStyle == nullptr )
	{
		fprintf( stderr, "gametool: the game has no single style\n" );
		return 1;
	}
	CStdString sDir = HostAbsolutePath( sSongDir );
	while( sDir.size() > 1 && sDir.back() == '/' )
		sDir.erase( sDir.size() - 1 );

	// One song, or a library of groups for a course; read-only, where the
	// library would have them.
	std::vector<std::unique_ptr<Song>> vpSongs;
	SongListLibrary library;
	Course course;
	Trail *pTrail = nullptr;
	Steps *pSteps = nullptr;
	if( bCourse )
	{
		const CStdString sLibrary = "/Songs/gametool play/";
		FILEMAN->Mount( "dirro", sDir, sLibrary );
		std::vector<CStdString> asGroups;
		GetDirListing( sLibrary + "*", asGroups, true, true );
		for( const CStdString &sGroup: asGroups )
		{
			std::vector<CStdString> asSongDirs;
			GetDirListing( sGroup + "/*", asSongDirs, true, true );
			for( const CStdString &sSong: asSongDirs )
			{
				std::unique_ptr<Song> p( new Song );
				if( !p->LoadFromSongDir( sSong + "/" ) )
					continue;
				library.AddSong( p.get() );
				vpSongs.push_back( std::move( p ) );
			}
		}
		SongLibrary::SetLibrary( &library );
		const CStdString sCourseHost = HostAbsolutePath( sCourse );
		FILEMAN->Mount( "dirro", Dirname( sCourseHost ), "/@gametool course/" );
		const bool bLoaded = course.LoadFromCRSFile( "/@gametool course/" + Basename( sCourseHost ) );
		pTrail = bLoaded ? course.GetTrail( pStyle->m_StepsType, cd ) : nullptr;
		if( pTrail == nullptr || pTrail->m_vEntries.empty() )
		{
			fprintf( stderr, "gametool: %s has no single %s songs in %s\n", sCourse.c_str(),
				CourseDifficultyToString( cd ).c_str(), sSongDir.c_str() );
			SongLibrary::SetLibrary( nullptr );
			return 1;
		}
	}
	else
	{
		const CStdString sGameDir = "/Songs/gametool play/" + Basename( sDir ) + "/";
		FILEMAN->Mount( "dirro", sDir, sGameDir );
		vpSongs.emplace_back( new Song );
		if( !vpSongs[0]->LoadFromSongDir( sGameDir ) )
		{
			fprintf( stderr, "gametool: cannot read the song in %s\n", sSongDir.c_str() );
			return 1;
		}
		for( Steps *p: vpSongs[0]->GetAllSteps() )
			if( pSteps == nullptr && p->GetDifficulty() == dc && p->m_StepsType == pStyle->m_StepsType )
				pSteps = p;
		if( pSteps == nullptr )
		{
			fprintf( stderr, "gametool: %s has no single %s steps\n", sSongDir.c_str(), DifficultyToString( dc ).c_str() );
			return 1;
		}
	}
	Song &song = bCourse ? *pTrail->m_vEntries[0].m_pSong : *vpSongs[0];

	int iResult = 0;
	{
		GAMESTATE->m_pCurStyle.Set( pStyle );
		GAMESTATE->m_MasterPlayerNumber = PLAYER_1;
		GAMESTATE->m_pCurSong.Set( &song );
		if( bCourse )
		{
			GAMESTATE->m_PlayMode = course.GetPlayMode();
			if( course.m_iLives > 0 )
			{
				GAMESTATE->m_SongOptions.m_LifeType = SongOptions::LIFE_BATTERY;
				GAMESTATE->m_SongOptions.m_iBatteryLives = course.m_iLives;
			}
			GAMESTATE->m_pCurCourse.Set( &course );
			GAMESTATE->m_pCurTrail[PLAYER_1].Set( pTrail );
		}
		else
			GAMESTATE->m_pCurSteps[PLAYER_1].Set( pSteps );
		PREFSMAN->m_iAutoPlay.Set( bCpu ? PC_CPU : bAutoplay ? PC_AUTOPLAY : PC_HUMAN );
		g_RandomNumberGenerator.Seed( iSeed );
		PlayerReplayer::ClockUS() = PlayerReplayer::START_US;
		std::unique_ptr<ScreenManager> pScreens( new ScreenManager );
		ScreenReplayer replayer;
		// On the sixteen-pad stage the script's unslotted columns are slot 1's.
		if( iSlots )
			for( ReplayEvent &ev: script.m_Events )
				if( ev.iCol >= 0 && ev.iSlot < 0 )
					ev.iSlot = 0;
		// Blinks and pad-lamp values join the trace; the pads take the lamp
		// mode the stage sets.
		std::unique_ptr<LightsManager> pLights;
		int iLampMode = 0;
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
			ScreenGameplay::PADLAMPS().GetMode = [&iLampMode]() { return iLampMode; };
			ScreenGameplay::PADLAMPS().SetMode = [&iLampMode]( int i ) { iLampMode = i; };
		}
		std::vector<CStdString> asSlots;
		ScreenGameplayMultiplayer::SetSlotStatsFn( [&asSlots, iSlots]( int iSlot, const PlayerStageStats &pss ) {
			if( iSlot < iSlots )
				asSlots.push_back( ssprintf( "slot %d Score %d DancePoints %d/%d", iSlot + 1, pss.iScore, pss.iActualDancePoints, pss.iPossibleDancePoints ) );
		} );
		// The music is mixed in step with the replay's clock.
		SOUNDMAN->SetDriver( new RageSoundDriver_Stepped );
		SCREENMAN->SetNewScreen( iSlots ? "ScreenGameplayMultiplayer" : "ScreenGameplay" );
		if( ScreenGameplayMultiplayer *pMulti = dynamic_cast<ScreenGameplayMultiplayer *>( SCREENMAN->GetTopScreen() ) )
			for( int s = 0; s < iSlots; ++s )
				pMulti->GetSlotState( s ).m_PlayerController = bCpu ? PC_CPU : bAutoplay ? PC_AUTOPLAY : PC_HUMAN;
		float fMusicSeconds = 0;
		if( bCourse )
			for( const TrailEntry &e: pTrail->m_vEntries )
				fMusicSeconds += e.m_pSong->m_fMusicLengthSeconds;
		else
			fMusicSeconds = song.m_fMusicLengthSeconds;
		const float fLimit = fMusicSeconds / GAMESTATE->m_SongOptions.m_fMusicRate + 60;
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
			if( !f )
			{
				fprintf( stderr, "gametool: cannot write %s\n", sTrace.c_str() );
				iResult = 1;
			}
		}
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
		pScreens.reset();
		ScreenGameplayMultiplayer::SetSlotStatsFn( nullptr );
		ScreenGameplay::SetTraceLights( false );
		ScreenGameplay::PADLAMPS() = ScreenGameplay::PadLamps();
		if( LIGHTSMAN == pLights.get() )
			LIGHTSMAN = nullptr;
		SOUNDMAN->SetDriver( nullptr );
		for( int p = 0; p < NUM_PLAYERS; ++p )
			GAMESTATE->m_pCurSteps[p].Set( nullptr );
		GAMESTATE->m_pCurSong.Set( nullptr );
		GAMESTATE->m_pCurCourse.Set( nullptr );
		GAMESTATE->m_pCurTrail[PLAYER_1].Set( nullptr );
	}
	SongLibrary::SetLibrary( nullptr );
	return iResult;
}
}

static CoreToolCommand g_Play( "play", "play (SONGDIR --steps DIFFICULTY | --course F [LIBRARYDIR] [--steps COURSEDIFFICULTY]) "
	"[--autoplay | --cpu --seed N] [--script F] [--trace F] [--lights] [--hbt] [--multiplayer N]  (plays the song's single steps, "
	"or the course's songs found in LIBRARYDIR's groups (the bundled songs by default), through the gameplay screen at 120 frames a second on "
	"a clock of its own; prints the first player's final stage statistics; --trace writes the stage events with their music "
	"seconds, --lights and --hbt add the cabinet and button blinks and the pad-lamp values to it; --multiplayer N plays the "
	"sixteen-pad screen, the first N slots by the chosen controller (a script's \"slot N\" lines press slot N's pad), and prints their scores)", Play );
