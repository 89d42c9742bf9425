#include "archutils/VideoDriverInfo.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"

#include <dirent.h>
#include <unistd.h>
#include <algorithm>
#include <climits>
#include <fstream>

namespace
{
CStdString g_sRoot = "/sys/class/drm";
// The card folders ("card0", ...), read once per root.
std::vector<CStdString> g_vCards;
bool g_bListBuilt = false;

// The first line of a small sysfs file, without the newline; "" when missing.
CStdString ReadLine( const CStdString &sPath )
{
	std::ifstream f( sPath.c_str() );
	std::string s;
	if( !f || !std::getline( f, s ) )
		return "";
	while( !s.empty() && ( s.back() == '\r' || s.back() == ' ' ) )
		s.pop_back();
	return s;
}

// "0x1002" as "1002".
CStdString PciId( const CStdString &sPath )
{
	CStdString s = ReadLine( sPath );
	if( s.size() > 2 && s[0] == '0' && ( s[1] == 'x' || s[1] == 'X' ) )
		s = s.substr( 2 );
	s.MakeLower();
	return s;
}

// The last path element of a symbolic link's target, "" when it is no link.
CStdString LinkBaseName( const CStdString &sPath )
{
	char buf[PATH_MAX];
	const ssize_t iLen = readlink( sPath.c_str(), buf, sizeof( buf ) - 1 );
	if( iLen <= 0 )
		return "";
	buf[iLen] = 0;
	const CStdString s( buf );
	const size_t iSlash = s.find_last_of( '/' );
	return iSlash == CStdString::npos ? s : s.substr( iSlash + 1 );
}

// "card" and digits only: "card0-HDMI-A-1" is a connector of card0.
int CardNumber( const CStdString &sName )
{
	if( sName.size() <= 4 || sName.compare( 0, 4, "card" ) != 0 )
		return -1;
	for( size_t i = 4; i < sName.size(); ++i )
		if( sName[i] < '0' || sName[i] > '9' )
			return -1;
	return atoi( sName.c_str() + 4 );
}

void BuildList()
{
	if( g_bListBuilt )
		return;
	g_bListBuilt = true;
	g_vCards.clear();
	std::vector<std::pair<int, CStdString>> vFound;
	if( DIR *d = opendir( g_sRoot.c_str() ) )
	{
		while( const dirent *e = readdir( d ) )
		{
			const int iCard = CardNumber( e->d_name );
			if( iCard >= 0 )
				vFound.emplace_back( iCard, g_sRoot + "/" + e->d_name );
		}
		closedir( d );
	}
	std::sort( vFound.begin(), vFound.end() );
	for( const auto &card: vFound )
		g_vCards.push_back( card.second );
	if( g_vCards.empty() && LOG )
		LOG->Warn( "GetVideoDriverInfo error: no cards found!" );
}

// False when the card has no driver bound, so nothing describes it.
bool ReadCard( const CStdString &sCard, VideoDriverInfo &info )
{
	const CStdString sDevice = sCard + "/device";
	const CStdString sDriver = LinkBaseName( sDevice + "/driver" );
	if( sDriver.empty() )
		return false;
	const CStdString sVendor = PciId( sDevice + "/vendor" ), sDeviceId = PciId( sDevice + "/device" );
	const CStdString sIds = sVendor.empty() || sDeviceId.empty() ? CStdString() : sVendor + ":" + sDeviceId;
	info.sProviderName = sDriver;
	info.sDriverDesc = sIds.empty() ? sDriver : sDriver + " " + sIds;
	const CStdString sModAlias = ReadLine( sDevice + "/modalias" );
	if( !sModAlias.empty() )
		info.sMatchingDeviceId = sModAlias;
	else if( !sIds.empty() )
		info.sMatchingDeviceId = sIds;
	const CStdString sVersion = ReadLine( sDevice + "/driver/module/version" );
	if( !sVersion.empty() )
		info.sDriverVersion = sVersion;
	return true;
}
}

void VideoDriverInfoList::SetSysfsRoot( const CStdString &sRoot )
{
	g_sRoot = sRoot;
	g_vCards.clear();
	g_bListBuilt = false;
}

bool VideoDriverInfoList::GetVideoDriverInfo( int iIndex, VideoDriverInfo &info )
{
	BuildList();
	// A card nothing describes leaves the list, and the same index is tried
	// again with the next one.
	while( iIndex >= 0 && iIndex < (int) g_vCards.size() )
	{
		if( ReadCard( g_vCards[iIndex], info ) )
			return true;
		g_vCards.erase( g_vCards.begin() + iIndex );
	}
	return false;
}

CStdString VideoDriverInfoList::GetPrimaryDisplayDeviceName()
{
	BuildList();
	for( int i = 0; i < (int) g_vCards.size(); ++i )
	{
		if( ReadLine( g_vCards[i] + "/device/boot_vga" ) != "1" )
			continue;
		VideoDriverInfo info;
		if( ReadCard( g_vCards[i], info ) )
			return info.sDriverDesc;
	}
	return "";
}

CStdString VideoDriverInfoList::GetPrimaryVideoName()
{
	const CStdString sPrimary = GetPrimaryDisplayDeviceName();
	if( !sPrimary.empty() )
		return sPrimary;
	if( LOG )
		LOG->Warn( "GetPrimaryVideoName failed; renderer selection may be wrong" );
	VideoDriverInfo info;
	if( GetVideoDriverInfo( 0, info ) )
		return info.sDriverDesc;
	return "(ERROR DETECTING VIDEO DRIVER)";
}
