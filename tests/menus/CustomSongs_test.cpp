#include "core/global.h"
#include "SelectMusicTestSupport.h"
#include "FailingFileDriver.h"
#include "core/RageUtil.h"
#include "files/RageFile.h"
#include "files/RageFileDriverTimeout.h"
#include "files/RageFileManager.h"
#include "gamestate/ProfileManager.h"
#include "input/MemoryCardManager.h"
#include "menus/CustomSongFiles.h"
#include "songs/SongManager.h"
#include <gtest/gtest.h>
#include <chrono>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace
{
// A chart of iSeconds (60 BPM, the last step at that beat).
std::string Chart( const std::string &sTitle, int iSeconds, const std::string &sMusic )
{
	std::string s = "#TITLE:" + sTitle + ";\n#MUSIC:" + sMusic + ";\n#OFFSET:0;\n#BPMS:0=60;\n"
		"#NOTES:\n     dance-single:\n     card:\n     Medium:\n     5:\n     0,0,0,0,0:\n";
	for( int iMeasure = 0; iMeasure <= iSeconds / 4; ++iMeasure )
	{
		for( int iRow = 0; iRow < 4; ++iRow )
			s += iMeasure * 4 + iRow == iSeconds || iMeasure + iRow == 0 ? "1000\n" : "0000\n";
		s += iMeasure * 4 + 4 > iSeconds ? ";\n" : ",\n";
	}
	return s;
}

// A WAV of about that many bytes (22050 Hz, 8-bit mono silence).
std::string Wav( size_t iBytes )
{
	const uint32_t iData = iBytes > 44 ? uint32_t( iBytes - 44 ) : 4;
	auto U32 = []( uint32_t v ) { return std::string{ char( v ), char( v >> 8 ), char( v >> 16 ), char( v >> 24 ) }; };
	std::string s = "RIFF" + U32( 36 + iData ) + "WAVEfmt " + U32( 16 ) + std::string( "\x01\x00\x01\x00", 4 ) +
		U32( 22050 ) + U32( 22050 ) + std::string( "\x01\x00\x08\x00", 4 ) + "data" + U32( iData );
	return s + std::string( iData, char( 0x80 ) );
}

}

class CustomSongs: public ::testing::Test
{
protected:
	TestDir m_Card;
	std::unique_ptr<MenuHarness> m_h;
	const std::string SONGS = "Halcyra/Songs/";

