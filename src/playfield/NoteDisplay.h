#ifndef NOTE_DISPLAY_H
#define NOTE_DISPLAY_H

// Draws the notes of one column of one player's field with one note skin:
// taps, additions, mines and the pieces of holds and rolls. Note actors are
// shared process-wide by (note skin, element path), so that columns showing
// the same graphic hold one actor between them; animation frames are set
// from the song beat just before each draw, which makes the sharing
// invisible.
//
// Load with the field's note skin current in NOTESKIN.

#include "core/global.h"
#include "core/RageTypes.h"
#include "charts/GameConstantsAndTypes.h"
#include "charts/NoteTypes.h"

class Actor;
class Sprite;
class PlayerState;
struct TapNote;
struct HoldNoteResult;
struct RageColorVertex;

enum NotePart
{
	NotePart_Tap,
	NotePart_Addition,
	NotePart_Mine,
	NotePart_HoldHead,
	NotePart_HoldTopCap,
	NotePart_HoldBody,
	NotePart_HoldBottomCap,
	NotePart_HoldTail,
	NUM_PARTS,
	NotePart_INVALID = NUM_PARTS + 1
};
const CStdString &NotePartToString( NotePart p );

enum HoldType { hold, roll, NUM_HOLD_TYPES, HoldType_INVALID = NUM_HOLD_TYPES + 1 };
const CStdString &HoldTypeToString( HoldType t );
enum ActiveType { active, inactive, NUM_ACTIVE_TYPES, ActiveType_INVALID = NUM_ACTIVE_TYPES + 1 };
const CStdString &ActiveTypeToString( ActiveType t );

// One drawable piece in up to eight colours (4th to 64th notes).
struct NoteColorActor
{
	NoteColorActor();
	~NoteColorActor();
	void Load( bool bIsNoteColor, const CStdString &sButton, const CStdString &sElement, bool bSprite );
	Actor *Get( float fNoteBeat ) const;
	Sprite *GetSprite( float fNoteBeat ) const { return (Sprite *) Get( fNoteBeat ); }

	Actor *m_p[8];
	bool m_bIsNoteColor = false;
};

struct NoteMetricCache
{
	bool m_bDrawHoldHeadForTapsOnSameRow = false;
	float m_fAnimationLengthInBeats[NUM_PARTS] = {};
	bool m_bAnimationIsVivid[NUM_PARTS] = {};
	bool m_bAnimationIsNoteColor[NUM_PARTS] = {};
	bool m_bHoldHeadIsAboveWavyParts = false, m_bHoldTailIsAboveWavyParts = false;
	int m_iStartDrawingHoldBodyOffsetFromHead = 0, m_iStopDrawingHoldBodyOffsetFromTail = 0;
	float m_fHoldNGGrayPercent = 0;
	bool m_bTapNoteUseLighting = false, m_bTapAdditionUseLighting = false, m_bTapMineUseLighting = false;
	bool m_bHoldHeadUseLighting = false, m_bHoldTailUseLighting = false;
	bool m_bFlipHeadAndTailWhenReverse = false;
	void Load( const CStdString &sButton );
};

class NoteDisplay
{
public:
	NoteDisplay();
	~NoteDisplay();
	NoteDisplay( const NoteDisplay & ) = delete;
	NoteDisplay &operator=( const NoteDisplay & ) = delete;

	void Load( int iColNum, const PlayerState *pPlayerState, float fYReverseOffsetPixels );
	// Advances every shared note actor.
	static void Update( float fDeltaTime );
	// How many displays hold the shared actor of the key (0 when none), and
	// how many actors the cache holds; for tests and tools.
	static int GetSharedRefCount( const CStdString &sNoteSkin, const CStdString &sPath );
	static int GetNumSharedActors();

