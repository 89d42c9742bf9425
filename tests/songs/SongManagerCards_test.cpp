// ThreadSanitizer: SongManagerLibrary.*|SongManagerCatalog\.WrittenFromWhatWasGathered
#include "SongManagerTest.h"
#include "charts/GameManager.h"
#include "charts/Steps.h"
#include "config/XmlFile.h"
#include "core/RageUtil.h"
#include "songs/CatalogXml.h"
#include "songs/Song.h"
#include "FailingFileDriver.h"
#include "TestSupport.h"
#include <chrono>
#include <fstream>
#include <sstream>

namespace
{
std::string g_sPlayerName;
bool Persistent( ProfileSlot ) { return true; }
CStdString CardDir( ProfileSlot ) { return "/Card"; }
CStdString PlayerName( PlayerNumber ) { return g_sPlayerName; }
}

class SongManagerCards: public SongManagerTest
{
protected:
	void SetUp() override
	{
		SongManagerTest::SetUp();
		SongServices::SetIsPersistentProfileFn( Persistent );
		SongServices::SetProfileDirFn( CardDir );
		SongServices::SetPlayerNameFn( PlayerName );
		g_sPlayerName = "";
		PREFSMAN->m_bSongEdits.Set( true );
		PREFSMAN->m_bCourseEdits.Set( true );
	}
	void TearDown() override
	{
		SongServices::SetIsPersistentProfileFn( nullptr );
		SongServices::SetProfileDirFn( nullptr );
		SongServices::SetPlayerNameFn( nullptr );
		SongManagerTest::TearDown();
	}
	void AddCardSong( const std::string &sRel )
	{
		WriteMusic( "Card/Songs/" + sRel + "/m.wav", 1 );
		WriteJX( "Card/Songs/" + sRel + "/s.jx", "#TITLE:" + Basename( sRel ) + ";\n#MUSIC:m.wav;\n" );
	}
};

TEST_F( SongManagerCards, DefaultsLoadNothing )
{
	SongServices::SetIsPersistentProfileFn( nullptr );
	AddCardSong( "A" );
	Load().LoadPlayerSongs( PLAYER_1 );
	EXPECT_EQ( 0, m_pMan->GetNumSongs() );
}

TEST_F( SongManagerCards, SubFoldersFirstThenTopFolders )
{
	AddCardSong( "A" );
	AddCardSong( "B/C" );
	AddCardSong( "B/D" );
	AddSong( "Disk", "S" );
	Load().LoadPlayerSongs( PLAYER_2 );
	ASSERT_EQ( 4, m_pMan->GetNumSongs() );
	const std::vector<Song *> &v = m_pMan->GetAllSongs();
	EXPECT_EQ( "C", v[1]->m_sMainTitle );
	EXPECT_EQ( "D", v[2]->m_sMainTitle );
	EXPECT_EQ( "A", v[3]->m_sMainTitle );
	EXPECT_TRUE( LogHas( "Loading /Card/Songs/B from \"Player 2's Songs\" failed" ) );
	EXPECT_EQ( "Player 2's Songs", v[3]->m_sGroupName );
	EXPECT_TRUE( m_pMan->DoesSongGroupExist( "Player 2's Songs" ) );

	// Freeing: the disk songs in order, and the player group goes too.
	m_pMan->FreeAllLoadedPlayerSongs();
	EXPECT_EQ( m_pMan->GetDiskSongs(), m_pMan->GetAllSongs() );
	EXPECT_FALSE( m_pMan->DoesSongGroupExist( "Player 2's Songs" ) );
}

TEST_F( SongManagerCards, LimitsAndNames )
{
	for( const char *sz: { "A", "B", "C", "D", "E" } )
		AddCardSong( sz );
	PREFSMAN->m_iCustomsLoadMax.Set( 2 );
	Load().LoadPlayerSongs( PLAYER_1 );
	EXPECT_EQ( 2, m_pMan->GetNumSongs() );
	EXPECT_TRUE( LogHas( "Loading interrupted. Limit of 2 songs was reached" ) );

	m_pMan->FreeAllLoadedPlayerSongs();
	PREFSMAN->m_fCustomsLoadTimeout.Set( -1 );
	m_pMan->LoadPlayerSongs( PLAYER_1 );
	EXPECT_EQ( 0, m_pMan->GetNumSongs() );
	EXPECT_TRUE( LogHas( "Loading interrupted after 0 songs." ) );

	const struct { const char *szName; const char *szGroup; } names[] = {
		{ "", "Player 1" }, { "../x/y", ".._x_y" }, { "a\\b", "a_b" }, { "Ann", "Ann" } };
	for( const auto &n: names )
	{
		g_sPlayerName = n.szName;
		EXPECT_EQ( n.szGroup, SongManager::GetPlayerGroupName( PLAYER_1 ) ) << n.szName;
	}
}

