// A song's background from the input, on a memory file system with a
// 120 BPM song, global animation folders and effect files: each line
// "B layer beat file1 [file2 [effect [transition [color1]]]]" adds a change
// (beats and names as a song file may give them), "T text" is the
// transition file "Fuzz.xml", "M seconds" a music time to update at (they
// may go back). The background loads, follows the music and draws into the
// recording renderer; the foreground and lyrics follow too. Any fatal error
// is a finding.
#include "FuzzFiles.h"
#include "FuzzLua.h"
#include "actors/FontManager.h"
#include "charts/GameManager.h"
#include "config/PrefsManager.h"
#include "core/RageException.h"
#include "core/RageUtil.h"
#include "display/RageDisplay_Recording.h"
#include "display/RageTextureManager.h"
#include "files/RageFileManager.h"
#include "gameplay/Background.h"
#include "gameplay/Foreground.h"
#include "gamestate/GameState.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/StatsManager.h"
#include "songs/Song.h"
#include "themes/ThemeManager.h"
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
// Sets up what all inputs share. Only the transition file "Fuzz.xml" and the song change from one
// input to the next.
void Start()
{
	static bool s_bStarted = false;
	if( s_bStarted )
		return;
	s_bStarted = true;
	StartFuzzLua();
	DISPLAY = new RageDisplay_Recording;
	TEXTUREMAN = new RageTextureManager;
	PREFSMAN = new PrefsManager;
	STATSMAN = new StatsManager;
	PROFILEMAN = new ProfileManager;
	FONT = new FontManager;
	// The theme's files are written before the theme is switched to, so they are there when it
	// loads.
	FuzzWriteFile( "/Themes/fz/metrics.ini", "[Common]\nColorP1=1,1,1,1\nColorP2=1,1,1,1\n[Background]\nLeftEdge=0\nTopEdge=0\n"
		"RightEdge=640\nBottomEdge=480\nBlinkDangerAll=1\nDangerAllIsOpaque=1\nBrightnessFadeCommand=linear,1\nClampOutputPercent=0.1\n" );
	// Ignores its argument: any table serialized through it reads back as an empty one.
	FuzzWriteFile( "/Themes/fz/Scripts/Serialize.lua", "function Serialize(t) return 'return {}' end\n" );
	for( const char *s: { "danger all", "danger p1", "danger p2", "dead p1", "dead p2" } )
		FuzzWritePNG( ssprintf( "/Themes/fz/BGAnimations/ScreenGameplay %s/a.png", s ), 8, 8 );
	FuzzWritePNG( "/Themes/fz/Graphics/Common fallback background.png", 8, 8 );
	new ThemeManager;
	THEME->SwitchThemeAndLanguage( "fz", "english" );
	LUA->ResetState();
	new GameState;
	GAMESTATE->m_pCurGame = GameManager::GetDefaultGame();
	// Names that a "B" line can give as its effect. Each places both files, so file1 and file2 of
	// a change can both be used.
	for( const char *e: { "UpperLeft", "Centered", "StretchNormal", "StretchNoLoop", "StretchRewind" } )
		FuzzWriteFile( ssprintf( "/BackgroundEffects/%s.xml", e ),
			"<ActorFrame OnCommand='linear,2;x,10'><children><Layer File='@File1'/><Layer File='@File2'/></children></ActorFrame>" );
	FuzzWriteFile( "/BackgroundTransitions/CrossFade.xml", "<BackgroundTransition LeavesCommand='linear,1;diffusealpha,0' RootCommand='linear,1'/>" );
	for( const char *s: { "a", "b", "c" } )
		FuzzWritePNG( ssprintf( "/BGAnimations/%s/a.png", s ), 8, 8 );
	FuzzWritePNG( "/Songs/g/t/bg.png", 8, 8 );
	FuzzWritePNG( "/Songs/g/t/x.png", 8, 8 );
	FuzzWriteFile( "/Songs/g/t/fg.xml", "<Actor OnCommand='linear,1;x,5'/>" );
	FuzzWriteFile( "/Songs/g/t/noise.wav", "" );
}
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
	Start();
	SetFatalErrorHandler( FuzzAbort );
	std::vector<CStdString> asLines;
	split( CStdString( (const char *) pData, iSize ), "\n", asLines );
	// Bounds the work for one input; lines past the 64th are dropped.
	if( asLines.size() > 64 )
		asLines.resize( 64 );

	Song song;
	song.m_Timing.AddBPMSegment( BPMSegment( 0, 120 ) );
	// The second tempo starts at 48 * 32 = 1536, so the music times can cross a tempo change in
	// either direction.
	song.m_Timing.AddBPMSegment( BPMSegment( 48 * 32, 150 ) );
	song.m_sSongDir = "/Songs/g/t/";
	song.m_sGroupName = "g";
	song.m_sBackgroundFile = "bg.png";
	song.m_fFirstBeat = 4;
	song.m_fLastBeat = 68;
	// Added for every input, so the foreground has something to load even when there is no "B"
	// line.
	song.AddForegroundChange( BackgroundChange( 8, "fg.xml" ) );
	song.AddBetterBackgroundChange( BackgroundChange( 8, "fg.xml" ) );
	std::vector<float> vfTimes;
	CStdString sTransition;
	for( const CStdString &sLine: asLines )
	{
		std::vector<CStdString> as;
		split( sLine, " ", as, false );
		// Times past the 32nd match no other branch and are dropped. A later "T" line replaces an
		// earlier one, and its text is cut from the whole line so that its spaces survive.
		if( as.size() >= 2 && as[0] == "M" && vfTimes.size() < 32 )
			vfTimes.push_back( strtof( as[1].c_str(), nullptr ) );
		else if( !as.empty() && as[0] == "T" && sLine.size() > 2 )
			sTransition = sLine.substr( 2 );
		else if( as.size() >= 4 && as[0] == "B" )
		{
			// "B 1 8 a.png b.png Centered Fuzz" has seven fields: beat 8, the two files, effect
			// "Centered", transition "Fuzz" and no color, on layer 2. Fields left off the end
			// become empty strings.
			BackgroundChange c( strtof( as[2].c_str(), nullptr ), as[3], as.size() > 4 ? as[4] : "", 1,
				as.size() > 5 ? as[5] : "", as.size() > 6 ? as[6] : "" );
			if( as.size() > 7 )
				c.m_def.m_sColor1 = as[7];
			// An odd number picks layer 2. Even numbers, and text that atoi reads as 0, pick layer
			// 1.
			song.AddBackgroundChange( atoi( as[1].c_str() ) & 1 ? BACKGROUND_LAYER_2 : BACKGROUND_LAYER_1, c );
		}
	}
	// Written even when empty, so that a transition from the previous input cannot stay behind.
	FuzzWriteFile( "/BackgroundTransitions/Fuzz.xml", sTransition );
	FILEMAN->FlushDirCache();
	GAMESTATE->m_pCurSong.Set( &song );
	{
		// This scope ends before the song is unset and textures are collected, so both objects are
		// gone by then and no longer hold any texture.
		Background bg;
		Foreground fg;
		bg.Init();
		bg.LoadFromSong( &song );
		fg.LoadFromSong( &song );
		for( float f: vfTimes )
		{
			// Time and beat are set as a pair ahead of both updates, so a time that goes back
			// takes the beat back with it.
			GAMESTATE->m_fMusicSeconds = f;
			GAMESTATE->m_fSongBeat = song.GetBeatFromElapsedTime( f );
			bg.Update( 1 / 60.f );
			fg.Update( 1 / 60.f );
		}
		// One draw, in the state the last time left; with no "M" line nothing has been updated
		// before it. The cast holds because Start() made the display.
		static_cast<RageDisplay_Recording *>( DISPLAY )->Clear();
		bg.Draw();
		fg.Draw();
	}
	// The song is a local, so the global pointer to it must be cleared before returning.
	GAMESTATE->m_pCurSong.Set( nullptr );
	TEXTUREMAN->GarbageCollect( DELETE_UNREFERENCED );
	return 0;
}
