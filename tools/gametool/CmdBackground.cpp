// gametool background, foreground and lyrics: a song folder's background
// layers, foreground animations or lyric lines as the gameplay screen shows
// them, played at 60 frames a second on music time (no sound) up to each
// "--at" second in turn (an earlier second seeks back), printing what is on
// show there and the log lines since the last stop.

#include "CoreTool.h"
#include "ToolThemeSession.h"
#include "core/global.h"
#include "config/Preference.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "core/RandomGenerator.h"
#include "engine/EngineMain.h"
#include "files/RageFileManager.h"
#include "gameplay/Background.h"
#include "gameplay/BackgroundImpl.h"
#include "gameplay/Foreground.h"
#include "gameplay/ForegroundB.h"
#include "gameplay/LyricDisplay.h"
#include "gamestate/GameState.h"
#include "songs/Song.h"
#include "songs/formats/LyricsLoader.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

namespace
{
const char *const BACKGROUND_USAGE = "background [--root DIR] [--args ARGS] SONGDIR [--theme T] [--mode M] [--num N] [--seed S] [--rate R] [--at SEC]...";
const char *const FOREGROUND_USAGE = "foreground [--root DIR] [--args ARGS] SONGDIR [--theme T] [--rate R] [--at SEC]...";
const char *const LYRICS_USAGE = "lyrics [--root DIR] [--args ARGS] SONGDIR [--theme T] [--rate R] [--at SEC]...";

// Accepts a string only when strtof uses it up: "1.5" passes, while "1.5x" and an empty string
// fail.
bool ParseFloat( const std::string &s, float &f )
{
	char *pEnd = nullptr;
	f = strtof( s.c_str(), &pEnd );
	return pEnd != s.c_str() && *pEnd == '\0';
}

struct Options
{
	std::string sSongDir;
	// Empty means that the preference keeps its value.
	CStdString sMode, sNum;
	unsigned iSeed = 0;
	// Kept apart from the number because 0 is a seed one can ask for.
	bool bSeed = false;
	float fRate = 1;
	std::vector<float> afAt;
};

// The arguments after the theme session took its own; false on a usage error.
bool ParseOptions( const std::vector<std::string> &args, bool bBackground, Options &o )
{
	// The song folder has to come first; an option in its place is a usage error.
	if( args.empty() || args[0].compare( 0, 2, "--" ) == 0 )
		return false;
	o.sSongDir = args[0];
	for( size_t i = 1; i < args.size(); ++i )
	{
		const std::string &a = args[i];
		if( i + 1 >= args.size() )
			return false;
		const std::string &v = args[++i];
		float f;
		// A number that does not parse makes the test fail and falls through to the final return.
		// The rate test reads f after ParseFloat has succeeded, and takes values above 0 up to 10.
		if( a == "--at" && ParseFloat( v, f ) )
			o.afAt.push_back( f );
		else if( a == "--rate" && ParseFloat( v, f ) && f > 0 && f <= 10 )
			o.fRate = f;
		else if( bBackground && a == "--mode" )
			o.sMode = v;
		else if( bBackground && a == "--num" )
			o.sNum = v;
		else if( bBackground && a == "--seed" )
		{
			o.iSeed = (unsigned) strtoul( v.c_str(), nullptr, 10 );
			o.bSeed = true;
		}
		else
			return false;
	}
	return true;
}

// Prints the log lines written since the last call.
struct LogTail
{
	// Text of the newest line at the last call. The recent lines form a moving window, so an index
	// would not stay valid between calls.
	CStdString sLast;
	void Skip() { const int n = RageLog::GetNumRecentLines(); sLast = n ? RageLog::GetRecentLine( n - 1 ) : ""; }
	void Print()
	{
		const int n = RageLog::GetNumRecentLines();
		int iFirst = n;
		// Walks back from the newest line until the remembered one is found. With lines A, B, C, D
		// and B remembered it stops at index 2, and C and D are printed.
		while( iFirst > 0 && sLast != RageLog::GetRecentLine( iFirst - 1 ) )
			--iFirst;
		if( iFirst == 0 && n && sLast != RageLog::GetRecentLine( 0 ) )
			iFirst = 0; // the last one printed has scrolled out: print them all
		for( int i = iFirst; i < n; ++i )
			printf( "  log: %s\n", RageLog::GetRecentLine( i ) );
		Skip();
	}
};

// The song, the theme and a log of the tool's own; runs fnShow at each stop.
class SongSession
{
public:
	// The theme session takes its own options out of args, which is why the commands pass a copy
	// and parse what is left.
	SongSession( std::vector<std::string> &args ): m_Theme( args ) {}