TEST_F( SongManagerCards, CardCoursesAreCheckedAndFreedInGenerations )
{
	AddSong( "G", "S" );
	Write( "Courses/disk.crs", "#COURSE:Taken;\n#SONG:G/S:Hard;\n" );
	Write( "Card/Courses/a.crs", "#COURSE:Mine;\n#SONG:G/S:Hard;\n" );
	Write( "Card/Courses/b.crs", "#COURSE:Taken;\n#SONG:G/S:Hard;\n" );
	std::string sSix = "#COURSE:Six;\n";
	for( int i = 0; i < 6; ++i )
		sSix += "#SONG:G/S:Hard;\n";
	Write( "Card/Courses/c.crs", sSix );
	Write( "Card/Courses/d.crs", "#COURSE:Endless;\n#REPEAT:YES;\n#SONG:G/S:Hard;\n" );
	Load();
	const int iDisk = m_pMan->GetNumCourses();

	for( int iRound = 0; iRound < 3; ++iRound )
	{
		m_pMan->FreeAllLoadedPlayerCourses();
		m_pMan->LoadPlayerCourses( PLAYER_2 );
		ASSERT_EQ( iDisk + 1, m_pMan->GetNumCourses() );
		Course *pMine = m_pMan->FindCourseByTitle( "Mine" );
		ASSERT_NE( nullptr, pMine );
		EXPECT_TRUE( pMine->m_bFromMemoryCard );
		EXPECT_EQ( "Player 2's Courses", pMine->m_sGroup );
		std::vector<CStdString> asGroups;
		m_pMan->GetCourseGroupNames( asGroups );
		EXPECT_EQ( 1, std::count( asGroups.begin(), asGroups.end(), CStdString( "Player 2's Courses" ) ) );
	}
	// The last generation taken out stays readable until the next free.
	Course *pMine = m_pMan->FindCourseByTitle( "Mine" );
	m_pMan->FreeAllLoadedPlayerCourses();
	EXPECT_EQ( "Mine", pMine->m_sTitle );
	EXPECT_EQ( iDisk, m_pMan->GetNumCourses() );
}

class SongManagerCatalog: public SongManagerTest
{
protected:
	std::string Catalog()
	{
		EXPECT_TRUE( CatalogXml::Save( nullptr ) );
		return m_Dir.ReadFile( "Data/Catalog.xml" );
	}
	// A generated library large enough that its catalog is written in many
	// pieces: four groups of forty songs with one to four charts, some doubles,
	// five fixed courses and a random one.
	void AddGeneratedLibrary()
	{
		static const char *const aDifficulties[] = { "Beginner", "Easy", "Medium", "Hard", "Challenge" };
		for( int g = 0; g < 4; ++g )
			for( int s = 0; s < 40; ++s )
			{
				std::string sCharts = ssprintf( "#SUBTITLE:%s;\n#ARTIST:Artist %d & co;\n", s % 3 ? "sub" : "<b>", s % 5 );
				for( int c = 0; c < 1 + (s + g) % 4; ++c )
					sCharts += ssprintf( "#NOTES:dance-single::%s:%d::\n", aDifficulties[(s + c) % 5], 1 + (s * 7 + c) % 12 ) + Notes( 4 + (s + c) % 9 ) + ";\n";
				if( s % 6 == 0 )
					sCharts += "#NOTES:dance-double::Medium:4::\n" + Notes( 6 ) + ";\n";
				AddSong( ssprintf( "Group %c", 'D' - g ), ssprintf( "Song%02d", (s * 17) % 40 ), sCharts );
			}
		for( int c = 0; c < 5; ++c )
			Write( ssprintf( "Courses/c%d.crs", 4 - c ), ssprintf( "#COURSE:Course %d;\n#SONG:Group A/Song%02d:Hard;\n#SONG:Group %c/Song%02d:Easy;\n", c, c * 3,
				'B' + c % 3, c * 5 + 1 ) );
		Write( "Courses/random.crs", "#COURSE:Random;\n#SONG:*:Hard;\n" );
	}
};

