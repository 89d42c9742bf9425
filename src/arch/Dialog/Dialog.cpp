/*
 * Stands between callers and one dialog driver, deciding for each message whether a box appears or
 * the default answer is given at once. A box needs a started driver, windowed mode and an ID that
 * isn't ignored; errors skip the last two tests. Ignored IDs live in a locked set that Init loads
 * from the preferences and IgnoreMessage writes back.
 */
#include "core/global.h"
#include "arch/Dialog/Dialog.h"
#include "arch/Dialog/DialogDriver.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"

#include <atomic>
#include <mutex>
#include <set>

DriverList DialogDriver::m_pDriverList;

namespace
{
DialogDriver *g_pDriver = nullptr;
std::atomic<bool> g_bWindowed { true }; // set by the main thread, read by any

std::mutex g_IgnoredLock;
std::set<CStdString> g_asIgnored;

// A message without an ID can't be ignored, since there is nothing to remember it by.
bool IsIgnored( const CStdString &sID )
{
	if( sID.empty() )
		return false;
	std::lock_guard<std::mutex> lock( g_IgnoredLock );
	return g_asIgnored.count( sID ) != 0;
}

void LogCall( const CStdString &sMessage, const CStdString &sID )
{
	if( LOG )
		LOG->Trace( "Dialog: \"%s\" [%s]", sMessage.c_str(), sID.c_str() );
}

// Logs the call; true when a box may be shown for it.
bool ShouldShow( const CStdString &sMessage, const CStdString &sID )
{
	LogCall( sMessage, sID );
	return g_pDriver != nullptr && g_bWindowed && !IsIgnored( sID );
}
}

// Tries the names in order and keeps the first driver whose Init returns an empty string. When
// none does, g_pDriver stays null and the questions answer with their defaults.
void Dialog::Init( const CStdString &sDrivers )
{
	Shutdown();
	if( PREFSMAN )
		SetIgnoredMessages( PREFSMAN->m_sIgnoredDialogs );
	std::vector<CStdString> asDrivers;
	SplitString( sDrivers, ",", asDrivers );
	for( const CStdString &sName : asDrivers )
	{
		RageDriver *pRet = DialogDriver::m_pDriverList.Create( sName );
		DialogDriver *pDriver = dynamic_cast<DialogDriver *>( pRet );
		if( pDriver == nullptr )
		{
			if( LOG )
				LOG->Trace( "Unknown dialog driver: %s", sName.c_str() );
			delete pRet;
			continue;
		}
		const CStdString sError = pDriver->Init();
		if( sError.empty() )
		{
			g_pDriver = pDriver;
			return;
		}
		if( LOG )
			LOG->Info( "Couldn't load dialog driver %s: %s", sName.c_str(), sError.c_str() );
		delete pDriver;
	}
}

void Dialog::Shutdown()
{
	SAFE_DELETE( g_pDriver );
}

void Dialog::SetWindowed( bool bWindowed )
{
	g_bWindowed = bWindowed;
}

void Dialog::IgnoreMessage( const CStdString &sID )
{
	if( sID.empty() )
		return;
	{
		// The inner scope releases the lock before GetIgnoredMessages takes it again; std::mutex
		// isn't recursive, so holding it would deadlock.
		std::lock_guard<std::mutex> lock( g_IgnoredLock );
		g_asIgnored.insert( sID );
	}
	// Kept for good: the preference is saved with the others.
	if( PREFSMAN )
		PREFSMAN->m_sIgnoredDialogs.Set( GetIgnoredMessages() );
}

CStdString Dialog::GetIgnoredMessages()
{
	std::lock_guard<std::mutex> lock( g_IgnoredLock );
	return JoinStrings( ",", std::vector<CStdString>( g_asIgnored.begin(), g_asIgnored.end() ) );
}

// Replaces the whole set rather than adding to it.
void Dialog::SetIgnoredMessages( const CStdString &sIDs )
{
	std::vector<CStdString> asIDs;
	SplitString( sIDs, ",", asIDs );
	std::lock_guard<std::mutex> lock( g_IgnoredLock );
	g_asIgnored = std::set<CStdString>( asIDs.begin(), asIDs.end() );
}

void Dialog::Error( const CStdString &sMessage, const CStdString &sID )
{
	LogCall( sMessage, sID );
	if( g_pDriver )
		g_pDriver->Error( sMessage, sID );
	else
		fprintf( stderr, "%s\n", sMessage.c_str() );
}

void Dialog::OK( const CStdString &sMessage, const CStdString &sID )
{
	// ShouldShow comes first because it also proves that g_pDriver isn't null.
	if( ShouldShow( sMessage, sID ) && g_pDriver->OK( sMessage, sID ) == ignore )
		IgnoreMessage( sID );
}

Dialog::Result Dialog::OKCancel( const CStdString &sMessage, const CStdString &sID )
{
	return ShouldShow( sMessage, sID ) ? g_pDriver->OKCancel( sMessage, sID ) : ok;
}

Dialog::Result Dialog::AbortRetryIgnore( const CStdString &sMessage, const CStdString &sID )
{
	return ShouldShow( sMessage, sID ) ? g_pDriver->AbortRetryIgnore( sMessage, sID ) : ignore;
}

Dialog::Result Dialog::AbortRetry( const CStdString &sMessage, const CStdString &sID )
{
	// Inside this namespace abort is the enumerator, not the C library function.
	return ShouldShow( sMessage, sID ) ? g_pDriver->AbortRetry( sMessage, sID ) : abort;
}
