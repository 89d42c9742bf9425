// The video side of start-up and the game preferences file.
#include "core/global.h"
#include "engine/EngineMain.h"
#include "actors/ModelManager.h"
#include "charts/Game.h"
#include "charts/GameManager.h"
#include "core/CommandLine.h"
#include "config/IniFile.h"
#include "config/PrefsManager.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "core/Regex.h"
#include "display/RageDisplay.h"
#include "display/RageTextureManager.h"
#include "display/RendererRegistration.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "input/InputMapper.h"
#include "input/RageInput.h"
#include "arch/Dialog/Dialog.h"
#include "archutils/VideoDriverInfo.h"
#include "themes/AnnouncerManager.h"
#include "themes/NoteSkinManager.h"
#include "themes/ThemeManager.h"

// Picks renderer, resolution and colour depths from a table keyed by the video card's name, opens
// the display with them, and later changes video modes while running. The preferences held by
// PREFSMAN are the shared state: card defaults are written there first, mode parameters are built
// from them, and the mode the display really took is stored back. The second half loads and saves
// the current game with its announcer, theme and default modifiers. Switching games saves under
// the old game before loading the new one.
static const char *GAME_PREFS_INI = "Data/GamePrefs.ini";
static const char *STATIC_INI = "Data/Static.ini";