static bool LockHard( const Song *, const Steps *pSteps ) { return pSteps->GetDifficulty() == DIFFICULTY_HARD; }

TEST_F( SongManagerCatalog, CountsWhatIsShown )
{
	for( const char *sz: { "S1", "S2", "S3" } )
		AddSong( "G", sz );
	AddSong( "G", "Beginner" );
	Write( "Courses/fixed.crs", "#COURSE:Fixed;\n#SONG:G/S1:Hard;\n" );
	Write( "Courses/random.crs", "#COURSE:Random;\n#SONG:*:Hard;\n" );
	Load();
	for( Steps *p: m_pMan->FindSong( "G/Beginner" )->GetAllSteps() )
		p->SetDifficulty( DIFFICULTY_BEGINNER );
	SetMetric( "Common", "StepsTypesToHide", "" );
	SetMetric( "PlayerStageStats", "NumGradeTiersUsed", "7" );

	std::string s = Catalog();
	EXPECT_NE( std::string::npos, s.find( "href=\"Catalog.xsl\"" ) );
	EXPECT_EQ( std::string::npos, s.find( "Dir=\"Songs/G/Beginner/\"" ) );
	EXPECT_NE( std::string::npos, s.find( "Path=\"Courses/fixed.crs\"" ) );
	EXPECT_EQ( std::string::npos, s.find( "Path=\"Courses/random.crs\"" ) );
	const size_t iCourses = s.find( "<Courses>" );
	ASSERT_NE( std::string::npos, iCourses );
	EXPECT_NE( std::string::npos, s.find( "<Trail ", iCourses ) ) << s.substr( iCourses, 600 );
	EXPECT_NE( std::string::npos, s.find( ">Tier07<" ) );
	EXPECT_EQ( std::string::npos, s.find( ">Tier08<" ) );

	// Two steps types shown: each visible song counts twice.
	SetMetric( "Common", "StepsTypesToHide", "" );
	std::vector<StepsType> vShown;
	CatalogXml::GetStepsTypesToShow( vShown );
	ASSERT_GE( vShown.size(), 2u );
	std::string sHide;
	for( size_t i = 2; i < vShown.size(); ++i )
		sHide += GameManager::StepsTypeToString( vShown[i] ) + ",";
	SetMetric( "Common", "StepsTypesToHide", sHide );
	s = Catalog();
	EXPECT_NE( std::string::npos, s.find( "<Group Name=\"G\" Num=\"6\"/>" ) ) << s.substr( 0, 800 );

	// A locked Hard chart is left out; its song stays.
	Song::SetStepsLockedFn( LockHard );
	s = Catalog();
	Song::SetStepsLockedFn( nullptr );
	EXPECT_NE( std::string::npos, s.find( "Dir=\"Songs/G/S1/\"" ) );
	EXPECT_EQ( std::string::npos, s.find( "Difficulty=\"Hard\"" ) );
}

static void TwoModifiers( std::vector<CStdString> &out ) { out = { "Boost", "Nope" }; }
static void ThemedBoost( const CStdString &sMod, std::vector<CStdString> &out )
{
	if( sMod == "Boost" )
		out = { "Fast", "er" };
}

// A modifier is listed only with a themed text.
TEST_F( SongManagerCatalog, ModifiersWithThemedTexts )
{
	AddSong( "G", "S1" );
	Write( "Courses/fixed.crs", "#COURSE:Fixed;\n#SONG:G/S1:Hard;\n" );
	Load();
	SetMetric( "Common", "StepsTypesToHide", "" );
	SetMetric( "Common", "CourseDifficultiesToShow", "Medium" );
	SongServices::SetModifierNamesFn( TwoModifiers );
	SongServices::SetThemedModsFn( ThemedBoost );
	std::string s = Catalog();
	SongServices::SetModifierNamesFn( nullptr );
	SongServices::SetThemedModsFn( nullptr );

	EXPECT_NE( std::string::npos, s.find( "DisplayAs=\"Fast er\">Boost<" ) ) << s.substr( s.find( "<Modifier" ) == std::string::npos ? 0 : s.find( "<Modifier" ), 200 );
	EXPECT_EQ( std::string::npos, s.find( ">Nope<" ) );
}

