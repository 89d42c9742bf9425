#ifndef DSOUND_H
#define DSOUND_H

// The sound device of the buffer drivers: opens the device and reports it.

#include "core/global.h"
#include "archutils/Alsa/AlsaSoundDevice.h"

class DSound
{
public:
	// "" on success.
	CStdString Init();
	bool IsEmulated() const { return m_Device.IsEmulated(); }
	AlsaSoundDevice &GetDevice() { return m_Device; }

private:
	AlsaSoundDevice m_Device;
};

#endif
