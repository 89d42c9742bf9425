/*
 * Turns the raw presses and releases of the drivers into one queue of events. ButtonPressed
 * records the raw state and its stamp, CheckButtonChange copies it to the reported state once the
 * debounce time has passed, and Update retries what was held back and lets held buttons repeat.
 * GetInputEvents empties the queue, while the query methods read the reported state, so they agree
 * with the queued events rather than with the hardware. m_Lock covers the button states, the queue
 * and the repeat settings.
 */
#include "core/global.h"
#include "input/InputFilter.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "input/RageInput.h"

#include <algorithm>
#include <atomic>
#include <cmath>

InputFilter *INPUTFILTER = nullptr;

namespace
{
// Atomic because driver threads read it through Now while SetClock may replace it.
std::atomic<InputFilter::ClockFn> g_pClock { nullptr };

const char *const g_szEventTypeNames[NUM_INPUT_EVENT_TYPES] =
{
	"IET_FIRST_PRESS", "IET_SLOW_REPEAT", "IET_FAST_REPEAT", "IET_RELEASE",
};

float DebounceTime()
{
	return PREFSMAN != nullptr ? PREFSMAN->m_fInputDebounceTime.Get() : 0.0f;
}
}

CStdString InputEventTypeToString( InputEventType t )
{
	if( t < 0 || t >= NUM_INPUT_EVENT_TYPES )
		return "What?";
	return g_szEventTypeNames[t];
}

void InputFilter::SetClock( ClockFn pClock )
{
	g_pClock.store( pClock );
}

RageTimer InputFilter::Now()
{
	// One load, so the pointer tested is the pointer called even if SetClock runs in between.
	ClockFn pClock = g_pClock.load();
	return pClock != nullptr ? pClock() : RageTimer();
}

InputFilter::InputFilter():
	m_Lock( "InputFilter" )
{
	Reset();
	ResetRepeatRate();
}

InputFilter::~InputFilter()
{
}

void InputFilter::SetRepeatRate( float fDelay, float fSlowRate, float fFastDelay, float fFastRate )
{
	LockMut( m_Lock );
	m_fRepeatDelay = fDelay;
	m_fSlowInterval = 1 / fSlowRate;
	m_fFastDelay = fFastDelay;
	m_fFastInterval = 1 / fFastRate;
}

void InputFilter::GetRepeatRate( float &fDelay, float &fSlowRate, float &fFastDelay, float &fFastRate ) const
{
	LockMut( m_Lock );
	fDelay = m_fRepeatDelay;
	fSlowRate = 1 / m_fSlowInterval;
	fFastDelay = m_fFastDelay;
	fFastRate = 1 / m_fFastInterval;
}

void InputFilter::ResetRepeatRate()
{
	// Both rates are 8 per second, an interval of 0.125 s: after 1.5 s the event type changes from
	// slow to fast, the pace does not.
	SetRepeatRate( 0.25f, 8, 1.5f, 8 );
}

void InputFilter::ResetDevice( InputDevice device )
{
	const RageTimer now = Now();
	const int iButtons = GetNumDeviceButtons( device );
	// Goes through ButtonPressed, so a button already up queues nothing and a release inside the
	// debounce time waits for a later Update.
	for( int b = 0; b < iButtons; ++b )
		ButtonPressed( DeviceInput( device, b, -1, now ), false );
}

void InputFilter::Reset()
{
	for( int d = 0; d < NUM_INPUT_DEVICES; ++d )
		ResetDevice( InputDevice( d ) );
}

// Turns a pending change of one button into an event, unless the debounce
// holds it back.
void InputFilter::CheckButtonChange( ButtonState &bs, DeviceInput di, const RageTimer &now )
{
	// A press and release that both fall inside the debounce time cancel out here, and no event is
	// queued.
	if( bs.m_bHeld == bs.m_bReportedHeld )
		return;
	// With a debounce of 0.02 s and a last report at 10.000, a change at 10.010 waits; an Update
	// at 10.025 lets it through, still stamped 10.010.
	if( DebounceTime() > now - bs.m_LastReport )
		return;

	bs.m_LastReport = now;
	bs.m_bReportedHeld = bs.m_bHeld;
	bs.m_fSecsHeld = 0;

	// The moment the driver saw the change, not the moment it is reported.
	di.ts = bs.m_HeldTime;
	bs.m_aChangeStamps[bs.m_iChanges++ % ButtonState::KEPT_CHANGES] = di.ts;
	if( !bs.m_bHeld )
		di.level = 0;
	m_Queue.push_back( InputEvent( di, bs.m_bHeld ? IET_FIRST_PRESS : IET_RELEASE ) );
}

void InputFilter::ButtonPressed( const DeviceInput &di, bool bDown )
{
	LockMut( m_Lock );

	if( di.ts.IsZero() && LOG )
		LOG->Warn( "InputFilter::ButtonPressed: zero timestamp is invalid" );

	if( di.device < 0 || di.device >= NUM_INPUT_DEVICES )
	{
		if( LOG )
			LOG->Warn( "Invalid device %i,%i", di.device, NUM_INPUT_DEVICES );
		return;
	}
	const int iButtons = GetNumDeviceButtons( di.device );
	if( di.button < 0 || di.button >= iButtons )
	{
		if( LOG )
			LOG->Warn( "Invalid button %i,%i", di.button, iButtons );
		return;
	}

	ButtonState &bs = m_ButtonState[di.device][di.button];
	const RageTimer now = Now();
	// A change the debounce held back and that is now due goes out first,
	// with its own stamp.
	CheckButtonChange( bs, di, now );

	if( bDown )
		bs.m_fLevel = di.level;
	// A repeated report of the same state leaves the stamp alone, so m_HeldTime marks the start of
	// the press; a new level is still kept above.
	if( bs.m_bHeld != bDown )
	{
		bs.m_bHeld = bDown;
		bs.m_HeldTime = di.ts;
	}
	CheckButtonChange( bs, di, now );
}