namespace
{
struct VideoCardDefaults
{
	// Tested against the driver name. An empty pattern marks the catch-all row, which
	// ApplyVideoCardDefaults logs as an unknown card.
	const char *szDriverRegex;
	// Saved as a preference and later compared as one string, ignoring case, so the same renderers
	// in another order count as a changed list.
	const char *szVideoRenderers;
	int iWidth, iHeight;
	int iDisplayColor, iTextureColor, iMovieColor;
	int iTextureSize;
	bool bSmoothLines;
};

// Order matters, because the first matching row wins. Narrow patterns stand before broad ones:
// with "Voodoo|3dfx" ahead of "Voodoo *5", a Voodoo 5 would get 16-bit colour and 256 textures
// instead of 32-bit and 2048. The row with the empty pattern must stay last, since
// FindVideoCardDefaults falls back on the last index.
const VideoCardDefaults g_VideoCardDefaults[] =
{
	{ "Xbox", "d3d,opengl", 600, 400, 32, 32, 32, 2048, true },
	{ "Voodoo *5", "d3d,opengl", 640, 480, 32, 32, 32, 2048, true },
	{ "Voodoo|3dfx", "d3d,opengl", 640, 480, 16, 16, 16, 256, false },
	{ "Radeon.* 7|Wonder 7500|ArcadeVGA", "d3d,opengl", 640, 480, 16, 16, 16, 2048, true },
	{ "GeForce|Radeon|Wonder 9", "opengl,d3d", 640, 480, 32, 32, 32, 2048, true },
	{ "TNT|Vanta|M64", "opengl,d3d", 640, 480, 16, 16, 16, 2048, true },
	{ "G200|G250|G400", "opengl,d3d", 640, 480, 16, 16, 16, 2048, false },
	{ "Savage", "d3d", 640, 480, 16, 16, 16, 2048, false },
	{ "XPERT@PLAY|IIC|RAGE PRO|RAGE LT PRO", "d3d", 320, 240, 16, 16, 16, 256, false },
	{ "RAGE MOBILITY-M1", "d3d,opengl", 400, 300, 16, 16, 16, 256, false },
	{ "Mobility M3", "d3d,opengl", 640, 480, 16, 16, 16, 1024, false },
	{ "Intel.*82810|Intel.*82815", "opengl,d3d", 512, 384, 16, 16, 16, 512, false },
	{ "Intel*Extreme Graphics", "d3d", 640, 480, 16, 16, 16, 1024, false },
	{ "Intel.*", "opengl,d3d", 640, 480, 16, 16, 16, 1024, false },
	{ "Trident Video Accelerator CyberBlade|VIA.*VT|SiS 6*", "opengl,d3d", 640, 480, 16, 16, 16, 2048, false },
	{ "VIA/S3G KM400/KN400", "d3d,opengl", 640, 480, 16, 16, 16, 2048, false },
	{ "OpenGL", "opengl", 640, 480, 16, 16, 16, 2048, true },
	{ "", "opengl,d3d", 640, 480, 16, 16, 16, 2048, false },
};
const int NUM_VIDEO_CARD_DEFAULTS = ARRAYLEN( g_VideoCardDefaults );

// The name of the primary video device, as the platform reports it; asked
// once a run, so a card that cannot be named warns once. The environment may
// name another (tests, and a machine whose card should get another row's
// defaults).
CStdString GetCurrentVideoDriverName()
{
	// Looked up on each call, ahead of the cached name. A variable that is set but empty still
	// counts, and gives an empty driver name.
	if( const char *sz = getenv( "TREVALION_VIDEO_DRIVER" ) )
		return sz;
	static const CStdString sPrimary = VideoDriverInfoList::GetPrimaryVideoName();
	return sPrimary;
}

void GetPreferredVideoModeParams( VideoModeParams &p )
{
	CStdString sTitle = "Trevalion", sIcon;
	// THEME may still be null here; the title then stays "Trevalion" and the icon path empty.
	if( THEME && THEME->HasMetric( "Common", "WindowTitle" ) )
		sTitle = THEME->GetMetric( "Common", "WindowTitle" );
	if( THEME )
		sIcon = THEME->GetPathG( "Common window icon", true );
	// The arguments go by position and several neighbours share a type, so two swapped booleans
	// would still compile.
	p = VideoModeParams( PREFSMAN->m_bWindowed, PREFSMAN->m_iDisplayWidth, PREFSMAN->m_iDisplayHeight,
		PREFSMAN->m_iDisplayColorDepth, PREFSMAN->m_iRefreshRate, PREFSMAN->m_bVsync,
		PREFSMAN->m_bSmoothLines, PREFSMAN->m_bTrilinearFiltering, PREFSMAN->m_bAnisotropicFiltering,
		PREFSMAN->m_bInterlaced, PREFSMAN->m_bPAL, PREFSMAN->m_fDisplayAspectRatio, sTitle, sIcon );
}

// Used both at start-up and when options are applied, so a texture setting added here reaches both
// paths.
RageTextureManagerPrefs GetTexturePrefs()
{
	RageTextureManagerPrefs prefs;
	prefs.m_iTextureColorDepth = PREFSMAN->m_iTextureColorDepth;
	prefs.m_iMovieColorDepth = PREFSMAN->m_iMovieColorDepth;
	prefs.m_bDelayedDelete = PREFSMAN->m_bDelayedTextureDelete;
	prefs.m_iMaxTextureResolution = PREFSMAN->m_iMaxTextureResolution;
	prefs.m_bForceMipMaps = PREFSMAN->m_bForceMipMaps;
	return prefs;
}

// T is deduced from both arguments, so the value's type must be exactly the preference's own; an
// int given for a float preference does not compile.
template<class T>
void SetIfChanged( Preference<T> &pref, const T &value )
{
	if( pref.Get() != value )
		pref.Set( value );
}

// What the player reads when the display refused the mode asked for.
CStdString RefusedModeMessage( CStdString sReason, bool bWindowed )
{
	// Trimming comes before the replacement, or a trailing newline would become a space: "Bad
	// mode\n" gives "(Bad mode)", not "(Bad mode )". Newlines inside the reason become spaces,
	// which keeps the message on one line.
	TrimRight( sReason );
	sReason.Replace( "\n", " " );
	return ssprintf( "The display refused that video mode (%s); %s.", sReason.c_str(),
		bWindowed ? "playing in a window" : "the last mode that worked is back" );
}

void ApplyCentering()
{
	DISPLAY->ChangeCentering( PREFSMAN->m_iCenterImageTranslateX, PREFSMAN->m_iCenterImageTranslateY,
		PREFSMAN->m_iCenterImageAddWidth, PREFSMAN->m_iCenterImageAddHeight );
}
}

// The result is a valid index even when nothing matches, so callers use it on the table unchecked.
int FindVideoCardDefaults( const CStdString &sDriver )
{
	for( int i = 0; i < NUM_VIDEO_CARD_DEFAULTS; ++i )
	{
		Regex re( g_VideoCardDefaults[i].szDriverRegex );
		if( re.Compare( sDriver ) )
			return i;
	}
	return NUM_VIDEO_CARD_DEFAULTS - 1;
}

