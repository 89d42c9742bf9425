#ifndef GHOST_ARROW_ROW_H
#define GHOST_ARROW_ROW_H

// The explosions of one player's field for one note skin: per column a dim
// and a bright flash set and the hold explosion, placed on the receptors
// (scroll offset 0, confusion rotation, zoom, skew) and drawn above the notes.
// The row updates and draws them itself; they are not its children.
//
// Load with the field's note skin current in NOTESKIN.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "charts/GameConstantsAndTypes.h"
#include <vector>

class GhostArrow;
class HoldGhostArrow;
class PlayerState;

class GhostArrowRow: public ActorFrame
{
public:
	GhostArrowRow();
	~GhostArrowRow() override;
	void Load( const PlayerState *pPlayerState, float fReverseOffsetPixels );
	void Unload();
	void DrawPrimitives() override;
	void Update( float fDeltaTime ) override;
	void FinishTweening() override;
	virtual void CopyTweening( const GhostArrowRow &from );

	// Each asserts the column is one of the row's; HideNoteFlash silences a
	// column.
	void DidTapNote( int iCol, TapNoteScore score, bool bBright );
	void DidHoldNote( int iCol, HoldNoteScore score, bool bBright );
	// The column's hold explosion shows in this frame.
	void SetHoldIsActive( int iCol );

	int GetNumCols() const { return m_iNumCols; }
	const GhostArrow &GetGhost( int iCol, bool bBright ) const { return *( bBright ? m_Bright : m_Dim )[iCol]; }
	const HoldGhostArrow &GetHoldGhost( int iCol ) const { return *m_Hold[iCol]; }

private:
	bool FlashShown( int iCol ) const;

	int m_iNumCols = 0;
	const PlayerState *m_pPlayerState = nullptr;
	float m_fReverseOffsetPixels = 0;
	std::vector<GhostArrow *> m_Dim, m_Bright;
	std::vector<HoldGhostArrow *> m_Hold;
};

#endif