void InputFilter::Update( float fDeltaSeconds )
{
	const RageTimer now = Now();

	// Outside the lock: polled drivers' reports take it themselves.
	if( INPUTMAN )
		INPUTMAN->Update( fDeltaSeconds );

	LockMut( m_Lock );
	for( int d = 0; d < NUM_INPUT_DEVICES; ++d )
	{
		const int iButtons = GetNumDeviceButtons( InputDevice( d ) );
		for( int b = 0; b < iButtons; ++b )
		{
			ButtonState &bs = m_ButtonState[d][b];
			if( bs.m_bHeld == bs.m_bReportedHeld && !bs.m_bReportedHeld )
				continue; // idle: the common case
			const DeviceInput di( InputDevice( d ), b, bs.m_fLevel, now );
			CheckButtonChange( bs, di, now );
			if( !bs.m_bReportedHeld )
				continue;

			const float fOld = bs.m_fSecsHeld;
			const float fNew = float( double( fOld ) + double( fDeltaSeconds ) );
			bs.m_fSecsHeld = fNew;

			// Both ends of the frame must lie past the delay. With 0.25 s and an interval of 0.125
			// s, a frame from 0.2 to 0.3 gives nothing, while 0.3 to 0.4 goes from 2 whole
			// intervals to 3 and repeats. A long frame still adds one repeat at most.
			if( !( double( fNew ) > double( m_fRepeatDelay ) && double( fOld ) > double( m_fRepeatDelay ) ) )
				continue;

			const bool bFast = double( fOld ) > double( m_fFastDelay );
			const double fInterval = bFast ? m_fFastInterval : m_fSlowInterval;
			const double fOldRepeats = std::floor( double( fOld ) / fInterval );
			const double fNewRepeats = std::floor( double( fNew ) / fInterval );
			if( fOldRepeats != fNewRepeats )
				m_Queue.push_back( InputEvent( di, bFast ? IET_FAST_REPEAT : IET_SLOW_REPEAT ) );
		}
	}
}

void InputFilter::GetInputEvents( std::vector<InputEvent> &aEventOut )
{
	LockMut( m_Lock );
	aEventOut = m_Queue;
	m_Queue.clear();
}

// Null for a device or button out of range, DEVICE_NONE included. The caller holds m_Lock for as
// long as it uses the pointer.
const InputFilter::ButtonState *InputFilter::GetState( const DeviceInput &di ) const
{
	if( di.device < 0 || di.device >= NUM_INPUT_DEVICES )
		return nullptr;
	if( di.button < 0 || di.button >= GetNumDeviceButtons( di.device ) )
		return nullptr;
	return &m_ButtonState[di.device][di.button];
}

bool InputFilter::IsBeingPressed( const DeviceInput &di ) const
{
	LockMut( m_Lock );
	const ButtonState *bs = GetState( di );
	return bs != nullptr && bs->m_bReportedHeld;
}

float InputFilter::GetSecsHeld( const DeviceInput &di ) const
{
	LockMut( m_Lock );
	const ButtonState *bs = GetState( di );
	return bs != nullptr ? bs->m_fSecsHeld : 0.0f;
}

float InputFilter::GetSecsHeldAt( const DeviceInput &di, const RageTimer &when ) const
{
	LockMut( m_Lock );
	const ButtonState *bs = GetState( di );
	if( bs == nullptr )
		return -1;
	const unsigned iKept = std::min<unsigned>( bs->m_iChanges, ButtonState::KEPT_CHANGES );
	// Say the button is reported held, with changes at 12.0 (press), 11.5 (release) and 11.0
	// (press). For 11.7 the walk stops at i = 1, a release, and gives -1; for 11.2 it stops at i =
	// 2, a press, and gives 0.2.
	for( unsigned i = 0; i < iKept; ++i )
	{
		// The i-th change back was a press when i and the state agree.
		const RageTimer &stamp = bs->m_aChangeStamps[( bs->m_iChanges - 1 - i ) % ButtonState::KEPT_CHANGES];
		if( when < stamp )
			continue;
		const bool bPress = ( i % 2 == 0 ) == bs->m_bReportedHeld;
		return bPress ? float( when.SecondsSince( stamp ) ) : -1.0f;
	}
	// Before every change kept; held then only past changes no longer
	// kept (a button starts up), since a moment no longer known.
	const bool bHeldBefore = ( iKept % 2 == 0 ) == bs->m_bReportedHeld;
	return bHeldBefore ? 0.0f : -1.0f;
}

void InputFilter::ResetKeyRepeat( const DeviceInput &di )
{
	LockMut( m_Lock );
	// The change stamps stay, so GetSecsHeldAt is unaffected.
	ButtonState *bs = const_cast<ButtonState *>( GetState( di ) );
	if( bs != nullptr )
		bs->m_fSecsHeld = 0;
}

CStdString InputFilter::GetButtonComment( const DeviceInput &di ) const
{
	LockMut( m_Lock );
	const ButtonState *bs = GetState( di );
	return bs != nullptr ? bs->m_sComment : CStdString();
}

void InputFilter::SetButtonComment( const DeviceInput &di, const CStdString &sComment )
{
	LockMut( m_Lock );
	ButtonState *bs = const_cast<ButtonState *>( GetState( di ) );
	if( bs != nullptr )
		bs->m_sComment = sComment;
}
