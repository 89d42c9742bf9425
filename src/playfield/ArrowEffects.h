#ifndef ARROW_EFFECTS_H
#define ARROW_EFFECTS_H

// Where and how a note of one player's field is drawn: free functions of a
// player state's current options, the game state's music position and the
// current style's columns. One note height is 64 pixels; a scroll offset is
// the distance in pixels from the receptors along the scroll direction
// (beats x 64 at speed 1); y' below is that offset plus 64 x Centered2.
//
// The only state is the expand clock (one accumulated time for Expand and
// TanExpand, fed by two timers on the actor layer's program clock). Every
// function runs on the main thread.

#include "core/global.h"
#include "core/RageTypes.h"

class PlayerState;

// ---- Positions -------------------------------------------------------------

// The scroll offset of a note at fNoteBeat in column iCol: beat or time
// spacing, then (for notes not yet passed) boost, brake, wave, boomerang,
// random speed and expand. fPeakYOffsetOut is the boomerang's peak (float max
// without boomerang), bIsPastPeakOut whether the note has not yet reached it.
float NoteScrollOffset( const PlayerState *pPlayerState, int iCol, float fNoteBeat, float &fPeakYOffsetOut,
	bool &bIsPastPeakOut, bool bAbsolute = false );
// The same without the peak outputs.
float NoteScrollOffset( const PlayerState *pPlayerState, int iCol, float fNoteBeat, bool bAbsolute = false );
// Shift and scale of reverse and Centered for one column; fReverseOffsetPixels
// is the distance between the receptor lines of a normal and a reversed field.
void NoteReverseTransform( const PlayerState *pPlayerState, int iCol, float fReverseOffsetPixels,
	float &fShiftOut, float &fScaleOut );
// The Y position of a scroll offset, with the vertical modifiers, and with the
// reverse transform when bWithReverse.
float NotePositionY( const PlayerState *pPlayerState, int iCol, float fYOffset, float fReverseOffsetPixels,
	bool bWithReverse = true );
// The inverse: the scroll offset of a Y position (written back into fYPos too).
float NoteScrollOffsetFromPositionY( const PlayerState *pPlayerState, int iCol, float &fYPos, float fReverseOffsetPixels );
// Sideways displacement from the column's own x offset.
float NotePositionX( const PlayerState *pPlayerState, int iCol, float fYOffset );
float NotePositionZ( const PlayerState *pPlayerState, int iCol, float fYOffset );
// The clock of the timed modifiers (program seconds, music seconds or the
// visible beat, as GlobalModTimer says).
float ModTimerSeconds( const PlayerState *pPlayerState );
// One spline of 40 points (values, positions in note heights) at an offset,
// times fScale: linear (type <= 0), eased (<= 1) or Catmull-Rom.
float EvaluateModSpline( const float *pValues, const float *pPositions, float fOffset, float fScale, float fType );
// The logical screen height plus the room the perspective tilt needs.
float NoteFieldHeight( const PlayerState *pPlayerState );
// The expand clock's accumulated time back to 0 with fresh timers, for tests
// (the engine never resets it).
void ResetExpandClock();

// The note field's draw range: from the song beat - 4 up by 0.1 beat while
// column 0's scroll offset (without random speed) is below fFirstPixel, one
// step back; and the last beat, found by 20 halving steps from the song beat
// + 10, whose offset meets fLastPixel.
float NoteFieldFirstBeatToDraw( const PlayerState *pPlayerState, float fFirstPixel );
float NoteFieldLastBeatToDraw( const PlayerState *pPlayerState, float fLastPixel );

// ---- Rotation, zoom, visibility ---------------------------------------------

