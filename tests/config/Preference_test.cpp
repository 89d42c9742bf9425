/*
 * Checks single preferences, and then PrefsManager, which loads them from several files, applies
 * the command line and saves them. Preferences are found through one global list, and the command
 * line and the changed hook are global too, so the fixtures set these up and put them back around
 * each test. PreferenceTest records the broadcast messages; PrefsManagerTest adds a temporary
 * folder mounted at "/" and a new PrefsManager. Tests write the files and arguments first and then
 * call ReadPrefsFromDisk, because values are picked up at that point. The last tests drive the
 * same files through the command line tool.
 */
#include "core/global.h"
#include "core/CommandLine.h"
#include "config/IniFile.h"
#include "config/Preference.h"
#include "config/PrefsManager.h"
#include "ConfigTest.h"
#include <filesystem>

namespace
{
// File-scope preferences register during static initialisation, as the
// engine's own file-scope ones do.
Preference<bool> g_TestBool( "TestBool", true );
Preference<int> g_TestInt( "TestInt", 7 );
Preference<float> g_TestFloat( "TestFloat", 0.25f );
Preference<CStdString> g_TestText( "TestText", "abc" );
Preference<PrefsManager::CoinMode> g_TestEnum( "TestEnum", PrefsManager::COIN_MODE_FREE, PREFFILE_PROGRAM );

// Filled by RecordMessage while the hook is set, in the order of the broadcasts.
std::vector<CStdString> g_asMessages;
void RecordMessage( const CStdString &s ) { g_asMessages.push_back( s ); }

// Puts a program name in front, as in argv. An empty list therefore means a command line without
// options.
void SetArgs( std::vector<const char *> args )
{
	args.insert( args.begin(), "trevalion" );
	SetCommandlineArguments( (int) args.size(), args.data() );
}

class PreferenceTest: public ConfigTest
{
protected:
	void SetUp() override
	{
		ConfigTest::SetUp();
		g_asMessages.clear();
		SetPreferenceChangedHook( RecordMessage );
	}
	void TearDown() override
	{
		// The hook goes first, since LoadDefault broadcasts for each value it changes. The loop is
		// needed because the file-scope preferences outlive the test and would carry its values
		// into the next one.
		SetPreferenceChangedHook( nullptr );
		for( IPreference *p : IPreference::GetAll() )
			p->LoadDefault();
		ConfigTest::TearDown();
	}
};

// The preference files live under "Data/" of the folder mounted at "/".
class PrefsManagerTest: public PreferenceTest
{
protected:
	PrefsManager *m_pPrefs = nullptr;
	void SetUp() override
	{
		PreferenceTest::SetUp();
		FILEMAN->Mount( "dir", m_Dir.HostPath( "root" ), "/" );
		// Writing a file is what brings the Data folder into being, so that saving has somewhere
		// to go.
		m_Dir.WriteFile( "root/Data/.keep", "" );
		SetArgs( {} );
		PREFSMAN = m_pPrefs = new PrefsManager;
	}
	// Undoes SetUp in reverse. The arguments are emptied as well, or an override such as
	// --songsperplay=6 would still win in a later test.
	void TearDown() override
	{
		SAFE_DELETE( m_pPrefs );
		PREFSMAN = nullptr;
		SetArgs( {} );
		FILEMAN->Unmount( "dir", m_Dir.HostPath( "root" ), "/" );
		PreferenceTest::TearDown();
	}
	void WritePrefs( const std::string &sFile, const std::string &sOptions )
	{
		m_Dir.WriteFile( "root/Data/" + sFile, "[Options]\n" + sOptions );
	}
	std::string ReadPrefs( const std::string &sFile ) const { return m_Dir.ReadFile( "root/Data/" + sFile ); }
	// Reads the file with an IniFile of its own, so the answer is what is on disk and not what
	// PrefsManager holds. "(none)" is left standing when the key is missing.
	std::string SavedValue( const std::string &sFile, const std::string &sKey ) const
	{
		IniFile ini;
		CStdString s = "(none)";
		ini.ReadFile( m_Dir.VPath( "root/Data/" + sFile ) );
		ini.GetValue( "Options", sKey, s );
		return s;
	}
};
}

