#ifndef MUSIC_WHEEL_WORLD_H
#define MUSIC_WHEEL_WORLD_H

// What a music wheel stands on outside the test fixtures (fuzz targets,
// benchmarks): a song library written into the memory file system, the
// bundled default theme, the recording display counting only, a sound
// driver that mixes nothing, preferences, profiles, the game state on one
// dance-single player, a screen manager and the song manager over the
// library. Header-only, without GoogleTest. The program clock is the
// world's own.

#include "core/global.h"
#include "actors/Actor.h"
#include "actors/FontManager.h"
#include "arch/Sound/RageSoundDriver_Null.h"
#include "charts/GameManager.h"
#include "charts/Style.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "display/RageDisplay_Recording.h"
#include "display/RageTextureManager.h"
#include "engine/ScreenManager.h"
#include "files/RageFile.h"
#include "files/RageFileManager.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerState.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/StatsManager.h"
#include "songs/BannerCache.h"
#include "songs/SongCacheIndex.h"
#include "songs/SongManager.h"
#include "sound/RageSoundManager.h"
#include "themes/LuaManager.h"
#include "themes/MessageManager.h"
#include "themes/ScreenDimensions.h"
#include "themes/ThemeManager.h"
#include <memory>
#include <string>

// One player joined on a dance-single style of the caller's, so the songs
// with such charts take part; also for the test fixtures.
inline void PlayOnePlayerDanceSingle( Style &style )
{
	style.m_StepsType = STEPS_TYPE_DANCE_SINGLE;
	style.m_StyleType = STYLE_TYPE_ONE_PLAYER_ONE_SIDE;
	style.m_iColsPerPlayer = 4;
	GAMESTATE->m_pCurStyle.Set( &style );
	GAMESTATE->m_bSideIsJoined[PLAYER_1] = true;
	GAMESTATE->m_MasterPlayerNumber = PLAYER_1;
}

struct MusicWheelWorld
{
	static float &Clock()
	{
		static float f = 0;
		return f;
	}
	static float ReadClock() { return Clock(); }

	// A WAV of 0.1 s of silence: the library skips songs without music.
	static const std::string &TinyWav()
	{
		static std::string s;
		if( !s.empty() )
			return s;
		auto LE = [&]( uint32_t v, int n ) { for( int i = 0; i < n; ++i ) s += char( ( v >> ( 8 * i ) ) & 0xFF ); };
		const uint32_t iBytes = 800 * 2;
		s = "RIFF";
		LE( 36 + iBytes, 4 );
		s += "WAVEfmt ";
		LE( 16, 4 ); LE( 1, 2 ); LE( 1, 2 ); LE( 8000, 4 ); LE( 16000, 4 ); LE( 2, 2 ); LE( 16, 2 );
		s += "data";
		LE( iBytes, 4 );
		s += std::string( iBytes, '\0' );
		return s;
	}
	// A group of iSongs songs: two dance-single charts each (Easy with a
	// meter growing along the group, Hard 8), artists and genres repeating,
	// BPMs spread. bSpecial adds a beginner-only and an edits song.
	static void WriteGroup( const CStdString &sGroup, int iSongs, bool bSpecial )
	{
		for( int i = 0; i < iSongs; ++i )
		{
			const CStdString sDir = ssprintf( "/Songs/%s/S%04d/", sGroup.c_str(), i );
			CStdString sCharts = ssprintf( "#NOTES:dance-single::Easy:%d::\n1000\n0100\n0010\n0001\n;\n"
				"#NOTES:dance-single::Hard:8::\n1100\n0110\n0011\n1001\n;\n", 1 + i % 10 );
			if( bSpecial && i == 0 )
				sCharts = "#NOTES:dance-single::Beginner:1::\n1000\n0000\n0000\n0000\n;\n";
			else if( bSpecial && i == 1 )
				sCharts += "#NOTES:dance-single:Mine:Edit:9::\n1001\n0000\n0000\n0000\n;\n";
			Write( sDir + "m.wav", TinyWav() );
			Write( sDir + "s.jx", ssprintf( "#TITLE:%s %c%d;\n#MUSIC:m.wav;\n#ARTIST:Artist %d;\n#GENRE:Genre %d;\n#BPMS:0=%d;\n%s",
				sGroup.c_str(), 'A' + i % 26, i, i % 37, i % 11, 90 + i % 100, sCharts.c_str() ) );
		}
	}
	// iCourses courses of three songs of the group, nonstop and oni in turn.
	static void WriteCourses( const CStdString &sGroup, int iCourses, int iSongsInGroup )
	{
		for( int c = 0; c < iCourses; ++c )
		{
			CStdString s = ssprintf( "#COURSE:Course %d;\n%s", c, c % 2 ? "#LIVES:4;\n" : "" );
			for( int k = 0; k < 3; ++k )
				s += ssprintf( "#SONG:%s/S%04d:Hard;\n", sGroup.c_str(), ( c * 3 + k ) % iSongsInGroup );
			Write( ssprintf( "/Courses/Bench/C%04d.crs", c ), s );
		}
	}
	static void Write( const CStdString &sPath, const std::string &sContents )
	{
		RageFile f;
		if( f.Open( sPath, RageFile::WRITE ) )
			f.Write( sContents );
	}