// Writes the card's row into the preferences when no renderer list is saved or when the driver
// name differs from the last one seen. Otherwise it only logs. A change of card therefore also
// replaces a resolution the player had chosen.
void ApplyVideoCardDefaults()
{
	const CStdString sDriver = GetCurrentVideoDriverName();
	LOG->Trace( "Last seen video driver: %s", PREFSMAN->m_sLastSeenVideoDriver.Get().c_str() );

	const int iRow = FindVideoCardDefaults( sDriver );
	const VideoCardDefaults &d = g_VideoCardDefaults[iRow];
	if( *d.szDriverRegex )
		LOG->Trace( "Card matches '%s'.", d.szDriverRegex );
	else
		LOG->Trace( "(unknown card)" );

	// A list given on the command line holds for this run only: the
	// decision follows the saved list.
	const CStdString sRenderers = PREFSMAN->GetSavedValue( PREFSMAN->m_sVideoRenderers );
	if( sRenderers.empty() )
		LOG->Trace( "Applying defaults for %s.", sDriver.c_str() );
	else if( PREFSMAN->m_sLastSeenVideoDriver.Get() != sDriver )
		LOG->Trace( "Video card has changed from %s to %s.  Applying new defaults.",
			PREFSMAN->m_sLastSeenVideoDriver.Get().c_str(), sDriver.c_str() );
	else
	{
		if( sRenderers.CompareNoCase( d.szVideoRenderers ) != 0 )
			LOG->Warn( "Video renderer list has been changed from '%s' to '%s'", d.szVideoRenderers, sRenderers.c_str() );
		else
			LOG->Info( "Video renderers: '%s'", PREFSMAN->m_sVideoRenderers.Get().c_str() );
		// Leaves before the first Set below, so the player's own settings survive an ordinary
		// start.
		return;
	}

	// A value given on the command line holds for the whole run: the row
	// changes what is saved, the override stays in force.
	PREFSMAN->m_sVideoRenderers.Set( d.szVideoRenderers );
	PREFSMAN->m_iDisplayWidth.Set( d.iWidth );
	PREFSMAN->m_iDisplayHeight.Set( d.iHeight );
	PREFSMAN->m_iDisplayColorDepth.Set( d.iDisplayColor );
	PREFSMAN->m_iTextureColorDepth.Set( d.iTextureColor );
	PREFSMAN->m_iMovieColorDepth.Set( d.iMovieColor );
	PREFSMAN->m_iMaxTextureResolution.Set( d.iTextureSize );
	PREFSMAN->m_bSmoothLines.Set( d.bSmoothLines );
	// Remembering the driver is what makes the next start take the early return; without it each
	// start would reset the video settings.
	PREFSMAN->m_sLastSeenVideoDriver.Set( sDriver );
	PREFSMAN->ApplyCommandLineOverrides();
	LOG->Info( "Video renderers: '%s'", PREFSMAN->m_sVideoRenderers.Get().c_str() );
}

RageDisplay *CreateDisplay()
{
	// Has to run before the parameters are built, since those are read from the preferences it may
	// change.
	ApplyVideoCardDefaults();
	VideoModeParams params;
	GetPreferredVideoModeParams( params );

	CStdString sError = "There was an error while initializing your video card.\n\n"
		"   PLEASE DO NOT FILE THIS ERROR AS A BUG!\n\n"
		"Video Driver: " + GetCurrentVideoDriverName() + "\n\n";

	const CStdString sRenderers = PREFSMAN->m_sVideoRenderers;
	const CStdString sDefault = g_VideoCardDefaults[FindVideoCardDefaults( GetCurrentVideoDriverName() )].szVideoRenderers;
	CStdString sErrors;
	RageDisplay *pDisplay = CreateRendererFromList( sRenderers, params, sErrors, sDefault );
	if( pDisplay == nullptr && !params.windowed )
	{
		// A display that can't switch modes (a virtual server, a mode the
		// monitor lacks) still gets a window.
		LOG->Warn( "Full screen failed; trying a window.\n%s", sErrors.c_str() );
		params.windowed = true;
		// Kept apart from the full-screen errors, so that a successful window reports only why
		// full screen was refused. If both attempts fail, the two texts are joined for the fatal
		// error.
		CStdString sWindowErrors;
		pDisplay = CreateRendererFromList( sRenderers, params, sWindowErrors, sDefault );
		if( pDisplay != nullptr )
			SetPendingSystemMessage( RefusedModeMessage( sErrors, true ) );
		else
			sErrors += sWindowErrors;
	}
	if( pDisplay == nullptr )
		RageFatalError( "%s", ( sError + sErrors ).c_str() );
	return pDisplay;
}

