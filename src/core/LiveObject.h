#ifndef LIVE_OBJECT_H
#define LIVE_OBJECT_H

// A base that keeps the set of living objects of class T, so code that holds
// a pointer it does not own (a Lua value, most of all) can ask whether the
// object still exists before it touches it. Construction and copies add the
// object, destruction removes it; assignment keeps the identity. Safe from
// any thread (songs load on worker threads).
//
//   class Song: public LiveObject<Song> { ... };
//   if( Song::IsLive( p ) ) ...
//
// An address freed and then taken by a new object of the class counts as
// living: the check guards against freed memory, not against reuse.

#include <cstdint>
#include <mutex>
#include <unordered_set>

template<class T>
class LiveObject
{
public:
	static bool IsLive( const T *p )
	{
		Set &set = Registry( p );
		std::lock_guard<std::mutex> lock( set.m_Mutex );
		return set.m_Set.count( static_cast<const void *>( p ) ) != 0;
	}

protected:
	LiveObject() { Add(); }
	LiveObject( const LiveObject & ) { Add(); }
	LiveObject &operator=( const LiveObject & ) { return *this; }
	~LiveObject()
	{
		Set &set = Registry( Self() );
		std::lock_guard<std::mutex> lock( set.m_Mutex );
		set.m_Set.erase( Self() );
	}

private:
	// In shards by address: every song loader thread makes songs at once.
	struct alignas(64) Set
	{
		std::mutex m_Mutex;
		std::unordered_set<const void *> m_Set;
	};
	static const size_t NUM_SHARDS = 16;
	// Never destroyed: objects of static storage may outlive any other static.
	static Set &Registry( const void *p )
	{
		static Set *pSets = new Set[NUM_SHARDS];
		// Objects of one class lie at steady strides: the address is mixed.
		const uint64_t h = (uint64_t) reinterpret_cast<uintptr_t>( p ) * 0x9E3779B97F4A7C15ull;
		return pSets[(h >> 32) % NUM_SHARDS];
	}
	const void *Self() const { return static_cast<const T *>( this ); }
	void Add()
	{
		Set &set = Registry( Self() );
		std::lock_guard<std::mutex> lock( set.m_Mutex );
		set.m_Set.insert( Self() );
	}
};

#endif
