#ifndef PLAYER_OPTIONS_H
#define PLAYER_OPTIONS_H

// Every modifier one player's field can carry: scroll speed and manner, note
// movement, turns, fades, colours and sizes, note-data transforms and turns,
// the note skin, and a few judging and display settings. A player state holds
// three: the chosen (stored) set, the effective set (stored plus running
// attacks) and the current set the field draws, which moves toward the
// effective one every frame through Approach.
//
// Nearly every modifier is a level and an approach speed. Arrays of levels
// are followed by their speeds of the same shape. A speed of 999 or more, or
// below 0, means "at once"; the bar and spline-reset words store 100000.
//
// Copied by value: every member is a plain array, a string or a vector.

#include "core/global.h"
#include "core/RageTypes.h"
#include <vector>

class Song;
class Steps;
class Course;
class Trail;

#define PO_ACCELS( X ) X(Boost) X(Brake) X(Wave) X(WavePeriod) X(Expand) X(ExpandPeriod) \
	X(TanExpand) X(TanExpandPeriod) X(Boomerang)

#define PO_EFFECTS( X ) \
	X(Drunk) X(DrunkPeriod) X(DrunkSpeed) X(DrunkOffset) \
	X(TanDrunk) X(TanDrunkPeriod) X(TanDrunkSpeed) X(TanDrunkOffset) \
	X(DrunkZ) X(DrunkZPeriod) X(DrunkZSpeed) X(DrunkZOffset) \
	X(TanDrunkZ) X(TanDrunkZPeriod) X(TanDrunkZSpeed) X(TanDrunkZOffset) \
	X(DrunkY) X(DrunkYPeriod) X(DrunkYSpeed) X(DrunkYOffset) \
	X(TanDrunkY) X(TanDrunkYPeriod) X(TanDrunkYSpeed) X(TanDrunkYOffset) \
	X(Zigzag) X(ZigzagPeriod) X(ZigzagOffset) X(ZigzagZ) X(ZigzagZPeriod) X(ZigzagZOffset) \
	X(Sawtooth) X(SawtoothPeriod) X(SawtoothZ) X(SawtoothZPeriod) \
	X(Square) X(SquarePeriod) X(SquareOffset) X(Bounce) X(BouncePeriod) X(BounceOffset) \
	X(Digital) X(DigitalSteps) X(DigitalPeriod) X(DigitalOffset) X(TanDigital) X(TanDigitalSteps) X(TanDigitalPeriod) X(TanDigitalOffset) \
	X(SquareZ) X(SquareZPeriod) X(SquareZOffset) X(BounceZ) X(BounceZPeriod) X(BounceZOffset) \
	X(DigitalZ) X(DigitalZSteps) X(DigitalZPeriod) X(DigitalZOffset) X(TanDigitalZ) X(TanDigitalZSteps) X(TanDigitalZPeriod) X(TanDigitalZOffset) \
	X(SpiralHolds) X(DizzyHolds) X(LongHolds) X(Dizzy) X(Twirl) X(Roll) \
	X(Confusion) X(ConfusionOffset) X(ConfusionX) X(ConfusionOffsetX) X(ConfusionY) X(ConfusionOffsetY) \
	X(Mini) X(Tiny) X(Flip) X(Invert) \
	X(Tornado) X(TornadoPeriod) X(TornadoOffset) X(TornadoZ) X(TornadoZPeriod) X(TornadoZOffset) \
	X(TanTornado) X(TanTornadoPeriod) X(TanTornadoOffset) X(TanTornadoZ) X(TanTornadoZPeriod) X(TanTornadoZOffset) \
	X(ParabolaX) X(ParabolaXOffset) X(ParabolaY) X(ParabolaYOffset) X(ParabolaZ) X(ParabolaZOffset) \
	X(CubicX) X(CubicXOffset) X(CubicY) X(CubicYOffset) X(CubicZ) X(CubicZOffset) \
	X(Attenuate) X(AttenuateOffset) X(AttenuateZ) X(AttenuateZOffset) X(Asymptote) X(AsymptoteOffset) X(AsymptoteScale) \
	X(Tipsy) X(TipsySpeed) X(TipsyOffset) X(TanTipsy) X(TanTipsySpeed) X(TanTipsyOffset) \
	X(Bumpy) X(BumpyPeriod) X(BumpyOffset) X(TanBumpy) X(TanBumpyPeriod) X(TanBumpyOffset) \
	X(BumpyX) X(BumpyXPeriod) X(BumpyXOffset) X(TanBumpyX) X(TanBumpyXPeriod) X(TanBumpyXOffset) \
	X(BumpyY) X(BumpyYPeriod) X(BumpyYOffset) X(TanBumpyY) X(TanBumpyYPeriod) X(TanBumpyYOffset) \
	X(Beat) X(BeatOffset) X(BeatMult) X(BeatPeriod) X(BeatCap) \
	X(BeatY) X(BeatYOffset) X(BeatYMult) X(BeatYPeriod) X(BeatCapY) \
	X(BeatZ) X(BeatZOffset) X(BeatZMult) X(BeatZPeriod) X(BeatCapZ) \
	X(SpiralX) X(SpiralXPeriod) X(SpiralXOffset) X(SpiralY) X(SpiralYPeriod) X(SpiralYOffset) X(SpiralZ) X(SpiralZPeriod) X(SpiralZOffset) \
	X(ShrinkMult) X(ShrinkLinear) \
	X(PulseInner) X(PulseOuter) X(PulsePeriod) X(PulseOffset) X(TanPulseInner) X(TanPulseOuter) X(TanPulsePeriod) X(TanPulseOffset) \
	X(ZBuffer) X(StraightHolds) X(GlitchyTan) X(SinClip) X(CosClip) X(TanClip) \
	X(TinyX) X(ShrinkLinearX) X(ShrinkMultX) X(TinyY) X(ShrinkLinearY) X(ShrinkMultY) X(TinyZ) X(ShrinkLinearZ) X(ShrinkMultZ) \
	X(NoteSkew) X(NoteSkewType) X(ArrowCull) X(HoldCull) X(CustomNoteFlash) X(ApproachType)

