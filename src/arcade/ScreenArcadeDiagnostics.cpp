/*
 * Lists the USB devices in two text columns that are kept side by side. Update drives it: it calls
 * UpdateDeviceList on the first frame and then at each refresh interval, which passes the list to
 * the static FormatDeviceList and hands the two strings to the actors. m_iLastDeviceCount ties
 * these together, as the texts are rebuilt only when it differs from the new count. Both ways out
 * run through Leave and end in HandleScreenMessage.
 */
#include "core/global.h"
#include "arcade/ScreenArcadeDiagnostics.h"
#include "actors/ActorUtil.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "engine/ScreenManager.h"
#include "io/USBDevice.h"
#include "themes/ThemeManager.h"

REGISTER_SCREEN_CLASS( ScreenArcadeDiagnostics );

static const float REFRESH_SECONDS = 0.5f;

ScreenArcadeDiagnostics::ScreenArcadeDiagnostics( const CStdString &sName ): ScreenWithMenuElements( sName )
{
	LOG->Trace( "ScreenArcadeDiagnostics::ScreenArcadeDiagnostics()" );
}

ScreenArcadeDiagnostics::~ScreenArcadeDiagnostics()
{
	LOG->Trace( "ScreenArcadeDiagnostics::~ScreenArcadeDiagnostics()" );
}

void ScreenArcadeDiagnostics::Init()
{
	ScreenWithMenuElements::Init();
	for( BitmapText *p: { &m_USBInfo, &m_Title } )
	{
		p->LoadFromFont( THEME->GetPathF( "ScreenArcadeDiagnostics text" ) );
		p->SetName( p == &m_USBInfo ? "USBInfo" : "Title" );
		ActorUtil::SetXYAndOnCommand( p, m_sName, this );
		AddChild( p );
	}
	SortByDrawOrder();
}

void ScreenArcadeDiagnostics::Update( float fDeltaTime )
{
	PlayCommand( "Refresh" );
	// The count is -1 only until the first refresh, which sets it even when it finds 0 devices, so
	// the first frame lists at once and later ones wait for the timer.
	if( m_iLastDeviceCount == -1 || m_Refresh.Ago() > REFRESH_SECONDS )
	{
		m_Refresh.Touch();
		UpdateDeviceList();
	}
	Screen::Update( fDeltaTime );
}

void ScreenArcadeDiagnostics::FormatDeviceList( const std::vector<USBDevice> &aDevices, CStdString &sTitle, CStdString &sInfo )
{
	sTitle = sInfo = "";
	if( aDevices.empty() )
	{
		sInfo = "No USB Devices";
		return;
	}
	for( const USBDevice &d: aDevices )
	{
		// Both columns get their entry in the same pass, which keeps a device on the same row in
		// each. Ids are padded to four hex digits: 0x12 and 0xAB print as "0012:00AB".
		sTitle += d.BusDeviceText() + ":\n";
		sInfo += ssprintf( "%04X:%04X: %s (%dmA)\n", d.m_iVendorID, d.m_iProductID, d.Describe().c_str(), d.m_iMaxPower );
	}
}

void ScreenArcadeDiagnostics::UpdateDeviceList()
{
	std::vector<USBDevice> aDevices;
	ListUSBDevices( aDevices );
	// Only the number is compared: a device swapped for another between two
	// refreshes keeps the old lines.
	if( (int) aDevices.size() == m_iLastDeviceCount )
		return;
	CStdString sTitle, sInfo;
	FormatDeviceList( aDevices, sTitle, sInfo );
	m_USBInfo.SetText( sInfo );
	m_Title.SetText( sTitle );
	m_iLastDeviceCount = (int) aDevices.size();
}

void ScreenArcadeDiagnostics::Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI )
{
	if( type != IET_FIRST_PRESS && type != IET_SLOW_REPEAT )
		return;
	Screen::Input( DeviceI, type, GameI, MenuI, StyleI );
}

void ScreenArcadeDiagnostics::Leave()
{
	// A second press during the transition must not start another one.
	if( IsTransitioning() )
		return;
	PlayCommand( "Off" );
	StartTransitioning( SM_ToPrevScreen );
}

void ScreenArcadeDiagnostics::MenuStart( PlayerNumber pn ) { Leave(); }
void ScreenArcadeDiagnostics::MenuBack( PlayerNumber pn ) { Leave(); }

void ScreenArcadeDiagnostics::HandleScreenMessage( ScreenMessage sm )
{
	if( sm == SM_ToNextScreen || sm == SM_ToPrevScreen )
		SCREENMAN->SetNewScreen( "ScreenOptionsMenu" );
}