static bool LockS2( const Song *pSong, const Steps * ) { return pSong->GetDisplayMainTitle() == "S2"; }

// The whole file for a small library of two groups, a locked chart, a fixed
// course and themed texts, byte for byte against a golden one: the layout
// is what the style sheet reads. TREVALION_UPDATE_CATALOG_GOLDEN=1 rewrites it.
TEST_F( SongManagerCatalog, MatchesTheGoldenFile )
{
	AddSong( "G", "S1", "#NOTES:dance-single::Easy:2::\n" + Notes( 8 ) + ";\n" );
	AddSong( "G", "S2" );
	AddSong( "H & I", "S3" );
	Write( "Courses/fixed.crs", "#COURSE:Fixed;\n#SONG:G/S1:Hard;\n#SONG:H & I/S3:Hard;\n" );
	Load();
	const char *const aMetrics[][3] = { { "Common", "StepsTypesToHide", "" }, { "Common", "DifficultiesToShow", "Easy,Medium,Hard" },
		{ "PlayerStageStats", "NumGradeTiersUsed", "3" }, { "CatalogXml", "ShowPlayModeRegular", "1" }, { "CatalogXml", "ShowStyleVersus", "1" },
		{ "CatalogXml", "ProductTitle", "A <small> \"machine\"" }, { "CatalogXml", "FooterLink", "http://example.com/?a=1&b=2" } };
	for( const auto &m: aMetrics )
		SetMetric( m[0], m[1], m[2] );
	std::vector<StepsType> vShown;
	CatalogXml::GetStepsTypesToShow( vShown );
	std::string sHide;
	for( size_t i = 1; i < vShown.size(); ++i )
		sHide += GameManager::StepsTypeToString( vShown[i] ) + ",";
	SetMetric( "Common", "StepsTypesToHide", sHide );
	SongServices::SetModifierNamesFn( TwoModifiers );
	SongServices::SetThemedModsFn( ThemedBoost );
	Song::SetStepsLockedFn( LockS2 );
	const std::string s = Catalog();
	Song::SetStepsLockedFn( nullptr );
	SongServices::SetModifierNamesFn( nullptr );
	SongServices::SetThemedModsFn( nullptr );

	const std::string sGolden = std::string( TREVALION_TEST_DATA ) + "/song/catalog.xml";
	if( getenv( "TREVALION_UPDATE_CATALOG_GOLDEN" ) )
		std::ofstream( sGolden, std::ios::binary ) << s;
	std::ifstream f( sGolden, std::ios::binary );
	std::stringstream ss;
	ss << f.rdbuf();
	EXPECT_EQ( s, ss.str() );
}

// The whole file, byte for byte, is what it was when it was built in memory
// at once (its size and CRC-32 recorded then).
TEST_F( SongManagerCatalog, GeneratedLibraryWrittenAsBefore )
{
	AddGeneratedLibrary();
	Load();
	SetMetric( "Common", "StepsTypesToHide", "" );
	SetMetric( "CatalogXml", "ProductTitle", "Many & more" );
	Song::SetStepsLockedFn( LockHard );
	const std::string s = Catalog();
	Song::SetStepsLockedFn( nullptr );
	EXPECT_EQ( 208110u, s.size() );
	EXPECT_NE( std::string::npos, s.find( "<Trail " ) );
	EXPECT_NE( std::string::npos, s.find( "Dir=\"Songs/Group A/Song39/\"" ) );
	EXPECT_EQ( 1873152466u, GetCRC32( 0, s.data(), s.size() ) );
}