// Slot 45 is a spare that no word sets.
#define PO_APPEARANCES( X ) \
	X(Hidden) X(HiddenOffset) X(Sudden) X(SuddenOffset) X(Stealth) X(Blink) X(RandomVanish) \
	X(Vanish) X(VanishSize) X(VanishOffset) X(Randomize) X(RandomizeMirror) X(RandomizeOffset) \
	X(ScreenFilter) X(MineStealth) X(HoldStealth) X(DrawSize) X(DrawSizeBack) X(Granulate) \
	X(HiddenRed) X(HiddenRedOffset) X(SuddenRed) X(SuddenRedOffset) X(StealthRed) X(BlinkRed) \
	X(HiddenGreen) X(HiddenGreenOffset) X(SuddenGreen) X(SuddenGreenOffset) X(StealthGreen) X(BlinkGreen) \
	X(HiddenBlue) X(HiddenBlueOffset) X(SuddenBlue) X(SuddenBlueOffset) X(StealthBlue) X(BlinkBlue) \
	X(StealthGlowRed) X(StealthGlowGreen) X(StealthGlowBlue) X(StealthType) X(StealthPastReceptors) \
	X(ArrowPath) X(ArrowPathGirth) X(ArrowPathGranulate) X(Spare45) X(ArrowPathDrawSize) X(ArrowPathDrawSizeBack) \
	X(ArrowPathFadeTopRed) X(ArrowPathFadeTopOffsetRed) X(ArrowPathFadeBottomRed) X(ArrowPathFadeBottomOffsetRed) X(ArrowPathDiffuseRed) \
	X(ArrowPathFadeTopGreen) X(ArrowPathFadeTopOffsetGreen) X(ArrowPathFadeBottomGreen) X(ArrowPathFadeBottomOffsetGreen) X(ArrowPathDiffuseGreen) \
	X(ArrowPathFadeTopBlue) X(ArrowPathFadeTopOffsetBlue) X(ArrowPathFadeBottomBlue) X(ArrowPathFadeBottomOffsetBlue) X(ArrowPathDiffuseBlue)

