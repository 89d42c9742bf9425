// gametool background, foreground and lyrics over a fixture song folder: a
// 120 BPM song with a second of silence for music, notes from beat 4 to 68,
// with the engine's random animation folders next to it.

#include "core/global.h"
#include "TestSupport.h"
#include <gtest/gtest.h>

namespace
{
struct BackgroundToolTest: testing::Test
{
	TestDir m_Root;

	BackgroundToolTest()
	{
		for( const char *s: { "a", "b", "c" } )
			m_Root.WriteFile( std::string( "BGAnimations/" ) + s + "/default.xml", "<Actor/>" );
		// Beat 4 is measure 1, beat 68 measure 17.
		std::string sNotes;
		for( int m = 0; m <= 17; ++m )
			sNotes += std::string( m == 1 || m == 17 ? "1000\n" : "0000\n" ) + "0000\n0000\n0000\n" + ( m < 17 ? ",\n" : ";\n" );
		m_sNotes = sNotes;
		WriteSong( "" );
		// One second of 8-bit mono silence: songs without music are not loaded.
		std::string sWav = "RIFF" + Le32( 36 + 8000 ) + "WAVEfmt " + Le32( 16 ) + std::string( "\x01\x00\x01\x00", 4 ) +
			Le32( 8000 ) + Le32( 8000 ) + std::string( "\x01\x00\x08\x00", 4 ) + "data" + Le32( 8000 ) + std::string( 8000, '\x80' );
		m_Root.WriteFile( "Songs/g/t/m.wav", sWav );
	}
	std::string m_sNotes;
	static std::string Le32( uint32_t i )
	{
		return { char( i & 0xFF ), char( ( i >> 8 ) & 0xFF ), char( ( i >> 16 ) & 0xFF ), char( i >> 24 ) };
	}

	void WriteSong( const std::string &sTags )
	{
		m_Root.WriteFile( "Songs/g/t/t.jx", "#TITLE:t;\n#MUSIC:m.wav;\n#OFFSET:0;\n#BPMS:0=120;\n" + sTags +
			"#NOTES:dance-single:x:Easy:1:0,0,0,0,0,0,0,0,0,0,0:\n" + m_sNotes );
	}
	std::string Run( const std::string &sArgs )
	{
		int iExit = -1;
		const std::string s = RunTool( "gametool", sArgs.substr( 0, sArgs.find( ' ' ) ) + " --root " + ShellQuote( m_Root.HostPath( "" ) ) +
			" " + ShellQuote( m_Root.HostPath( "Songs/g/t" ) ) + sArgs.substr( sArgs.find( ' ' ) ), &iExit );
		EXPECT_EQ( iExit, 0 ) << sArgs << "\n" << s;
		return s;
	}
	static bool Has( const std::string &s, const std::string &sNeedle ) { return s.find( sNeedle ) != std::string::npos; }
};
}

TEST_F( BackgroundToolTest, BackgroundPrintsBothLayersAndWhatShowsWhen )
{
	std::string s = Run( "background --mode 0 --at 1" );
	EXPECT_TRUE( Has( s, "layer 0: 2 changes" ) ) << s;
	EXPECT_TRUE( Has( s, "beat -10000 file1 \"songbackground\"" ) ) << s;
	EXPECT_TRUE( Has( s, "layer 1: 0 changes" ) ) << s;
	EXPECT_TRUE( Has( s, "at 1 (beat 2):\n  layer 0: change 0 current \"songbackground\"" ) ) << s;

	// Random runs from the first beat every 16 beats, in the seeded order.
	s = Run( "background --mode 1 --seed 5 --at 9 --at 11 --at 1" );
	for( const char *sz: { "beat 4 file1", "beat 20 file1", "beat 36 file1", "beat 52 file1" } )
		EXPECT_TRUE( Has( s, sz ) ) << sz << "\n" << s;
	EXPECT_TRUE( Has( s, "at 9 (beat 18):\n  layer 0: change 1 current \"" ) ) << s;
	EXPECT_TRUE( Has( s, "at 11 (beat 22):\n  layer 0: change 2 current \"" ) ) << s;
	EXPECT_TRUE( Has( s, "at 1 (beat 2):\n  layer 0: change 0" ) ) << "a seek back\n" << s;

	// A missing file on layer 0 takes the still background, which then
	// does not change.
	WriteSong( "#BGCHANGES:8=nothere.png=1==;\n" );
	s = Run( "background --mode 0 --at 5" );
	EXPECT_TRUE( Has( s, "WARNING: Background missing: nothere.png" ) ) << s;
	EXPECT_TRUE( Has( s, "beat 8 file1 \"songbackground\"" ) ) << s;
	EXPECT_TRUE( Has( s, "bg didn't actually change.  Ignoring." ) ) << s;
}

TEST_F( BackgroundToolTest, ForegroundAndLyricsFollowTheMusic )
{
	m_Root.WriteFile( "Songs/g/t/fg.xml", "<Actor OnCommand='linear,2;x,100'/>" );
	m_Root.WriteFile( "Songs/g/t/t.lrc", "[00:05.00]one\n[00:06.50]two\n" );
	WriteSong( "#FGCHANGES:8=fg.xml=1==;\n#LYRICSPATH:t.lrc;\n" );
	std::string s = Run( "foreground --at 3 --at 5 --at 7" );
	EXPECT_TRUE( Has( s, "foreground: 1 animations" ) ) << s;
	EXPECT_TRUE( Has( s, "at 3 (beat 6):\n  foreground 0: beats 8 to 12, hidden" ) ) << s;
	EXPECT_TRUE( Has( s, "at 5 (beat 10):\n  foreground 0: beats 8 to 12, shown" ) ) << s;
	EXPECT_TRUE( Has( s, "at 7 (beat 14):\n  foreground 0: beats 8 to 12, hidden, finished" ) ) << s;

	s = Run( "lyrics --at 5 --at 7" );
	EXPECT_TRUE( Has( s, "lyrics: 2 lines\n  5 \"one\"\n  6.5 \"two\"" ) ) << s;
	EXPECT_TRUE( Has( s, "at 5 (beat 10):\n  next line 1\n  text \"one\"" ) ) << s;
	EXPECT_TRUE( Has( s, "at 7 (beat 14):\n  next line 2\n  text \"two\"" ) ) << s;
}
