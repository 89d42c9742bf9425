#ifndef STRIPED_SHARED_MUTEX_H
#define STRIPED_SHARED_MUTEX_H

// A reader-writer lock for data read from many threads at once and changed
// seldom.  A reader locks only its thread's stripe, so readers on different
// threads touch no common memory and never wait for one another; a writer
// locks every stripe in order.  It has std::shared_mutex's members, for
// std::shared_lock and std::unique_lock.  Neither mode is recursive.
//
// One shared std::shared_mutex under steady reads from several threads lets
// readers keep a writer waiting indefinitely, and puts every reader to sleep
// behind each writer.

#include <atomic>
#include <mutex>

class StripedSharedMutex
{
public:
	static const int NUM_STRIPES = 16;

	StripedSharedMutex() = default;
	StripedSharedMutex( const StripedSharedMutex & ) = delete;
	StripedSharedMutex &operator=( const StripedSharedMutex & ) = delete;

	void lock();
	void unlock();
	void lock_shared();
	void unlock_shared() { m_Stripes[ThreadStripe()].m.unlock(); }

private:
	// Threads take stripes in turn as they first lock one, so up to
	// NUM_STRIPES threads each have one of their own.
	static int ThreadStripe();

	struct alignas(64) Stripe
	{
		std::mutex m;
	};
	Stripe m_Stripes[NUM_STRIPES];
	// Writers go one at a time.  While one waits or writes, new readers wait
	// behind it: a reader that locks its stripe again at once would
	// otherwise keep a writer out for good.
	std::mutex m_WriterMutex;
	std::atomic<bool> m_bWriterWaiting{ false };
};

#endif
