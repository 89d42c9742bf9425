#ifndef ACTOR_POOL_H
#define ACTOR_POOL_H

// Where actors live: blocks in classes of 64 bytes carved in order from
// large regions (marked for the kernel's huge pages), a freed block kept
// for the next actor of its class. A tree made at once then lies in the
// order it was made, an actor to a line boundary, a few pages for
// thousands of actors, not among the strings and arrays the actors own:
// walks over large trees read far fewer pages and lines. Blocks over 4 KiB
// (screens, long texts' glyph arrays) come from the heap. Regions are kept
// for the process's life.

#include "core/Sanitizers.h"
#include <cstddef>
#include <new>

class ActorPool
{
public:
	// Each arena has regions of its own: ACTORS for the actors and what
	// every update reads beside them, GLYPHS for the larger arrays only
	// the renderer reads, which would otherwise spread the actors apart.
	enum Arena { ACTORS, GLYPHS, NUM_ARENAS };
	static void *Allocate( size_t iBytes, Arena arena = ACTORS );
	static void Free( void *p, size_t iBytes, Arena arena = ACTORS ) noexcept;
	// What the pool serves: blocks of this many bytes or fewer, aligned to
	// 64 bytes.
	static const size_t MAX_BYTES = 4096;
	// Whether actors come from the pool: sanitizer builds keep the heap's
	// own checks on every block.
#if defined( TREVALION_ASAN ) || defined( TREVALION_TSAN )
	static const bool IN_USE = false;
#else
	static const bool IN_USE = true;
#endif
};

// For the arrays an actor keeps in the pool: in the ACTORS arena what it
// reads beside itself (its tween queue, a text's glyph textures), made with
// the actor and lying next to it; in another arena what would spread the
// actors apart.
template<class T, ActorPool::Arena ARENA = ActorPool::ACTORS>
struct ActorPoolAllocator
{
	static_assert( alignof( T ) <= 64, "the pool aligns to 64 bytes" );
	typedef T value_type;
	ActorPoolAllocator() noexcept {}
	template<class U>
	struct rebind { typedef ActorPoolAllocator<U, ARENA> other; };
	template<class U>
	ActorPoolAllocator( const ActorPoolAllocator<U, ARENA> & ) noexcept {}
	T *allocate( size_t n )
	{
		if( n > size_t( -1 ) / sizeof( T ) )
			throw std::bad_alloc();
		const size_t iBytes = n * sizeof( T );
		if( ActorPool::IN_USE && iBytes <= ActorPool::MAX_BYTES )
			return static_cast<T *>( ActorPool::Allocate( iBytes, ARENA ) );
		return static_cast<T *>( ::operator new( iBytes, std::align_val_t( alignof( T ) ) ) );
	}
	void deallocate( T *p, size_t n ) noexcept
	{
		const size_t iBytes = n * sizeof( T );
		if( ActorPool::IN_USE && iBytes <= ActorPool::MAX_BYTES )
			ActorPool::Free( p, iBytes, ARENA );
		else
			::operator delete( p, std::align_val_t( alignof( T ) ) );
	}
	template<class U>
	bool operator==( const ActorPoolAllocator<U, ARENA> & ) const noexcept { return true; }
	template<class U>
	bool operator!=( const ActorPoolAllocator<U, ARENA> & ) const noexcept { return false; }
};

#endif
