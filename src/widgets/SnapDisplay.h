#ifndef SNAP_DISPLAY_H
#define SNAP_DISPLAY_H

// The editor's note snap: one icon on each side of the note columns, a
// frame of "SnapDisplay icon 9x1" per note type.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "actors/Sprite.h"
#include "charts/NoteTypes.h"

class SnapDisplay: public ActorFrame
{
public:
	SnapDisplay();
	~SnapDisplay() override;

	// Places the icons beside the columns of the current style.
	void Load();
	bool SetNoteType( NoteType nt );
	// Coarser and finer; false, changing nothing, at 4th and 192nd.
	bool PrevNoteType();
	bool NextNoteType();
	NoteType GetNoteType() const { return m_NoteType; }

	const Sprite &GetIcon( int i ) const { return m_sprIndicators[i]; }

private:
	void SnapModeChanged();

	int m_iNumCols = 0;
	NoteType m_NoteType = NOTE_TYPE_4TH;
	Sprite m_sprIndicators[2];
};

#endif
