/*
 * Matches button codes against the recent presses of one controller, kept oldest first.
 * RememberInput stamps and appends each press; the two tests read from the newest press backwards
 * and report success through Matched, which empties the list at once or, inside a snapshot, leaves
 * that to EndSnapshot.
 */
#include "core/global.h"
#include "input/InputQueue.h"
#include "core/RageTimer.h"

InputQueue *INPUTQUEUE = nullptr; // global and accessible from anywhere

namespace
{
float RealClock() { return RageTimer::GetSecondsSinceStart(); }
InputQueue::ClockFn g_pClock = RealClock;
}

void InputQueue::SetClock( ClockFn pClock ) { g_pClock = pClock ? pClock : RealClock; }

InputQueue::InputQueue()
{
	for( auto &q: m_aQueue )
		q.assign( MAX_INPUT_QUEUE_LENGTH, ButtonPress { 0, 0 } );
}

void InputQueue::RememberInput( const GameInput &gi )
{
	if( gi.controller < 0 || gi.controller >= MAX_GAME_CONTROLLERS )
		return;
	std::deque<ButtonPress> &q = m_aQueue[gi.controller];
	while( q.size() >= MAX_INPUT_QUEUE_LENGTH )
		q.pop_front();
	q.push_back( ButtonPress { gi.button, g_pClock() } );
}

// The newest press must be the last button, and the ones before it must follow without gaps: after
// presses 1, 5, 2 the sequence 1, 2 fails at the 5.
bool InputQueue::MatchesSequence( GameController c, const GameButton *button_sequence, int iNumButtons, float fMaxSecondsBack )
{
	if( c < 0 || c >= MAX_GAME_CONTROLLERS || iNumButtons <= 0 )
		return false;
	// -1 asks for a window that grows with the length: three buttons give 0.4 + 0.45 = 0.85 s.
	if( fMaxSecondsBack == -1 )
		fMaxSecondsBack = 0.4f + 0.15f * iNumButtons;
	const float fOldestAllowed = g_pClock() - fMaxSecondsBack;

	std::deque<ButtonPress> &q = m_aQueue[c];
	int iSequenceIndex = iNumButtons - 1;
	for( int i = int( q.size() ) - 1; i >= 0; --i )
	{
		const ButtonPress &p = q[i];
		if( p.button != button_sequence[iSequenceIndex] || p.fTime < fOldestAllowed )
			return false;
		if( iSequenceIndex == 0 )
		{
			Matched( c );
			return true;
		}
		--iSequenceIndex;
	}
	return false;
}

// Order and other presses in between do not matter, and one press can serve a button listed twice.
bool InputQueue::AllWerePressedRecently( GameController c, const GameButton *buttons, int iNumButtons, float fMaxSecondsBack )
{
	if( c < 0 || c >= MAX_GAME_CONTROLLERS )
		return false;
	const float fOldestAllowed = g_pClock() - fMaxSecondsBack;
	std::deque<ButtonPress> &q = m_aQueue[c];
	for( int b = 0; b < iNumButtons; ++b )
	{
		bool bFound = false;
		for( int i = int( q.size() ) - 1; i >= 0; --i )
		{
			// Presses are appended in clock order, so those before this one are older still.
			if( q[i].fTime < fOldestAllowed )
				break;
			if( q[i].button == buttons[b] )
			{
				bFound = true;
				break;
			}
		}
		if( !bFound )
			return false;
	}
	Matched( c );
	return true;
}

void InputQueue::Matched( GameController c )
{
	if( m_iSnapshotDepth > 0 )
		m_bMatchedInSnapshot[c] = true;
	else
		m_aQueue[c].clear();
}

void InputQueue::BeginSnapshot()
{
	++m_iSnapshotDepth;
}

void InputQueue::EndSnapshot()
{
	// An end without a begin is ignored, and an inner end only lowers the depth.
	if( m_iSnapshotDepth == 0 || --m_iSnapshotDepth > 0 )
		return;
	for( int c = 0; c < MAX_GAME_CONTROLLERS; ++c )
		if( m_bMatchedInSnapshot[c] )
		{
			m_aQueue[c].clear();
			m_bMatchedInSnapshot[c] = false;
		}
}
