#ifndef NOTE_FIELD_H
#define NOTE_FIELD_H

// The actor that draws one player's playfield: receptors, the chart's notes
// scrolling to them and the judgment flashes.
//
// This is a stand-in with the note field's public face and trivial bodies,
// kept until the note field itself lands; the player drives it through these
// calls only.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "charts/GameConstantsAndTypes.h"

class NoteData;
class PlayerState;

class NoteField: public ActorFrame
{
public:
	NoteField();
	~NoteField() override;
	void Update( float fDeltaTime ) override;
	void DrawPrimitives() override;

	virtual void Init( const PlayerState *pPlayerState, float fYReverseOffsetPixels );
	virtual void Load( const NoteData *pNoteData, int iFirstPixelToDraw, int iLastPixelToDraw );
	virtual void Unload();

	void CacheNoteSkin( const CStdString &sNoteSkin );
	void RefreshBeatToNoteSkin();

	// Receptor and ghost-arrow reactions.
	void Step( int iCol, TapNoteScore score );
	void SetPressed( int iCol );
	void DidTapNote( int iCol, TapNoteScore score, bool bBright );
	void DidHoldNote( int iCol, HoldNoteScore score, bool bBright );
	// Starts the fail fade (1.5 s) unless it is running.
	void FadeToFail();

	int m_iSelectionBeginRow = -1, m_iSelectionEndRow = -1;
	float m_fFadeToFailPercent = -1;

protected:
	const NoteData *m_pNoteData = nullptr;
	const PlayerState *m_pPlayerState = nullptr;
	int m_iFirstPixelToDraw = 0, m_iLastPixelToDraw = 0;
	float m_fReverseOffsetPixels = 0;
};

#endif