void StartDisplay()
{
	// A second call does nothing, so the display and its managers are not created twice.
	if( DISPLAY != nullptr )
		return;
	DISPLAY = CreateDisplay();
	ApplyCentering();
	TEXTUREMAN = new RageTextureManager;
	TEXTUREMAN->SetPrefs( GetTexturePrefs() );
	MODELMAN = new ModelManager;
	MODELMAN->SetPrefs( ModelManagerPrefs( PREFSMAN->m_bDelayedModelDelete ) );
}

// Makes the preferences match what the display really runs: if 640x480 was asked for and 800x600
// came back, 800x600 is stored. bLogOnly decides only where the summary goes; the preferences are
// updated either way.
void StoreActualGraphicOptions( bool bLogOnly )
{
	const VideoModeParams p = DISPLAY->GetActualVideoModeParams();
	// Only what differs is set: each change is broadcast once.
	SetIfChanged( PREFSMAN->m_bWindowed, p.windowed );
	SetIfChanged( PREFSMAN->m_iDisplayWidth, p.width );
	SetIfChanged( PREFSMAN->m_iDisplayHeight, p.height );
	SetIfChanged( PREFSMAN->m_iDisplayColorDepth, p.bpp );
	SetIfChanged( PREFSMAN->m_iRefreshRate, p.rate );
	SetIfChanged( PREFSMAN->m_bVsync, p.vsync );

	// Texture depth and smoothing come from the preferences, the rest from the actual mode. A
	// result might read "Windowed 640x480 32 color 16 texture 60Hz Vsync NoAA".
	const CStdString sFormat = ssprintf( "%s %dx%d %d color %d texture %dHz %s %s",
		p.windowed ? "Windowed" : "Fullscreen", p.width, p.height, p.bpp,
		PREFSMAN->m_iTextureColorDepth.Get(), p.rate, p.vsync ? "Vsync" : "NoVsync",
		PREFSMAN->m_bSmoothLines ? "AA" : "NoAA" );
	if( bLogOnly )
		LOG->Info( "%s", sFormat.c_str() );
	else if( SCREENMAN )
		SCREENMAN->SystemMessage( sFormat );
	Dialog::SetWindowed( p.windowed );
}

void ApplyGraphicOptions()
{
	VideoModeParams params;
	GetPreferredVideoModeParams( params );
	bool bNeedReload = false;
	// Taken before the new mode is tried, because it is what the display returns to on a refusal.
	const VideoModeParams last = DISPLAY->GetActualVideoModeParams();
	CStdString sError = DISPLAY->SetVideoMode( params, bNeedReload );
	CStdString sRefused;
	if( !sError.empty() )
	{
		// The mode the display refuses gives way to the last one that
		// worked, else to a window.
		LOG->Warn( "%s", sError.c_str() );
		sRefused = sError;
		sError = DISPLAY->SetVideoMode( last, bNeedReload );
		if( !sError.empty() )
		{
			// The last resort keeps the requested size and depth and changes only full screen to
			// windowed.
			params.windowed = true;
			sError = DISPLAY->SetVideoMode( params, bNeedReload );
		}
		if( !sError.empty() )
			RageFatalError( "%s", sError.c_str() );
	}
	ApplyCentering();
	const bool bPrefsChanged = TEXTUREMAN->SetPrefs( GetTexturePrefs() );
	if( MODELMAN )
		MODELMAN->SetPrefs( ModelManagerPrefs( PREFSMAN->m_bDelayedModelDelete ) );
	// Textures are reloaded for either reason: the mode change asked for it, or the texture
	// settings themselves changed.
	if( bNeedReload || bPrefsChanged )
		TEXTUREMAN->ReloadAll();
	StoreActualGraphicOptions( false );
	// Comes after the summary from StoreActualGraphicOptions, so the refusal is the later message.
	// The mode is queried again because the one restored may itself be a window.
	if( !sRefused.empty() && SCREENMAN )
		SCREENMAN->SystemMessage( RefusedModeMessage( sRefused, DISPLAY->GetActualVideoModeParams().windowed ) );
	if( INPUTMAN )
		INPUTMAN->WindowReset();
}

