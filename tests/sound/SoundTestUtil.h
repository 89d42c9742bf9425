#ifndef SOUND_TEST_UTIL_H
#define SOUND_TEST_UTIL_H

// Fixtures and helpers shared by the sound tests: WAV files built in memory,
// whole-stream reads, and the outside encoders and decoders.

#include "TestSupport.h"
#include "sound/RageSoundReader.h"
#include <cmath>
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <vector>

namespace SoundTest
{
inline std::string LE16( int v ) { return std::string{ char( v & 0xFF ), char( (v >> 8) & 0xFF ) }; }
inline std::string LE32( uint32_t v ) { return LE16( v & 0xFFFF ) + LE16( v >> 16 ); }
inline std::string Chunk( const std::string &sID, const std::string &sBody )
{
	std::string s = sID + LE32( (uint32_t) sBody.size() ) + sBody;
	if( sBody.size() % 2 )
		s += '\0';
	return s;
}
inline std::string FmtBody( int iTag, int iChannels, int iRate, int iBits, int iBlockAlign = 0 )
{
	if( iBlockAlign == 0 )
		iBlockAlign = iChannels * iBits / 8;
	return LE16( iTag ) + LE16( iChannels ) + LE32( iRate ) + LE32( iRate * iBlockAlign ) +
		LE16( iBlockAlign ) + LE16( iBits ) + LE16( 0 );
}
inline std::string Riff( const std::string &sChunks ) { return "RIFF" + LE32( (uint32_t) sChunks.size() + 4 ) + "WAVE" + sChunks; }

inline std::string PCM16( const std::vector<int16_t> &aSamples )
{
	return std::string( (const char *) aSamples.data(), aSamples.size() * sizeof(int16_t) );
}
inline std::string MakeWav16( int iRate, int iChannels, const std::vector<int16_t> &aSamples )
{
	return Riff( Chunk( "fmt ", FmtBody( 1, iChannels, iRate, 16 ) ) + Chunk( "data", PCM16( aSamples ) ) );
}
// iFrames frames of a sine (the same in every channel).
inline std::vector<int16_t> Sine( int iFrames, int iChannels, double fCyclesPerFrame, double fAmp = 10000 )
{
	std::vector<int16_t> a;
	for( int i = 0; i < iFrames; ++i )
		for( int c = 0; c < iChannels; ++c )
			a.push_back( (int16_t) std::lround( fAmp * std::sin( 2 * M_PI * fCyclesPerFrame * i ) ) );
	return a;
}

// Reads to the end in the given block size; -1 on error is a test failure.
inline std::vector<int16_t> ReadAll( SoundReader *pReader, unsigned iBlock = 4096, size_t iMaxSamples = SIZE_MAX )
{
	std::vector<int16_t> a;
	std::vector<char> buf( iBlock );
	while( a.size() < iMaxSamples )
	{
		const int iGot = pReader->Read( buf.data(), iBlock );
		if( iGot < 0 )
		{
			ADD_FAILURE() << "Read failed: " << pReader->GetError();
			break;
		}
		if( iGot == 0 )
			break;
		a.insert( a.end(), (const int16_t *) buf.data(), (const int16_t *) (buf.data() + iGot) );
	}
	return a;
}

inline int Shell( const std::string &sCommand ) { return std::system( (sCommand + " >/dev/null 2>&1").c_str() ); }

// Raw signed 16-bit samples of a file read back.
inline std::vector<int16_t> RawSamples( const std::string &sBytes )
{
	return std::vector<int16_t>( (const int16_t *) sBytes.data(), (const int16_t *) (sBytes.data() + sBytes.size() / 2 * 2) );
}

// A tune made by sox: two voices and a sweep, so every stretch differs.
inline bool MakeTune( const TestDir &dir, const std::string &sName, double fSeconds, int iChannels = 2, int iRate = 44100 )
{
	const std::string sLen = std::to_string( fSeconds );
	std::string sSynth = "synth " + sLen + " sine 220-1760 sine 330";
	if( iChannels == 1 )
		sSynth = "synth " + sLen + " sine 220-1760";
	return Shell( "sox -D -R -n -r " + std::to_string( iRate ) + " -c " + std::to_string( iChannels ) + " -b 16 " +
		ShellQuote( dir.HostPath( sName ) ) + " " + sSynth + " tremolo 3 60 vol 0.6" ) == 0;
}
inline bool EncodeMP3( const TestDir &dir, const std::string &sWav, const std::string &sMP3, const std::string &sOptions = "-b 128" )
{
	return Shell( "lame --quiet " + sOptions + " " + ShellQuote( dir.HostPath( sWav ) ) + " " + ShellQuote( dir.HostPath( sMP3 ) ) ) == 0;
}
inline bool EncodeOgg( const TestDir &dir, const std::string &sWav, const std::string &sOgg, const std::string &sOptions = "-q 4" )
{
	return Shell( "oggenc -Q " + sOptions + " -o " + ShellQuote( dir.HostPath( sOgg ) ) + " " + ShellQuote( dir.HostPath( sWav ) ) ) == 0;
}
// sox's own decode of a file, as 16-bit samples at the file's rate and channels.
inline std::vector<int16_t> SoxDecode( const TestDir &dir, const std::string &sFile )
{
	if( Shell( "sox -D -R " + ShellQuote( dir.HostPath( sFile ) ) + " -t raw -e signed -b 16 " + ShellQuote( dir.HostPath( sFile + ".raw" ) ) ) != 0 )
		return std::vector<int16_t>();
	return RawSamples( dir.ReadFile( sFile + ".raw" ) );
}
}

#endif