#define PO_SCROLLS( X ) X(Reverse) X(Split) X(Alternate) X(Cross) X(Centered) X(Centered2) X(ReverseType)

#define PO_FIELDS( X ) X(FieldX) X(FieldY) X(FieldZ) X(FieldRotationX) X(FieldRotationY) X(FieldRotationZ) X(FieldSkewX) X(FieldHide)
#define PO_ZOOMS( X ) X(FieldZoomX) X(FieldZoomY) X(FieldZoomZ)
// The interpolation kind of each spline kind; note Stealth before Size here,
// unlike the tables.
#define PO_SPLINE_TYPES( X ) X(SplineTypeX) X(SplineTypeY) X(SplineTypeZ) X(SplineTypeRotX) X(SplineTypeRotY) \
	X(SplineTypeRotZ) X(SplineTypeStealth) X(SplineTypeSize) X(SplineTypeSkew)
#define PO_SPLINES( X ) X(SplineX) X(SplineY) X(SplineZ) X(SplineRotX) X(SplineRotY) X(SplineRotZ) \
	X(SplineSize) X(SplineStealth) X(SplineSkew)

#define PO_TURNS( X ) X(NoTurn) X(Mirror) X(Left) X(Right) X(Shuffle) X(SuperShuffle) X(SwapLeftRight) \
	X(SwapUpDown) X(CouplesMirror) X(SwapSides) X(SoftShuffle) X(SpookyShuffle) X(SmartBlender)
#define PO_TRANSFORMS( X ) X(NoHolds) X(HoldsToRolls) X(NoRolls) X(NoMines) X(Little) X(Wide) X(Big) X(Quick) \
	X(BMRize) X(Skippy) X(Mines) X(Echo) X(Stomp) X(Planted) X(Floored) X(Twister) X(NoJumps) X(NoHands) \
	X(NoQuads) X(NoStretch)

// Per-column level/speed arrays, approached in this order.
#define PO_COLUMN_ARRAYS( X ) X(MoveX) X(MoveY) X(MoveZ) X(ColumnReverse) X(ColumnStealth) \
	X(ColumnStealthGlowRed) X(ColumnStealthGlowGreen) X(ColumnStealthGlowBlue) \
	X(ColumnConfusionOffsetX) X(ColumnConfusionOffsetY) X(ColumnConfusionOffset) \
	X(ColumnTiny) X(ColumnTinyX) X(ColumnTinyY) X(ColumnTinyZ) \
	X(ColumnBumpy) X(ColumnBumpyPeriod) X(ColumnBumpyOffset) X(ColumnBumpyX) X(ColumnBumpyXPeriod) X(ColumnBumpyXOffset) \
	X(ColumnBumpyY) X(ColumnBumpyYPeriod) X(ColumnBumpyYOffset) X(ColumnTanBumpy) X(ColumnTanBumpyX) X(ColumnTanBumpyY) \
	X(ColumnArrowPath) X(ColumnDark) X(ColumnMineStealth) X(ColumnHoldStealth) X(ColumnStraightHolds) X(ColumnNoteSkew) \
	X(HideNoteFlash) X(WireframeWidth) X(HoldTiny)
// Per-column levels without speeds, copied rather than approached.
#define PO_COLUMN_FLAGS( X ) X(FallX1) X(FallY1) X(FallZ1) X(FallX2) X(FallY2) X(FallZ2) X(FallX3) X(FallY3) X(FallZ3) \
	X(Wireframe) X(TextureFilterOff) X(ReceptorZBuffer)

