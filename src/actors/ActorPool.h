#ifndef ACTOR_POOL_H
#define ACTOR_POOL_H

// Where actors live: blocks in classes of 64 bytes carved in order from
// large regions (marked for the kernel's huge pages), a freed block kept
// for the next actor of its class. A tree made at once then lies in the
// order it was made, an actor to a line boundary, a few pages for
// thousands of actors, not among the strings and arrays the actors own:
// walks over large trees read far fewer pages and lines. Blocks over 4 KiB
// (screens) come from the heap. Regions are kept for the process's life.

#include <cstddef>

class ActorPool
{
public:
	static void *Allocate( size_t iBytes );
	static void Free( void *p, size_t iBytes ) noexcept;
	// What the pool serves: blocks of this many bytes or fewer.
	static const size_t MAX_BYTES = 4096;
};

#endif
