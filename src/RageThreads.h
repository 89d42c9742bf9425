/*
 * Wraps a recursive mutex together with a name, and adds a guard that locks on construction and
 * releases once, either early through Unlock or in its destructor.
 */
#ifndef RAGE_THREADS_H
#define RAGE_THREADS_H

#include "global.h"
#include <mutex>

// Named recursive lock.
class RageMutex
{
public:
	explicit RageMutex( const CStdString &sName );
	~RageMutex();
	void Lock();
	bool TryLock();
	void Unlock();
	const CStdString &GetName() const { return m_sName; }
	void SetName( const CStdString &s ) { m_sName = s; }
private:
	CStdString m_sName;
	std::recursive_mutex m_Mutex;
};

// Holds a mutex for its lifetime.
class ScopedLock
{
public:
	explicit ScopedLock( RageMutex &m ): m_Mutex( m ), m_bLocked( true ) { m_Mutex.Lock(); }
	~ScopedLock() { if( m_bLocked ) m_Mutex.Unlock(); }
	// Clearing m_bLocked keeps the destructor from releasing a second time, and makes a repeated
	// call do nothing.
	void Unlock() { if( m_bLocked ) { m_Mutex.Unlock(); m_bLocked = false; } }
	ScopedLock( const ScopedLock & ) = delete;
	ScopedLock &operator=( const ScopedLock & ) = delete;
private:
	RageMutex &m_Mutex;
	bool m_bLocked;
};

#define LockMut(m) ScopedLock LocalLock##__LINE__( m )

#endif
