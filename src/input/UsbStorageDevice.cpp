/*
 * Blanks a drive record and compares two of them, either by place and mount directory or by card
 * identity.
 */
#include "core/global.h"
#include "input/UsbStorageDevice.h"

void UsbStorageDevice::SetBlank()
{
	iBus = -1;
	iPort = -1;
	iLevel = -1;
	sSerial = "<none>";
	sDevice = "";
	sOsMountDir = "";
	m_State = STATE_NONE;
	bIsNameAvailable = false;
	sName = "";
	sVolumeLabel = "";
	sFsUuid = "";
	sFsType = "";
	iVolumeSizeMB = 0;
}

bool UsbStorageDevice::operator==( const UsbStorageDevice &other ) const
{
	return iBus == other.iBus && iPort == other.iPort && iLevel == other.iLevel && sOsMountDir == other.sOsMountDir;
}

bool UsbStorageDevice::IsSameCard( const UsbStorageDevice &other ) const
{
	if( sSerial != other.sSerial )
		return false;
	// A missing UUID on either side counts as a match, leaving the serial to decide.
	return sFsUuid.empty() || other.sFsUuid.empty() || sFsUuid == other.sFsUuid;
}
