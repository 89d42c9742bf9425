#include "core/HugePageAllocator.h"
#include "core/Sanitizers.h"
#include <cstdint>
#include <sys/mman.h>
#ifdef TREVALION_ASAN
#include <sanitizer/lsan_interface.h>
#endif

namespace
{
const size_t HUGE_PAGE = HugePages::BLOCK_BYTES;

size_t RoundUp( size_t iBytes )
{
	return ( iBytes + HUGE_PAGE - 1 ) & ~( HUGE_PAGE - 1 );
}
}

void *HugePages::Allocate( size_t iBytes )
{
	if( iBytes < HUGE_PAGE )
		return ::operator new( iBytes );
	const size_t iSize = RoundUp( iBytes );
	if( iSize < iBytes || iSize + HUGE_PAGE < iSize )
		throw std::bad_alloc();
	// Mapped a huge page larger, then trimmed to an aligned block: a huge
	// page can back only an aligned 2 MiB range.
	void *pMap = mmap( nullptr, iSize + HUGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0 );
	if( pMap == MAP_FAILED )
		throw std::bad_alloc();
	const uintptr_t iMap = (uintptr_t) pMap;
	const uintptr_t iStart = ( iMap + HUGE_PAGE - 1 ) & ~( (uintptr_t) HUGE_PAGE - 1 );
	if( iStart > iMap )
		munmap( pMap, iStart - iMap );
	const size_t iTail = ( iMap + iSize + HUGE_PAGE ) - ( iStart + iSize );
	if( iTail > 0 )
		munmap( (void *) ( iStart + iSize ), iTail );
#ifdef MADV_HUGEPAGE
	// Only advice: without huge pages the block is faulted as usual.
	madvise( (void *) iStart, iSize, MADV_HUGEPAGE );
#endif
#ifdef TREVALION_ASAN
	// The leak checker scans only the heap and the program's own memory:
	// what a mapped block alone points to (a wheel record's command) would
	// read as leaked.
	__lsan_register_root_region( (void *) iStart, iSize );
#endif
	return (void *) iStart;
}

void HugePages::Free( void *p, size_t iBytes ) noexcept
{
	if( p == nullptr )
		return;
	if( iBytes < HUGE_PAGE )
	{
		::operator delete( p );
		return;
	}
#ifdef TREVALION_ASAN
	__lsan_unregister_root_region( p, RoundUp( iBytes ) );
#endif
	munmap( p, RoundUp( iBytes ) );
}
