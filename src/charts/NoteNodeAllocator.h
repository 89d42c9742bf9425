#ifndef NOTE_NODE_ALLOCATOR_H
#define NOTE_NODE_ALLOCATOR_H

// The allocator of a chart track's map: single nodes come from the track's
// own NoteNodePool. A copied track gets a pool of its own; a moved or
// swapped track takes its pool along.

#include "charts/NoteNodePool.h"
#include <memory>
#include <type_traits>

template<typename T>
class NoteNodeAllocator
{
public:
	typedef T value_type;
	typedef std::false_type propagate_on_container_copy_assignment;
	typedef std::true_type propagate_on_container_move_assignment;
	typedef std::true_type propagate_on_container_swap;
	typedef std::false_type is_always_equal;

	NoteNodeAllocator(): m_pPool( std::make_shared<NoteNodePool>() ) { }
	// Copies share the pool, moves too: a moved-from track stays usable.
	NoteNodeAllocator( const NoteNodeAllocator &other ) noexcept: m_pPool( other.m_pPool ) { }
	NoteNodeAllocator &operator=( const NoteNodeAllocator &other ) noexcept { m_pPool = other.m_pPool; return *this; }
	template<typename U>
	NoteNodeAllocator( const NoteNodeAllocator<U> &other ) noexcept: m_pPool( other.m_pPool ) { }

	NoteNodeAllocator select_on_container_copy_construction() const { return NoteNodeAllocator(); }

	T *allocate( size_t n )
	{
		if( n == 1 )
			return static_cast<T *>( m_pPool->Allocate( sizeof( T ) ) );
		return std::allocator<T>().allocate( n );
	}
	void deallocate( T *p, size_t n )
	{
		if( n == 1 )
			m_pPool->Free( p, sizeof( T ) );
		else
			std::allocator<T>().deallocate( p, n );
	}

	template<typename U>
	bool operator==( const NoteNodeAllocator<U> &other ) const { return m_pPool == other.m_pPool; }
	template<typename U>
	bool operator!=( const NoteNodeAllocator<U> &other ) const { return m_pPool != other.m_pPool; }

private:
	template<typename U> friend class NoteNodeAllocator;
	std::shared_ptr<NoteNodePool> m_pPool;
};

#endif
