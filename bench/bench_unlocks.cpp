// Every lock question of a library: 20 groups of 100 songs with an Easy and
// a Hard chart, half of them carrying an unlock script for the song and one
// for its Hard chart, the other half locked by theme entries (one per song
// and per Hard chart). A pass asks SongIsLocked and StepsIsLocked of every
// song and chart. Cold: the first pass of a new unlock manager with the Lua
// state's compiled scripts forgotten (each is read and compiled again); warm: the passes after.
// Goal: a warm pass under 20 ms.
#include "core/global.h"
#include "arch/Dialog/Dialog.h"
#include "charts/Steps.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "files/RageFileManager.h"
#include "gamestate/GameState.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/StatsManager.h"
#include "gamestate/UnlockManager.h"
#include "songs/BannerCache.h"
#include "songs/Song.h"
#include "songs/SongCacheIndex.h"
#include "songs/SongManager.h"
#include "themes/LuaManager.h"
#include "themes/MessageManager.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>

namespace
{
namespace fs = std::filesystem;
const int NUM_GROUPS = 20, SONGS_PER_GROUP = 100;

struct Library
{
	std::string m_sRoot;
	std::map<CStdString, CStdString> m_Metrics;
	Library()
	{
		char szTemplate[] = "/tmp/bench-unlocks-XXXXXX";
		m_sRoot = mkdtemp( szTemplate );
		std::string sWav = "RIFF";
		auto LE = [&]( uint32_t v, int n ) { for( int i = 0; i < n; ++i ) sWav += char( (v >> (8 * i)) & 0xFF ); };
		LE( 36 + 16000, 4 );
		sWav += "WAVEfmt ";
		LE( 16, 4 ); LE( 1, 2 ); LE( 1, 2 ); LE( 8000, 4 ); LE( 16000, 4 ); LE( 2, 2 ); LE( 16, 2 );
		sWav += "data";
		LE( 16000, 4 );
		sWav += std::string( 16000, '\0' );
		std::ofstream( m_sRoot + "/tiny.wav", std::ios::binary ) << sWav;
		CStdString sNames;
		for( int g = 0; g < NUM_GROUPS; ++g )
			for( int i = 0; i < SONGS_PER_GROUP; ++i )
			{
				const std::string sDir = ssprintf( "%s/Songs/G%02d/S%03d", m_sRoot.c_str(), g, i );
				fs::create_directories( sDir );
				fs::create_hard_link( m_sRoot + "/tiny.wav", sDir + "/m.wav" );
				const bool bScripted = i % 2 == 0;
				std::string sTags;
				if( bScripted )
				{
					sTags = "#UNLOCK:u.lua;\n#UNLOCKSTEPS3:h.lua;\n";
					std::ofstream( sDir + "/u.lua" ) << "return STATSMAN:GetStagesPlayed() >= 0\n";
					std::ofstream( sDir + "/h.lua" ) << "local n = 0 for i = 1, 10 do n = n + i end return n > 100\n";
				}
				else
				{
					const CStdString sSong = ssprintf( "G%02d/S%03d", g, i );
					sNames += ssprintf( "%sa%d_%d,b%d_%d", sNames.empty() ? "" : ",", g, i, g, i );
					m_Metrics[ssprintf( "Unlocka%d_%d", g, i )] = "song," + sSong + ";SongPoints,50";
					m_Metrics[ssprintf( "Unlockb%d_%d", g, i )] = "steps," + sSong + ",hard;ArcadePoints,10;code," + ssprintf( "%d", i );
				}
				std::ofstream( sDir + "/s.jx" ) << ssprintf( "#TITLE:S%d;\n#MUSIC:m.wav;\n#BPMS:0=120;\n", i ) << sTags <<
					"#NOTES:dance-single::Easy:3::\n1000\n0100\n0010\n0001\n;\n#NOTES:dance-single::Hard:8::\n1100\n0110\n0011\n1001\n;\n";
			}
		m_Metrics["UnlockNames"] = sNames;
		fs::create_directories( m_sRoot + "/Courses" );
		fs::create_directories( m_sRoot + "/Cache" );
	}
	~Library() { fs::remove_all( m_sRoot ); }
};

// The library loaded once, with the managers a lock question reads.
struct Engine
{
	Library m_Lib;
	Engine()
	{
		FILEMAN = new RageFileManager( "bench" );
		FILEMAN->Mount( "dir", m_Lib.m_sRoot, "/" );
		LOG = new RageLog;
		LOG->SetShowLogOutput( false );
		Dialog::SetWindowed( false );
		PREFSMAN = new PrefsManager;
		PREFSMAN->m_bUseUnlockSystem.Set( true );
		SONGINDEX = new SongCacheIndex;
		BANNERCACHE = new BannerCache;
		new MessageManager;
		SONGMAN = new SongManager;
		SONGMAN->InitAll( nullptr );
		PROFILEMAN = new ProfileManager;
		STATSMAN = new StatsManager;
		// After the managers, so that the Lua state publishes them.
		new LuaManager;
		new GameState;
	}
};

Engine &TheEngine()
{
	static Engine e;
	return e;
}

int AskAll( const UnlockManager &u )
{
	int iLocked = 0;
	for( const Song *pSong: SONGMAN->GetAllSongs() )
	{
		iLocked += u.SongIsLocked( pSong );
		for( const Steps *pSteps: pSong->GetAllSteps() )
			iLocked += u.StepsIsLocked( pSong, pSteps );
	}
	return iLocked;
}

std::unique_ptr<UnlockManager> NewUnlocks( const Engine &e )
{
	std::unique_ptr<UnlockManager> p( new UnlockManager );
	p->Load( [&e]( const CStdString &sName, CStdString &sOut ) {
		auto it = e.m_Lib.m_Metrics.find( sName );
		if( it == e.m_Lib.m_Metrics.end() )
			return false;
		sOut = it->second;
		return true;
	} );
	return p;
}

void BM_LockQuestionsCold( benchmark::State &state )
{
	Engine &e = TheEngine();
	for( auto _: state )
	{
		state.PauseTiming();
		// Forget the compiled scripts, as a fresh Lua state would.
		UnlockManager::ForgetCompiledScripts();
		std::unique_ptr<UnlockManager> p = NewUnlocks( e );
		state.ResumeTiming();
		benchmark::DoNotOptimize( AskAll( *p ) );
	}
	state.counters["songs"] = (double) SONGMAN->GetAllSongs().size();
}

void BM_LockQuestionsWarm( benchmark::State &state )
{
	Engine &e = TheEngine();
	std::unique_ptr<UnlockManager> p = NewUnlocks( e );
	AskAll( *p );
	for( auto _: state )
		benchmark::DoNotOptimize( AskAll( *p ) );
	state.counters["songs"] = (double) SONGMAN->GetAllSongs().size();
}
}

BENCHMARK( BM_LockQuestionsCold )->Unit( benchmark::kMillisecond )->Iterations( 5 );
BENCHMARK( BM_LockQuestionsWarm )->Unit( benchmark::kMillisecond );