#define PO_ENUM_ENTRY( name ) name,

class PlayerOptions
{
public:
	enum { MAX_COLUMNS = 8, NUM_SPLINE_POINTS = 40, SPLINE_COLUMN_SIZE = 2 * NUM_SPLINE_POINTS,
		SPLINE_TABLE_SIZE = MAX_COLUMNS * SPLINE_COLUMN_SIZE };
	// Speeds the bar forms and resets store: "at once".
	static constexpr float INSTANT_SPEED = 100000.f;

	enum Accel { PO_ACCELS( PO_ENUM_ENTRY ) NUM_ACCELS };
	enum Effect { PO_EFFECTS( PO_ENUM_ENTRY ) NUM_EFFECTS };
	enum Appearance { PO_APPEARANCES( PO_ENUM_ENTRY ) NUM_APPEARANCES };
	enum Scroll { PO_SCROLLS( PO_ENUM_ENTRY ) NUM_SCROLLS };
	enum FieldTransform { PO_FIELDS( PO_ENUM_ENTRY ) NUM_FIELD_TRANSFORMS };
	enum FieldZoom { PO_ZOOMS( PO_ENUM_ENTRY ) NUM_FIELD_ZOOMS };
	enum SplineTypeKind { PO_SPLINE_TYPES( PO_ENUM_ENTRY ) NUM_SPLINE_TYPES };
	enum SplineKind { PO_SPLINES( PO_ENUM_ENTRY ) NUM_SPLINES };
	enum Turn { PO_TURNS( PO_ENUM_ENTRY ) NUM_TURNS };
	enum Transform { PO_TRANSFORMS( PO_ENUM_ENTRY ) NUM_TRANSFORMS };
	enum ColumnArray { PO_COLUMN_ARRAYS( PO_ENUM_ENTRY ) NUM_COLUMN_ARRAYS };
	enum ColumnFlag { PO_COLUMN_FLAGS( PO_ENUM_ENTRY ) NUM_COLUMN_FLAGS };
	enum ScoreDisplay { SCORING_ADD, SCORING_SUBTRACT, SCORING_AVERAGE };

	// Names in the tables' order (for words and the text form).
	static const char *AccelName( int i );
	static const char *EffectName( int i );
	static const char *AppearanceName( int i );
	static const char *ScrollName( int i );
	static const char *TurnName( int i );
	static const char *TransformName( int i );

	PlayerOptions();

	float m_fMaxScrollTempo, m_SpeedfMaxScrollTempo;
	float m_fConstantScroll, m_SpeedfConstantScroll;
	float m_fScrollSpeed, m_SpeedfScrollSpeed;
	float m_fConstantScrollTempo, m_SpeedfConstantScrollTempo;
	float m_fAccels[NUM_ACCELS], m_SpeedfAccels[NUM_ACCELS];
	float m_fEffects[NUM_EFFECTS], m_SpeedfEffects[NUM_EFFECTS];
	float m_fAppearances[NUM_APPEARANCES], m_SpeedfAppearances[NUM_APPEARANCES];
	float m_fScrolls[NUM_SCROLLS], m_SpeedfScrolls[NUM_SCROLLS];
	float m_fFieldTransforms[NUM_FIELD_TRANSFORMS], m_SpeedfFieldTransforms[NUM_FIELD_TRANSFORMS];
	float m_fFieldZooms[NUM_FIELD_ZOOMS], m_SpeedfFieldZooms[NUM_FIELD_ZOOMS];
	float m_fSplineTypes[NUM_SPLINE_TYPES], m_SpeedfSplineTypes[NUM_SPLINE_TYPES];
	// m_fColumns[ColumnReverse][c] is column c's reverse.
	float m_fColumns[NUM_COLUMN_ARRAYS][MAX_COLUMNS], m_SpeedfColumns[NUM_COLUMN_ARRAYS][MAX_COLUMNS];
	float m_fColumnFlags[NUM_COLUMN_FLAGS][MAX_COLUMNS];
	bool m_bNoClearSplines;
	// Point i of column c: value at c*80+i, position at c*80+40+i.
	float m_fSplines[NUM_SPLINES][SPLINE_TABLE_SIZE], m_SpeedfSplines[NUM_SPLINES][SPLINE_TABLE_SIZE];
	float m_fGlobalModTimer, m_SpeedfGlobalModTimer;
	float m_fGlobalModTimerMult, m_SpeedfGlobalModTimerMult;
	float m_fGlobalModTimeOffset, m_SpeedfGlobalModTimeOffset;
	float m_fDark, m_SpeedfDark;
	float m_fBlind, m_SpeedfBlind;
	float m_fDisableMines, m_SpeedfDisableMines;
	float m_fCover, m_SpeedfCover;
	bool m_bViewSet;
	float m_fViewTilt, m_SpeedfViewTilt;
	float m_fViewSkew, m_SpeedfViewSkew;
	float m_fNoHoldJudge, m_SpeedfNoHoldJudge;
	float m_fRandomSpeed, m_SpeedfRandomSpeed;
	float m_fPassmark, m_SpeedfPassmark;
	float m_fJudgeScale, m_SpeedfJudgeScale;
	bool m_bTurns[NUM_TURNS];
	bool m_bTransforms[NUM_TRANSFORMS];
	int m_ScoreDisplay;
	CStdString m_sNoteSkin;

