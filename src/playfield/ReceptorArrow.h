#ifndef RECEPTOR_ARROW_H
#define RECEPTOR_ARROW_H

// One column's target: the note skin's "receptor waiting" actor before play
// begins and "receptor go" after, with the "KeypressBlock" overlay while the
// column is held. Judgments run the skin's score command ("PerfectCommand")
// and then "Press"; "Lift" plays on the first draw after the last press.
//
// Load with the note skin of the field current in NOTESKIN.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "charts/GameConstantsAndTypes.h"
#include "themes/ActorCommands.h"
#include <memory>

class PlayerState;

class ReceptorArrow: public ActorFrame
{
public:
	ReceptorArrow();
	~ReceptorArrow() override;
	void Load( const PlayerState *pPlayerState, int iColumn );
	void DrawPrimitives() override;
	void Update( float fDeltaTime ) override;

	// A judgment in the column (also counts as a press this frame).
	void Step( TapNoteScore score );
	// The column is held: report it every frame.
	void SetPressed() { m_bIsPressed = true; }

private:
	const PlayerState *m_pPlayerState = nullptr;
	int m_iColumn = 0;
	std::unique_ptr<Actor> m_pReceptorWaiting, m_pReceptorGo, m_pKeypressBlock;
	apActorCommands m_ScoreCommands[NUM_TAP_NOTE_SCORES];
	bool m_bIsPressed = false;
	bool m_bWasPressed = false;
};

#endif