	bool Start( const Options &o )
	{
		if( !m_Theme.Start() )
			return false;
		// The folder's parent names the group, as under "Songs/".
		CStdString sHost = HostAbsolutePath( o.sSongDir );
		// Trailing slashes would leave Basename without a folder name. "/a/Pack/Tune/" becomes
		// name "Tune" and group "Pack"; "/a/Pack/" is then mounted at "/Songs/Pack" and the song
		// loaded from "/Songs/Pack/Tune/".
		while( sHost.size() > 1 && sHost.Right( 1 ) == "/" )
			sHost.erase( sHost.size() - 1 );
		const CStdString sName = Basename( sHost ), sParent = Dirname( sHost );
		const CStdString sGroup = Basename( sParent.Left( sParent.size() - 1 ) );
		FILEMAN->Mount( "dirro", sParent, "/Songs/" + sGroup, true );
		if( !m_Song.LoadFromSongDir( "/Songs/" + sGroup + "/" + sName + "/" ) )
		{
			fprintf( stderr, "gametool: cannot read the song folder %s\n", o.sSongDir.c_str() );
			return false;
		}
		// As the gameplay screen does when it loads the song.
		if( m_Song.HasLyrics() )
			LyricsLoader::LoadFromLRCFile( m_Song.GetLyricsPath(), m_Song );
		GAMESTATE->m_pCurSong.Set( &m_Song );
		GAMESTATE->m_SongOptions.m_fMusicRate = o.fRate;
		return true;
	}
	// Runs before the members are destroyed, so the game state lets go of m_Song while it still
	// exists. GAMESTATE is tested because Start may have failed early.
	~SongSession()
	{
		if( GAMESTATE )
			GAMESTATE->m_pCurSong.Set( nullptr );
	}

	// Frames of 1/60 s of real time up to each stop; music time advances by
	// the rate.
	void Play( const std::vector<float> &afAt, Actor &actor, const std::function<void( float )> &fnShow )
	{
		const float fFrame = 1 / 60.f;
		// Starts a second before the music, or at beat 0 if that is earlier still: beat 0 at -2.5
		// starts there, beat 0 at 0.3 starts at -1.
		float fSeconds = std::min( -1.f, m_Song.GetElapsedTimeFromBeat( 0 ) );
		// Shows what was logged while loading, so those lines are not counted towards the first
		// stop.
		m_Tail.Print();
		for( float fAt: afAt )
		{
			// Jumps straight to the earlier time, with no frames in between; the actor sees music
			// time go backwards.
			if( fAt < fSeconds )
				fSeconds = fAt; // a seek back
			while( fSeconds < fAt )
			{
				// At rate 2 a frame moves the music by 1/30 second. The last step is cut short to
				// land on the stop exactly, while the actor still gets a full 1/60 second.
				fSeconds = std::min( fAt, fSeconds + fFrame * GAMESTATE->m_SongOptions.m_fMusicRate );
				Frame( actor, fSeconds, fFrame );
			}
			// One more frame at the stop itself. After a seek back, or for a stop equal to the
			// current time, the loop above does not run and this is the sole update.
			Frame( actor, fSeconds, fFrame );
			printf( "at %g (beat %g):\n", fAt, GAMESTATE->m_fSongBeat );
			fnShow( fAt );
			m_Tail.Print();
		}
	}
	const Song &GetSong() const { return m_Song; }

private:
	void Frame( Actor &actor, float fSeconds, float fDelta )
	{
		// Time and beat are set before the update, so an actor that reads them from the game state
		// sees the new moment.
		GAMESTATE->m_fMusicSeconds = fSeconds;
		GAMESTATE->m_fSongBeat = m_Song.GetBeatFromElapsedTime( fSeconds );
		actor.Update( fDelta );
	}