// A write that fails part way (a full disk) is reported and logged, and
// leaves the catalog written before as it was, with no part-written file.
TEST_F( SongManagerCatalog, FailedWriteLeavesTheOldFile )
{
	AddGeneratedLibrary();
	Load();
	SetMetric( "Common", "StepsTypesToHide", "" );
	const std::string sOld = Catalog();
	ASSERT_GT( sOld.size(), 100000u );
	SetMetric( "CatalogXml", "ProductTitle", "Changed" );
	FILEMAN->Unmount( "dir", m_Dir.HostPath( "Data" ), "/Data" );
	FILEMAN->Mount( "failwritedir", m_Dir.HostPath( "Data" ), "/Data" );
	for( int iBudget: { 0, 100000 } )
	{
		LogCapture log;
		FailingFileDriver::SetWriteBudget( iBudget );
		EXPECT_FALSE( CatalogXml::Save( nullptr ) ) << iBudget;
		FailingFileDriver::SetWriteBudget( -1 );
		EXPECT_TRUE( log.Has( "Writing Data/Catalog.xml failed: " ) ) << log.Text();
		EXPECT_EQ( sOld, m_Dir.ReadFile( "Data/Catalog.xml" ) ) << iBudget;
		EXPECT_FALSE( std::filesystem::exists( m_Dir.HostPath( "Data/Catalog.xml.new" ) ) ) << iBudget;
	}
	FILEMAN->Unmount( "failwritedir", m_Dir.HostPath( "Data" ), "/Data" );
	FILEMAN->Mount( "dir", m_Dir.HostPath( "Data" ), "/Data" );
}

// The file is written again only when what it holds changed, or when it is
// not what was written last; each time it is what a fresh write gives.
TEST_F( SongManagerCatalog, WrittenOnlyWhenWhatItHoldsChanged )
{
	AddGeneratedLibrary();
	Load();
	SetMetric( "Common", "StepsTypesToHide", "" );
	const std::string sFirst = Catalog();
	const std::string sHost = m_Dir.HostPath( "Data/Catalog.xml" );
	const auto tOld = std::filesystem::last_write_time( sHost ) - std::chrono::hours( 1 );
	const auto Written = [&] {
		std::filesystem::last_write_time( sHost, tOld );
		FILEMAN->FlushDirCache();
		const std::string s = Catalog();
		return std::make_pair( std::filesystem::last_write_time( sHost ) != tOld, s );
	};
	EXPECT_EQ( Written(), std::make_pair( false, sFirst ) );

	SetMetric( "CatalogXml", "ProductTitle", "Changed" );
	const auto changed = Written();
	EXPECT_TRUE( changed.first );
	EXPECT_NE( std::string::npos, changed.second.find( ">Changed<" ) );
	// A locked chart changes it too.
	Song::SetStepsLockedFn( LockHard );
	EXPECT_TRUE( Written().first );
	Song::SetStepsLockedFn( nullptr );
	SetMetric( "CatalogXml", "ProductTitle", "" );
	EXPECT_EQ( Written(), std::make_pair( true, sFirst ) );

	// Gone, or cut short behind the engine's back: written again.
	std::filesystem::remove( sHost );
	FILEMAN->FlushDirCache();
	EXPECT_EQ( Catalog(), sFirst );
	std::filesystem::resize_file( sHost, 100 );
	EXPECT_EQ( Written(), std::make_pair( true, sFirst ) );
}

// The file is checked and written on a worker from what the start gathered:
// the library, the theme and the locks may change meanwhile, and the file
// is the catalog of that moment.
TEST_F( SongManagerCatalog, WrittenFromWhatWasGathered )
{
	AddGeneratedLibrary();
	Load();
	SetMetric( "Common", "StepsTypesToHide", "" );
	SetMetric( "CatalogXml", "ProductTitle", "Gathered" );
	const std::string sGathered = Catalog();
	std::filesystem::remove( m_Dir.HostPath( "Data/Catalog.xml" ) );
	FILEMAN->FlushDirCache();

	CatalogXml::StartSave( nullptr );
	SetMetric( "CatalogXml", "ProductTitle", "Later" );
	Song::SetStepsLockedFn( LockHard );
	for( Song *pSong: m_pMan->GetAllSongs() )
	{
		pSong->m_sMainTitle = "Renamed";
		for( Steps *pSteps: pSong->GetAllSteps() )
			pSteps->SetMeter( pSteps->GetMeter() + 1 );
	}
	EXPECT_TRUE( CatalogXml::WaitForSave() );
	Song::SetStepsLockedFn( nullptr );
	EXPECT_EQ( sGathered, m_Dir.ReadFile( "Data/Catalog.xml" ) );
	EXPECT_TRUE( CatalogXml::WaitForSave() ) << "a second wait finds the save done";
}