	void AddSong( const std::string &sFolder, int iSeconds, const std::string &sMusic, const std::string &sBytes )
	{
		m_Card.WriteFile( SONGS + sFolder + "/" + sFolder + ".jx", Chart( sFolder, iSeconds, sMusic ) );
		if( !sBytes.empty() )
			m_Card.WriteFile( SONGS + sFolder + "/" + sMusic, sBytes );
	}
	// The engine with player 1's card in, its profile and songs loaded by
	// the game state as the players are finalized (the card mounted only
	// meanwhile), and the music choice shown.
	void Start( const std::vector<std::string> &asPrefs = {}, const std::vector<std::string> &asMetrics = {} )
	{
		m_Card.WriteFile( "Halcyra/Editable.ini", "[Editable]\nDisplayName=CARD\n" );
		std::vector<std::string> asAll = { "MemoryCardOsMountPointP1=" + m_Card.HostPath(), "SongEdits=1", "AutogenSteps=0" };
		asAll.insert( asAll.end(), asPrefs.begin(), asPrefs.end() );
		m_h.reset( new MenuHarness( Metrics( asMetrics ), asAll ) );
		ASSERT_TRUE( WaitForCard() );
		GAMESTATE->JoinPlayer( PLAYER_1 );
		GAMESTATE->m_MasterPlayerNumber = PLAYER_1;
		GAMESTATE->m_PlayMode = PLAY_MODE_REGULAR;
		GAMESTATE->m_pCurStyle.Set( StyleNamed( "single" ) );
		GAMESTATE->PlayersFinalized();
		ASSERT_TRUE( PROFILEMAN->ProfileWasLoadedFromMemoryCard( PLAYER_1 ) );
		EXPECT_FALSE( MEMCARDMAN->IsMounted( PLAYER_1 ) );
		m_h->Show( "ScreenSelectMusic" );
		ASSERT_NE( Screen(), nullptr );
	}
	bool WaitForCard()
	{
		for( int i = 0; i < 500; ++i )
		{
			MEMCARDMAN->Update();
			if( MEMCARDMAN->GetCardState( PLAYER_1 ) == MEMORY_CARD_STATE_READY )
				return true;
			std::this_thread::sleep_for( std::chrono::milliseconds( 10 ) );
		}
		return false;
	}
	ScreenSelectMusic *Screen() { return m_h->TopAs<ScreenSelectMusic>(); }
	Song *Find( const std::string &sTitle )
	{
		for( Song *p: SONGMAN->GetAllSongs() )
			if( p->IsCustomSong() && p->m_sMainTitle == sTitle )
				return p;
		return nullptr;
	}
	// Selects the card song and presses Start; true when it was chosen.
	// bHeldDuringCopy: buttons held now count only once the copy runs (a
	// held Select would take the Start press itself).
	bool Choose( const std::string &sTitle, bool bHeldDuringCopy = false )
	{
		Song *p = Find( sTitle );
		EXPECT_NE( p, nullptr ) << sTitle;
		if( p == nullptr || !Screen()->GetWheel().SelectSong( p ) )
			return false;
		m_h->Frames( 2 );
		if( bHeldDuringCopy )
			static_cast<::Screen *>( Screen() )->MenuStart( PLAYER_1 );
		else
			m_h->Press( PLAYER_1, MENU_BUTTON_START );
		return Screen()->IsChoiceMade();
	}
	std::string Message() { return SCREENMAN->GetCurrentSystemMessage(); }
};

// A minute-long song with a sizeable ogg: the card is mounted for the check
// and the copy and unmounted after; the copy in memory is the card's file.
TEST_F( CustomSongs, CopiedIntoMemoryAndChosen )
{
	int iExit = -1;
	RunCommand( "sox -n -r 44100 -c 2 " + ShellQuote( m_Card.HostPath() + "/ogg.ogg" ) + " synth 60 whitenoise vol 0.5 2>&1", &iExit );
	ASSERT_EQ( iExit, 0 ) << "sox";
	const std::string sOgg = m_Card.ReadFile( "ogg.ogg" );
	ASSERT_GT( sOgg.size(), 500000u );
	AddSong( "Minute", 60, "music.ogg", sOgg );
	Start();
	LogCapture log;
	EXPECT_TRUE( Choose( "Minute" ) ) << Message();
	EXPECT_FALSE( MEMCARDMAN->IsMounted( PLAYER_1 ) );
	CStdString sCopy;
	ASSERT_TRUE( GetFileContents( "/@mem/music.ogg", sCopy ) );
	EXPECT_TRUE( sCopy == sOgg );
	EXPECT_EQ( Find( "Minute" )->m_sMusicPlayPath, "/@mem/music.ogg" );
	EXPECT_TRUE( log.Has( "ScreenSelectMusic::ValidateCustomSong()" ) );
	EXPECT_TRUE( log.Has( "/Minute/music.ogg -> /@mem/music.ogg in " ) ) << log.Text();
	EXPECT_GE( ScreenSelectMusic::GetCustomProgressRedraws(), 1 );
}

// A chart exactly as long as the limit passes.
TEST_F( CustomSongs, ExactLengthPasses )
{
	AddSong( "At120", 120, "m.wav", Wav( 4000 ) );
	Start( { "CustomMaxSeconds=120" } );
	EXPECT_TRUE( Choose( "At120" ) ) << Message();
}