TEST_F( PreferenceTest, TextFormsLookupAndParsing )
{
	EXPECT_EQ( IPreference::GetPreferenceByName( "TestInt" ), &g_TestInt );
	// Names are matched without regard to case.
	EXPECT_EQ( IPreference::GetPreferenceByName( "testINT" ), &g_TestInt );
	EXPECT_EQ( IPreference::GetPreferenceByName( "Nope" ), nullptr );
	EXPECT_EQ( g_TestEnum.GetFile(), PREFFILE_PROGRAM );

	EXPECT_EQ( g_TestBool.ToString(), "1" );
	EXPECT_EQ( g_TestInt.ToString(), "7" );
	EXPECT_EQ( g_TestFloat.ToString(), "0.250000" );
	EXPECT_EQ( g_TestText.ToString(), "abc" );
	EXPECT_EQ( g_TestEnum.ToString(), "2" );

	// Each row is a preference, the text given to it and the text it then returns. For bool, 5 is
	// nonzero and comes back as 1, while "yes" is no number and counts as 0. An int too large is
	// held at 2147483647.
	struct Case { IPreference *pPref; const char *szIn, *szOut; } aCases[] = {
		{ &g_TestBool, "0", "0" }, { &g_TestBool, "5", "1" }, { &g_TestBool, "yes", "0" },
		{ &g_TestInt, "-12", "-12" }, { &g_TestInt, "abc", "0" }, { &g_TestInt, "99999999999", "2147483647" },
		{ &g_TestFloat, "1.5e1", "15.000000" }, { &g_TestFloat, "x", "0.000000" },
		{ &g_TestText, " spaced ", " spaced " },
		// Enumerations: no range check, and text that is no number is 0.
		{ &g_TestEnum, "17", "17" }, { &g_TestEnum, "abc", "0" },
	};
	for( const Case &c : aCases )
	{
		c.pPref->FromString( c.szIn );
		EXPECT_EQ( c.pPref->ToString(), c.szOut ) << c.pPref->GetName() << " " << c.szIn;
	}
}

TEST_F( PreferenceTest, SettingBroadcastsThroughTheHook )
{
	// 7 is the value it already has: Set broadcasts even without a change, unlike the loading
	// calls below.
	g_TestInt.Set( 7 );
	g_TestText.FromString( "x" );
	EXPECT_EQ( g_asMessages, (std::vector<CStdString>{ "TestIntChanged", "TestTextChanged" }) );

	// Loading broadcasts only what changes.
	g_asMessages.clear();
	g_TestInt.LoadFromString( "7" );
	g_TestInt.LoadFromString( "8" );
	// Returns from 8 to the default 7, which is the second message; loading "7" over 7 sent none.
	g_TestInt.LoadDefault();
	EXPECT_EQ( g_asMessages, (std::vector<CStdString>{ "TestIntChanged", "TestIntChanged" }) );

	// Without the message bus nothing happens.
	g_asMessages.clear();
	SetPreferenceChangedHook( nullptr );
	g_TestInt.Set( 3 );
	EXPECT_EQ( g_TestInt.Get(), 3 );
	EXPECT_TRUE( g_asMessages.empty() );
}