float NoteConfusionRotationX( const PlayerState *pPlayerState, int iCol );
float NoteConfusionRotationY( const PlayerState *pPlayerState, int iCol );
float NoteConfusionRotationZ( const PlayerState *pPlayerState, int iCol );
float NoteRotationX( const PlayerState *pPlayerState, int iCol, float fYOffset );
float NoteRotationY( const PlayerState *pPlayerState, int iCol, float fYOffset );
float NoteRotationZ( const PlayerState *pPlayerState, int iCol, float fNoteBeat );
float NoteZoom( const PlayerState *pPlayerState, float fYOffset, int iCol );
float NoteZoomX( const PlayerState *pPlayerState, float fYOffset, int iCol );
float NoteZoomY( const PlayerState *pPlayerState, float fYOffset, int iCol );
float NoteZoomZ( const PlayerState *pPlayerState, float fYOffset, int iCol );
float NoteSkew( const PlayerState *pPlayerState, float fYOffset, int iCol );

// 0..1. Taps, mines and hold bodies.
float NotePercentVisible( const PlayerState *pPlayerState, int iCol, float fYOffset, float fReverseOffsetPixels );
float MinePercentVisible( const PlayerState *pPlayerState, int iCol, float fYOffset, float fReverseOffsetPixels );
float HoldPercentVisible( const PlayerState *pPlayerState, int iCol, float fYOffset, float fReverseOffsetPixels );
// 0 or 1, and 0..1.3. fOverrideAlpha -1 means none; any other v makes the
// visibility 1 - v (the player's fade to fail).
float NoteAlpha( const PlayerState *pPlayerState, int iCol, float fYOffset, float fOverrideAlpha, float fReverseOffsetPixels );
float MineAlpha( const PlayerState *pPlayerState, int iCol, float fYOffset, float fOverrideAlpha, float fReverseOffsetPixels );
float HoldAlpha( const PlayerState *pPlayerState, int iCol, float fYOffset, float fOverrideAlpha, float fReverseOffsetPixels );
float NoteGlow( const PlayerState *pPlayerState, int iCol, float fYOffset, float fOverrideAlpha, float fReverseOffsetPixels );
float MineGlow( const PlayerState *pPlayerState, int iCol, float fYOffset, float fOverrideAlpha, float fReverseOffsetPixels );
float HoldGlow( const PlayerState *pPlayerState, int iCol, float fYOffset, float fOverrideAlpha, float fReverseOffsetPixels );
// The per-channel fades: -1..1, and the same clamped to 0..1.
float NoteColorChannelRed( const PlayerState *pPlayerState, int iCol, float fYOffset, float fReverseOffsetPixels );
float NoteColorChannelGreen( const PlayerState *pPlayerState, int iCol, float fYOffset, float fReverseOffsetPixels );
float NoteColorChannelBlue( const PlayerState *pPlayerState, int iCol, float fYOffset, float fReverseOffsetPixels );
float NoteColorRed( const PlayerState *pPlayerState, int iCol, float fYOffset, float fReverseOffsetPixels );
float NoteColorGreen( const PlayerState *pPlayerState, int iCol, float fYOffset, float fReverseOffsetPixels );
float NoteColorBlue( const PlayerState *pPlayerState, int iCol, float fYOffset, float fReverseOffsetPixels );
float NoteStealthGlowRed( const PlayerState *pPlayerState, int iCol );
float NoteStealthGlowGreen( const PlayerState *pPlayerState, int iCol );
float NoteStealthGlowBlue( const PlayerState *pPlayerState, int iCol );
// The column's colour gradients along the path; white without colours.
RageColor PathGradientColor( const PlayerState *pPlayerState, int iCol, float fYOffset, float fReverseOffsetPixels );
RageColor ArrowGradientColor( const PlayerState *pPlayerState, int iCol, float fYOffset, float fReverseOffsetPixels );
RageColor StealthGradientColor( const PlayerState *pPlayerState, int iCol, float fYOffset, float fReverseOffsetPixels );

// 1 in the editor, else how far the note is from having passed (0..1).
float NotePassedFade( const PlayerState *pPlayerState, float fNoteBeat );
bool NoteFieldNeedsDepth( const PlayerState *pPlayerState );
bool HoldsUseDizzy( const PlayerState *pPlayerState );
float HoldStraightness( const PlayerState *pPlayerState, int iCol );

#endif
