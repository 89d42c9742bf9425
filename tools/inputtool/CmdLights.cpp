// The lights manager run frame by frame, printing the lamps whenever they
// change, and the G15 display's pictures.
#include "CoreTool.h"
#include "InputToolGame.h"
#include "core/global.h"
#include "arch/Lights/LightsDriver_G15.h"
#include "charts/Game.h"
#include "config/PrefsManager.h"
#include "core/RageUtil.h"
#include "input/InputHooks.h"
#include "input/LightsDriver.h"
#include "input/LightsManager.h"
#include "input/LightsMapper.h"
#include "io/G15.h"
#include "themes/MessageManager.h"

#include <cxxabi.h>
#include <cstdio>
#include <typeinfo>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace
{
// "External" for a LightsDriver_External: the name the driver registered.
CStdString DriverName( const LightsDriver *p )
{
	int iStatus = 0;
	// typeid follows the object's real class, so a LightsDriver_G15 comes out as "G15". The
	// demangled text is allocated with malloc and belongs to the caller; on failure it is null,
	// the raw name is used instead, and free accepts the null.
	char *sz = abi::__cxa_demangle( typeid( *p ).name(), nullptr, nullptr, &iStatus );
	CStdString s = sz ? sz : typeid( *p ).name();
	free( sz );
	const CStdString sPrefix = "LightsDriver_";
	return BeginsWith( s, sPrefix ) ? s.substr( sPrefix.size() ) : s;
}

// Song time in seconds, set by the frame loop in Lights. The lights beat is computed from it in
// both modes, while the manager's own clock uses it only without "--realtime".
float g_fNow = 0;
float ToolClock() { return g_fNow; }

// "cabinet 01000000 P1 000000000 P2 000000000 coin 0", buttons in driver order.
CStdString StateLine( const LightsState &ls, int iButtons )
{
	CStdString s = "cabinet ";
	for( bool b: ls.m_bCabinetLamp )
		s += b ? '1' : '0';
	for( int c = 0; c < MAX_GAME_CONTROLLERS; ++c )
	{
		s += ssprintf( " P%d ", c + 1 );
		for( int b = 0; b < iButtons; ++b )
			s += ls.m_bButtonLamp[c][b] ? '1' : '0';
	}
	s += ls.m_bCoinCounterCoil ? " coin 1" : " coin 0";
	return s;
}

int Lights( const std::vector<std::string> &args )
{
	const char *szUsage = "lights [--drivers LIST] [--game NAME] [--mode NAME] [--seconds N] [--joined 1|2|12] "
		"[--coins N] [--blink LAMP SECONDS] [--bpm N] [--realtime]";
	std::string sDrivers, sGame = "dance", sMode = "Joining", sJoined, sBlink;
	float fSeconds = 5, fBlink = 0, fBPM = 120;
	int iCoins = 0;
	bool bRealtime = false;
	for( size_t i = 0; i < args.size(); ++i )
	{
		// Options with one value share this test. "--blink" takes a lamp and a time and so looks
		// two places ahead.
		const bool bHasValue = i + 1 < args.size();
		if( args[i] == "--drivers" && bHasValue ) sDrivers = args[++i];
		else if( args[i] == "--game" && bHasValue ) sGame = args[++i];
		else if( args[i] == "--mode" && bHasValue ) sMode = args[++i];
		else if( args[i] == "--seconds" && bHasValue ) fSeconds = float( atof( args[++i].c_str() ) );
		else if( args[i] == "--joined" && bHasValue ) sJoined = args[++i];
		else if( args[i] == "--coins" && bHasValue ) iCoins = atoi( args[++i].c_str() );
		else if( args[i] == "--blink" && i + 2 < args.size() ) { sBlink = args[++i]; fBlink = float( atof( args[++i].c_str() ) ); }
		else if( args[i] == "--bpm" && bHasValue ) fBPM = float( atof( args[++i].c_str() ) );
		else if( args[i] == "--realtime" ) bRealtime = true;
		else return CoreToolUsage( szUsage );
	}
	// Mode and lamp names are checked before the game is started, so a misspelt one ends the
	// command early.
	const LightsMode mode = LightsModeFromName( sMode );
	if( mode == LIGHTSMODE_INVALID )
	{
		fprintf( stderr, "unknown lights mode \"%s\"\n", sMode.c_str() );
		return 1;
	}
	// LIGHT_INVALID doubles as "no blinking asked for" further down. A name that was given must
	// therefore land inside the lamp range, or the option would be dropped in silence.
	const CabinetLight blink = sBlink.empty() ? LIGHT_INVALID : CabinetLight( CabinetLightFromName( sBlink ) );
	if( !sBlink.empty() && ( blink < 0 || blink >= NUM_CABINET_LIGHTS ) )
	{
		fprintf( stderr, "unknown cabinet lamp \"%s\"\n", sBlink.c_str() );
		return 1;
	}
	if( !StartToolGame( sGame ) )
		return 1;
	// The digits become side numbers counted from 0, so "12" joins sides 0 and 1.
	for( char c: sJoined )
		SetToolSideJoined( c - '1', true );
	// The lights beat of music at that tempo from the first frame on, as
	// the game state would give it.
	const float fBeatsPerSecond = fBPM / 60;
	// At 120 beats a minute this is 2 beats a second, so 1.5 seconds in the beat is 3. The tempo
	// is copied into the function, but g_fNow is read anew at each call.
	INPUTHOOKS().GetLightsBeat = [fBeatsPerSecond] { return g_fNow * fBeatsPerSecond; };

	PREFSMAN = new PrefsManager;
	MessageManager messages;
	// Without --realtime the frames follow each other at once on a clock of
	// their own; the lamps are the same, only sooner.
	if( !bRealtime )
		LightsManager::SetClock( ToolClock );
	LIGHTSMAN = new LightsManager( sDrivers );
	for( LightsDriver *p: LIGHTSMAN->GetDrivers() )
		printf( "driver %s\n", DriverName( p ).c_str() );
	LIGHTSMAN->SetLightsMode( mode );
	for( int i = 0; i < iCoins; ++i )
		LIGHTSMAN->PulseCoinCounter();
	if( blink != LIGHT_INVALID )
		LIGHTSMAN->BlinkCabinetLight( blink, fBlink );

	const Game *pGame = ToolGame();
	// A frame of no length at time 0, whose lamps are not printed.
	LIGHTSMAN->Update( 0 );
	// Lists the position of each button in the drivers' order, so that a reader can match the
	// digits in the lamp lines to button names.
	CStdString sOrder = "order";
	for( int b = 0; b < pGame->m_iButtonsPerController; ++b )
		sOrder += ssprintf( " %s=%d", pGame->GetButtonName( b ).c_str(), LIGHTSMAN->GetDriverOrderPosition( b ) );
	printf( "%s\n", sOrder.c_str() );

	const float fFrame = 1.f / 60;
	// Adding a half rounds to the nearest frame: 2.01 seconds make 120.6 frames, which become 121
	// and not 120.
	const int iFrames = int( fSeconds * 60 + 0.5f );
	CStdString sLast;
	for( int i = 1; i <= iFrames; ++i )
	{
		if( bRealtime )
			usleep( 1000000 / 60 );
		// Worked out from the frame number instead of summed, so rounding errors do not build up:
		// frame 90 is at 1.5 seconds. With "--realtime" the sleep only sets the pace, and the
		// printed times still come from here.
		g_fNow = i * fFrame;
		LIGHTSMAN->Update( fFrame );
		// sLast starts out empty, so the first frame is printed whatever its lamps are. After that
		// a line appears only when some lamp differs from the frame before.
		const CStdString sLine = StateLine( LIGHTSMAN->GetState(), pGame->m_iButtonsPerController );
		if( sLine != sLast )
			printf( "%.3f %s\n", g_fNow, sLine.c_str() );
		fflush( stdout );
		sLast = sLine;
	}
	// The manager goes first, while the clock, the beat function and the preferences it was run
	// with are still in place.
	SAFE_DELETE( LIGHTSMAN );
	LightsManager::SetClock( nullptr );
	INPUTHOOKS().GetLightsBeat = nullptr;
	SAFE_DELETE( PREFSMAN );
	return 0;
}

// Connected runs of set pixels, each as its rows, columns and count.
void PrintRegions( std::vector<uint8_t> pic )
{
	// Finds each region with a flood fill. pic is the caller's picture copied, because the fill
	// erases the pixels it reaches, and that is how it knows where it has been.
	int iTotal = 0;
	for( int r0 = 0; r0 < G15::HEIGHT; ++r0 )
		for( int c0 = 0; c0 < G15::WIDTH; ++c0 )
		{
			if( !pic[r0 * G15::WIDTH + c0] )
				continue;
			// Index 0 holds the lowest and index 1 the highest row or column so far, both starting
			// at the first pixel found.
			int iRows[2] = { r0, r0 }, iCols[2] = { c0, c0 }, iCount = 0;
			std::vector<int> stack( 1, r0 * G15::WIDTH + c0 );
			pic[stack[0]] = 0;
			while( !stack.empty() )
			{
				const int p = stack.back();
				stack.pop_back();
				const int r = p / G15::WIDTH, c = p % G15::WIDTH;
				++iCount;
				iRows[0] = std::min( iRows[0], r ); iRows[1] = std::max( iRows[1], r );
				iCols[0] = std::min( iCols[0], c ); iCols[1] = std::max( iCols[1], c );
				// Only the four direct neighbours count, so pixels that touch at a corner belong
				// to separate regions. The column limits below keep the right edge of one row from
				// joining the left edge of the next.
				const int aNext[4][2] = { { r - 1, c }, { r + 1, c }, { r, c - 1 }, { r, c + 1 } };
				for( const auto &n: aNext )
					if( n[0] >= 0 && n[0] < G15::HEIGHT && n[1] >= 0 && n[1] < G15::WIDTH && pic[n[0] * G15::WIDTH + n[1]] )
					{
						// Erased when pushed, not when popped. Otherwise a pixel with two
						// neighbours in the region could be pushed twice and counted twice.
						pic[n[0] * G15::WIDTH + n[1]] = 0;
						stack.push_back( n[0] * G15::WIDTH + n[1] );
					}
			}
			printf( "region rows %d-%d columns %d-%d: %d pixels\n", iRows[0], iRows[1], iCols[0], iCols[1], iCount );
			iTotal += iCount;
		}
	printf( "%d pixels\n", iTotal );
}

int G15Cmd( const std::vector<std::string> &args )
{
	const char *szUsage = "g15 WORD [--xor WORD] | g15 --pixel ROW COLUMN";
	std::vector<uint8_t> pic( G15::WIDTH * G15::HEIGHT, 0 );
	// This form is tested first because it has three arguments, like the "--xor" form. It packs a
	// picture with a single pixel set and prints the bytes that are not zero, which shows where
	// that pixel ends up in the packed data.
	if( args.size() == 3 && args[0] == "--pixel" )
	{
		const int r = atoi( args[1].c_str() ), c = atoi( args[2].c_str() );
		if( r < 0 || r >= G15::HEIGHT || c < 0 || c >= G15::WIDTH )
			return CoreToolUsage( szUsage );
		pic[r * G15::WIDTH + c] = 1;
		uint8_t lcd[G15::PACKED_SIZE];
		G15::Pack( pic.data(), lcd );
		for( int i = 0; i < G15::PACKED_SIZE; ++i )
			if( lcd[i] != 0 )
				printf( "byte %d = 0x%02X\n", i, lcd[i] );
		return 0;
	}
	if( args.size() != 1 && !( args.size() == 3 && args[1] == "--xor" ) )
		return CoreToolUsage( szUsage );
	// Base 0 accepts decimal, 0x and octal, so 16, 0x10 and 020 are the same word. Only the low 16
	// bits are kept: 0x10001 draws the same picture as 1.
	LightsDriver_G15::DrawPicture( uint16_t( strtoul( args[0].c_str(), nullptr, 0 ) ), pic.data() );
	if( args.size() == 3 )
	{
		// Leaves just the pixels in which the two pictures differ. "g15 1 --xor 0" thus shows what
		// setting the lowest bit changes, and a word combined with itself gives an empty picture.
		std::vector<uint8_t> other( pic.size() );
		LightsDriver_G15::DrawPicture( uint16_t( strtoul( args[2].c_str(), nullptr, 0 ) ), other.data() );
		for( size_t i = 0; i < pic.size(); ++i )
			pic[i] ^= other[i];
	}
	for( int r = 0; r < G15::HEIGHT; ++r )
	{
		for( int c = 0; c < G15::WIDTH; ++c )
			putchar( pic[r * G15::WIDTH + c] ? '#' : '.' );
		putchar( '\n' );
	}
	PrintRegions( pic );
	return 0;
}

CoreToolCommand g_Lights( "lights", "lights [--drivers LIST] [--game NAME] [--mode NAME] [--seconds N] [--joined 1|2|12] [--coins N] [--blink LAMP SECONDS] [--bpm N] [--realtime]  (the lamps at each change; the lights beat at N beats a minute, 120)", Lights );
CoreToolCommand g_G15( "g15", "g15 WORD [--xor WORD] | g15 --pixel ROW COLUMN  (the G15 picture of a lamp word, and where a pixel is sent)", G15Cmd );
}