	// Declared first and so destroyed last, after the song and the log tail.
	ToolThemeSession m_Theme;
	Song m_Song;
	LogTail m_Tail;
};

// Parses the options and starts the session: the exit code when the
// command cannot go on, else -1.
int Begin( SongSession &session, const std::vector<std::string> &args, bool bBackground, const char *szUsage, Options &o )
{
	// A usage error gives 2 and a failed start gives 1. Callers go on for -1 alone, so 0 must not
	// be used to mean success here.
	if( !ParseOptions( args, bBackground, o ) )
		return CoreToolUsage( szUsage );
	return session.Start( o ) ? -1 : 1;
}

// The second file, the rate and the transition are named just when they are set or differ from the
// default of 1, which keeps plain changes short.
CStdString DescribeChange( const BackgroundChange &c )
{
	CStdString s = ssprintf( "beat %g file1 \"%s\"", c.m_fStartBeat, c.m_def.m_sFile1.c_str() );
	if( !c.m_def.m_sFile2.empty() )
		s += ssprintf( " file2 \"%s\"", c.m_def.m_sFile2.c_str() );
	s += ssprintf( " effect \"%s\"", c.m_def.m_sEffect.c_str() );
	if( c.m_fRate != 1 )
		s += ssprintf( " rate %g", c.m_fRate );
	if( !c.m_sTransition.empty() )
		s += ssprintf( " transition \"%s\"", c.m_sTransition.c_str() );
	return s;
}

CStdString DescribeActor( const BackgroundImpl::LayerState &layer, const Actor *p )
{
	if( p == nullptr )
		return "none";
	const BackgroundDef *pDef = layer.FindDef( p );
	// "?" stands for an actor that the layer has no definition for.
	return pDef ? ssprintf( "\"%s\" (%s)", pDef->m_sFile1.c_str(), pDef->m_sEffect.c_str() ) : CStdString( "?" );
}

int BackgroundCmd( const std::vector<std::string> &argsIn )
{
	std::vector<std::string> args = argsIn;
	SongSession session( args );
	Options o;
	if( const int iExit = Begin( session, args, true, BACKGROUND_USAGE, o ); iExit >= 0 )
		return iExit;
	// Preferences are changed after the session has started and before the background is built, so
	// that Init and LoadFromSong run with the values asked for.
	if( !o.sMode.empty() )
		IPreference::GetPreferenceByName( "BackgroundMode" )->FromString( o.sMode );
	if( !o.sNum.empty() )
		IPreference::GetPreferenceByName( "NumBackgrounds" )->FromString( o.sNum );
	// Seeded just before the background is built, so random picks it draws from this generator
	// repeat for the same seed.
	if( o.bSeed )
		g_RandomNumberGenerator.Seed( o.iSeed );
	// Declared after the session, so it is destroyed while the song and the theme are still
	// loaded.
	Background bg;
	bg.Init();
	bg.LoadFromSong( &session.GetSong() );
	const BackgroundImpl &impl = bg.GetImpl();
	for( int l = 0; l < 2; ++l )
	{
		const BackgroundImpl::LayerState &layer = impl.GetLayer( l );
		printf( "layer %d: %d changes, %d loaded\n", l, (int) layer.m_Changes.size(), (int) layer.m_mapLoaded.size() );
		for( const BackgroundChange &c: layer.m_Changes )
			printf( "  %s\n", DescribeChange( c ).c_str() );
	}
	// The layers are read afresh at the stop, after Play has brought the background up to that
	// time.
	session.Play( o.afAt, bg, [&]( float ) {
		for( int l = 0; l < 2; ++l )
		{
			const BackgroundImpl::LayerState &layer = impl.GetLayer( l );
			printf( "  layer %d: change %d current %s fading %s\n", l, layer.m_iCurChange,
				DescribeActor( layer, layer.m_pCurrent ).c_str(), DescribeActor( layer, layer.m_pFading ).c_str() );
		}
	} );
	return 0;
}

void PrintForeground( const char *szName, const Foreground &fg )
{
	for( size_t i = 0; i < fg.GetAnimations().size(); ++i )
	{
		const Foreground::LoadedForegroundAnimation &a = fg.GetAnimations()[i];
		printf( "  %s %d: beats %g to %g, %s%s\n", szName, (int) i, a.m_fStartBeat, a.m_fStopBeat,
			a.m_pActor->GetVisible() ? "shown" : "hidden", a.m_bFinished ? ", finished" : "" );
	}
}

// Both foreground lists, stepped together.
class BothForegrounds: public ActorFrame
{
public:
	Foreground m_A;
	ForegroundB m_B;
	void Update( float fDelta ) override { m_A.Update( fDelta ); m_B.Update( fDelta ); }
};

int ForegroundCmd( const std::vector<std::string> &argsIn )
{
	std::vector<std::string> args = argsIn;
	SongSession session( args );
	Options o;
	if( const int iExit = Begin( session, args, false, FOREGROUND_USAGE, o ); iExit >= 0 )
		return iExit;
	BothForegrounds fg;
	fg.m_A.LoadFromSong( &session.GetSong() );
	fg.m_B.LoadFromSong( &session.GetSong() );
	printf( "foreground: %d animations; second list: %d\n", (int) fg.m_A.GetAnimations().size(), (int) fg.m_B.GetAnimations().size() );
	// The two lists have had the same frames by now, so their lines describe the same moment.
	session.Play( o.afAt, fg, [&]( float ) {
		PrintForeground( "foreground", fg.m_A );
		PrintForeground( "second", fg.m_B );
	} );
	return 0;
}

int LyricsCmd( const std::vector<std::string> &argsIn )
{
	std::vector<std::string> args = argsIn;
	SongSession session( args );
	Options o;
	if( const int iExit = Begin( session, args, false, LYRICS_USAGE, o ); iExit >= 0 )
		return iExit;
	// Refers to the lines inside the session's song, which Start filled if the song has lyrics.
	// They are listed even when no stop is given.
	const std::vector<LyricSegment> &vLines = session.GetSong().m_LyricSegments;
	printf( "lyrics: %d lines\n", (int) vLines.size() );
	for( const LyricSegment &s: vLines )
		printf( "  %g \"%s\"\n", s.m_fStartTime, s.m_sLyric.c_str() );
	LyricDisplay ld;
	session.Play( o.afAt, ld, [&]( float ) {
		printf( "  next line %d\n", ld.GetNextLine() );
		BitmapText &t = const_cast<BitmapText &>( ld.GetText( 1 ) );
		printf( "  text \"%s\" zoom x %g, %d tweens", t.GetText().c_str(), t.GetZoomX(), t.GetNumTweens() );
		// The first time follows a colon and later ones a comma, as in "2 tweens: 0.5, 1"; with no
		// tweens the line ends after the count.
		for( int i = 0; i < t.GetNumTweens(); ++i )
			printf( "%s%g", i ? ", " : ": ", t.GetTweenInfo( i ).fTweenTime );
		printf( "\n" );
	} );
	return 0;
}

CoreToolCommand g_Background( "background", BACKGROUND_USAGE, BackgroundCmd );
CoreToolCommand g_Foreground( "foreground", FOREGROUND_USAGE, ForegroundCmd );
CoreToolCommand g_Lyrics( "lyrics", LYRICS_USAGE, LyricsCmd );
}
