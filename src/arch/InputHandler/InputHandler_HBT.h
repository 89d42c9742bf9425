#ifndef INPUT_HANDLER_HBT_H
#define INPUT_HANDLER_HBT_H

// Serial pressure pads, registered as "HBT": up to four players' pads, each
// on a serial port that scripts open, report four panel pressures per
// sample; a panel is pressed above its press threshold and released below
// its release threshold, reported as joystick buttons. Other ports carry
// 3-byte lamp commands to the pads. One thread ("HBT thread") polls every
// player's port while the preference "HBTConnected" is on. The engine main
// keeps one instance as HBT and publishes it to Lua as "HBT".

#include "core/global.h"
#include "core/RageThreads.h"
#include "core/RageTimer.h"
#include "input/InputHandler.h"
#include <atomic>
#include <cstdint>

class InputHandler_HBT: public InputHandler
{
public:
	enum { MAX_PORTS = 30, MAX_PLAYERS = 4, MAX_PANELS = 4, NONE = 100, PACKET_SIZE = 8 };

	InputHandler_HBT();
	~InputHandler_HBT() override;

	void GetDevicesAndDescriptions( std::vector<InputDevice> &vDevices, std::vector<CStdString> &vDescriptions ) override;

	void StartThread();
	void StopThread();
	void RestartThread();

	// Port numbers 0-29, players 0-3; the caller checks the ranges.
	void OpenComport( int iPort, int iPlayer, bool bLights );
	void CloseComport( int iPort );
	bool IsComportOpen( int iPort ) const { return m_Slots[iPort].bOpen; }
	// The lights player when set, else the input player (NONE: none).
	int GetComportPlayer( int iPort ) const;
	bool IsComportLights( int iPort ) const { return m_Slots[iPort].iLightsPlayer != NONE; }

	// A lamp command on the player's lights port: command, low byte, high
	// nibble of a 12-bit value. Commands above 47 (15 with the test panel)
	// send nothing.
	void SendLights( int iPlayer, int iCommand, int iValue );
	void SetLamp( int iPlayer, int iLamp, int iValue ) { SendLights( iPlayer, iLamp, iValue ); }

	int GetPressure( int iPlayer, int iPanel ) const { return m_Panels[iPlayer][iPanel].iPressure; }
	void SetPressThreshold( int iPlayer, int iPanel, int i ) { m_Panels[iPlayer][iPanel].iPress = i; }
	void SetReleaseThreshold( int iPlayer, int iPanel, int i ) { m_Panels[iPlayer][iPanel].iRelease = i; }
	void SetTestPanel( bool b ) { m_bTestPanel = b; }
	bool IsTestPanel() const { return m_bTestPanel; }
	float GetTimeStamp() const { return m_fTimeStamp; }
	int m_iLightsMode = 0;
	int m_iDefaultLightsMode = 1;
	// Set on bad data; the game state restarts the thread and clears it.
	std::atomic<bool> m_bResetRequested { false };

	// One pass over every player's port (the thread's body).
	void Pass( const RageTimer &now );
	// The silence after which a partial sample is dropped and asked again.
	static float s_fResendSeconds;

private:
	void ReadPads( int iPlayer, const RageTimer &now );
	// Closes the port and forgets the players it served; the pass must be stopped.
	void ReleasePort( int iPort );
	static int InputThread_Start( void *p );
	void InputThreadMain();

	struct Slot
	{
		bool bOpen = false;
		int iInputPlayer = NONE, iLightsPlayer = NONE;
		bool bSynced = false;
		uint8_t aBuf[PACKET_SIZE] = {};
		int iHave = 0;
		RageTimer LastActivity;
	};
	struct Panel
	{
		std::atomic<int> iPressure { 0 };
		int iBadSamples = 0;
		std::atomic<int> iPress { 1200 }, iRelease { 1100 };
		bool bPressed = false;
	};
	Slot m_Slots[MAX_PORTS];
	Panel m_Panels[MAX_PLAYERS][MAX_PANELS];
	int m_iInputPort[MAX_PLAYERS], m_iLightsPort[MAX_PLAYERS];
	int m_iBaud = 1200;
	std::atomic<bool> m_bTestPanel { false };
	std::atomic<float> m_fTimeStamp { 0 };
	bool m_bConnected = false;
	RageThread m_InputThread;
	std::atomic<bool> m_bShutdown { false };
};

extern InputHandler_HBT *HBT; // the engine main's, when "HBTConnected" is on

#endif
