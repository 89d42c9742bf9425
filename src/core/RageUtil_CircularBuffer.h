#ifndef RAGE_UTIL_CIRCULAR_BUFFER_H
#define RAGE_UTIL_CIRCULAR_BUFFER_H

// A fixed-capacity queue of plain elements for one writer thread and one
// reader thread, without a lock: each side copies first and then publishes
// its own index, and computes its space from a snapshot of both indices,
// which can only understate what is really there.

#include <algorithm>
#include <atomic>
#include <cstring>
#include <type_traits>

template<typename T>
class RingBuffer
{
	static_assert( std::is_trivially_copyable<T>::value, "RingBuffer holds plain elements only" );
public:
	RingBuffer( unsigned iCapacity = 0 ): m_pBuf( nullptr ), m_iSize( 0 ), m_iReadPos( 0 ), m_iWritePos( 0 )
	{
		reserve( iCapacity );
	}
	~RingBuffer() { delete [] m_pBuf; }
	RingBuffer( const RingBuffer & ) = delete;
	RingBuffer &operator=( const RingBuffer & ) = delete;

	// Not safe while the other side runs; any content is lost.
	void reserve( unsigned n )
	{
		delete [] m_pBuf;
		m_pBuf = nullptr;
		m_iReadPos = 0;
		m_iWritePos = 0;
		// One slot always stays free, so equal indices mean empty.
		m_iSize = n ? n + 1 : 0;
		if( m_iSize )
			m_pBuf = new T[m_iSize];
	}

	// Not safe while the other side runs.
	void clear()
	{
		m_iReadPos = 0;
		m_iWritePos = 0;
	}

	unsigned capacity() const { return m_iSize ? m_iSize - 1 : 0; }

	unsigned num_readable() const
	{
		const unsigned r = m_iReadPos.load( std::memory_order_acquire );
		const unsigned w = m_iWritePos.load( std::memory_order_acquire );
		if( r < w ) return w - r;
		if( r > w ) return m_iSize - r + w;
		return 0;
	}

	unsigned num_writable() const
	{
		if( m_iSize == 0 )
			return 0;
		const unsigned r = m_iReadPos.load( std::memory_order_acquire );
		const unsigned w = m_iWritePos.load( std::memory_order_acquire );
		return (r > w ? r - w : m_iSize - w + r) - 1;
	}

	// The free space as up to two contiguous pieces.
	void get_write_pointers( T *pPointers[2], unsigned piSizes[2] )
	{
		const unsigned r = m_iReadPos.load( std::memory_order_acquire );
		const unsigned w = m_iWritePos.load( std::memory_order_relaxed );
		Pieces( w, r, r <= w, pPointers, piSizes );
		if( m_iSize == 0 )
			return;
		// Keep the one slot that must stay free.
		if( piSizes[1] )
			--piSizes[1];
		else
			--piSizes[0];
	}

	// The stored data as up to two contiguous pieces.
	void get_read_pointers( T *pPointers[2], unsigned piSizes[2] )
	{
		const unsigned r = m_iReadPos.load( std::memory_order_relaxed );
		const unsigned w = m_iWritePos.load( std::memory_order_acquire );
		Pieces( r, w, r > w, pPointers, piSizes );
	}

	// Publish n elements filled in place through get_write_pointers, or
	// drop n elements used in place through get_read_pointers.
	void advance_write_pointer( unsigned n )
	{
		m_iWritePos.store( (m_iWritePos.load( std::memory_order_relaxed ) + n) % m_iSize, std::memory_order_release );
	}
	void advance_read_pointer( unsigned n )
	{
		m_iReadPos.store( (m_iReadPos.load( std::memory_order_relaxed ) + n) % m_iSize, std::memory_order_release );
	}

	bool write( const T *pData, unsigned n )
	{
		if( n > num_writable() )
			return false;
		if( n == 0 )
			return true;
		T *p[2];
		unsigned s[2];
		get_write_pointers( p, s );
		const unsigned iFirst = std::min( n, s[0] );
		memcpy( (void *) p[0], pData, iFirst * sizeof(T) );
		memcpy( (void *) p[1], pData + iFirst, (n - iFirst) * sizeof(T) );
		m_iWritePos.store( (m_iWritePos.load( std::memory_order_relaxed ) + n) % m_iSize, std::memory_order_release );
		return true;
	}

	bool read( T *pOut, unsigned n )
	{
		if( n > num_readable() )
			return false;
		if( n == 0 )
			return true;
		T *p[2];
		unsigned s[2];
		get_read_pointers( p, s );
		const unsigned iFirst = std::min( n, s[0] );
		memcpy( (void *) pOut, p[0], iFirst * sizeof(T) );
		memcpy( (void *) (pOut + iFirst), p[1], (n - iFirst) * sizeof(T) );
		// Consumed slots are marked so stale data is recognisable.
		memset( (void *) p[0], 0xFF, iFirst * sizeof(T) );
		memset( (void *) p[1], 0xFF, (n - iFirst) * sizeof(T) );
		m_iReadPos.store( (m_iReadPos.load( std::memory_order_relaxed ) + n) % m_iSize, std::memory_order_release );
		return true;
	}

private:
	// From index iFrom: when bWraps, to the end of the storage and then from
	// its start to iTo; otherwise straight to iTo.
	void Pieces( unsigned iFrom, unsigned iTo, bool bWraps, T *pPointers[2], unsigned piSizes[2] ) const
	{
		pPointers[0] = m_pBuf + iFrom;
		pPointers[1] = m_pBuf;
		if( bWraps )
		{
			piSizes[0] = m_iSize - iFrom;
			piSizes[1] = iTo;
		}
		else
		{
			piSizes[0] = iTo - iFrom;
			piSizes[1] = 0;
		}
	}

	T *m_pBuf;
	unsigned m_iSize;
	std::atomic<unsigned> m_iReadPos, m_iWritePos;
};

#endif
