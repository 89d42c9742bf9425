/*
 * Hands out fixed-size blocks per arena, taking a freed block of the right class first and
 * otherwise cutting the next one from the arena's current region. One lock guards the free lists
 * and the region pointers. Free must get the same size and arena as Allocate did, since a block
 * carries no header to tell them.
 */
#include "core/global.h"
#include "actors/ActorPool.h"
#include "core/HugePageAllocator.h"
#include <mutex>
#include <new>

namespace
{
const size_t BLOCK = 64;
const size_t CLASSES = ActorPool::MAX_BYTES / BLOCK + 1;
const size_t REGION = 8 * 1024 * 1024;

struct FreeBlock
{
	FreeBlock *pNext;
};

// Constant-initialised: actors may come and go before and after main.
std::mutex g_Lock;
FreeBlock *g_apFree[ActorPool::NUM_ARENAS][CLASSES];
char *g_pNext[ActorPool::NUM_ARENAS], *g_pEnd[ActorPool::NUM_ARENAS];
}

void *ActorPool::Allocate( size_t iBytes, Arena arena )
{
	if( iBytes == 0 || iBytes > MAX_BYTES )
		return ::operator new( iBytes );
	// Rounds up to whole blocks: 1 to 64 bytes give class 1, 65 gives class 2 and 4096 gives class
	// 64.
	const size_t iClass = ( iBytes + BLOCK - 1 ) / BLOCK;
	std::lock_guard<std::mutex> lock( g_Lock );
	FreeBlock *&pFree = g_apFree[arena][iClass];
	if( FreeBlock *p = pFree )
	{
		pFree = p->pNext;
		return p;
	}
	const size_t iSize = iClass * BLOCK;
	char *&pNext = g_pNext[arena], *&pEnd = g_pEnd[arena];
	if( pNext == nullptr || size_t( pEnd - pNext ) < iSize )
	{
		// The rest of the old region stays unused: less than the largest
		// block.
		pNext = static_cast<char *>( HugePages::Allocate( REGION ) );
		pEnd = pNext + REGION;
	}
	void *p = pNext;
	pNext += iSize;
	return p;
}

void ActorPool::Free( void *p, size_t iBytes, Arena arena ) noexcept
{
	if( p == nullptr )
		return;
	if( iBytes == 0 || iBytes > MAX_BYTES )
	{
		::operator delete( p );
		return;
	}
	const size_t iClass = ( iBytes + BLOCK - 1 ) / BLOCK;
	std::lock_guard<std::mutex> lock( g_Lock );
	FreeBlock *pBlock = static_cast<FreeBlock *>( p );
	pBlock->pNext = g_apFree[arena][iClass];
	g_apFree[arena][iClass] = pBlock;
}