// With true, the game comes from the file; with false, the current game is kept and only its
// settings are loaded.
void ReadGamePrefsFromDisk( bool bSwitchToLastPlayedGame )
{
	ASSERT( GAMESTATE && ANNOUNCER && THEME );
	IniFile ini;
	ini.ReadFile( GAME_PREFS_INI );
	ini.ReadFile( STATIC_INI );

	const Game *pGame = GAMESTATE->m_pCurGame;
	if( bSwitchToLastPlayedGame )
	{
		// Starting from null means a missing entry leads to the default game below, not to
		// whichever game was current.
		pGame = nullptr;
		CStdString sGame;
		if( ini.GetValue( "Options", "Game", sGame ) )
			pGame = GameManager::StringToGame( sGame );
	}

	const Game *pDefault = GameManager::GetDefaultGame();
	if( pGame && GAMEMAN && !GAMEMAN->IsGameEnabled( pGame ) )
		LOG->Warn( "Default note skin for \"%s\" missing, reverting to \"%s\"", pGame->m_szName, pDefault->m_szName );
	if( pGame == nullptr || ( GAMEMAN && !GAMEMAN->IsGameEnabled( pGame ) ) )
		pGame = pDefault;
	GAMESTATE->m_pCurGame = pGame;

	if( INPUTMAPPER )
		INPUTMAPPER->ReadMappingsFromDisk();

	// A disabled game has already been replaced by the default, so this fails only when the
	// default game itself is not enabled.
	if( GAMEMAN && !GAMEMAN->IsGameEnabled( pGame ) )
		RageFatalError( "Default note skin for \"%s\" missing", pGame->m_szName );

	// The game's own name serves as announcer and theme when its section names none.
	CStdString sAnnouncer = pGame->m_szName, sTheme = pGame->m_szName, sModifiers;
	ini.GetValue( pGame->m_szName, "Announcer", sAnnouncer );
	// Only a theme someone named is worth a warning when it is missing.
	CStdString sAsked;
	if( ini.GetValue( pGame->m_szName, "Theme", sTheme ) )
		sAsked = sTheme;
	ini.GetValue( pGame->m_szName, "DefaultModifiers", sModifiers );
	// Set even when empty, so the previous game's modifiers do not carry over.
	PREFSMAN->m_sDefaultModifiers.Set( sModifiers );
	ANNOUNCER->SwitchAnnouncer( sAnnouncer );
	// A theme that does not exist gives the one named like the game, else
	// the base theme.
	if( !THEME->DoesThemeExist( sTheme ) )
		sTheme = THEME->DoesThemeExist( pGame->m_szName ) ? CStdString( pGame->m_szName ) : CStdString( "default" );
	CStdString sCmdTheme;
	// An existing theme from the command line beats the file's. One that does not exist leaves the
	// choice above in place and only causes the warning.
	if( GetCommandArgument( "theme", &sCmdTheme ) )
	{
		sAsked = sCmdTheme;
		if( THEME->DoesThemeExist( sCmdTheme ) )
			sTheme = sCmdTheme;
	}
	if( !sAsked.empty() && !THEME->DoesThemeExist( sAsked ) )
		LOG->Warn( "Theme \"%s\" does not exist; using \"%s\".", sAsked.c_str(), sTheme.c_str() );
	THEME->SwitchThemeAndLanguage( sTheme, PREFSMAN->m_sLanguage );
}

void SaveGamePrefsToDisk()
{
	if( GAMESTATE == nullptr || GAMESTATE->m_pCurGame == nullptr )
		return;
	const CStdString sGame = GAMESTATE->m_pCurGame->m_szName;
	IniFile ini;
	// The existing file is loaded first so that the sections of other games are still there when
	// it is written back.
	ini.ReadFile( GAME_PREFS_INI );
	if( ANNOUNCER )
		ini.SetValue( sGame, "Announcer", ANNOUNCER->GetCurrentAnnouncerName() );
	if( THEME )
		ini.SetValue( sGame, "Theme", THEME->GetCurThemeName() );
	ini.SetValue( sGame, "DefaultModifiers", PREFSMAN->m_sDefaultModifiers.Get() );
	// This is the entry ReadGamePrefsFromDisk( true ) uses to return to the last played game.
	ini.SetValue( "Options", "Game", sGame );
	ini.WriteFile( GAME_PREFS_INI );
}

void SwitchCurrentGame( const Game *pGame )
{
	ASSERT( pGame != nullptr );
	// Must come before m_pCurGame changes, because the settings are saved under the current game's
	// name.
	SaveGamePrefsToDisk();
	if( INPUTMAPPER )
		INPUTMAPPER->SaveMappingsToDisk();
	GAMESTATE->m_pCurGame = pGame;
	ReadGamePrefsFromDisk( false );
	// Saved again so the file names the game now in force, which is the default if the requested
	// one was not enabled.
	SaveGamePrefsToDisk();
	if( INPUTMAPPER )
		INPUTMAPPER->ReadMappingsFromDisk();
}
