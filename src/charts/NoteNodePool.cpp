/*
 * Slow paths of the pool: sets the block size, adds chunks, passes other sizes to the heap and
 * releases whole chunks at the end.
 */
#include "core/global.h"
#include "charts/NoteNodePool.h"
#include <algorithm>
#include <new>

static const size_t MAX_CHUNK_BLOCKS = 1024;

NoteNodePool::~NoteNodePool()
{
	for( void *p : m_apChunks )
		::operator delete( p );
}

void NoteNodePool::AddChunk()
{
	void *p = ::operator new( m_iBlockSize * m_iNextChunkBlocks );
	m_apChunks.push_back( p );
	m_pNext = (char *) p;
	m_pEnd = m_pNext + m_iBlockSize * m_iNextChunkBlocks;
	m_iNextChunkBlocks = std::min( m_iNextChunkBlocks * 2, MAX_CHUNK_BLOCKS );
}

void *NoteNodePool::AllocateOther( size_t iSize )
{
	if( m_iBlockSize == 0 )
	{
		// Whole multiples of the largest alignment, so every block is aligned.
		const size_t iAlign = alignof( std::max_align_t );
		// With 16-byte alignment a 40-byte request gives 48-byte blocks. The minimum leaves room
		// for the free-list link kept in a freed block.
		m_iBlockSize = std::max( (iSize + iAlign - 1) / iAlign * iAlign, sizeof( FreeBlock ) );
		return Allocate( iSize );
	}
	return ::operator new( iSize );
}

void NoteNodePool::FreeOther( void *p )
{
	::operator delete( p );
}
