#ifndef INPUT_FILTER_H
#define INPUT_FILTER_H

// Where the button changes of every driver meet: the filter keeps each
// button's raw and reported state, debounces, queues first presses and
// releases, and adds repeats for held buttons once per frame. Drivers call
// it from their own threads; one lock guards the state.

#include "core/global.h"
#include "core/RageThreads.h"
#include "input/DeviceInput.h"

enum InputEventType
{
	IET_FIRST_PRESS,
	IET_SLOW_REPEAT,
	IET_FAST_REPEAT,
	IET_RELEASE,
	NUM_INPUT_EVENT_TYPES
};
CStdString InputEventTypeToString( InputEventType t );

struct InputEvent
{
	InputEvent() {}
	InputEvent( const DeviceInput &di, InputEventType t ): m_DeviceInput( di ), m_Type( t ) {}
	DeviceInput m_DeviceInput;
	InputEventType m_Type = IET_FIRST_PRESS;
};

class InputFilter
{
public:
	InputFilter();
	~InputFilter();
	InputFilter( const InputFilter & ) = delete;
	InputFilter &operator=( const InputFilter & ) = delete;

	// A raw change from a driver (any thread).
	void ButtonPressed( const DeviceInput &di, bool bDown );
	// Once per frame on the main thread: the drivers poll, then held-back
	// changes are reported and repeats added.
	void Update( float fDeltaSeconds );
	// Takes every queued event.
	void GetInputEvents( std::vector<InputEvent> &aEventOut );

	bool IsBeingPressed( const DeviceInput &di ) const;
	float GetSecsHeld( const DeviceInput &di ) const;
	// How long the button had been held at a past moment, by the stamps of
	// its reported presses and releases, or below 0 when it was up then:
	// a frame may report changes stamped before the moment it looks at.
	float GetSecsHeldAt( const DeviceInput &di, const RageTimer &when ) const;
	// Repeats start over as if the button were just pressed.
	void ResetKeyRepeat( const DeviceInput &di );
	CStdString GetButtonComment( const DeviceInput &di ) const;
	void SetButtonComment( const DeviceInput &di, const CStdString &sComment );

	// Releases every button of the device.
	void ResetDevice( InputDevice device );
	// Releases everything (the window gained or lost the focus).
	void Reset();

	// Delays in seconds, rates in repeats per second.
	void SetRepeatRate( float fDelay, float fSlowRate, float fFastDelay, float fFastRate );
	void ResetRepeatRate();
	void GetRepeatRate( float &fDelay, float &fSlowRate, float &fFastDelay, float &fFastRate ) const;

	// Where "now" comes from; tests put in a clock of their own. Null: the
	// engine timer, which follows a test clock behind RageTimer.
	typedef RageTimer (*ClockFn)();
	static void SetClock( ClockFn pClock );

private:
	struct ButtonState
	{
		bool m_bHeld = false;
		bool m_bReportedHeld = false;
		float m_fSecsHeld = 0;
		// The level the driver gave with the button down: the repeats carry
		// it too, so a key (level -1, no analog value) repeats as a key.
		float m_fLevel = 1.0f;
		CStdString m_sComment;
		RageTimer m_HeldTime = RageZeroTimer;   // the driver's stamp of the last raw change
		RageTimer m_LastReport = RageZeroTimer; // the debounce reference
		// The stamps of the last reported changes (a ring, the newest at
		// m_iChanges - 1); they alternate, the newest being the reported state.
		enum { KEPT_CHANGES = 4 };
		RageTimer m_aChangeStamps[KEPT_CHANGES];
		unsigned m_iChanges = 0;
	};
	enum { MAX_BUTTONS = NUM_KEYS };

	void CheckButtonChange( ButtonState &bs, DeviceInput di, const RageTimer &now );
	const ButtonState *GetState( const DeviceInput &di ) const;
	static RageTimer Now();

	ButtonState m_ButtonState[NUM_INPUT_DEVICES][MAX_BUTTONS];
	std::vector<InputEvent> m_Queue;
	mutable RageMutex m_Lock;

	float m_fRepeatDelay, m_fFastDelay, m_fSlowInterval, m_fFastInterval;
};

extern InputFilter *INPUTFILTER; // global and accessible from anywhere

#endif
