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

#include <mutex>
#include <unordered_set>

template<class T>
class LiveObject
{
public:
	static bool IsLive( const T *p )
	{
		std::lock_guard<std::mutex> lock( Registry().m_Mutex );
		return Registry().m_Set.count( static_cast<const void *>( p ) ) != 0;
	}

protected:
	LiveObject() { Add(); }
	LiveObject( const LiveObject & ) { Add(); }
	LiveObject &operator=( const LiveObject & ) { return *this; }
	~LiveObject()
	{
		std::lock_guard<std::mutex> lock( Registry().m_Mutex );
		Registry().m_Set.erase( Self() );
	}

private:
	struct Set
	{
		std::mutex m_Mutex;
		std::unordered_set<const void *> m_Set;
	};
	// Never destroyed: objects of static storage may outlive any other static.
	static Set &Registry() { static Set *p = new Set; return *p; }
	const void *Self() const { return static_cast<const T *>( this ); }
	void Add()
	{
		std::lock_guard<std::mutex> lock( Registry().m_Mutex );
		Registry().m_Set.insert( Self() );
	}
};

#endif