TEST_F( SongManagerCatalog, WrittenWithEveryDefault )
{
	SongServices::SetMetricFn( nullptr );
	SongServices::SetMetricColorFn( nullptr );
	Load();
	EXPECT_NE( std::string::npos, Catalog().find( "<Catalog>" ) );
}

// Loads of one generated library one by one and on eight threads give the
// same songs, groups, cache files and index files.
class SongManagerLibrary: public SongManagerTest
{
protected:
	// Everything a load leaves: the songs, the groups, every cache file.
	std::string Snapshot()
	{
		std::ostringstream out;
		for( const CStdString &s: Groups() )
			out << "group " << s << " " << m_pMan->GetSongGroupBannerPath( s ) << "\n";
		// Every type's charts: a type's generated ones are made when asked.
		for( const Song *p: m_pMan->GetAllSongs() )
		{
			size_t iCharts = 0;
			for( int st = 0; st < NUM_STEPS_TYPES; ++st )
				iCharts += p->GetStepsByStepsType( (StepsType) st ).size();
			out << "song " << p->GetSongDir() << " " << p->m_sGroupName << " " << iCharts << " " << p->WasLoadedFromCache() << "\n";
		}
		std::vector<std::string> asFiles;
		for( const auto &e: std::filesystem::recursive_directory_iterator( m_Dir.HostPath( "Cache" ) ) )
			if( e.is_regular_file() )
				asFiles.push_back( e.path().string() );
		std::sort( asFiles.begin(), asFiles.end() );
		for( const std::string &s: asFiles )
		{
			std::ifstream f( s, std::ios::binary );
			out << "file " << s.substr( m_Dir.HostPath( "Cache" ).size() ) << "\n" << f.rdbuf() << "\n";
		}
		return out.str();
	}
	void SetUpLibrary()
	{
		for( int g = 0; g < 12; ++g )
			for( int s = 0; s < 25; ++s )
			{
				const std::string sGroup = ssprintf( "Group%02d", g ), sSong = ssprintf( "Song%02d", s );
				AddSong( sGroup, sSong, ssprintf( "#ARTIST:Artist%d;\n", s % 4 ), s % 7 != 3 );
				if( s % 5 == 0 )
					WriteImage( "Songs/" + sGroup + "/" + sSong + "/bn.png", 16, 8 );
			}
		WriteImage( "Songs/Group01/banner.png", 16, 8 );
		Write( "Songs/Group02/link.include", "#SONG:/Songs/Group05/Song01/;\n" );
		// Two folders whose cache files share a name (equal CRC-32 of the path).
		ASSERT_EQ( GetStringCRC32( "/Songs/Collide/C587888/" ), GetStringCRC32( "/Songs/Collide/C20020446/" ) );
		AddSong( "Collide", "C587888" );
		AddSong( "Collide", "C20020446" );
	}
	// A few charts edited (another size, so the stored hash differs) or back
	// as first written.
	void EditCharts( bool bEdited )
	{
		// As SetUpLibrary writes them; Song10 and Song24 have no music.
		const struct { const char *szGroup, *szSong, *szHeader; bool bMusic; } charts[] = {
			{ "Group03", "Song04", "#ARTIST:Artist0;\n", true },
			{ "Group07", "Song10", "#ARTIST:Artist2;\n", false },
			{ "Group11", "Song24", "#ARTIST:Artist0;\n", false },
			{ "Collide", "C20020446", "", true },
		};
		// The stored hashes cover file times: each state gets its own fixed
		// times, so that the serial and parallel runs hash alike.
		static const auto base = std::filesystem::file_time_type::clock::now();
		const auto time = base - std::chrono::hours( bEdited ? 24 : 48 );
		for( const auto &c: charts )
		{
			AddSong( c.szGroup, c.szSong, bEdited ? std::string( c.szHeader ) + "#SUBTITLE:edited;\n" : c.szHeader, c.bMusic );
			const std::string sDir = m_Dir.HostPath( std::string( "Songs/" ) + c.szGroup + "/" + c.szSong );
			for( const auto &e: std::filesystem::directory_iterator( sDir ) )
				std::filesystem::last_write_time( e.path(), time );
			std::filesystem::last_write_time( sDir, time );
		}
	}
	void FreshLoad( int iThreads )
	{
		SONGMAN = nullptr;
		m_pMan.reset();
		SAFE_DELETE( BANNERCACHE );
		SAFE_DELETE( SONGINDEX );
		SONGINDEX = new SongCacheIndex;
		BANNERCACHE = new BannerCache;
		Load( iThreads );
	}
	// An empty cache, then cache hits, then a few misses after an edit.
	std::string LoadThrice( int iThreads )
	{
		EditCharts( false );
		std::filesystem::remove_all( m_Dir.HostPath( "Cache" ) );
		std::filesystem::create_directories( m_Dir.HostPath( "Cache" ) );
		FreshLoad( iThreads );
		const std::string sFirst = Snapshot();
		FreshLoad( iThreads );
		const std::string sSecond = Snapshot();
		EditCharts( true );
		FreshLoad( iThreads );
		return sFirst + "==== next load\n" + sSecond + "==== next load\n" + Snapshot();
	}
};

