/*
 * Passes the reconnect error text between threads under a mutex, while the attempt count is an
 * atomic that needs no lock.
 */
#include "core/global.h"
#include "io/UsbBoardError.h"
#include "core/RageThreads.h"
#include <atomic>

namespace
{
RageMutex &TextLock()
{
	static RageMutex m( "UsbBoardError" );
	return m;
}
CStdString g_sText;
std::atomic<int> g_iCount( 0 );
}

void UsbBoardError::SetText( const CStdString &sText )
{
	LockMut( TextLock() );
	g_sText = sText;
}

CStdString UsbBoardError::TakeText()
{
	LockMut( TextLock() );
	CStdString s;
	// Reading and emptying happen under one lock, so a text set by another thread in between
	// cannot be lost.
	s.swap( g_sText );
	return s;
}

CStdString UsbBoardError::GetText()
{
	LockMut( TextLock() );
	return g_sText;
}

void UsbBoardError::AddAttempt() { ++g_iCount; }
int UsbBoardError::GetCount() { return g_iCount; }

void UsbBoardError::Reset()
{
	SetText( "" );
	g_iCount = 0;
}
