// Device bytes through the drivers' own decoders: a MIDI byte stream through
// the parser the MIDI driver uses, and one HID pad report through the
// normaliser and the button table of the para or Pump driver.
#include "CoreTool.h"
#include "core/global.h"
#include "arch/InputHandler/InputHandler_Win32_Para.h"
#include "arch/InputHandler/InputHandler_Win32_Pump.h"
#include "archutils/HidRaw.h"
#include "archutils/MidiParser.h"
#include "core/RageUtil.h"
#include "input/DeviceInput.h"

#include <cctype>
#include <cstdio>

namespace
{
// Hex digits in any grouping ("90 3C 64", "903C64"); false on anything else
// or an odd count.
bool ParseHex( const std::vector<std::string> &args, size_t iFirst, std::vector<uint8_t> &aOut )
{
	std::string sDigits;
	for( size_t i = iFirst; i < args.size(); ++i )
		for( char c: args[i] )
		{
			if( c == ' ' || c == ',' )
				continue;
			if( !isxdigit( (unsigned char) c ) )
				return false;
			sDigits += c;
		}
	if( sDigits.size() % 2 != 0 )
		return false;
	for( size_t i = 0; i < sDigits.size(); i += 2 )
		aOut.push_back( uint8_t( strtoul( sDigits.substr( i, 2 ).c_str(), nullptr, 16 ) ) );
	return true;
}

CStdString HexText( const uint8_t *p, size_t iSize )
{
	CStdString s;
	for( size_t i = 0; i < iSize; ++i )
		s += ssprintf( i == 0 ? "%02X" : " %02X", p[i] );
	return s;
}

// What the MIDI driver does with one message: the theme globals it sets,
// and for a note on the first channel the button it presses or releases.
void PrintMidiMessage( const MidiMessage &m )
{
	const uint8_t aBytes[3] = { m.iStatus, m.iData1, m.iData2 };
	CStdString s = ssprintf( "%s: midi_type %d, midi_controlnum %d, midi_value %d",
		HexText( aBytes, 1 + MidiParser::DataBytes( m.iStatus ) ).c_str(), m.iStatus, m.iData1, m.iData2 );
	if( m.iStatus == 0x90 )
	{
		const int iButtons = GetNumDeviceButtons( DEVICE_MIDI );
		if( m.iData1 >= iButtons )
			s += ssprintf( ", Invalid button %d,%d", m.iData1, iButtons );
		else
			s += ssprintf( ", %s %s", m.iData2 != 0 ? "press" : "release", DeviceInput( DEVICE_MIDI, m.iData1 ).ToString().c_str() );
	}
	printf( "%s\n", s.c_str() );
}

int MidiParse( const std::vector<std::string> &args )
{
	const char *szUsage = "midi-parse HEX...";
	std::vector<uint8_t> aBytes;
	if( args.empty() || !ParseHex( args, 0, aBytes ) )
		return CoreToolUsage( szUsage );
	int iMessages = 0;
	MidiParser parser( [&]( const MidiMessage &m ) { PrintMidiMessage( m ); ++iMessages; } );
	parser.Feed( aBytes.data(), aBytes.size() );
	printf( "%d message%s\n", iMessages, iMessages == 1 ? "" : "s" );
	return 0;
}

int HidDecode( const std::vector<std::string> &args )
{
	const char *szUsage = "hid-decode para|pump [--numbered] HEX...";
	if( args.size() < 2 )
		return CoreToolUsage( szUsage );
	const InputHandler_HidPad::PadKind *pKind = nullptr;
	if( args[0] == "para" )
		pKind = &InputHandler_Win32_Para::Kind();
	else if( args[0] == "pump" )
		pKind = &InputHandler_Win32_Pump::Kind();
	else
		return CoreToolUsage( szUsage );
	size_t iFirst = 1;
	const bool bNumbered = args[1] == "--numbered";
	if( bNumbered )
		++iFirst;
	std::vector<uint8_t> aIn;
	if( iFirst >= args.size() || !ParseHex( args, iFirst, aIn ) || aIn.empty() )
		return CoreToolUsage( szUsage );

	uint8_t aReport[4];
	HidReport::Normalize( bNumbered, aIn.data(), aIn.size(), aReport, sizeof( aReport ) );
	const uint32_t iValue = HidReport::Value( aReport );
	printf( "report %s, value 0x%08X\n", HexText( aReport, sizeof( aReport ) ).c_str(), iValue );
	const std::vector<CStdString> asDown = InputHandler_HidPad::DecodeReport( *pKind, pKind->FirstDevice, iValue );
	printf( "%s down:%s\n", InputDeviceToString( pKind->FirstDevice ).c_str(), asDown.empty() ? " none" : ( " " + JoinStrings( ", ", asDown ) ).c_str() );
	return 0;
}

CoreToolCommand g_MidiParse( "midi-parse", "midi-parse HEX...  (the MIDI messages of a byte stream and what the MIDI driver does with each)", MidiParse );
CoreToolCommand g_HidDecode( "hid-decode", "hid-decode para|pump [--numbered] HEX...  (one pad report as read from hidraw, and the buttons it holds down)", HidDecode );
}