TEST_F( PrefsManagerTest, DefaultsThenFilesInOrder )
{
	EXPECT_EQ( m_pPrefs->m_iSongsPerPlay.Get(), 3 );
	EXPECT_EQ( IPreference::GetPreferenceByName( "JudgeWindowSecondsMarvelous" ), &m_pPrefs->m_fJudgeWindowSecondsMarvelous );
	m_pPrefs->ReadPrefsFromDisk(); // no files at all
	EXPECT_EQ( m_pPrefs->m_iSongsPerPlay.Get(), 3 );
	EXPECT_EQ( m_pPrefs->GetSoundVolume(), 1.0f );

	// SongsPerPlay is in all four files, and Static.ini has the last word with 5. EventMode is in
	// this one alone and has to survive the later files.
	WritePrefs( "Defaults.ini", "SongsPerPlay=2\nCoinMode=2\nEventMode=1\nCustomsLoadMax=10\n" );
	WritePrefs( "Trevalion.ini", "SongsPerPlay=4\nCoinMode=abc\nSoundVolume=0.5\n" );
	WritePrefs( "VornexPrefs.ini", "SongsPerPlay=9\nCustomsLoadMax=20\n" );
	WritePrefs( "Static.ini", "SongsPerPlay=5\nAutoRestartOnCrash=1\nNotAPreference=1\n" );
	m_pPrefs->ReadPrefsFromDisk();
	EXPECT_EQ( m_pPrefs->m_iSongsPerPlay.Get(), 5 );
	// "abc" in the later file still counts as a value: it reads as 0, which is COIN_MODE_HOME, and
	// replaces the 2 from Defaults.ini.
	EXPECT_EQ( m_pPrefs->m_CoinMode.Get(), PrefsManager::COIN_MODE_HOME );
	EXPECT_TRUE( m_pPrefs->m_bEventMode.Get() );
	EXPECT_EQ( m_pPrefs->m_iCustomsLoadMax.Get(), 20 );
	EXPECT_EQ( m_pPrefs->GetSoundVolume(), 0.5f );
	EXPECT_TRUE( g_bAutoRestart );
	EXPECT_EQ( m_pPrefs->GetDefaultLocalProfileID( PLAYER_2 ), "" );
	m_pPrefs->m_sDefaultLocalProfileIDP2.Set( "00000002" );
	EXPECT_EQ( m_pPrefs->GetDefaultLocalProfileID( PLAYER_2 ), "00000002" );
	// Put back by hand, so that the tests after this one start with it off.
	g_bAutoRestart = false;
}

// A preference file that makes no sense is moved aside, never saved over:
// what the user wrote stays on disk.
TEST_F( PrefsManagerTest, AnUnreadableSavedFileIsKeptAsideWithAWarning )
{
	// The second case shows that the good lines of a damaged file still count: 4 is read although
	// the file is moved aside. A null szWhy means that no copy and no warning are expected, as for
	// a file with nothing but a line break.
	const struct { const char *szWhat; std::string sText; int iSongsPerPlay; const char *szWhy; } cases[] = {
		{ "garbage", "\x7f\x45garbled preferences\n", 3, "it has no [Options] section" },
		{ "zeroed tail", std::string( "[Options]\nSongsPerPlay=4\n" ) + std::string( 64, '\0' ), 4, "it holds binary data" },
		{ "blank", "\r\n", 3, nullptr },
	};
	for( const auto &c: cases )
	{
		m_Dir.WriteFile( "root/Data/Trevalion.ini", c.sText );
		// The cases share one folder, so the copy kept by the one before has to go.
		std::filesystem::remove( m_Dir.HostPath( "root/Data/Trevalion.ini.bad" ) );
		// The files were changed directly on the host, which FILEMAN's cached listing of the
		// folder can't know about.
		FILEMAN->FlushDirCache( "/Data" );
		// Back to 3, so that a value left from the case before can't pass for one that was read.
		m_pPrefs->m_iSongsPerPlay.LoadDefault();
		m_pPrefs->ReadPrefsFromDisk();
		EXPECT_EQ( m_pPrefs->m_iSongsPerPlay.Get(), c.iSongsPerPlay ) << c.szWhat;
		if( c.szWhy == nullptr )
		{
			EXPECT_FALSE( m_Dir.Exists( "root/Data/Trevalion.ini.bad" ) ) << c.szWhat;
			continue;
		}
		EXPECT_TRUE( LogHas( std::string( "The preferences file \"Data/Trevalion.ini\" is unreadable (" ) + c.szWhy +
			"): kept as \"Data/Trevalion.ini.bad\"" ) ) << c.szWhat << Log();
		ASSERT_TRUE( m_Dir.Exists( "root/Data/Trevalion.ini.bad" ) ) << c.szWhat;
		EXPECT_EQ( m_Dir.ReadFile( "root/Data/Trevalion.ini.bad" ), c.sText ) << c.szWhat;
		// Saving writes a new Trevalion.ini and must leave the kept copy as it is, byte for byte.
		m_pPrefs->SavePrefsToDisk();
		EXPECT_EQ( m_Dir.ReadFile( "root/Data/Trevalion.ini.bad" ), c.sText ) << c.szWhat;
		EXPECT_EQ( SavedValue( "Trevalion.ini", "SongsPerPlay" ), std::to_string( c.iSongsPerPlay ) ) << c.szWhat;
	}
}

