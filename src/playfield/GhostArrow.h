#ifndef GHOST_ARROW_H
#define GHOST_ARROW_H

// One column's judgment flashes of one kind (dim or bright): an actor per
// tap and hold score, hidden until a judgment shows it and runs its command.
// The elements are "<element> <score>" ("tap explosion dim Perfect"); the
// commands come from the metric group named after this frame
// ("GhostArrowDim", "GhostArrowBright"), falling back to "NoteDisplay".
// Load with the field's note skin current in NOTESKIN.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "charts/GameConstantsAndTypes.h"
#include "themes/ActorCommands.h"
#include <memory>

class GhostArrow: public ActorFrame
{
public:
	GhostArrow();
	~GhostArrow() override;
	void Load( const CStdString &sButton, const CStdString &sElement );
	// Cuts off every flash of the column except a hit-mine one, then shows
	// the score's.
	void Step( TapNoteScore score );
	void Step( HoldNoteScore score );

	const Actor *GetTapActor( TapNoteScore score ) const { return m_sprTap[score].get(); }
	const Actor *GetHoldActor( HoldNoteScore score ) const { return m_sprHold[score].get(); }

private:
	void HideAll();

	std::unique_ptr<Actor> m_sprTap[NUM_TAP_NOTE_SCORES];
	std::unique_ptr<Actor> m_sprHold[NUM_HOLD_NOTE_SCORES];
	apActorCommands m_acTap[NUM_TAP_NOTE_SCORES];
	apActorCommands m_acHold[NUM_HOLD_NOTE_SCORES];
};

#endif
