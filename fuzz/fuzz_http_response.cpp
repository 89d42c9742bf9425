// An HTTP response in pieces into the package download, as a page: the
// first byte sets the piece size, the rest is the response; the connection
// closes at the end. Beyond not crashing: the transfer ends, the link lists
// stay parallel and start with "--Visit URL--".
#include "FuzzFiles.h"
#include "online/PackageDownload.h"

#define CHECK( cond ) do { if( !(cond) ) __builtin_trap(); } while(0)

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
	FuzzInitLog();
	if( iSize == 0 )
		return 0;
	const size_t iPiece = 1 + pData[0] * 4;
	PackageDownload d;
	for( size_t i = 1; i < iSize; i += iPiece )
		d.FeedForTest( std::string( (const char *) pData + i, std::min( iPiece, iSize - i ) ) );
	d.CloseForTest();
	CHECK( !d.IsDownloading() );
	CHECK( d.m_asLinkAddresses.size() == d.m_asLinkTitles.size() );
	CHECK( !d.m_asLinkTitles.empty() && d.m_asLinkTitles[0] == "--Visit URL--" );
	return 0;
}
