#ifndef INPUT_QUEUE_H
#define INPUT_QUEUE_H

// The last first presses of each controller with their times, for button
// codes. A test that matches empties the controller's list, so one press
// never triggers a code twice. Between BeginSnapshot and the matching
// EndSnapshot a match empties nothing yet: every code tested there sees the
// same presses, and the lists of the matches are emptied at the end.

#include "core/global.h"
#include "charts/GameInput.h"
#include <deque>

class InputQueue
{
public:
	enum { MAX_INPUT_QUEUE_LENGTH = 16 };

	InputQueue();
	void RememberInput( const GameInput &gi );
	bool MatchesSequence( GameController c, const GameButton *button_sequence, int iNumButtons, float fMaxSecondsBack );
	bool AllWerePressedRecently( GameController c, const GameButton *buttons, int iNumButtons, float fMaxSecondsBack );
	// May nest; the outermost end empties.
	void BeginSnapshot();
	void EndSnapshot();

	// Seconds since program start; tests put in a clock of their own.
	typedef float (*ClockFn)();
	static void SetClock( ClockFn pClock );

private:
	struct ButtonPress
	{
		GameButton button;
		float fTime;
	};
	void Matched( GameController c );

	std::deque<ButtonPress> m_aQueue[MAX_GAME_CONTROLLERS];
	int m_iSnapshotDepth = 0;
	bool m_bMatchedInSnapshot[MAX_GAME_CONTROLLERS] = {};
};

extern InputQueue *INPUTQUEUE; // global and accessible from anywhere

#endif
