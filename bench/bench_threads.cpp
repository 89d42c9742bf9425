// The costs paid on every locked section and every checkpoint.

#include "core/global.h"
#include "core/RageThreads.h"
#include <benchmark/benchmark.h>

// Times a RageMutex taken when free, when its thread already holds it and when two threads
// compete, and the setting of a checkpoint.
static void BM_LockMutUncontended( benchmark::State &state )
{
	RageMutex mutex( "Bench" );
	for( auto _: state )
	{
		LockMut( mutex );
		benchmark::ClobberMemory();
	}
}
BENCHMARK( BM_LockMutUncontended );

static void BM_LockRecursive( benchmark::State &state )
{
	RageMutex mutex( "Bench" );
	// Held across the loop, so the timed pair only re-enters a lock this thread owns.
	mutex.Lock();
	for( auto _: state )
	{
		mutex.Lock();
		mutex.Unlock();
	}
	mutex.Unlock();
}
BENCHMARK( BM_LockRecursive );

static void BM_SetCheckpoint( benchmark::State &state )
{
	for( auto _: state )
		Checkpoints::SetCheckpoint( __FILE__, __LINE__, "a typical checkpoint message" );
}
BENCHMARK( BM_SetCheckpoint );

// Two threads taking turns on one lock.
static void BM_LockContended( benchmark::State &state )
{
	static RageMutex *pMutex = nullptr;
	// The loop's start holds both threads until this is set.
	if( state.thread_index() == 0 )
		pMutex = new RageMutex( "Contended" );
	for( auto _: state )
	{
		LockMut( *pMutex );
		benchmark::ClobberMemory();
	}
	// Both threads have left the loop by now, so neither still uses the mutex.
	if( state.thread_index() == 0 )
		SAFE_DELETE( pMutex );
}
BENCHMARK( BM_LockContended )->Threads( 2 );
