// Subcommands for the structured text files and the preferences.
#include "CoreTool.h"
#include "core/global.h"
#include "ToolHost.h"
#include "config/IniFile.h"
#include "config/MsdFile.h"
#include "config/PrefsManager.h"
#include "files/RageFileManager.h"
#include "core/RageUtil.h"

// The file system for one subcommand: sHostRoot at "/".
static void MountFileSystem( const CStdString &sHostRoot )
{
	// The manager is made on first use and kept for the rest of the process. A later call only
	// adds another mount to it.
	if( FILEMAN == nullptr )
		FILEMAN = new RageFileManager( "coretool" );
	FILEMAN->Mount( "dir", sHostRoot, "/" );
}

// The host file system at "/", so that paths given on the command line
// (made absolute) name the same files inside the engine.
static CStdString HostFile( const std::string &sPath )
{
	// Mounts only while no manager exists, so "ini get" with several files puts the host's "/" in
	// place once, at the first file.
	if( FILEMAN == nullptr )
		MountFileSystem( "/" );
	return HostAbsolutePath( sPath );
}

static int Ini( const std::vector<std::string> &args )
{
	static const char *szUsage = "ini get FILE... SECTION KEY | ini set FILE SECTION KEY VALUE";
	// Four arguments are the least that leave one FILE between "get" and SECTION KEY.
	if( args.size() >= 4 && args[0] == "get" )
	{
		// Later files win, as with the preference files.
		IniFile ini;
		// The last two arguments are SECTION and KEY, so the files run from 1 to size-3: for "get
		// a.ini b.ini S K" the size is 5 and i takes 1 and 2. A file that cannot be read is
		// reported, but the lookup still goes on with the others.
		for( size_t i = 1; i + 2 < args.size(); ++i )
			if( !ini.ReadFile( HostFile( args[i] ) ) )
				fprintf( stderr, "%s: %s\n", args[i].c_str(), ini.GetError().c_str() );
		CStdString sValue;
		if( !ini.GetValue( args[args.size()-2], args.back(), sValue ) )
		{
			fprintf( stderr, "no key \"%s\" in section \"%s\"\n", args.back().c_str(), args[args.size()-2].c_str() );
			return 1;
		}
		printf( "%s\n", sValue.c_str() );
		return 0;
	}
	if( args.size() == 5 && args[0] == "set" )
	{
		IniFile ini;
		// Read before the change, so that what the file already holds is in ini when WriteFile
		// writes it back.
		ini.ReadFile( HostFile( args[1] ) ); // a missing file is created
		ini.SetValue( args[2], args[3], CStdString( args[4] ) );
		if( !ini.WriteFile( HostFile( args[1] ) ) )
		{
			fprintf( stderr, "%s: %s\n", args[1].c_str(), ini.GetError().c_str() );
			return 1;
		}
		return 0;
	}
	return CoreToolUsage( szUsage );
}
// Building this object during static initialisation enters the command in the table that main
// searches, so nothing else has to name Ini.
static CoreToolCommand g_Ini( "ini", "ini get FILE... SECTION KEY | ini set FILE SECTION KEY VALUE", Ini );

static int Msd( const std::vector<std::string> &args )
{
	static const char *szUsage = "msd dump FILE | msd param FILE VALUE PARAM";
	// The size test comes first so that args[0] exists. After it "dump" needs exactly 2 arguments,
	// and anything else must be "param" with exactly 4: "param F 0" has 3 and gets the usage text.
	if( args.size() < 2 || (args[0] == "dump" ? args.size() != 2 : args[0] != "param" || args.size() != 4) )
		return CoreToolUsage( szUsage );
	MsdFile msd;
	if( !msd.ReadFile( HostFile( args[1] ) ) )
	{
		fprintf( stderr, "%s: %s\n", args[1].c_str(), msd.GetError().c_str() );
		return 1;
	}
	if( args[0] == "param" )
	{
		// atoi gives 0 for text that does not start with a number.
		printf( "%s\n", msd.GetParam( (unsigned) atoi( args[2].c_str() ), (unsigned) atoi( args[3].c_str() ) ).c_str() );
		return 0;
	}
	printf( "%u values\n", msd.GetNumValues() );
	for( unsigned v = 0; v < msd.GetNumValues(); ++v )
	{
		// The index printed here counts from 0. The brackets keep an empty parameter visible in
		// the line.
		printf( "%u:", v );
		for( const CStdString &s : msd.GetValue( v ) )
			printf( " [%s]", s.c_str() );
		printf( "\n" );
	}
	return 0;
}
static CoreToolCommand g_Msd( "msd", "msd dump FILE | msd param FILE VALUE PARAM", Msd );

