#ifndef NOTE_FIELD_H
#define NOTE_FIELD_H

// The actor that draws one player's playfield: receptors, the chart's notes
// scrolling to them and the judgment flashes; in the step editor also beat
// bars, tempo and stop values and the selection. One set of note renderers
// per note skin the player may use, switched by beat.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "actors/BitmapText.h"
#include "actors/Quad.h"
#include "actors/Sprite.h"
#include "charts/GameConstantsAndTypes.h"
#include "display/RageDisplay_Batch.h"
#include <map>
#include <vector>

class NoteData;
class Song;
class NoteDisplay;
class PlayerState;
class ReceptorArrowRow;
class GhostArrowRow;

struct NoteDisplaySet
{
	std::vector<NoteDisplay *> display;
	ReceptorArrowRow *m_ReceptorArrowRow = nullptr;
	GhostArrowRow *m_GhostArrowRow = nullptr;
	NoteDisplaySet();
	~NoteDisplaySet();
	NoteDisplaySet( const NoteDisplaySet & ) = delete;
	NoteDisplaySet &operator=( const NoteDisplaySet & ) = delete;
};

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
	// The set that draws at the game state's song beat.
	NoteDisplaySet *GetNoteDisplaySetAtBeat();
	NoteDisplaySet *GetNoteDisplaySetAtBeat( float fBeat );

	// Receptor and ghost-arrow reactions; a column outside the style (Lua
	// can ask for any) is warned about and ignored.
	void Step( int iCol, TapNoteScore score );
	void SetPressed( int iCol );
	void DidTapNote( int iCol, TapNoteScore score, bool bBright );
	void DidHoldNote( int iCol, HoldNoteScore score, bool bBright );
	// Starts the fail fade (1.5 s) unless it is running.
	void FadeToFail();

	// The draw range in scroll-offset pixels for the current options.
	void GetPixelRange( float &fFirstPixel, float &fLastPixel ) const;
	int GetNumCachedNoteSkins() const { return (int) m_NoteSkinToDisplaySet.size(); }

	// On (the default), the field's quads are issued as one draw per run of
	// equal render state; off, every actor and hold strip draws on its own.
	// The picture is the same.
	void SetBatching( bool b ) { m_bBatching = b; }
	bool GetBatching() const { return m_bBatching; }
	// Of the last draw with batching on: draws handed to the renderer.
	int GetNumBatchedDraws() const { return m_Batch.GetNumIssuedDraws(); }

	int m_iSelectionBeginRow = -1, m_iSelectionEndRow = -1;
	float m_fFadeToFailPercent = -1;

protected:
	const NoteData *m_pNoteData = nullptr;
	const PlayerState *m_pPlayerState = nullptr;
	int m_iFirstPixelToDraw = 0, m_iLastPixelToDraw = 0;
	float m_fReverseOffsetPixels = 0;

private:
	bool ColumnOK( int iCol, const char *szWhat ) const;
	void DrawMarks( float fFirstPixel, float fLastPixel, float fFirstBeat, float fLastBeat, int iFirstRow, int iLastRow );
	void DrawBackgroundChanges( const Song *pSong, float fWidth, float fFirstPixel, float fLastPixel );
	void DrawMarkText( const CStdString &s, float fX, float fY, HorizAlign ha, const RageColor &c );
	bool IsOnScreen( float fBeat, float fFirstPixel, float fLastPixel ) const;
	float MarkY( float fBeat ) const;
	float FieldWidth() const;
	void DrawNotes( int iCol, int iFirstRow, int iLastRow, float fFirstPixel, float fLastPixel );
	Sprite *AttackSprite( const CStdString &sModifiers );

	std::map<CStdString, NoteDisplaySet *> m_NoteSkinToDisplaySet;
	int m_iNoteSkinChangeSeen = -1;
	std::map<float, NoteDisplaySet *> m_BeatToNoteDisplays;
	NoteDisplaySet *m_pCurrentDisplaySet = nullptr;
	Sprite m_BeatBars;
	BitmapText m_Text;
	Quad m_MarkerBar, m_AreaHighlight;
	bool m_bMarksLoaded = false;
	// Attack graphics by modifier text, loaded once each until Unload.
	std::map<CStdString, Sprite *> m_AttackSprites;
	bool m_bBatching = true;
	RageDisplay_Batch m_Batch;
};

#endif
