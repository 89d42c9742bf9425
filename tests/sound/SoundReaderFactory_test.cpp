/*
 * Checks how OpenFile picks a reader for a file: the format its extension names is tried first,
 * then the others, until one takes the data or one recognises its format but fails. The fixture
 * makes a WAV and an Ogg file once, and the tests write those bytes, or damaged and wrapped ones,
 * under various names. The reader that opened is told by its type or sample rate, and the order of
 * attempts is read back from the log, so each attempt needs a fresh LogCapture.
 */
#include "core/global.h"
#include "sound/RageSoundReader_FileReader.h"
#include "sound/RageSoundReader_Vorbisfile.h"
#include "SoundTestUtil.h"
#include <gtest/gtest.h>
#include <memory>

using namespace SoundTest;

namespace
{
class SoundReaderFactory: public ::testing::Test
{
protected:
	static void SetUpTestSuite()
	{
		s_pDir = new TestDir;
		// Mono at 22050 Hz, unlike the 44100 Hz tune, so that Open can recognise this file by its
		// sample rate alone.
		s_sWav = MakeWav16( 22050, 1, Sine( 2205, 1, 0.01 ) );
		ASSERT_TRUE( MakeTune( *s_pDir, "tune.wav", 0.5 ) );
		ASSERT_TRUE( EncodeOgg( *s_pDir, "tune.wav", "tune.ogg" ) );
		s_sOgg = s_pDir->ReadFile( "tune.ogg" );
	}
	static void TearDownTestSuite() { delete s_pDir; }

	// Opens the bytes under the name; the reader's class name, "" when none opened.
	std::string Open( const std::string &sName, const std::string &sBytes, CStdString &sError )
	{
		m_Dir.WriteFile( sName, sBytes );
		std::unique_ptr<SoundReader> p( SoundReader_FileReader::OpenFile( m_Dir.VPath( sName ), sError ) );
		if( !p )
			return "";
		if( dynamic_cast<RageSoundReader_Vorbisfile *>( p.get() ) )
			return "ogg";
		// Anything that is neither Vorbis nor at 22050 Hz is "other"; the wrapped MP3 below ends
		// up here.
		return p->GetSampleRate() == 22050 ? "wav" : "other";
	}

	static TestDir *s_pDir;
	static std::string s_sWav, s_sOgg;
	TestDir m_Dir;
};
TestDir *SoundReaderFactory::s_pDir;
std::string SoundReaderFactory::s_sWav, SoundReaderFactory::s_sOgg;

// Positions of the "Format %s failed" lines in the order tried.
std::string FormatsTried( const std::string &sLog )
{
	// Collects the three letters after each "Format ", which is 7 characters long, so two failures
	// give "mp3 ogg " with a space at the end. The format that succeeds leaves no such line and
	// doesn't appear.
	std::string sRet;
	for( size_t i = sLog.find( "Format " ); i != std::string::npos; i = sLog.find( "Format ", i + 1 ) )
		sRet += sLog.substr( i + 7, 3 ) + " ";
	return sRet;
}
}

TEST_F( SoundReaderFactory, TriesTheExtensionFirstThenTheRestInOrder )
{
	struct Case { const char *szName; bool bOgg; const char *szTried; const char *szReallyAs; };
	// An upper-case extension counts like a lower-case one, and a dot in a folder's name isn't an
	// extension: otherwise "dir.ogg/file" would try ogg first. The warning is expected whenever
	// the first format tried wasn't the right one.
	const Case aCases[] = {
		{ "plain.wav", false, "", nullptr },
		{ "upper.WAV", false, "", nullptr },
		{ "noext", false, "mp3 ogg ", "wav" },
		{ "a.MP3", false, "mp3 ogg ", "wav" },
		{ "a.flac", false, "mp3 ogg ", "wav" },
		{ "dir.ogg/file", false, "mp3 ogg ", "wav" },
		// Vorbis data behind a .wav name: wav, then mp3, then ogg; wav is not tried twice.
		{ "x.wav", true, "wav mp3 ", "ogg" },
	};
	for( const Case &c : aCases )
	{
		LogCapture log;
		CStdString sError;
		EXPECT_EQ( Open( c.szName, c.bOgg ? s_sOgg : s_sWav, sError ), c.bOgg ? "ogg" : "wav" ) << c.szName << ": " << sError;
		const std::string sLog = log.Text();
		EXPECT_EQ( FormatsTried( sLog ), c.szTried ) << c.szName;
		const bool bWarned = sLog.find( "\" is really " ) != std::string::npos;
		EXPECT_EQ( bWarned, c.szReallyAs != nullptr ) << c.szName;
		if( c.szReallyAs )
		{
			EXPECT_NE( sLog.find( "File \"" + std::string( m_Dir.VPath( c.szName ) ) + "\" is really " + c.szReallyAs ), std::string::npos ) << sLog;
		}
	}
}

