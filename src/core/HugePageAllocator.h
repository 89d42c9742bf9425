#ifndef HUGE_PAGE_ALLOCATOR_H
#define HUGE_PAGE_ALLOCATOR_H

// For large arrays made afresh and filled at once (a music wheel's record
// lists: tens of MB for a large library). Fresh memory arrives a 4 KiB page
// per fault, tens of thousands of faults for such arrays; blocks of 2 MiB
// and more are mapped on their own, aligned, and marked for the kernel's
// transparent huge pages where it offers them (a fault per 2 MiB). A few
// freed blocks (64 MiB at most) stay mapped for the next block of their
// size. Smaller blocks come from the heap.

#include <cstddef>
#include <new>

namespace HugePages
{
// Blocks of this size and more are mapped on their own.
const size_t BLOCK_BYTES = 2 * 1024 * 1024;
void *Allocate( size_t iBytes );
void Free( void *p, size_t iBytes ) noexcept;
}

template<class T>
struct HugePageAllocator
{
	typedef T value_type;
	HugePageAllocator() noexcept {}
	template<class U>
	HugePageAllocator( const HugePageAllocator<U> & ) noexcept {}
	T *allocate( size_t n )
	{
		if( n > size_t( -1 ) / sizeof( T ) )
			throw std::bad_alloc();
		return static_cast<T *>( HugePages::Allocate( n * sizeof( T ) ) );
	}
	void deallocate( T *p, size_t n ) noexcept { HugePages::Free( p, n * sizeof( T ) ); }
	template<class U>
	bool operator==( const HugePageAllocator<U> & ) const noexcept { return true; }
	template<class U>
	bool operator!=( const HugePageAllocator<U> & ) const noexcept { return false; }
};

#endif
