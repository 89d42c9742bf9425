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
FreeBlock *g_apFree[CLASSES];
char *g_pNext = nullptr, *g_pEnd = nullptr;
}

void *ActorPool::Allocate( size_t iBytes )
{
	if( iBytes == 0 || iBytes > MAX_BYTES )
		return ::operator new( iBytes );
	const size_t iClass = ( iBytes + BLOCK - 1 ) / BLOCK;
	std::lock_guard<std::mutex> lock( g_Lock );
	if( FreeBlock *p = g_apFree[iClass] )
	{
		g_apFree[iClass] = p->pNext;
		return p;
	}
	const size_t iSize = iClass * BLOCK;
	if( g_pNext == nullptr || size_t( g_pEnd - g_pNext ) < iSize )
	{
		// The rest of the old region stays unused: under a block's worth.
		g_pNext = static_cast<char *>( HugePages::Allocate( REGION ) );
		g_pEnd = g_pNext + REGION;
	}
	void *p = g_pNext;
	g_pNext += iSize;
	return p;
}

void ActorPool::Free( void *p, size_t iBytes ) noexcept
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
	pBlock->pNext = g_apFree[iClass];
	g_apFree[iClass] = pBlock;
}