TEST_F( SongManagerLibrary, ParallelLoadEqualsSerial )
{
	SetUpLibrary();
	const std::string sSerial = LoadThrice( 1 );
	const std::string sParallel = LoadThrice( 8 );
	// Not EXPECT_EQ: gtest's line diff of two snapshots this large needs
	// gigabytes. The first difference, with what precedes it, is enough.
	const size_t iDiff = std::mismatch( sSerial.begin(), sSerial.end(), sParallel.begin(), sParallel.end() ).first - sSerial.begin();
	EXPECT_TRUE( sSerial == sParallel ) << "first difference at " << iDiff << ":\nserial: "
		<< sSerial.substr( iDiff < 300 ? 0 : iDiff - 300, 600 ) << "\nparallel: " << sParallel.substr( iDiff < 300 ? 0 : iDiff - 300, 600 );
	const std::string sThird = sSerial.substr( sSerial.rfind( "==== next load\n" ) );
	EXPECT_NE( std::string::npos, sThird.find( "song /Songs/Group03/Song04/ Group03 27 0\n" ) ); // the edit was seen
	EXPECT_NE( std::string::npos, sThird.find( "song /Songs/Group03/Song05/ Group03 27 1\n" ) );
	EXPECT_NE( std::string::npos, sSerial.find( "group Group01 /Songs/Group01/banner.png" ) );
	EXPECT_NE( std::string::npos, sSerial.find( "song /Songs/Group05/Song01/ Group02 0" ) );
	EXPECT_NE( std::string::npos, sSerial.find( " 1\n" ) ); // some came from the cache
}

// A rescan frees the old songs beside the new load: the result is that of a
// fresh load, and none of the old songs or courses outlives it.
TEST_F( SongManagerLibrary, ReloadEqualsFreshLoadAndFreesTheOld )
{
	SetUpLibrary();
	EditCharts( false );
	FreshLoad( 8 ); // writes the cache the next loads read
	FreshLoad( 8 );
	const std::string sFresh = Snapshot();
	const std::vector<Song *> apOld = m_pMan->GetAllSongs();
	std::vector<Course *> apOldCourses;
	m_pMan->GetAllCourses( apOldCourses, true );
	ASSERT_FALSE( apOld.empty() );
	ASSERT_FALSE( apOldCourses.empty() );

	m_pMan->Reload( nullptr );
	EXPECT_TRUE( sFresh == Snapshot() );
	// A new one may have taken a freed one's address.
	std::vector<Course *> apNewCourses;
	m_pMan->GetAllCourses( apNewCourses, true );
	const std::set<const void *> setNew( apNewCourses.begin(), apNewCourses.end() );
	for( const Course *p: apOldCourses )
		EXPECT_TRUE( !LiveObject<Course>::IsLive( p ) || setNew.count( p ) );
	const std::set<const void *> setNewSongs( m_pMan->GetAllSongs().begin(), m_pMan->GetAllSongs().end() );
	for( const Song *p: apOld )
		EXPECT_TRUE( !LiveObject<Song>::IsLive( p ) || setNewSongs.count( p ) );
}