// One second too long, or too big, stays on the screen with the reason;
// with the size limit off the big one passes.
TEST_F( CustomSongs, LengthAndSizeLimits )
{
	AddSong( "At121", 121, "m.wav", Wav( 4000 ) );
	AddSong( "Big", 10, "m.wav", Wav( 1572864 ) );
	Start( { "CustomMaxSeconds=120", "CustomMaxSizeMB=1" } );
	EXPECT_FALSE( Choose( "At121" ) );
	EXPECT_EQ( Message(), "This file is 121 seconds long.\nThe maximum play length is 120 seconds." );
	EXPECT_EQ( m_h->Top(), "ScreenSelectMusic" );
	EXPECT_FALSE( Choose( "Big" ) );
	EXPECT_EQ( Message(), "This song is too big.\nThe maximum size is 1 MB." );
	EXPECT_FALSE( MEMCARDMAN->IsMounted( PLAYER_1 ) );
	PREFSMAN->m_iCustomMaxSizeMB.Set( 0 );
	EXPECT_TRUE( Choose( "Big" ) ) << Message();
}

// Card songs switched off; the card pulled before Start.
TEST_F( CustomSongs, DisabledOrCardPulled )
{
	AddSong( "Short", 10, "m.wav", Wav( 4000 ) );
	Start();
	PREFSMAN->m_bSongEdits.Set( false );
	EXPECT_FALSE( Choose( "Short" ) );
	EXPECT_EQ( Message(), "" );
	PREFSMAN->m_bSongEdits.Set( true );

	fs::remove_all( m_Card.HostPath() );
	// The card thread polls every tenth of a second, and a loaded machine
	// may hold it up: up to ten seconds.
	for( int i = 0; i < 1000 && MEMCARDMAN->GetCardState( PLAYER_1 ) == MEMORY_CARD_STATE_READY; ++i )
	{
		MEMCARDMAN->Update();
		std::this_thread::sleep_for( std::chrono::milliseconds( 10 ) );
	}
	ASSERT_NE( MEMCARDMAN->GetCardState( PLAYER_1 ), MEMORY_CARD_STATE_READY ) << "the card manager never saw the card go";
	EXPECT_FALSE( Choose( "Short" ) );
	EXPECT_EQ( Message(), "Error accessing USB drive." );
}

// Names from the card's chart: music that leaves the card, or whose last
// three characters are not an extension, is refused before anything is
// read or written.
TEST_F( CustomSongs, NamesStayOnTheCardAndInMemory )
{
	TestDir outside;
	outside.WriteFile( "secret.wav", Wav( 4000 ) );
	AddSong( "Link", 10, "m.wav", "" );
	fs::create_symlink( outside.HostPath( "secret.wav" ), m_Card.HostPath( SONGS + "Link/m.wav" ) );
	AddSong( "Slash", 10, "b/ab", "" );
	m_Card.WriteFile( SONGS + "Slash/b/ab", Wav( 4000 ) );
	Start();
	// The card serves no link out of it: the song has no music at all.
	EXPECT_EQ( Find( "Link" ), nullptr );
	EXPECT_FALSE( Choose( "Slash" ) );
	EXPECT_NE( Message().find( "Error loading song: " ), std::string::npos ) << Message();
	std::vector<CStdString> asMem;
	GetDirListing( "/@mem/*", asMem );
	EXPECT_TRUE( asMem.empty() ) << asMem[0];
}

// A tiny music file copies without dividing by zero.
TEST_F( CustomSongs, TinyMusicCopies )
{
	AddSong( "Tiny", 10, "m.wav", Wav( 48 ) );
	Start();
	EXPECT_TRUE( Choose( "Tiny" ) ) << Message();
}

