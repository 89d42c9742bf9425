/*
 * Picks the splash window by making each named driver in turn and keeping the first whose Init
 * returns no error. The drivers add themselves to m_pDriverList through registration objects, and
 * the caller owns the window returned.
 */
#include "core/global.h"
#include "arch/LoadingWindow/LoadingWindow.h"
#include "config/Preference.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"

DriverList LoadingWindow::m_pDriverList;

static Preference<bool> g_bShowLoadingWindow( "ShowLoadingWindow", true );

// The names of other platforms are skipped as unregistered; "x11" comes
// after them and "null" last, so a machine without X still starts.
static const char *DEFAULT_DRIVERS = "xbox,win32,cocoa,gtk,sdl,x11,null";

LoadingWindow *LoadingWindow::Create()
{
	// This path does not call Init; the Null driver has nothing to set up.
	if( !g_bShowLoadingWindow.Get() )
		return static_cast<LoadingWindow *>( m_pDriverList.Create( "Null" ) );
	return Create( DEFAULT_DRIVERS );
}

LoadingWindow *LoadingWindow::Create( const CStdString &sDrivers )
{
	std::vector<CStdString> vsDrivers;
	split( sDrivers, ",", vsDrivers, true );
	ASSERT( vsDrivers.size() != 0 );
	for( const CStdString &sDriver : vsDrivers )
	{
		RageDriver *pDriver = m_pDriverList.Create( sDriver );
		// An unregistered name is passed over without a log line, unlike a driver whose Init
		// fails.
		if( pDriver == nullptr )
			continue;
		LoadingWindow *pRet = dynamic_cast<LoadingWindow *>( pDriver );
		ASSERT( pRet != nullptr );
		const CStdString sError = pRet->Init();
		if( !sError.empty() )
		{
			if( LOG )
				LOG->Info( "Couldn't load driver %s: %s", sDriver.c_str(), sError.c_str() );
			// A driver that failed may hold part of its resources; its destructor has to cope with
			// that.
			delete pRet;
			continue;
		}
		if( LOG )
			LOG->Info( "Loading window: %s", sDriver.c_str() );
		return pRet;
	}
	return nullptr;
}
