#ifndef NOTE_NODE_POOL_H
#define NOTE_NODE_POOL_H

// Fixed-size blocks for the nodes of one chart track: a chart is built and
// torn down note by note, and a block list beats the general heap at that
// while keeping a track's notes close together in memory. Blocks of another
// size go to the heap. Freed blocks are reused; the memory goes back when
// the pool goes. Not thread-safe: a pool belongs to one track.

#include <cstddef>
#include <vector>

class NoteNodePool
{
public:
	NoteNodePool() = default;
	NoteNodePool( const NoteNodePool & ) = delete;
	NoteNodePool &operator=( const NoteNodePool & ) = delete;
	~NoteNodePool();

	// A chart is read a node at a time: the block cases stay inline.
	void *Allocate( size_t iSize )
	{
		if( !IsBlockSize( iSize ) )
			return AllocateOther( iSize );
		if( m_pFree != nullptr )
		{
			FreeBlock *p = m_pFree;
			m_pFree = p->pNext;
			return p;
		}
		if( m_pNext == m_pEnd )
			AddChunk();
		void *p = m_pNext;
		m_pNext += m_iBlockSize;
		return p;
	}
	void Free( void *p, size_t iSize )
	{
		if( !IsBlockSize( iSize ) )
		{
			FreeOther( p );
			return;
		}
		FreeBlock *pBlock = (FreeBlock *) p;
		pBlock->pNext = m_pFree;
		m_pFree = pBlock;
	}

private:
	struct FreeBlock { FreeBlock *pNext; };
	// Sizes that round up to the block size (fixed by the first allocation).
	bool IsBlockSize( size_t iSize ) const { return iSize <= m_iBlockSize && iSize + alignof( std::max_align_t ) > m_iBlockSize; }
	void *AllocateOther( size_t iSize );
	static void FreeOther( void *p );
	void AddChunk();

	size_t m_iBlockSize = 0; // fixed by the first allocation
	FreeBlock *m_pFree = nullptr;
	char *m_pNext = nullptr, *m_pEnd = nullptr; // the unused tail of the last chunk
	size_t m_iNextChunkBlocks = 16;
	std::vector<void *> m_apChunks;
};

#endif