// A card whose reads fail part-way: the copy's own error is shown.
TEST_F( CustomSongs, FailingReadsShowTheCopyError )
{
	AddSong( "Flaky", 10, "m.wav", Wav( 4000 ) );
	Start();
	// The same file again, in front of the card, from a driver whose reads
	// fail after 40000 bytes a file.
	FILEMAN->Mount( "failwrite", "", "/@mc1/Halcyra/Songs/Flaky" );
	{
		RageFile f;
		ASSERT_TRUE( f.Open( "/@mc1/Halcyra/Songs/Flaky/m.wav", RageFile::WRITE ) );
		f.Write( Wav( 200000 ) );
	}
	FailingFileDriver::SetReadBudget( 40000 );
	EXPECT_FALSE( Choose( "Flaky" ) );
	FailingFileDriver::SetReadBudget( -1 );
	EXPECT_NE( Message().find( "Copying error: " ), std::string::npos ) << Message();
	EXPECT_EQ( m_h->Top(), "ScreenSelectMusic" );
}

// Holding Select (or Left and Right) during the copy cancels it.
TEST_F( CustomSongs, HeldSelectCancels )
{
	AddSong( "Short", 10, "m.wav", Wav( 400000 ) );
	Start();
	for( bool bLeftRight: { false, true } )
	{
		LogCapture log;
		if( bLeftRight )
		{
			m_h->Hold( PLAYER_1, MENU_BUTTON_LEFT, true );
			m_h->Hold( PLAYER_1, MENU_BUTTON_RIGHT, true );
		}
		else
			m_h->Hold( PLAYER_1, MENU_BUTTON_SELECT, true );
		m_h->Frames( 10 );
		INPUTFILTER->Update( 0 );
		ASSERT_TRUE( INPUTMAPPER->IsBeingPressed( MenuInput( PLAYER_1, bLeftRight ? MENU_BUTTON_LEFT : MENU_BUTTON_SELECT ) ) );
		EXPECT_FALSE( Choose( "Short", true ) );
		EXPECT_TRUE( log.Has( "Custom song load interrupted." ) );
		EXPECT_EQ( Message(), "Copying error: Cancelled by user." );
		EXPECT_EQ( m_h->Top(), "ScreenSelectMusic" );
		EXPECT_EQ( RageFileDriverTimeout::GetTimeout(), -1 );
		m_h->Hold( PLAYER_1, MENU_BUTTON_SELECT, false );
		m_h->Hold( PLAYER_1, MENU_BUTTON_LEFT, false );
		m_h->Hold( PLAYER_1, MENU_BUTTON_RIGHT, false );
		m_h->Frames( 30 );
	}
}

// However fast the copy reports, the text is drawn at most six times a
// second of the program clock.
TEST_F( CustomSongs, ProgressRedrawsAtMostSixTimesASecond )
{
	AddSong( "Short", 10, "m.wav", Wav( 4000 ) );
	Start();
	const int iBefore = ScreenSelectMusic::GetCustomProgressRedraws();
	for( int i = 0; i < 100; ++i )
	{
		MenuHarness::Clock() += 10000;
		Screen()->ReportCustomCopyProgress( i, 100 );
	}
	const int iRedraws = ScreenSelectMusic::GetCustomProgressRedraws() - iBefore;
	EXPECT_GE( iRedraws, 5 );
	EXPECT_LE( iRedraws, 7 );
	MenuHarness::Clock() += 200000;
	Screen()->ReportCustomCopyProgress( 0, 0 );
	EXPECT_NE( SCREENMAN->GetCurrentOverlayMessage().find( "\n100%\n" ), std::string::npos );
}

// With the menu timer all but out there is no time for a copy: a random
// song is picked instead.
TEST_F( CustomSongs, MenuTimerOutPicksARandomSong )
{
	AddSong( "Short", 10, "m.wav", Wav( 4000 ) );
	Start( { "MenuTimer=1" }, { "ScreenSelectMusic::TimerSeconds=2" } );
	LogCapture log;
	Screen()->GetWheel().SelectSong( Find( "Short" ) );
	m_h->Frames( 2 );
	ASSERT_LT( Screen()->GetMenuTimer()->GetSeconds(), 1 );
	m_h->Press( PLAYER_1, MENU_BUTTON_START );
	m_h->Frames( 600 );
	EXPECT_FALSE( log.Has( "ScreenSelectMusic::ValidateCustomSong()" ) );
	ASSERT_NE( GAMESTATE->m_pCurSong.Get(), nullptr );
	EXPECT_FALSE( GAMESTATE->m_pCurSong.Get()->IsCustomSong() );
	EXPECT_EQ( m_h->Top(), "SNext" );
}

