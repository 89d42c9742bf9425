// A HID pad's report descriptor and reports through the hidraw layer's
// normaliser and the para and Pump drivers' decoders. Beyond not crashing:
// a normalised report keeps its block size, an unnumbered one starts with
// report ID 0, bytes a short read did not fill read as released (0xFF), and
// a decoded button is one whose bit is low.
#include "core/global.h"
#include "arch/InputHandler/InputHandler_Win32_Para.h"
#include "arch/InputHandler/InputHandler_Win32_Pump.h"
#include "archutils/HidRaw.h"

#include <cstdint>
#include <cstring>
#include <vector>

#define CHECK( cond ) do { if( !(cond) ) __builtin_trap(); } while(0)

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
	if( iSize < 2 )
		return 0;
	// Byte 0: descriptor length; then the descriptor; the rest are reports,
	// each a length byte (a read's size) and its bytes.
	const size_t iDesc = std::min<size_t>( pData[0], iSize - 1 );
	const uint8_t *pDesc = pData + 1;
	const bool bNumbered = HidReport::DescriptorHasReportIDs( pDesc, iDesc );
	size_t i = 1 + iDesc;
	const InputHandler_HidPad::PadKind *apKinds[2] = { &InputHandler_Win32_Para::Kind(), &InputHandler_Win32_Pump::Kind() };
	while( i < iSize )
	{
		const size_t iRead = std::min<size_t>( pData[i] % 16, iSize - i - 1 );
		const uint8_t *pIn = pData + i + 1;
		i += 1 + iRead;
		for( size_t iBlock: { size_t( 4 ), size_t( 8 ) } )
		{
			std::vector<uint8_t> aOut( iBlock + 1, 0xA5 ); // one guard byte
			HidReport::Normalize( bNumbered, pIn, iRead, aOut.data(), iBlock );
			CHECK( aOut[iBlock] == 0xA5 );
			const size_t iFirst = bNumbered ? 0 : 1;
			if( !bNumbered )
				CHECK( aOut[0] == 0 );
			for( size_t j = iFirst; j < iBlock; ++j )
				CHECK( aOut[j] == ( j - iFirst < iRead ? pIn[j - iFirst] : 0xFF ) );
			const uint32_t iValue = HidReport::Value( aOut.data() );
			for( const InputHandler_HidPad::PadKind *pKind: apKinds )
			{
				const std::vector<CStdString> asDown = InputHandler_HidPad::DecodeReport( *pKind, pKind->FirstDevice, iValue );
				int iLow = 0;
				for( int b = 0; b < pKind->iNumButtons; ++b )
					iLow += ( iValue & pKind->pButtons[b].iMask ) == 0;
				CHECK( int( asDown.size() ) == iLow );
			}
		}
	}
	return 0;
}
