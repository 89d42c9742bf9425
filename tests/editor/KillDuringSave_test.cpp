// Slow: 95: dozens of engines, each in a folder of its own, killed while they save
#include "core/global.h"
#include "EditorHarness.h"
#include "engine/QuitFlag.h"
#include "files/RageFileHelpers.h"
#include "songs/Song.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// The editor's saves cut off by SIGKILL must never cost a song its files:
// after every kill the folder loads, each chart file and autosave file is a
// whole version from before or after that save, a backup is the previous
// backup or a whole copy, and a stale ".new" is ignored and then replaced.
// Each run is a forked child with an engine of its own; the parent only
// looks at the folder.
namespace fs = std::filesystem;
namespace
{
// A temporary folder of plain host paths: the parent starts no file manager
// (and no thread) before it forks.
struct HostTemp
{
	std::string m_sPath;
	HostTemp()
	{
		std::string s = ( fs::temp_directory_path() / "trevalion-kill-XXXXXX" ).string();
		m_sPath = mkdtemp( &s[0] );
	}
	~HostTemp() { fs::remove_all( m_sPath ); }
};

std::string ReadHost( const fs::path &p )
{
	std::ifstream in( p, std::ios::binary );
	if( !in )
		return "<absent>";
	std::ostringstream out;
	out << in.rdbuf();
	return out.str();
}

// Every file of the folder but the ".new" ones a cut-short write leaves.
std::map<std::string, std::string> Snapshot( const fs::path &dir )
{
	std::map<std::string, std::string> m;
	for( const auto &e: fs::directory_iterator( dir ) )
		if( e.path().extension() != ".new" )
			m[e.path().filename().string()] = ReadHost( e.path() );
	return m;
}

bool HasNewFiles( const fs::path &dir )
{
	for( const auto &e: fs::directory_iterator( dir ) )
		if( e.path().extension() == ".new" )
			return true;
	return false;
}

void CopyFolder( const fs::path &from, const fs::path &to )
{
	fs::remove_all( to );
	fs::copy( from, to, fs::copy_options::recursive );
}

enum Action { SAVE, AUTOSAVE, AUTOSAVE_TO_NEW_FILE, QUIT, LOOP };

// Children cut at their write points side by side.
const int CHILDREN_AT_ONCE = 3;

int g_iKillAt = 0, g_iPoint = 0, g_fdOut = -1;

void Say( const std::string &s )
{
	if( g_fdOut != -1 && write( g_fdOut, s.data(), s.size() ) < 0 )
		_exit( 5 );
}

void KillAtPoint( const char *szPoint, const CStdString &sPath )
{
	if( ++g_iPoint != g_iKillAt )
		return;
	Say( ssprintf( "killed at %s %s\n", szPoint, sPath.c_str() ) );
	raise( SIGKILL );
}

// The number of taps of the Easy chart a song file holds; -1 when it does
// not read as a song with that chart.
int TapsInFile( const CStdString &sPath )
{
	Song song;
	if( !song.LoadFromJXFile( sPath ) )
		return -1;
	for( Steps *p: song.GetAllSteps() )
		if( p->GetDifficulty() == DIFFICULTY_EASY )
		{
			NoteData nd;
			p->GetNoteData( nd );
			return nd.GetNumTapNotes( 0, MAX_NOTE_ROW );
		}
	return -1;
}

// The child: the song folder opened in the editor, a tap toggled at beat 1,
// then the action, with the write points counted (and the one numbered
// iKillAt killing the process).
[[noreturn]] void Child( Action action, const std::string &sFolder, const std::string &sTemp, int iKillAt, int fdOut )
{
	g_fdOut = fdOut;
	setenv( "TMPDIR", sTemp.c_str(), 1 );
	std::vector<std::string> asPrefs = { "EditorSaveOlds=1" };
	if( action != LOOP )
		asPrefs.push_back( "EditorSaveDWIs=1" );
	if( action == AUTOSAVE || action == AUTOSAVE_TO_NEW_FILE || action == LOOP )
		asPrefs.push_back( "EditorAutoSave=1" );
	if( action == AUTOSAVE_TO_NEW_FILE || action == LOOP )
		asPrefs.push_back( "EditorAutoSaveToNewFile=1" );
	EditorHarness *h = new EditorHarness( 2, {}, asPrefs );
	if( !h->LoadFolder( sFolder ) )
	{
		Say( "the folder does not load\n" );
		_exit( 3 );
	}
	h->Open( DIFFICULTY_EASY );
	if( h->Edit() == nullptr )
		_exit( 4 );
	if( action == LOOP )
	{
		for( const char *sz: { "song.jx", "song.jx.old", "song.jx.auto" } )
		{
			const CStdString sPath = "/Songs/Editor/Folder/" + CStdString( sz );
			if( IsAFile( sPath ) )
				Say( ssprintf( "taps %s %d\n", sz, TapsInFile( sPath ) ) );
		}
		Say( "ready\n" );
		// Killed from outside at some moment of this.
		for( int iFrame = 0;; ++iFrame )
		{
			if( iFrame % 10 == 0 )
			{
				h->SetBeat( 1 );
				h->Tap( '1' );
			}
			if( iFrame % 10 == 5 )
				h->Chord( { KB_LCTRL }, 's' );
			SCREENMAN->Update( 1.0f );
		}
	}
	h->SetBeat( 1 );
	h->Tap( '1' );
	g_iKillAt = iKillAt;
	SetFileWriteStepFn( KillAtPoint );
	switch( action )
	{
	case SAVE:
		h->Chord( { KB_LCTRL }, 's' );
		break;
	case AUTOSAVE:
	case AUTOSAVE_TO_NEW_FILE:
		h->Seconds( 62 );
		break;
	case QUIT:
		RequestQuit();
		SCREENMAN->SetNewScreen( "ScreenHarnessIdle" );
		h->Frames( 2 );
		break;
	default:
		break;
	}
	SetFileWriteStepFn( nullptr );
	Say( ssprintf( "points %d\n", g_iPoint ) );
	_exit( 0 );
}

struct ChildRun
{
	bool bKilled = false;
	int iExit = 0;
	std::string sOut;
};

// A child forked and not yet waited for.
struct StartedChild
{
	pid_t pid = -1;
	int fd = -1;
};

StartedChild StartChild( Action action, const std::string &sFolder, const std::string &sTemp, int iKillAt )
{
	int aPipe[2];
	EXPECT_EQ( pipe( aPipe ), 0 );
	fflush( nullptr );
	const pid_t pid = fork();
	if( pid == 0 )
	{
		close( aPipe[0] );
		Child( action, sFolder, sTemp, iKillAt, aPipe[1] );
	}
	close( aPipe[1] );
	return { pid, aPipe[0] };
}

// Reads what the child says until it ends; with iKillAfterReadyMS >= 0 the
// parent kills it that long after it says "ready".
ChildRun FinishChild( StartedChild c, int iKillAfterReadyMS = -1 )
{
	ChildRun r;
	char buf[4096];
	ssize_t n;
	while( ( n = read( c.fd, buf, sizeof( buf ) ) ) > 0 )
	{
		r.sOut.append( buf, n );
		if( iKillAfterReadyMS >= 0 && r.sOut.find( "ready\n" ) != std::string::npos )
		{
			usleep( iKillAfterReadyMS * 1000 );
			kill( c.pid, SIGKILL );
			iKillAfterReadyMS = -1;
		}
	}
	close( c.fd );
	int iStatus = 0;
	waitpid( c.pid, &iStatus, 0 );
	r.bKilled = WIFSIGNALED( iStatus ) && WTERMSIG( iStatus ) == SIGKILL;
	r.iExit = WIFEXITED( iStatus ) ? WEXITSTATUS( iStatus ) : -1;
	return r;
}

ChildRun RunChild( Action action, const std::string &sFolder, const std::string &sTemp, int iKillAt, int iKillAfterReadyMS = -1 )
{
	return FinishChild( StartChild( action, sFolder, sTemp, iKillAt ), iKillAfterReadyMS );
}

// (a) A kill at each write point of one kind of save, on a fresh copy each time.
void KillAtEveryPoint( Action action )
{
	HostTemp temp;
	const fs::path base = fs::path( temp.m_sPath ) / "base", work = fs::path( temp.m_sPath ) / "work";
	fs::copy( EditorHarness::DemoPath( "Sunrise Walk" ), base, fs::copy_options::recursive );
	fs::rename( base / "Sunrise Walk.jx", base / "song.jx" );
	const auto before = Snapshot( base );

	CopyFolder( base, work );
	const ChildRun whole = RunChild( action, work.string(), temp.m_sPath, 0 );
	ASSERT_EQ( whole.iExit, 0 ) << whole.sOut;
	const auto after = Snapshot( work );
	ASSERT_NE( before, after ) << "the action wrote nothing";
	const int iPoints = atoi( whole.sOut.c_str() + whole.sOut.find( "points " ) + 7 );
	ASSERT_GE( iPoints, 6 ) << whole.sOut;

	// The points are cut a few at a time, each in a copy of its own: the
	// children are separate processes, so they may run side by side.
	for( int iFirst = 1; iFirst <= iPoints; iFirst += CHILDREN_AT_ONCE )
	{
		const int iLast = std::min( iPoints, iFirst + CHILDREN_AT_ONCE - 1 );
		auto Work = [&]( int k ) { return fs::path( temp.m_sPath ) / ( "work" + std::to_string( k ) ); };
		std::map<int, StartedChild> started;
		for( int k = iFirst; k <= iLast; ++k )
		{
			CopyFolder( base, Work( k ) );
			started[k] = StartChild( action, Work( k ).string(), temp.m_sPath, k );
		}
		std::map<int, ChildRun> cuts;
		for( int k = iFirst; k <= iLast; ++k )
			cuts[k] = FinishChild( started[k] );
		for( int k = iFirst; k <= iLast; ++k )
		{
			const ChildRun &cut = cuts[k];
			ASSERT_TRUE( cut.bKilled ) << k << ": " << cut.sOut;
			const auto now = Snapshot( Work( k ) );
			std::set<std::string> names;
			for( const auto *m: { &before, &after, &now } )
				for( const auto &it: *m )
					names.insert( it.first );
			for( const std::string &sName: names )
			{
				auto Get = [&]( const std::map<std::string, std::string> &m ) { return m.count( sName ) ? m.at( sName ) : "<absent>"; };
				const std::string sNow = Get( now );
				EXPECT_TRUE( sNow == Get( before ) || sNow == Get( after ) ) << cut.sOut << sName << " is neither version";
			}
		}
		// The folder loads with whatever is left, and the next save of the
		// same kind replaces a stale ".new".
		for( int k = iFirst; k <= iLast; ++k )
			started[k] = StartChild( action, Work( k ).string(), temp.m_sPath, 0 );
		for( int k = iFirst; k <= iLast; ++k )
		{
			const ChildRun next = FinishChild( started[k] );
			EXPECT_EQ( next.iExit, 0 ) << cuts[k].sOut << next.sOut;
			EXPECT_FALSE( HasNewFiles( Work( k ) ) ) << cuts[k].sOut;
		}
	}
}

TEST( KillDuringSave, SaveCutAtEachWritePoint ) { KillAtEveryPoint( SAVE ); }
TEST( KillDuringSave, AutoSaveCutAtEachWritePoint ) { KillAtEveryPoint( AUTOSAVE ); }
TEST( KillDuringSave, AutoSaveToNewFileCutAtEachWritePoint ) { KillAtEveryPoint( AUTOSAVE_TO_NEW_FILE ); }
TEST( KillDuringSave, QuitWriteCutAtEachWritePoint ) { KillAtEveryPoint( QUIT ); }

// (b) The editor saving a long chart over and over, killed at random moments.
TEST( KillDuringSave, LongChartKilledAtRandomWhileSavingAndAutosaving )
{
	const char *szSeed = getenv( "KILL_DURING_SAVE_SEED" );
	const unsigned uSeed = szSeed ? (unsigned) atoi( szSeed ) : std::random_device()();
	std::cout << "seed " << uSeed << " (KILL_DURING_SAVE_SEED repeats it)" << std::endl;
	RecordProperty( "seed", (int) uSeed );
	std::mt19937 rng( uSeed );

	HostTemp temp;
	const fs::path dir = fs::path( temp.m_sPath ) / "Long";
	fs::create_directories( dir );
	fs::copy_file( EditorHarness::DemoPath( "Sunrise Walk" ) / "sunrise-walk.ogg", dir / "music.ogg" );
	std::string sJX = "#TITLE:Long;\n#MUSIC:music.ogg;\n#OFFSET:0;\n#BPMS:0=120;\n#NOTES:\n dance-single:\n long:\n Easy:\n 3:\n 0,0,0,0,0,0,0,0,0,0,0:\n";
	const int MEASURES = 4000;
	for( int m = 0; m < MEASURES; ++m )
		sJX += std::string( m ? ",\n" : "" ) + "0010\n0000\n0100\n0000\n";
	sJX += ";\n";
	std::ofstream( dir / "song.jx", std::ios::binary ) << sJX;
	// The tap toggled at beat 1 is there or not.
	const int iBase = 2 * MEASURES;

	// Each run first reads what the kill before it left: one run more than
	// there are kills to check.
	const int KILLS = 30;
	for( int i = 0; i <= KILLS; ++i )
	{
		const int iDelayMS = std::uniform_int_distribution<int>( 0, 1000 )( rng );
		const ChildRun r = RunChild( LOOP, dir.string(), temp.m_sPath, 0, iDelayMS );
		ASSERT_TRUE( r.bKilled ) << "run " << i << " ended by itself: " << r.sOut;
		ASSERT_NE( r.sOut.find( "ready\n" ), std::string::npos ) << "run " << i << ": " << r.sOut;
		std::istringstream in( r.sOut );
		for( std::string sWord, sFile; in >> sWord; )
			if( sWord == "taps" )
			{
				int iTaps;
				in >> sFile >> iTaps;
				EXPECT_TRUE( iTaps == iBase || iTaps == iBase + 1 ) << "run " << i << ": " << sFile << " has " << iTaps << " taps";
			}
	}
	// And a save after the last leaves no ".new".
	const ChildRun last = RunChild( SAVE, dir.string(), temp.m_sPath, 0 );
	EXPECT_EQ( last.iExit, 0 ) << last.sOut;
	EXPECT_FALSE( HasNewFiles( dir ) );
}
}
