/*
 * Passes RageMutex's calls on to its standard recursive mutex; SetCheckpoint accepts its arguments
 * and does nothing.
 */
#include "global.h"
#include "RageThreads.h"

RageMutex::RageMutex( const CStdString &sName ): m_sName( sName ) {}
RageMutex::~RageMutex() {}
void RageMutex::Lock() { m_Mutex.lock(); }
bool RageMutex::TryLock() { return m_Mutex.try_lock(); }
void RageMutex::Unlock() { m_Mutex.unlock(); }

void SetCheckpoint( const char *file, int line, const char *message ) {}