// A course of card songs: each entry's music gets its own in-memory file
// and the theme's fallback background; the first failing entry stops the
// course with its reason.
TEST_F( CustomSongs, CourseEntriesCopiedInOrder )
{
	AddSong( "One", 10, "m.wav", Wav( 4000 ) );
	AddSong( "Two", 10, "m.ogg", Wav( 5000 ) );
	AddSong( "Long", 200, "m.wav", Wav( 4000 ) );
	Start( { "CustomMaxSeconds=120" } );
	Course course;
	for( const char *sz: { "One", "Two" } )
	{
		CourseEntry e;
		e.m_pSong = Find( sz );
		ASSERT_NE( e.m_pSong, nullptr ) << sz;
		e.m_pSong->m_sBackgroundFile = "bg.png";
		course.m_vEntries.push_back( e );
	}
	EXPECT_TRUE( Screen()->PrepareCourseCustomSongs( course ) ) << Message();
	EXPECT_EQ( Find( "One" )->m_sMusicPlayPath, "/@mem/crsmusic1.wav" );
	EXPECT_EQ( Find( "Two" )->m_sMusicPlayPath, "/@mem/crsmusic2.ogg" );
	EXPECT_EQ( Find( "Two" )->m_sBackgroundFile, "" );
	CStdString sCopy;
	ASSERT_TRUE( GetFileContents( "/@mem/crsmusic2.ogg", sCopy ) );
	EXPECT_EQ( sCopy.size(), 5000u );

	course.m_vEntries[1].m_pSong = Find( "Long" );
	EXPECT_FALSE( Screen()->PrepareCourseCustomSongs( course ) );
	EXPECT_EQ( Message(), "This file is 200 seconds long.\nThe maximum play length is 120 seconds." );
	EXPECT_FALSE( MEMCARDMAN->IsMounted( PLAYER_1 ) );
	EXPECT_FALSE( Screen()->IsChoiceMade() );
}

// The name checks alone.
TEST( CustomSongFiles, Names )
{
	const struct { const char *szPath; bool bOK; } paths[] = {
		{ "/@mc1/Halcyra/Songs/A/m.ogg", true }, { "/@mc1/../etc/passwd", false }, { "/@mc1/a/./b", false },
		{ "/@mc1//x", false }, { "/@mc2/x.ogg", false }, { "/@mc1/", false }, { "/@mc1/a\\..\\b", false } };
	for( const auto &p: paths )
		EXPECT_EQ( CustomSongFiles::IsUnderMountPoint( "/@mc1/", p.szPath ), p.bOK ) << p.szPath;
	const struct { const char *szFile; const char *szExt; } exts[] = {
		{ "song.ogg", ".ogg" }, { "SONG.MP3", ".MP3" }, { "b/ab", nullptr }, { "a.o/g", nullptr }, { "ogg", nullptr }, { "x.og ", nullptr } };
	for( const auto &e: exts )
	{
		CStdString sExt;
		EXPECT_EQ( CustomSongFiles::MusicExtension( e.szFile, sExt ), e.szExt != nullptr ) << e.szFile;
		if( e.szExt )
			EXPECT_EQ( sExt, e.szExt );
	}
	CStdString sOut;
	EXPECT_TRUE( CustomSongFiles::MemoryPath( "crsmusic2", ".ogg", sOut ) );
	EXPECT_EQ( sOut, "/@mem/crsmusic2.ogg" );
	EXPECT_FALSE( CustomSongFiles::MemoryPath( "../x", ".ogg", sOut ) );
	EXPECT_FALSE( CustomSongFiles::MemoryPath( "music", "./..", sOut ) );
}