// The preference files are read from "Data/" under the folder given with
// --root (default: the user data folder); --args gives the engine's command line.
static int Prefs( const std::vector<std::string> &argsIn )
{
	static const char *szUsage = "prefs [--root DIR] [--args \"--Name=value ...\"] get NAME | set NAME VALUE | save | reset | list";
	// A copy, because Parse erases the options it takes from the front and argsIn is const.
	std::vector<std::string> args = argsIn;
	EngineOptions opt;
	opt.Parse( args );
	// Tested after Parse, since a command line of options alone leaves nothing, and args[0] is
	// read further down.
	if( args.empty() )
		return CoreToolUsage( szUsage );
	CStdString sError;
	if( !opt.CheckRoot( sError ) )
	{
		fprintf( stderr, "%s\n", sError.c_str() );
		return 1;
	}
	if( FILEMAN != nullptr )
		FILEMAN->Unmount( "", "", "" );
	// Here "/" is the base folder and not the host's root, so "Data/" is looked up below --root.
	MountFileSystem( opt.m_sRoot );
	// Set before the preferences are read, because the engine arguments are one of their sources.
	opt.SetCommandLine();

	// The manager lives on this stack frame while PREFSMAN points to it. From here on each branch
	// sets iRet instead of returning, so that control always reaches the line that clears the
	// pointer.
	PrefsManager prefs;
	PREFSMAN = &prefs;
	prefs.ReadPrefsFromDisk();
	int iRet = 0;
	// Changes iRet only on failure, so a successful save leaves the 0 it started with.
	const auto Save = [&]() {
		CStdString sWhy;
		if( prefs.SavePrefsToDisk( &sWhy ) )
			return;
		fprintf( stderr, "cannot save the preferences: %s\n", sWhy.c_str() );
		iRet = 1;
	};
	const std::string &sOp = args[0];
	if( sOp == "get" && args.size() == 2 )
	{
		IPreference *pPref = IPreference::GetPreferenceByName( args[1] );
		if( pPref )
			printf( "%s\n", pPref->ToString().c_str() );
		else
		{
			fprintf( stderr, "Unknown preference: %s\n", args[1].c_str() );
			iRet = 1;
		}
	}
	else if( sOp == "set" && args.size() == 3 )
	{
		IPreference *pPref = IPreference::GetPreferenceByName( args[1] );
		if( pPref )
		{
			// Changes the value in memory only; Save is what carries it to disk.
			pPref->FromString( args[2] );
			Save();
		}
		else
		{
			fprintf( stderr, "Unknown preference: %s\n", args[1].c_str() );
			iRet = 1;
		}
	}
	else if( sOp == "save" && args.size() == 1 )
		Save();
	else if( sOp == "reset" && args.size() == 1 )
	{
		// Like "set", this acts in memory first, and the files change only through Save.
		prefs.ResetToFactoryDefaults();
		Save();
	}
	else if( sOp == "list" && args.size() == 1 )
	{
		for( const IPreference *pPref : IPreference::GetAll() )
			printf( "%s=%s\n", pPref->GetName().c_str(), pPref->ToString().c_str() );
	}
	else
		iRet = CoreToolUsage( szUsage );
	PREFSMAN = nullptr;
	return iRet;
}
static CoreToolCommand g_Prefs( "prefs", "prefs [--root DIR] [--args \"--Name=value ...\"] get NAME | set NAME VALUE | save | reset | list", Prefs );
