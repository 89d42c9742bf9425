// A MIDI device's byte stream through the MIDI driver's parser, whole and
// again split at a point the input picks. Beyond not crashing: every message
// has a status byte and 7-bit data, a data byte the status does not take is
// 0, and splitting the stream changes nothing.
#include "core/global.h"
#include "archutils/MidiParser.h"

#include <cstdint>
#include <vector>

#define CHECK( cond ) do { if( !(cond) ) __builtin_trap(); } while(0)

namespace
{
std::vector<MidiMessage> Parse( const uint8_t *p, size_t iSize, size_t iSplit )
{
	std::vector<MidiMessage> v;
	MidiParser parser( [&]( const MidiMessage &m ) { v.push_back( m ); } );
	parser.Feed( p, iSplit );
	parser.Feed( p + iSplit, iSize - iSplit );
	return v;
}
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
	if( iSize == 0 )
		return 0;
	const size_t iSplit = pData[0] % iSize;
	const uint8_t *p = pData + 1;
	const size_t n = iSize - 1;
	const std::vector<MidiMessage> whole = Parse( p, n, 0 );
	const std::vector<MidiMessage> split = Parse( p, n, std::min( iSplit, n ) );
	CHECK( whole.size() == split.size() );
	for( size_t i = 0; i < whole.size(); ++i )
	{
		const MidiMessage &m = whole[i];
		CHECK( m.iStatus >= 0x80 && m.iStatus != 0xF0 && m.iStatus != 0xF7 );
		CHECK( m.iData1 < 0x80 && m.iData2 < 0x80 );
		const int iData = MidiParser::DataBytes( m.iStatus );
		CHECK( iData >= 1 || m.iData1 == 0 );
		CHECK( iData >= 2 || m.iData2 == 0 );
		CHECK( m.iStatus == split[i].iStatus && m.iData1 == split[i].iData1 && m.iData2 == split[i].iData2 );
	}
	return 0;
}