TEST_F( SoundReaderFactory, MissingFileGivesTheFilesErrorAndTriesNothing )
{
	LogCapture log;
	CStdString sError;
	SoundReader *p = SoundReader_FileReader::OpenFile( m_Dir.VPath( "missing.ogg" ), sError );
	EXPECT_EQ( p, nullptr );
	EXPECT_FALSE( sError.empty() );
	EXPECT_EQ( FormatsTried( log.Text() ), "" );
}

TEST_F( SoundReaderFactory, DataNoReaderTakes )
{
	LogCapture log;
	CStdString sError;
	EXPECT_EQ( Open( "x.ogg", "This is plainly a text file.\n", sError ), "" );
	EXPECT_EQ( sError, "Unknown file format" );
	const std::string sLog = log.Text();
	// All three formats were tried, the named one first, and the caller gets the general error
	// instead of that of any single reader.
	EXPECT_EQ( FormatsTried( sLog ), "ogg mp3 wav " );
	EXPECT_NE( sLog.find( "Format ogg failed: ov_open failed (Not Vorbis data)" ), std::string::npos ) << sLog;
	EXPECT_NE( sLog.find( "Format wav failed: Not a WAV file" ), std::string::npos );
}

TEST_F( SoundReaderFactory, ReaderThatKnowsItsFormatButFailsEndsTheSearch )
{
	// The Vorbis identification header survives, the comment and setup
	// headers do not.
	std::string sBad = s_sOgg;
	// The comment header begins with the byte 3 and "vorbis". Overwriting from there leaves the
	// identification header in front of it whole, so the data is still recognised as Vorbis.
	const size_t iComment = sBad.find( "\x03vorbis" );
	ASSERT_NE( iComment, std::string::npos );
	for( size_t i = iComment; i < iComment + 400; ++i )
		sBad[i] = 0x55;

	LogCapture log;
	CStdString sError;
	EXPECT_EQ( Open( "broken.ogg", sBad, sError ), "" );
	EXPECT_EQ( sError.find( "ov_open failed (" ), 0u ) << sError;
	// "Not Vorbis data" is the answer that lets the search go on to other formats. Any other
	// failure ends it, so mp3 and wav must not show up in the log.
	EXPECT_NE( sError, "ov_open failed (Not Vorbis data)" );
	EXPECT_EQ( FormatsTried( log.Text() ), "ogg " );
}

TEST_F( SoundReaderFactory, WaveWrappedMp3GoesToTheMp3Reader )
{
	ASSERT_TRUE( EncodeMP3( *s_pDir, "tune.wav", "tune.mp3" ) );
	const std::string sMP3 = s_pDir->ReadFile( "tune.mp3" );
	// Format tag 85 marks the contents of a WAVE file as MP3, so the file is a proper RIFF file
	// without PCM samples.
	const std::string sFile = Riff( Chunk( "fmt ", FmtBody( 85, 2, 44100, 0, 1 ) ) + Chunk( "data", sMP3 ) );

	LogCapture log;
	CStdString sError;
	EXPECT_EQ( Open( "wrapped.wav", sFile, sError ), "other" ) << sError;
	const std::string sLog = log.Text();
	// The WAV reader turns the file down with an empty message, so nothing stands between the
	// colon and the line's end.
	EXPECT_NE( sLog.find( "Format wav failed: \n" ), std::string::npos ) << sLog;
	EXPECT_NE( sLog.find( "is really mp3" ), std::string::npos );
}