	// A colour gradient along one column's path: positions and colours.
	struct Gradient
	{
		std::vector<float> vPositions;
		std::vector<RageColor> vColors;
	};
	std::vector<Gradient> m_PathGradient, m_ArrowGradient, m_StealthGradient;

	void Init();
	void ResetToDefaults();
	// Moves this (current) record toward the target by the frame's seconds.
	void Approach( const PlayerOptions &target, float fDeltaSeconds );
	bool operator==( const PlayerOptions &other ) const;
	bool operator!=( const PlayerOptions &other ) const { return !(*this == other); }

	bool ContainsTransformOrTurn() const;
	float GetReversePercentForColumn( int iCol ) const;
	bool IsEasierForSongAndSteps( const Song *pSong, const Steps *pSteps ) const;
	bool IsEasierForCourseAndTrail( const Course *pCourse, const Trail *pTrail ) const;
	void ChooseRandomModifiers();

	void CycleAcceleration();
	void CycleEffect();
	void CycleAppearance();
	void CycleScroll();
	void CycleTurn();
	void CycleTransform();
	void CycleViewTilt();
	bool ToggleTurn( int iTurn );
	int ActiveAccelerationIndex() const;
	int ActiveEffectIndex() const;
	int ActiveAppearanceIndex() const;
	int ActiveScrollIndex() const;
	void SelectAcceleration( int i );
	void SelectEffect( int i );
	void SelectAppearance( int i );
	void SelectScroll( int i );
	void ClearPathGradient();
	void ClearArrowGradient();
	void ClearStealthGradient();

	CStdString GetPersistentString() const;
	void ResetPersistentFields();

	// Modifier strings: FromString applies the items of a text in order,
	// changing only what they name; GetMods lists the active modifiers'
	// display forms; GetString joins them with ", "; GetThemedMods
	// translates each through the theme's [OptionNames].
	void FromString( const CStdString &sOptions );
	void GetMods( std::vector<CStdString> &AddTo ) const;
	CStdString GetString() const;
	void GetThemedMods( std::vector<CStdString> &AddTo ) const;

	// Whether a word names an installed note skin (ignoring case); the note
	// skins install it. Until then no word is a note skin.
	typedef bool (*NoteSkinExistsFn)( const CStdString &sName );
	static void SetNoteSkinExistsFn( NoteSkinExistsFn fn );
	static bool NoteSkinExists( const CStdString &sName );

private:
	bool FromOneModString( const CStdString &sOneMod );
};

#endif