TEST_F( PrefsManagerTest, CommandLineWinsForTheRunAndIsNotSaved )
{
	WritePrefs( "Trevalion.ini", "SongsPerPlay=4\n" );
	WritePrefs( "Static.ini", "SongsPerPlay=5\n" );
	SetArgs( { "--songsperplay=6", "--CustomsLoadMax=33", "--NotAPreference=1" } );
	m_pPrefs->ReadPrefsFromDisk();
	EXPECT_EQ( m_pPrefs->m_iSongsPerPlay.Get(), 6 );

	// Start-up applies the theme's section and the static file again; the
	// command line still wins.
	m_pPrefs->m_iSongsPerPlay.FromString( "8" );
	m_pPrefs->ReadPrefsFromFile( STATIC_INI_PATH );
	m_pPrefs->ApplyCommandLineOverrides();
	EXPECT_EQ( m_pPrefs->m_iSongsPerPlay.Get(), 6 );

	const std::string sStatic = ReadPrefs( "Static.ini" );
	m_pPrefs->SavePrefsToDisk();
	// 5 is the value underneath the override, the last one that came from a file. The 6 from the
	// command line was for this run.
	EXPECT_EQ( SavedValue( "Trevalion.ini", "SongsPerPlay" ), "5" );
	EXPECT_EQ( SavedValue( "Trevalion.ini", "CustomsLoadMax" ), "(none)" );
	// No file sets CustomsLoadMax here, so its default of 50 is saved instead of the 33 from the
	// command line. Each of the two preferences goes into one of the two saved files and is absent
	// from the other.
	EXPECT_EQ( SavedValue( "VornexPrefs.ini", "CustomsLoadMax" ), "50" );
	EXPECT_EQ( SavedValue( "VornexPrefs.ini", "SongsPerPlay" ), "(none)" );
	EXPECT_EQ( ReadPrefs( "Static.ini" ), sStatic );
	EXPECT_FALSE( m_Dir.Exists( "root/Data/Defaults.ini" ) );

	// A value chosen during the run is the user's and is saved.
	m_pPrefs->m_iSongsPerPlay.Set( 2 );
	m_pPrefs->SavePrefsToDisk();
	EXPECT_EQ( SavedValue( "Trevalion.ini", "SongsPerPlay" ), "2" );
}

TEST_F( PrefsManagerTest, ResetToFactoryDefaultsRereadsOnlyDefaultsAndStatic )
{
	WritePrefs( "Defaults.ini", "SongsPerPlay=2\n" );
	WritePrefs( "Trevalion.ini", "SongsPerPlay=4\nMenuTimer=0\n" );
	WritePrefs( "Static.ini", "EventMode=1\n" );
	m_pPrefs->ReadPrefsFromDisk();
	m_pPrefs->m_fBGBrightness.Set( 0.1f );
	EXPECT_FALSE( m_pPrefs->m_bMenuTimer.Get() );

	m_pPrefs->ResetToFactoryDefaults();
	// From Defaults.ini. The 4 in Trevalion.ini is not read again, and so its MenuTimer=0 is gone
	// as well, while EventMode comes back from Static.ini.
	EXPECT_EQ( m_pPrefs->m_iSongsPerPlay.Get(), 2 );
	EXPECT_TRUE( m_pPrefs->m_bMenuTimer.Get() );
	EXPECT_TRUE( m_pPrefs->m_bEventMode.Get() );
	EXPECT_EQ( m_pPrefs->m_fBGBrightness.Get(), 0.8f );
}

