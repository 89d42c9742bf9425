#include "core/HugePageAllocator.h"
#include "core/Sanitizers.h"
#include <cstdint>
#include <mutex>
#include <sys/mman.h>
#ifdef TREVALION_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace
{
const size_t HUGE_PAGE = HugePages::BLOCK_BYTES;

size_t RoundUp( size_t iBytes )
{
	return ( iBytes + HUGE_PAGE - 1 ) & ~( HUGE_PAGE - 1 );
}

// A few blocks freed lately, kept mapped for a block of the same size:
// what is made afresh again and again (a long chart read again, a wheel's
// lists after each Load) then costs no fresh, zeroed pages, as freed heap
// memory does not. Bounded: at most CACHE_BYTES stay held.
const size_t CACHE_BYTES = 64 * 1024 * 1024;
const int CACHE_SLOTS = 16;
struct CachedBlock
{
	void *p;
	size_t iSize;
};
std::mutex g_CacheLock;
CachedBlock g_aCache[CACHE_SLOTS];
int g_iCached = 0;
size_t g_iCachedBytes = 0;

void *TakeCached( size_t iSize )
{
	std::lock_guard<std::mutex> lock( g_CacheLock );
	for( int i = g_iCached - 1; i >= 0; --i )
	{
		if( g_aCache[i].iSize != iSize )
			continue;
		void *p = g_aCache[i].p;
		g_aCache[i] = g_aCache[--g_iCached];
		g_iCachedBytes -= iSize;
#ifdef TREVALION_ASAN
		__asan_unpoison_memory_region( p, iSize );
#endif
		return p;
	}
	return nullptr;
}

bool KeepCached( void *p, size_t iSize )
{
	std::lock_guard<std::mutex> lock( g_CacheLock );
	if( g_iCached == CACHE_SLOTS || g_iCachedBytes + iSize > CACHE_BYTES )
		return false;
	g_aCache[g_iCached++] = { p, iSize };
	g_iCachedBytes += iSize;
#ifdef TREVALION_ASAN
	// A use of the block after its free is still reported.
	__asan_poison_memory_region( p, iSize );
#endif
	return true;
}

void RegisterBlock( void *p, size_t iSize )
{
#ifdef TREVALION_ASAN
	// The leak checker scans only the heap and the program's own memory:
	// what a mapped block alone points to (a wheel record's command) would
	// read as leaked.
	__lsan_register_root_region( p, iSize );
#else
	(void) p;
	(void) iSize;
#endif
}
}

void *HugePages::Allocate( size_t iBytes )
{
	if( iBytes < HUGE_PAGE )
		return ::operator new( iBytes );
	const size_t iSize = RoundUp( iBytes );
	if( iSize < iBytes || iSize + HUGE_PAGE < iSize )
		throw std::bad_alloc();
	if( void *p = TakeCached( iSize ) )
	{
		RegisterBlock( p, iSize );
		return p;
	}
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
	RegisterBlock( (void *) iStart, iSize );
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
	const size_t iSize = RoundUp( iBytes );
#ifdef TREVALION_ASAN
	__lsan_unregister_root_region( p, iSize );
#endif
	if( !KeepCached( p, iSize ) )
		munmap( p, iSize );
}