	bool DrawHoldHeadForTapsOnSameRow() const { return m_pCache->m_bDrawHoldHeadForTapsOnSameRow; }
	void DrawTap( int iCol, float fBeat, bool bOnSameRowAsHoldStart, bool bIsAddition, bool bIsMine,
		float fPercentFadeToFail, float fLife, float fReverseOffsetPixels );
	void DrawActor( Actor *pActor, int iCol, float fBeat, float fPercentFadeToFail, float fLife,
		float fReverseOffsetPixels, bool bUseLighting, bool bIsMine );
	void DrawHold( const TapNote &tn, int iCol, int iRow, bool bIsBeingHeld, bool bIsActive, const HoldNoteResult &Result,
		float fPercentFadeToFail, bool bDrawGlowOnly, float fReverseOffsetPixels, float fYStartOffset, float fYEndOffset );

	const NoteMetricCache &GetMetrics() const { return *m_pCache; }
	// The actor a piece would draw with for a note at fBeat, frame set.
	Actor *GetTapActor( float fBeat ) { return GetActor( m_TapNote, NotePart_Tap, fBeat ); }
	Actor *GetHoldActor( NotePart part, HoldType ht, ActiveType at, float fBeat );

	// The spiral body's end beat for a hold, as the body and tail use it.
	float SpiralEndBeat( const TapNote &tn, int iRow ) const;
	// Sets the actor's animation to the song beat's phase in a cycle of
	// fAnimationLength beats, offset by the note's place in its beat when
	// vivid.
	static void SetActiveFrame( float fNoteBeat, Actor &actor, float fAnimationLength, bool bVivid );

private:
	Actor *GetActor( const NoteColorActor &nca, NotePart part, float fNoteBeat );
	void DrawHoldHeadOrTail( bool bTail, const TapNote &tn, int iCol, int iRow, bool bIsBeingHeld, float fY,
		float fPercentFadeToFail, float fColorScale, bool bGlow, float fDrawAfter, float fDrawBefore, bool bSpiral,
		bool bIsActive );
	// The straight body and caps (piece: HoldBody, HoldTopCap or HoldBottomCap).
	void DrawHoldStrip( NotePart piece, const TapNote &tn, int iCol, int iRow, bool bIsBeingHeld, float fYTop,
		float fYBottom, float fStep, float fPercentFadeToFail, float fColorScale, bool bGlow, float fDrawAfter,
		float fDrawBefore );
	void DrawHoldStripSpiral( NotePart piece, const TapNote &tn, int iCol, int iRow, bool bIsBeingHeld, float fStep,
		float fPercentFadeToFail, float fColorScale, bool bGlow, float fDrawAfter, float fDrawBefore, bool bIsActive );
	Sprite *PrepareStripSprite( NotePart piece, const TapNote &tn, int iRow, bool bIsBeingHeld, bool bWrap );
	RageColor VertexColor( int iCol, float fY, float fPercentFadeToFail, float fColorScale, bool bGlow,
		bool bHoldStealth ) const;
	void Flush( RageColorVertex *v, int &iNum, bool &bVisible, Sprite *pSprite, int iCol, int iRow );
	const NoteColorActor &HoldPiece( NotePart piece, HoldType ht, ActiveType at ) const;

	const PlayerState *m_pPlayerState = nullptr;
	NoteMetricCache *m_pCache;
	NoteColorActor m_TapNote, m_TapAddition, m_TapMine;
	NoteColorActor m_HoldHead[NUM_HOLD_TYPES * NUM_ACTIVE_TYPES];
	NoteColorActor m_HoldTopCap[NUM_HOLD_TYPES * NUM_ACTIVE_TYPES];
	NoteColorActor m_HoldBody[NUM_HOLD_TYPES * NUM_ACTIVE_TYPES];
	NoteColorActor m_HoldBottomCap[NUM_HOLD_TYPES * NUM_ACTIVE_TYPES];
	NoteColorActor m_HoldTail[NUM_HOLD_TYPES * NUM_ACTIVE_TYPES];
	float m_fYReverseOffsetPixels = 0;
	float m_fHoldWidthFactor = 1.0f;
};

#endif
