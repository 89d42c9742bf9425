#ifndef SCREEN_ARCADE_DIAGNOSTICS_H
#define SCREEN_ARCADE_DIAGNOSTICS_H

// The operator's USB page: one line per attached device (bus and device
// numbers beside ids, what it is and its power draw), refreshed twice a
// second. Start and Back both return to the options menu.

#include "core/global.h"
#include "actors/BitmapText.h"
#include "core/RageTimer.h"
#include "engine/ScreenWithMenuElements.h"
#include <vector>

class USBDevice;

class ScreenArcadeDiagnostics: public ScreenWithMenuElements
{
public:
	explicit ScreenArcadeDiagnostics( const CStdString &sName );
	~ScreenArcadeDiagnostics() override;
	void Init() override;
	void Update( float fDeltaTime ) override;
	void Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI ) override;
	void HandleScreenMessage( ScreenMessage sm ) override;
	void MenuStart( PlayerNumber pn ) override;
	void MenuBack( PlayerNumber pn ) override;

	// The two columns for a device list: "bus-device:" lines and
	// "VVVV:PPPP: what (NmA)" lines.
	static void FormatDeviceList( const std::vector<USBDevice> &aDevices, CStdString &sTitle, CStdString &sInfo );
	// One refresh: lists the devices and shows them when their number changed.
	void UpdateDeviceList();

	const BitmapText &GetTitle() const { return m_Title; }
	const BitmapText &GetInfo() const { return m_USBInfo; }

private:
	void Leave();

	BitmapText m_USBInfo, m_Title;
	RageTimer m_Refresh;
	int m_iLastDeviceCount = -1; // none yet: the first refresh always shows
};

#endif
