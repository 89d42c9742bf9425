// gametool replay: plays a script of presses into a player over a song and
// prints what the player reported, line by line, on a clock of its own, at
// any frame rate; with a golden trace, exits 1 where the two differ.

#include "CoreTool.h"
#include "ToolHost.h"
#include "ToolThemeSession.h"
#include "core/global.h"
#include "actors/FontManager.h"
#include "arch/Dialog/Dialog.h"
#include "charts/GameManager.h"
#include "charts/NoteData.h"
#include "charts/Steps.h"
#include "config/Preference.h"
#include "config/PrefsManager.h"
#include "core/RageUtil.h"
#include "display/RageDisplay_Recording.h"
#include "display/RageTextureManager.h"
#include "files/RageFile.h"
#include "files/RageFileManager.h"
#include "gameplay/PlayerReplayer.h"
#include "gameplay/ReplayScript.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerStageStats.h"
#include "songs/Song.h"
#include "sound/RageSoundManager.h"
#include "themes/LuaManager.h"
#include "themes/MessageManager.h"
#include "themes/ThemeManager.h"
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdlib.h>

namespace
{
const char *const REPLAY_USAGE = "replay --song FILE.jx --script FILE --hz N [--rate R] [--prefs \"Name=value ...\"] [--golden FILE]";

// Reads through RageFile, so FILEMAN must exist and have the host's "/" mounted before this is
// called. An empty file counts as success; only a failed open or a negative read result gives
// false.
bool ReadHostFile( const std::string &sPath, CStdString &sOut )
{
	RageFile f;
	return f.Open( HostAbsolutePath( sPath ) ) && f.Read( sOut ) >= 0;
}

// Builds a small engine around a temporary theme, runs the script against the song's first chart,
// prints the trace and optionally compares it. Later errors only set iResult, so that the shutdown
// at the end runs on those paths too.
int Replay( const std::vector<std::string> &args )
{
	std::string sSong, sScript, sGolden, sPrefs;
	int iHz = 0;
	float fRate = 1;
	// Arguments are read in pairs. With an odd count the last word is skipped here and refused by
	// the size test below.
	for( size_t i = 0; i + 1 < args.size(); i += 2 )
	{
		const std::string &a = args[i], &v = args[i + 1];
		if( a == "--song" ) sSong = v;
		else if( a == "--script" ) sScript = v;
		else if( a == "--golden" ) sGolden = v;
		else if( a == "--prefs" ) sPrefs = v;
		else if( a == "--hz" ) iHz = atoi( v.c_str() );
		else if( a == "--rate" ) fRate = (float) atof( v.c_str() );
		else return CoreToolUsage( REPLAY_USAGE );
	}
	// A value of --hz that is not a number reads as 0 and is refused here. The negated range test
	// does the same for a rate of NaN.
	if( args.size() % 2 || sSong.empty() || sScript.empty() || iHz <= 0 || iHz > 100000 || !( fRate > 0 && fRate <= 10 ) )
		return CoreToolUsage( REPLAY_USAGE );

	// The replay theme lives in a folder of its own for the run.
	char szTheme[] = "/tmp/gametool-replay-XXXXXX";
	// mkdtemp replaces the X's in szTheme itself, so the array holds the real folder name for the
	// mount and for the removal at the end.
	if( mkdtemp( szTheme ) == nullptr )
	{
		fprintf( stderr, "gametool: cannot make a temporary folder\n" );
		return 1;
	}
	int iResult = 0;
	{
		PrefsManager prefs;
		PREFSMAN = &prefs;
		std::vector<CStdString> asPrefs;
		split( CStdString( sPrefs ), " ", asPrefs );
		for( const CStdString &s: asPrefs )
		{
			const size_t iEq = s.find( '=' );
			// A word without "=" and an unknown name both end up as null. Only the first "="
			// separates, so the value may contain further ones.
			IPreference *p = iEq == CStdString::npos ? nullptr : IPreference::GetPreferenceByName( s.substr( 0, iEq ) );
			if( p == nullptr )
			{
				fprintf( stderr, "gametool: \"%s\" is not Name=value of a preference\n", s.c_str() );
				// Only the preferences and the folder exist at this point, so this early return
				// has just those two to undo.
				PREFSMAN = nullptr;
				std::filesystem::remove_all( szTheme );
				return 2;
			}
			p->FromString( s.substr( iEq + 1 ) );
		}
		FILEMAN = new RageFileManager( "gametool" );
		// The theme folder is mounted alone while WriteTheme runs, so "/Themes/replay/" can only
		// land in the temporary folder. The host's root is added afterwards.
		FILEMAN->Mount( "dir", szTheme, "/" );
		PlayerReplayer::WriteTheme( "/Themes/replay/" );
		FILEMAN->Mount( "dir", "/", "/", true ); // behind the theme
		Dialog::Init();
		Dialog::SetWindowed( false );
		// Lives in this block, so it is still there when ShutDownThemeGlobals runs further down.
		RageDisplay_Recording display;
		DISPLAY = &display;
		TEXTUREMAN = new RageTextureManager;
		FONT = new FontManager;
		SOUNDMAN = new RageSoundManager;
		// The pointers are not kept here: LUA and THEME are used right below without being
		// assigned in this function, so the managers publish themselves.
		new LuaManager;
		new MessageManager;
		new ThemeManager;
		THEME->SwitchThemeAndLanguage( "replay", "english" );
		LUA->ResetState();
		{
			GameState gs;
			gs.m_PlayMode = PLAY_MODE_REGULAR;
			gs.m_pCurGame = GameManager::GetDefaultGame();
			gs.m_SongOptions.m_fMusicRate = fRate;
			Song song;
			CStdString sText, sError;
			NoteData nd;
			ReplayScript script;
			// The first check that fails supplies the message, and the later ones are not tried. A
			// song without charts is refused because chart 0 is used below. Parse writes its own
			// text into sError, which then gets the script's name in front.
			if( !song.LoadFromJXFile( HostAbsolutePath( sSong ) ) || song.GetAllSteps().empty() )
				sError = "cannot read the song " + sSong;
			else if( !ReadHostFile( sScript, sText ) )
				sError = "cannot read the script " + sScript;
			else if( !script.Parse( sText, sError ) )
				sError = sScript + ": " + sError;
			if( !sError.empty() )
			{
				fprintf( stderr, "gametool: %s\n", sError.c_str() );
				iResult = 1;
			}
			else
			{
				song.GetAllSteps()[0]->GetNoteData( nd );
				// The game state outlives the song, which is declared after it. The pointer is
				// therefore set back to null once the replayer is gone.
				gs.m_pCurSong.Set( &song );
				PlayerStageStats pss;
				{
					// A scope of its own destroys the replayer before the current song is cleared
					// and before pss goes. Trace is static and is still read after that for the
					// comparison.
					PlayerReplayer replayer;
					replayer.Load( nd, &pss );
					replayer.Run( script.m_Events, iHz );
					for( const std::string &s: PlayerReplayer::Trace() )
						printf( "%s\n", s.c_str() );
					// The "#" in front keeps this line out of the comparison, which skips such
					// lines in the golden. Saved output can thus serve as a golden file as it is.
					printf( "# largest |stored - scripted| offset: %.6f s\n", replayer.GetLargestError() );
				}
				gs.m_pCurSong.Set( nullptr );
				if( !sGolden.empty() )
				{
					CStdString sGoldenText;
					std::vector<CStdString> asGolden, asLines;
					if( !ReadHostFile( sGolden, sGoldenText ) )
					{
						fprintf( stderr, "gametool: cannot read the golden %s\n", sGolden.c_str() );
						iResult = 1;
					}
					split( sGoldenText, "\n", asLines );
					for( const CStdString &s: asLines )
						if( s[0] != '#' )
							asGolden.push_back( s );
					const std::vector<std::string> &trace = PlayerReplayer::Trace();
					for( size_t i = 0; iResult == 0 && i < std::max( asGolden.size(), trace.size() ); ++i )
					{
						const CStdString sGot = i < trace.size() ? CStdString( trace[i] ) : CStdString( "(end)" );
						const CStdString sWant = i < asGolden.size() ? asGolden[i] : CStdString( "(end)" );
						if( sGot != sWant )
						{
							fprintf( stderr, "gametool: trace line %zu is \"%s\", the golden has \"%s\"\n", i + 1, sGot.c_str(), sWant.c_str() );
							iResult = 1;
						}
					}
				}
			}
		}
		// The theme's managers go first, while the files, the preferences and the display still
		// exist; the file manager follows.
		ToolThemeSession::ShutDownThemeGlobals();
		SAFE_DELETE( FILEMAN );
		PREFSMAN = nullptr;
	}
	// Done outside the block, when the file manager that had the folder mounted is gone.
	std::filesystem::remove_all( szTheme );
	fflush( stdout );
	return iResult;
}
}

static CoreToolCommand g_Replay( "replay", "replay --song FILE.jx --script FILE --hz N [--rate R] [--prefs \"Name=value ...\"] [--golden FILE]  (plays the script into a player at N frames a second; "
	"prints the trace and the largest offset error; exits 1 on a difference from the golden)", Replay );
