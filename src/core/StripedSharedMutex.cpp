/*
 * Each reader holds one stripe, picked per thread. A writer takes m_WriterMutex, raises the flag,
 * then locks the stripes in ascending order, which waits out the readers already inside.
 */
#include "core/global.h"
#include "core/StripedSharedMutex.h"

int StripedSharedMutex::ThreadStripe()
{
	static std::atomic<unsigned> s_iNext( 0 );
	// A seventeenth thread gets 16 % 16 = 0 and shares stripe 0 with the first.
	thread_local const int iStripe = (int) (s_iNext.fetch_add( 1, std::memory_order_relaxed ) % NUM_STRIPES);
	return iStripe;
}

void StripedSharedMutex::lock_shared()
{
	std::mutex &m = m_Stripes[ThreadStripe()].m;
	for( ;; )
	{
		m.lock();
		// Tested with the stripe held: a reader that sees false keeps its stripe, and the writer
		// has to wait for it there.
		if( !m_bWriterWaiting.load() )
			return;
		// Let the writer in first, then try again.
		m.unlock();
		std::lock_guard<std::mutex> wait( m_WriterMutex );
	}
}

void StripedSharedMutex::lock()
{
	m_WriterMutex.lock();
	m_bWriterWaiting.store( true );
	for( Stripe &s: m_Stripes )
		s.m.lock();
}

void StripedSharedMutex::unlock()
{
	for( int i = NUM_STRIPES - 1; i >= 0; --i )
		m_Stripes[i].m.unlock();
	m_bWriterWaiting.store( false );
	m_WriterMutex.unlock();
}