TEST_F( PrefsManagerTest, EveryPreferenceSurvivesItsTextForm )
{
	// Covers the members of PrefsManager along with the file-scope ones. It compares text with
	// text, so digits that the text form drops are not noticed.
	for( IPreference *p : IPreference::GetAll() )
	{
		const CStdString s = p->ToString();
		p->LoadFromString( s );
		EXPECT_EQ( p->ToString(), s ) << p->GetName();
	}
}

TEST_F( PrefsManagerTest, CoreToolReadsAndSavesThePreferenceFiles )
{
	// The tool is pointed at the folder the fixture mounts, so files written by either side are
	// seen by the other.
	const std::string sRoot = "prefs --root " + ShellQuote( m_Dir.HostPath( "root" ) ) + " ";
	int iExit;
	EXPECT_EQ( RunCoreTool( sRoot + "get SongsPerPlay", &iExit ), "3\n" );
	EXPECT_EQ( iExit, 0 );
	WritePrefs( "Defaults.ini", "SongsPerPlay=2\n" );
	WritePrefs( "Trevalion.ini", "SongsPerPlay=4\n" );
	WritePrefs( "Static.ini", "SongsPerPlay=5\n" );
	EXPECT_EQ( RunCoreTool( sRoot + "get SongsPerPlay" ), "5\n" );
	EXPECT_EQ( RunCoreTool( sRoot + "--args --songsperplay=6 get SongsPerPlay" ), "6\n" );
	RunCoreTool( sRoot + "--args --songsperplay=6 save", &iExit );
	EXPECT_EQ( iExit, 0 );
	// As within the program, the override is left out of the saved file: 5, not 6.
	EXPECT_EQ( SavedValue( "Trevalion.ini", "SongsPerPlay" ), "5" );
	RunCoreTool( sRoot + "get Nope", &iExit );
	EXPECT_EQ( iExit, 1 );
}

// A command that cannot do its work says why on standard error and exits 1.
TEST_F( PrefsManagerTest, CoreToolFailuresSayWhy )
{
	m_Dir.WriteFile( "plain", "x" );
	// With a file named Data in the way, reading finds no preferences and saving has to fail.
	m_Dir.WriteFile( "nodata/Data", "a file where the folder should be" );
	const std::string sRoot = "prefs --root " + ShellQuote( m_Dir.HostPath( "root" ) ) + " ";
	const std::string sNoData = "prefs --root " + ShellQuote( m_Dir.HostPath( "nodata" ) ) + " ";
	const struct { std::string sArgs, sError; } cases[] = {
		{ "prefs --root /no/such/dir set Windowed 0", "--root \"/no/such/dir\": No such file or directory" },
		{ "prefs --root " + ShellQuote( m_Dir.HostPath( "plain" ) ) + " save", "\": not a folder" },
		{ sRoot + "set Nope 1", "Unknown preference: Nope" },
		{ sNoData + "set Windowed 0", "cannot save the preferences: could not write \"Data/Trevalion.ini\": " },
		{ sNoData + "reset", "cannot save the preferences: could not write \"Data/Trevalion.ini\": " },
	};
	for( const auto &c : cases )
	{
		// Starts at -1, so an exit code that was never filled in can't pass for the expected 1.
		int iExit = -1;
		const std::string sOut = RunCoreTool( c.sArgs, &iExit, true );
		EXPECT_EQ( iExit, 1 ) << c.sArgs;
		EXPECT_NE( sOut.find( c.sError ), std::string::npos ) << c.sArgs << ": " << sOut;
	}
}
