#ifndef RECEPTOR_ARROW_ROW_H
#define RECEPTOR_ARROW_ROW_H

// The receptors of one player's field (one row per note skin in use), placed
// with the arrow maths at scroll offset 0, faded by Dark and the fail fade,
// with each column's arrow path: a line strip along the notes' future
// positions. The note field updates it twice a frame, copies its draw range
// and fail fade into it, and draws it first.
//
// Load with the field's note skin current in NOTESKIN.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "display/RageDisplayTypes.h"
#include "playfield/ReceptorArrow.h"
#include <vector>

class PlayerState;

class ReceptorArrowRow: public ActorFrame
{
public:
	enum { MAX_RECEPTORS = 16, ARROW_PATH_BATCH = 512 };

	ReceptorArrowRow();
	~ReceptorArrowRow() override;
	void Load( const PlayerState *pPlayerState, float fReverseOffsetPixels );
	void DrawPrimitives() override;
	void Update( float fDeltaTime ) override;
	void FinishTweening() override;
	virtual void CopyTweening( const ReceptorArrowRow &from );

	// Both assert the column is one of the row's.
	void Step( int iCol, TapNoteScore score );
	void SetPressed( int iCol );

	// The draw range of the arrow paths, in pixels (the note field's).
	int m_iFirstPixelToDraw = -100, m_iLastPixelToDraw = 100;
	// -1 while the player is not failing, then 0..1 over the fade.
	float m_fFadeToFailPercent = 0;

	int GetNumCols() const { return m_iNumCols; }
	const ReceptorArrow &GetReceptor( int iCol ) const { return m_ReceptorArrow[iCol]; }

private:
	void DrawArrowPath( int iCol );
	void DrawArrowPathStrip( int iCol, int iNumVerts, float fYOffset );

	int m_iNumCols = 0;
	const PlayerState *m_pPlayerState = nullptr;
	float m_fReverseOffsetPixels = 0;
	ReceptorArrow m_ReceptorArrow[MAX_RECEPTORS];
	// Kept between draws; one batch of the arrow path.
	std::vector<RageSpriteVertex> m_PathVertices;
};

#endif
