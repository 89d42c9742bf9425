// gametool unlocks: a theme's unlock entries as the engine loads them, the
// points of a machine profile, and what is locked for it.

#include "CoreTool.h"
#include "ToolHost.h"
#include "core/global.h"
#include "arch/Dialog/Dialog.h"
#include "arch/Sound/RageSoundDriver_Null.h"
#include "archutils/PlatformHelpers.h"
#include "charts/GameManager.h"
#include "charts/Steps.h"
#include "config/PrefsManager.h"
#include "core/RageUtil.h"
#include "engine/EngineMain.h"
#include "engine/InitialMounts.h"
#include "files/RageFileManager.h"
#include "gamestate/GameState.h"
#include "gamestate/Profile.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/StatsManager.h"
#include "gamestate/UnlockManager.h"
#include "songs/BannerCache.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "sound/RageSoundManager.h"
#include "themes/LuaManager.h"
#include "themes/MessageManager.h"
#include "themes/ThemeManager.h"
#include <cstdio>
#include <memory>

namespace
{
const char *const UNLOCKS_USAGE = "unlocks [--root DIR] [--args ARGS] [--theme T] [--songs DIR] [--machine-profile DIR]";

// Cuts the option and its value out of args, so that whatever remains at the end is an error. sOut
// keeps its default when the option is absent. Only the first match is taken: a repeated option,
// or one without a value, stays behind and leads to the usage text.
bool TakeValue( std::vector<std::string> &args, const char *szName, std::string &sOut )
{
	for( size_t i = 0; i + 1 < args.size(); ++i )
		if( args[i] == szName )
		{
			sOut = args[i + 1];
			args.erase( args.begin() + i, args.begin() + i + 2 );
			return true;
		}
	return false;
}

void PrintStates( const UnlockManager &unlocks )
{
	// Without --songs no song manager is made, and there are no songs or courses to ask about.
	if( SONGMAN == nullptr )
		return;
	for( const Song *pSong: SONGMAN->GetAllSongs() )
	{
		// Named by the last two folders of the path: a song in "/Songs/A/B/" is printed as "A/B".
		const CStdString sName = Basename( Dirname( pSong->GetSongDir() ) ) + "/" + Basename( pSong->GetSongDir() );
		printf( "song %s: %s\n", sName.c_str(), unlocks.SongIsLocked( pSong ) ? "locked" : "playable" );
		for( const Steps *pSteps: pSong->GetAllSteps() )
			printf( "steps %s %s %s: %s\n", sName.c_str(), GameManager::StepsTypeToString( pSteps->m_StepsType ).c_str(),
				DifficultyToString( pSteps->GetDifficulty() ).c_str(), unlocks.StepsIsLocked( pSong, pSteps ) ? "locked" : "playable" );
	}
	std::vector<Course *> vCourses;
	SONGMAN->GetAllCourses( vCourses, false );
	for( const Course *pCourse: vCourses )
		printf( "course %s: %s\n", pCourse->GetDisplayFullTitle().c_str(), unlocks.CourseIsLocked( pCourse ) ? "locked" : "playable" );
}

// Sets up files, preferences, theme, the optional song library and the machine profile in that
// order, and only then creates the UnlockManager and prints what it says. A profile that fails to
// load skips the printing but not the cleanup.
int UnlocksCmd( const std::vector<std::string> &argsIn )
{
	std::vector<std::string> args = argsIn;
	EngineOptions opt;
	opt.Parse( args );
	std::string sTheme = "default", sSongs, sMachine;
	TakeValue( args, "--theme", sTheme );
	TakeValue( args, "--songs", sSongs );
	TakeValue( args, "--machine-profile", sMachine );
	if( !args.empty() )
		return CoreToolUsage( UNLOCKS_USAGE );
	CStdString sError;
	if( !opt.CheckRoot( sError ) )
	{
		fprintf( stderr, "gametool: %s\n", sError.c_str() );
		return 1;
	}

	opt.SetCommandLine();
	// Declared outside the block below, so the file system outlives every manager created in it.
	RageFileManager files( "gametool" );
	FILEMAN = &files;
	// The root, and the bundled themes to fall back on; only the library of
	// "--songs" is asked about.
	MountInitialFilesystems( opt.m_sRoot );
	if( !GetBundledDataDir().empty() )
		FILEMAN->Mount( "dirro", GetBundledDataDir() + "/Themes", "/Themes", true );
	int iExit = 0;
	{
		PrefsManager prefs;
		PREFSMAN = &prefs;
		// The overrides come from the command line set above. They are applied before the unlock
		// system is switched on, so an override can't switch it off again.
		prefs.ApplyCommandLineOverrides();
		// The question is what the unlocks would lock.
		prefs.m_bUseUnlockSystem.Set( true );
		Dialog::SetWindowed( false );
		LuaManager lua;
		MessageManager messages;
		ThemeManager theme;
		theme.SwitchThemeAndLanguage( sTheme, "english" );
		// These stay empty without --songs, and the resets at the end then do nothing.
		std::unique_ptr<RageSoundManager> pSound;
		std::unique_ptr<BannerCache> pBanners;
		std::unique_ptr<SongManager> pSongs;
		if( !sSongs.empty() )
		{
			const CStdString sDir = HostAbsolutePath( sSongs );
			// The library's two folders must be mounted before InitAll reads the songs and
			// courses.
			for( const char *sz: { "Songs", "Courses" } )
				FILEMAN->Mount( "dir", sDir + "/" + sz, CStdString( "/" ) + sz );
			pSound.reset( new RageSoundManager );
			SOUNDMAN = pSound.get();
			// The null driver lets the sound manager run without an audio device.
			SOUNDMAN->SetDriver( new RageSoundDriver_Null );
			pBanners.reset( new BannerCache );
			BANNERCACHE = pBanners.get();
			pSongs.reset( new SongManager );
			SONGMAN = pSongs.get();
			SONGMAN->InitAll( nullptr );
		}
		ProfileManager profiles;
		PROFILEMAN = &profiles;
		StatsManager stats;
		STATSMAN = &stats;
		GameState gs;
		if( !sMachine.empty() )
		{
			FILEMAN->Mount( "dir", HostAbsolutePath( sMachine ), "/@machine" );
			// Whether signatures are required follows the preference. A missing profile is no
			// error and leaves the points of an empty one; any other failure sets the exit code
			// and skips the unlocks.
			const Profile::LoadResult r = profiles.GetMachineProfile()->LoadAllFromDir( "/@machine/", prefs.m_bSignProfileData );
			if( r == Profile::failed_no_profile )
				printf( "machine profile: none, starting empty\n" );
			else if( r != Profile::success )
			{
				fprintf( stderr, "gametool: the machine profile in \"%s\" cannot be loaded\n", sMachine.c_str() );
				iExit = 1;
			}
		}
		if( iExit == 0 )
		{
			// Created after the songs and the profile are loaded, and unpublished before it goes
			// out of scope.
			UnlockManager unlocks;
			UNLOCKMAN = &unlocks;
			for( const UnlockEntry &e: unlocks.GetEntries() )
				printf( "%s\n", UnlockManager::DescribeEntry( e ).c_str() );
			float fPoints[NUM_UNLOCK_TYPES];
			UnlockManager::GetPoints( profiles.GetMachineProfile(), fPoints );
			for( int t = 0; t < NUM_UNLOCK_TYPES; ++t )
				printf( "%s: %g (next unlock in %g)\n", UnlockTypeToString( (UnlockType) t ).c_str(), fPoints[t],
					unlocks.PointsUntilNextUnlock( (UnlockType) t ) );
			// Modifiers have no list of their own to walk, so they are taken from the entries and
			// asked about by name. Songs, charts and courses follow in PrintStates.
			for( const UnlockEntry &e: unlocks.GetEntries() )
				if( e.m_Type == UnlockEntry::TYPE_MODIFIER )
					printf( "mod %s: %s\n", e.GetName().c_str(), unlocks.ModifierIsLocked( e.GetName() ) ? "locked" : "playable" );
			PrintStates( unlocks );
			UNLOCKMAN = nullptr;
		}
		// Each global is cleared before its object goes. Songs, banners and sound are deleted in
		// the reverse order of their creation, while the preferences are still published.
		STATSMAN = nullptr;
		PROFILEMAN = nullptr;
		SONGMAN = nullptr;
		pSongs.reset();
		BANNERCACHE = nullptr;
		pBanners.reset();
		SOUNDMAN = nullptr;
		pSound.reset();
		PREFSMAN = nullptr;
	}
	FILEMAN = nullptr;
	return iExit;
}
CoreToolCommand g_Unlocks( "unlocks", "unlocks [--root DIR] [--args ARGS] [--theme T] [--songs DIR] [--machine-profile DIR]"
	"   the theme's unlock entries, the machine profile's points and what is locked (with the unlock system on)", UnlocksCmd );
}