	PrefsManager m_Prefs;
	StatsManager m_Stats;
	ProfileManager m_Profiles;
	RageDisplay_Recording m_Display;
	Style m_Style;
	std::unique_ptr<RageLog> m_pLog;
	std::unique_ptr<GameState> m_pGameState;
	std::unique_ptr<ScreenManager> m_pScreens;

	// writeLibrary fills /Songs and /Courses (memory) before the song manager
	// reads them; sThemeMetrics, when given, becomes the metrics of a theme
	// "wheelworld" over the default one.
	template<class WriteLibrary>
	MusicWheelWorld( WriteLibrary writeLibrary, const std::string &sThemeMetrics = std::string() )
	{
		if( LOG == nullptr )
		{
			m_pLog.reset( new RageLog );
			LOG = m_pLog.get();
		}
		PREFSMAN = &m_Prefs;
		STATSMAN = &m_Stats;
		PROFILEMAN = &m_Profiles;
		FILEMAN = new RageFileManager( "wheelworld" );
		// The shipped themes read-only, the test theme in memory above them:
		// nothing is written into the tree.
		FILEMAN->Mount( "dirro", TREVALION_SOURCE_DIR "/Themes", "/Themes", true );
		for( const char *sz: { "/Songs", "/Courses", "/Cache", "/Save", "/Themes" } )
			FILEMAN->Mount( "mem", "", sz );
		writeLibrary();
		m_Display.SetCountOnly( true );
		DISPLAY = &m_Display;
		TEXTUREMAN = new RageTextureManager;
		FONT = new FontManager;
		new LuaManager;
		new MessageManager;
		new ThemeManager;
		CStdString sTheme = "default";
		if( !sThemeMetrics.empty() )
		{
			Write( "/Themes/wheelworld/metrics.ini", sThemeMetrics );
			sTheme = "wheelworld";
		}
		THEME->SwitchThemeAndLanguage( sTheme, "english" );
		ScreenDimensions::ReloadMetrics();
		Clock() = 0;
		Actor::SetProgramTimeFn( &ReadClock );
		SOUNDMAN = new RageSoundManager;
		SOUNDMAN->SetDriver( new RageSoundDriver_Null );
		m_pGameState.reset( new GameState );
		GAMESTATE->m_pPlayerState[0]->m_PlayerNumber = PLAYER_1;
		GAMESTATE->m_pPlayerState[1]->m_PlayerNumber = PLAYER_2;
		GAMESTATE->m_pCurGame = GameManager::StringToGame( "dance" );
		PlayOnePlayerDanceSingle( m_Style );
		GAMESTATE->m_sPreferredSongGroup = GROUP_ALL_MUSIC;
		GAMESTATE->m_PlayMode = PLAY_MODE_REGULAR;
		PREFSMAN->m_bEventMode.Set( true );
		m_pScreens.reset( new ScreenManager );
		SONGINDEX = new SongCacheIndex;
		BANNERCACHE = new BannerCache;
		SONGMAN = new SongManager;
		SONGMAN->SetLoadThreads( 1 );
		SONGMAN->InitAll( nullptr );
	}
	~MusicWheelWorld()
	{
		GAMESTATE->m_pCurStyle.Set( nullptr );
		SAFE_DELETE( SONGMAN );
		SAFE_DELETE( BANNERCACHE );
		SAFE_DELETE( SONGINDEX );
		m_pScreens.reset();
		m_pGameState.reset();
		SAFE_DELETE( SOUNDMAN );
		Actor::SetProgramTimeFn( nullptr );
		SAFE_DELETE( THEME );
		SAFE_DELETE( MESSAGEMAN );
		SAFE_DELETE( LUA );
		SAFE_DELETE( FONT );
		SAFE_DELETE( TEXTUREMAN );
		DISPLAY = nullptr;
		SAFE_DELETE( FILEMAN );
		PREFSMAN = nullptr;
		STATSMAN = nullptr;
		PROFILEMAN = nullptr;
		if( m_pLog )
		{
			LOG = nullptr;
			m_pLog.reset();
		}
	}
	MusicWheelWorld( const MusicWheelWorld & ) = delete;
	MusicWheelWorld &operator=( const MusicWheelWorld & ) = delete;
};

#endif
