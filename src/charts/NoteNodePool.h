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

	void *Allocate( size_t iSize );
	void Free( void *p, size_t iSize );

private:
	struct FreeBlock { FreeBlock *pNext; };
	void AddChunk();

	size_t m_iBlockSize = 0; // fixed by the first allocation
	FreeBlock *m_pFree = nullptr;
	char *m_pNext = nullptr, *m_pEnd = nullptr; // the unused tail of the last chunk
	size_t m_iNextChunkBlocks = 16;
	std::vector<void *> m_apChunks;
};

#endif
