/*
 * Holds a player's modifiers as levels and moves them, frame by frame, toward those of a target
 * record. The speeds used are the target's, not those of the record being moved. Other methods
 * step through or select modifiers within a group, compare records, judge whether the modifiers
 * make a chart easier, and pick out the part that is kept between sessions. Construction resets
 * the levels and sizes the gradients, so a new record is ready for use. The style, music rate and
 * tempo come from GAMESTATE, and the code falls back to fixed values when it is absent.
 */
#include "core/global.h"
#include "gamestate/PlayerOptions.h"
#include "gamestate/GameState.h"
#include "charts/Attack.h"
#include "charts/DisplayBpms.h"
#include "charts/Steps.h"
#include "charts/Style.h"
#include "config/PrefsManager.h"
#include "core/RageMath.h"
#include "core/RandomGenerator.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "songs/Trail.h"
#include <cmath>
#include <cstdlib>

// Turns each entry of a PO_ list into a string and a comma, so a name's index is its entry's place
// in the list.
#define PO_NAME_ENTRY( name ) #name,
static const char *const g_AccelNames[] = { PO_ACCELS( PO_NAME_ENTRY ) };
static const char *const g_EffectNames[] = { PO_EFFECTS( PO_NAME_ENTRY ) };
static const char *const g_AppearanceNames[] = { PO_APPEARANCES( PO_NAME_ENTRY ) };
static const char *const g_ScrollNames[] = { PO_SCROLLS( PO_NAME_ENTRY ) };
static const char *const g_TurnNames[] = { PO_TURNS( PO_NAME_ENTRY ) };
static const char *const g_TransformNames[] = { PO_TRANSFORMS( PO_NAME_ENTRY ) };
// These stop the build when an entry is added, dropped or moved, since a shift in a list would
// silently give the later entries other indices.
static_assert( ARRAYLEN( g_EffectNames ) == 188, "effect table" );
static_assert( ARRAYLEN( g_AppearanceNames ) == 63, "appearance table" );
static_assert( PlayerOptions::Spare45 == 45 && PlayerOptions::ApproachType == 187, "table indices" );

// The name getters index their tables without a check, so i must be a valid index of the group in
// question.
const char *PlayerOptions::AccelName( int i ) { return g_AccelNames[i]; }
const char *PlayerOptions::EffectName( int i ) { return g_EffectNames[i]; }
const char *PlayerOptions::AppearanceName( int i ) { return g_AppearanceNames[i]; }
const char *PlayerOptions::ScrollName( int i ) { return g_ScrollNames[i]; }
const char *PlayerOptions::TurnName( int i ) { return g_TurnNames[i]; }
const char *PlayerOptions::TransformName( int i ) { return g_TransformNames[i]; }

// Until a function is installed, NoteSkinExists answers false for every name.
static PlayerOptions::NoteSkinExistsFn g_pNoteSkinExists = nullptr;
void PlayerOptions::SetNoteSkinExistsFn( NoteSkinExistsFn fn ) { g_pNoteSkinExists = fn; }
bool PlayerOptions::NoteSkinExists( const CStdString &sName ) { return g_pNoteSkinExists && g_pNoteSkinExists( sName ); }

// The transform test of attacks: the text applied to a default record.
static bool ModifiersTransformOrTurn( const CStdString &sModifiers )
{
	PlayerOptions po;
	po.FromString( sModifiers );
	return po.ContainsTransformOrTurn();
}
// The object exists only for its constructor, which installs the test during static
// initialisation, so no start-up code has to call it.
static struct InstallTransformTest
{
	InstallTransformTest() { SetModifiersTransformTest( ModifiersTransformOrTurn ); }
} g_InstallTransformTest;

// Taking the array by reference keeps its length in the type, so a fill always covers the whole
// array; the overload for two dimensions goes row by row.
template<size_t N>
static void Fill( float (&a)[N], float f )
{
	for( float &x: a )
		x = f;
}
template<size_t N, size_t M>
static void Fill( float (&a)[N][M], float f )
{
	for( auto &row: a )
		Fill( row, f );
}

PlayerOptions::PlayerOptions()
{
	m_bNoClearSplines = false;
	Init();
}

void PlayerOptions::Init()
{
	// ResetToDefaults skips the splines while this flag is set, so clearing it first makes Init
	// reset them in every case.
	m_bNoClearSplines = false;
	ResetToDefaults();
	// The lists only grow here. Gradients already present keep their contents, because neither
	// this loop nor ResetToDefaults empties them.
	for( std::vector<Gradient> *p: { &m_PathGradient, &m_ArrowGradient, &m_StealthGradient } )
		if( p->size() < MAX_COLUMNS )
			p->resize( MAX_COLUMNS );
}

// Called on its own, this respects m_bNoClearSplines, which Init does not. Gradients are left
// alone.
void PlayerOptions::ResetToDefaults()
{
	// A speed of 1 moves a level by one unit a second in Approach, as long as the music rate is 1
	// and the ApproachType effect is off.
	m_fMaxScrollTempo = 0; m_SpeedfMaxScrollTempo = 1;
	m_fConstantScroll = 0; m_SpeedfConstantScroll = 1;
	m_fScrollSpeed = 1; m_SpeedfScrollSpeed = 1;
	m_fConstantScrollTempo = 200; m_SpeedfConstantScrollTempo = 1;
	Fill( m_fAccels, 0 ); Fill( m_SpeedfAccels, 1 );
	Fill( m_fEffects, 0 ); Fill( m_SpeedfEffects, 1 );
	Fill( m_fAppearances, 0 ); Fill( m_SpeedfAppearances, 1 );
	Fill( m_fScrolls, 0 ); Fill( m_SpeedfScrolls, 1 );
	Fill( m_fFieldTransforms, 0 ); Fill( m_SpeedfFieldTransforms, 1 );
	// Zooms rest at 1 where the arrays around them rest at 0, so they cannot share the same fill
	// value.
	Fill( m_fFieldZooms, 1 ); Fill( m_SpeedfFieldZooms, 1 );
	Fill( m_fSplineTypes, 0 ); Fill( m_SpeedfSplineTypes, 1 );
	Fill( m_fColumns, 0 ); Fill( m_SpeedfColumns, 1 );
	// Column flags have no speeds, as Approach copies them outright.
	Fill( m_fColumnFlags, 0 );
	// With the flag set, the spline levels and their speeds both survive the reset.
	if( !m_bNoClearSplines )
	{
		Fill( m_fSplines, 0 );
		Fill( m_SpeedfSplines, 1 );
	}
	for( float *p: { &m_fGlobalModTimer, &m_fGlobalModTimerMult, &m_fGlobalModTimeOffset, &m_fDark, &m_fBlind,
		&m_fDisableMines, &m_fCover, &m_fViewTilt, &m_fViewSkew, &m_fNoHoldJudge, &m_fRandomSpeed, &m_fPassmark } )
		*p = 0;
	for( float *p: { &m_SpeedfGlobalModTimer, &m_SpeedfGlobalModTimerMult, &m_SpeedfGlobalModTimeOffset, &m_SpeedfDark,
		&m_SpeedfBlind, &m_SpeedfDisableMines, &m_SpeedfCover, &m_SpeedfViewTilt, &m_SpeedfViewSkew,
		&m_SpeedfNoHoldJudge, &m_SpeedfRandomSpeed, &m_SpeedfPassmark, &m_SpeedfJudgeScale } )
		*p = 1;
	m_fJudgeScale = 1;
	m_bViewSet = false;
	for( bool &b: m_bTurns )
		b = false;
	for( bool &b: m_bTransforms )
		b = false;
	m_ScoreDisplay = SCORING_ADD;
	m_sNoteSkin = "default";
}

// One approached level: the target's speed decides; "at once" outside
// [0, 999).
// ApproachValue written out without branches: the spline tables make some
// ten thousand levels a frame, and this way the loops vectorise.
static inline void ApproachLevel( float &fLevel, float fTarget, float fSpeed, float fStep )
{
	// With a speed of 2 and a step of 0.1 the move is 0.2: a level of 0 heading for 1 goes to 0.2,
	// while one at 0.9 is within reach and lands on 1 exactly, without overshooting. A speed of 0
	// holds the level where it is.
	const float fMove = fStep * fSpeed;
	const float fMoved = fLevel < fTarget ? fLevel + fMove : fLevel - fMove;
	// A negative step gives a negative move, which would carry the level away from its target; it
	// counts as arrival instead.
	const bool bArrives = fMove < 0 || fabsf( fTarget - fLevel ) <= fMove;
	// The negated range also catches a speed that is not a number, along with negative speeds and
	// those of 999 and up.
	const bool bAtOnce = !(fSpeed >= 0 && fSpeed < 999);
	fLevel = bAtOnce || bArrives ? fTarget : fMoved;
}
template<size_t N>
static inline void ApproachArray( float (&a)[N], const float (&t)[N], const float (&v)[N], float fStep )
{
	for( size_t i = 0; i < N; ++i )
		ApproachLevel( a[i], t[i], v[i], fStep );
}

// Meant to be called once a frame with the time passed since the last call. Turns, transforms,
// note skin and score display are not touched.
void PlayerOptions::Approach( const PlayerOptions &other, float fDeltaSeconds )
{
	// These values stand when there is no game state or no style: all columns move, in plain
	// seconds.
	int iCols = MAX_COLUMNS;
	float fRate = 1, fBPS = 0;
	bool bFreeze = false;
	if( GAMESTATE )
	{
		// Columns beyond the style's count are skipped below and keep their old levels. The min
		// keeps the loops inside arrays sized for MAX_COLUMNS.
		if( const Style *pStyle = GAMESTATE->GetCurrentStyle() )
			iCols = std::min<int>( pStyle->m_iColsPerPlayer, MAX_COLUMNS );
		// Only with this preference on do modifiers speed up and slow down along with the music
		// rate.
		if( PREFSMAN && PREFSMAN->m_bRateModsAffectFGChanges.Get() )
			fRate = GAMESTATE->m_SongOptions.m_fMusicRate;
		fBPS = GAMESTATE->m_fCurBPS;
		bFreeze = GAMESTATE->m_bFreeze;
	}
	// A rate of 0 or less would divide by zero or run time backwards.
	if( !(fRate > 0) )
		fRate = 1;

	float fFactor = 1;
	// The effect is read from this record, not the target, and before the effects are moved, so
	// switching it on changes the step from the next call onward. During a freeze the factor is 0
	// and only levels that move at once still change.
	if( m_fEffects[ApproachType] > 0 )
		fFactor = bFreeze ? 0 : fBPS / fRate;
	// With ApproachType on, the rate cancels out and the step is counted in beats: 2 beats a
	// second over 0.5 seconds gives 1 at any rate. With it off, a rate of 1.5 over 0.02 seconds
	// gives 0.03.
	const float fStep = fFactor * fRate * fDeltaSeconds;

	ApproachLevel( m_fConstantScroll, other.m_fConstantScroll, other.m_SpeedfConstantScroll, fStep );
	ApproachLevel( m_fScrollSpeed, other.m_fScrollSpeed, other.m_SpeedfScrollSpeed, fStep );
	ApproachLevel( m_fMaxScrollTempo, other.m_fMaxScrollTempo, other.m_SpeedfMaxScrollTempo, fStep );
	ApproachArray( m_fAccels, other.m_fAccels, other.m_SpeedfAccels, fStep );
	ApproachArray( m_fEffects, other.m_fEffects, other.m_SpeedfEffects, fStep );
	ApproachArray( m_fAppearances, other.m_fAppearances, other.m_SpeedfAppearances, fStep );
	ApproachArray( m_fScrolls, other.m_fScrolls, other.m_SpeedfScrolls, fStep );
	ApproachArray( m_fFieldTransforms, other.m_fFieldTransforms, other.m_SpeedfFieldTransforms, fStep );
	ApproachArray( m_fFieldZooms, other.m_fFieldZooms, other.m_SpeedfFieldZooms, fStep );
	ApproachArray( m_fSplineTypes, other.m_fSplineTypes, other.m_SpeedfSplineTypes, fStep );

	// The tempo moves 150 units a second per unit of speed, in raw seconds.
	ApproachValue( m_fConstantScrollTempo, other.m_fConstantScrollTempo,
		other.m_SpeedfConstantScrollTempo * fDeltaSeconds * 150 );

	for( int c = 0; c < iCols; ++c )
	{
		for( int a = 0; a < NUM_COLUMN_ARRAYS; ++a )
			ApproachLevel( m_fColumns[a][c], other.m_fColumns[a][c], other.m_SpeedfColumns[a][c], fStep );
		// Flags have nothing to pass through, so they take the target's value at once.
		for( int f = 0; f < NUM_COLUMN_FLAGS; ++f )
			m_fColumnFlags[f][c] = other.m_fColumnFlags[f][c];
		// Each column owns one unbroken stretch of every spline array, so column 2 starts at 2 *
		// SPLINE_COLUMN_SIZE. Looping by column leaves the stretches of unused columns untouched.
		const int iStart = c * SPLINE_COLUMN_SIZE;
		for( int k = 0; k < NUM_SPLINES; ++k )
			for( int i = iStart; i < iStart + SPLINE_COLUMN_SIZE; ++i )
				ApproachLevel( m_fSplines[k][i], other.m_fSplines[k][i], other.m_SpeedfSplines[k][i], fStep );
	}

	ApproachLevel( m_fDark, other.m_fDark, other.m_SpeedfDark, fStep );
	ApproachLevel( m_fBlind, other.m_fBlind, other.m_SpeedfBlind, fStep );
	ApproachLevel( m_fDisableMines, other.m_fDisableMines, other.m_SpeedfDisableMines, fStep );
	ApproachLevel( m_fCover, other.m_fCover, other.m_SpeedfCover, fStep );
	ApproachLevel( m_fViewTilt, other.m_fViewTilt, other.m_SpeedfViewTilt, fStep );
	ApproachLevel( m_fViewSkew, other.m_fViewSkew, other.m_SpeedfViewSkew, fStep );
	ApproachLevel( m_fPassmark, other.m_fPassmark, other.m_SpeedfPassmark, fStep );
	ApproachLevel( m_fRandomSpeed, other.m_fRandomSpeed, other.m_SpeedfRandomSpeed, fStep );
	ApproachLevel( m_fJudgeScale, other.m_fJudgeScale, other.m_SpeedfJudgeScale, fStep );
	ApproachLevel( m_fGlobalModTimer, other.m_fGlobalModTimer, other.m_SpeedfGlobalModTimer, fStep );
	ApproachLevel( m_fGlobalModTimerMult, other.m_fGlobalModTimerMult, other.m_SpeedfGlobalModTimerMult, fStep );
	ApproachLevel( m_fGlobalModTimeOffset, other.m_fGlobalModTimeOffset, other.m_SpeedfGlobalModTimeOffset, fStep );
}

template<size_t N, class T>
static bool SameArray( const T (&a)[N], const T (&b)[N] )
{
	for( size_t i = 0; i < N; ++i )
		if( a[i] != b[i] )
			return false;
	return true;
}

// Levels are compared exactly, so a record still on its way to a target is not equal to it.
// Speeds, per-column values, splines and gradients take no part: records that differ only there
// are equal.
bool PlayerOptions::operator==( const PlayerOptions &o ) const
{
	return m_fConstantScroll == o.m_fConstantScroll && m_fScrollSpeed == o.m_fScrollSpeed &&
		m_fConstantScrollTempo == o.m_fConstantScrollTempo && m_fMaxScrollTempo == o.m_fMaxScrollTempo &&
		m_fRandomSpeed == o.m_fRandomSpeed && m_ScoreDisplay == o.m_ScoreDisplay && m_fPassmark == o.m_fPassmark &&
		m_fJudgeScale == o.m_fJudgeScale && m_fDark == o.m_fDark && m_fDisableMines == o.m_fDisableMines &&
		m_fNoHoldJudge == o.m_fNoHoldJudge && m_fBlind == o.m_fBlind && m_fCover == o.m_fCover &&
		m_fViewTilt == o.m_fViewTilt && m_fViewSkew == o.m_fViewSkew && m_sNoteSkin == o.m_sNoteSkin &&
		SameArray( m_fAccels, o.m_fAccels ) && SameArray( m_fEffects, o.m_fEffects ) &&
		SameArray( m_fAppearances, o.m_fAppearances ) && SameArray( m_fScrolls, o.m_fScrolls ) &&
		SameArray( m_bTurns, o.m_bTurns ) && SameArray( m_bTransforms, o.m_bTransforms );
}

bool PlayerOptions::ContainsTransformOrTurn() const
{
	for( bool b: m_bTransforms )
		if( b )
			return true;
	for( bool b: m_bTurns )
		if( b )
			return true;
	return false;
}

// Adds up the scroll modifiers that apply to the column, then folds the sum back into 0 to 1. With
// 4 columns Split covers 2 and 3, Alternate covers 1 and 3, and Cross covers 1 and 2.
float PlayerOptions::GetReversePercentForColumn( int iCol ) const
{
	ASSERT( iCol >= 0 && iCol < MAX_COLUMNS );
	int iNumCols = MAX_COLUMNS;
	if( GAMESTATE && GAMESTATE->GetCurrentStyle() )
		iNumCols = GAMESTATE->GetCurrentStyle()->m_iColsPerPlayer;

	float f = m_fScrolls[Reverse];
	if( iCol >= iNumCols / 2 )
		f += m_fScrolls[Split];
	if( (iCol % 2) == 1 )
		f += m_fScrolls[Alternate];
	// The middle half of the columns: 1 to 2 of 4, or 2 to 5 of 8.
	const int iFirstCrossCol = iNumCols / 4;
	const int iLastCrossCol = iNumCols - 1 - iFirstCrossCol;
	if( iCol >= iFirstCrossCol && iCol <= iLastCrossCol )
		f += m_fScrolls[Cross];
	f += m_fColumns[ColumnReverse][iCol];

	// Two full reversals cancel out: a sum of 2 becomes 0, 1.25 becomes 0.75, and 3.5 is first cut
	// to 1.5 and then becomes 0.5. Any other ReverseType returns the sum unfolded.
	if( m_fScrolls[ReverseType] == 0 )
	{
		if( f > 2 )
			f = fmodf( f, 2 );
		if( f > 1 )
			f = 2 - f;
	}
	return f;
}

// Returns true at the first modifier found to ease this chart. Removing a kind of note counts only
// if the chart has that kind, so NoMines changes nothing on a chart without mines.
bool PlayerOptions::IsEasierForSongAndSteps( const Song *pSong, const Steps *pSteps ) const
{
	ASSERT( pSong != nullptr && pSteps != nullptr );
	const RadarValues &rv = pSteps->GetOriginal()->GetRadarValues();

	if( m_fConstantScroll != 0 )
	{
		// Constant scroll helps only where the scrolling would otherwise vary. Stops always count;
		// for tempo changes a specified display range decides in place of the timing data.
		bool bChanges = pSong->m_Timing.HasStops();
		if( pSong->m_DisplayBpmKind == DISPLAY_BPM_SPECIFIED )
			bChanges |= pSong->m_fSpecifiedBpmMin != pSong->m_fSpecifiedBpmMax;
		else
			bChanges |= pSong->m_Timing.HasBpmChanges();
		if( bChanges )
			return true;
	}
	if( (m_bTransforms[NoHolds] && rv[RADAR_HOLDS] > 0) || (m_bTransforms[NoRolls] && rv[RADAR_ROLLS] > 0) ||
		(m_bTransforms[NoMines] && rv[RADAR_MINES] > 0) || (m_bTransforms[NoHands] && rv[RADAR_HANDS] > 0) ||
		(m_bTransforms[NoQuads] && rv[RADAR_HANDS] > 0) || (m_bTransforms[NoJumps] && rv[RADAR_JUMPS] > 0) )
		return true;
	// These count whatever the chart contains.
	if( m_bTransforms[NoStretch] || m_fJudgeScale > 1.0f || m_bTransforms[Planted] || m_bTransforms[Floored] ||
		m_bTransforms[Twister] || m_bTransforms[Echo] || m_fCover != 0 )
		return true;

	// From here on only a maximum scroll tempo is left to judge, so a record without one is
	// finished.
	if( m_fMaxScrollTempo == 0 )
		return false;
	if( pSong->m_DisplayBpmKind == DISPLAY_BPM_RANDOM )
		return true;
	// One bpms object is passed first to the course's trail or the current song, and then to
	// pSong. The answer rests on the highest tempo it holds at the end: anything above 0 means not
	// easier.
	DisplayBpms bpms;
	if( GAMESTATE && GAMESTATE->IsCourseMode() && GAMESTATE->m_pCurCourse.Get() && GAMESTATE->GetCurrentStyle() )
	{
		if( const Trail *pTrail = GAMESTATE->m_pCurCourse.Get()->GetTrail( GAMESTATE->GetCurrentStyle()->m_StepsType, COURSE_DIFFICULTY_REGULAR ) )
			pTrail->GetDisplayBpms( bpms );
	}
	else if( GAMESTATE && GAMESTATE->m_pCurSong.Get() )
		GAMESTATE->m_pCurSong.Get()->GetDisplayBpms( bpms );
	pSong->GetDisplayBpms( bpms );
	return bpms.GetMax() <= 0;
}

// One eased entry is enough. Entries lacking a song or steps are passed over, so an empty trail
// gives false.
bool PlayerOptions::IsEasierForCourseAndTrail( const Course *pCourse, const Trail *pTrail ) const
{
	ASSERT( pCourse );
	ASSERT( pTrail );
	for( const TrailEntry &e: pTrail->m_vEntries )
		if( e.m_pSong && e.m_pSteps && IsEasierForSongAndSteps( e.m_pSong, e.m_pSteps ) )
			return true;
	return false;
}

// Adds modifiers to those already set and turns none off, so a caller wanting only random ones
// must reset the record first. With even draws the scroll speed and Reverse each change one time
// in five, and Dark one time in ten.
void PlayerOptions::ChooseRandomModifiers()
{
	if( RandomFloat( 0, 1 ) > 0.8f )
		m_fScrollSpeed = 1.5f;
	if( RandomFloat( 0, 1 ) > 0.8f )
		m_fScrolls[Reverse] = 1;
	if( RandomFloat( 0, 1 ) > 0.9f )
		m_fDark = 1;
	// One draw decides between the two groups, so a call sets an acceleration or an effect but not
	// both; about a third of the calls set neither.
	const float x = RandomFloat( 0, 1 );
	if( x > 0.66f )
		m_fAccels[rand() % NUM_ACCELS] = 1;
	else if( x > 0.33f )
		m_fEffects[rand() % NUM_EFFECTS] = 1;
	// Again a single draw: above 0.95 gives Hidden, from there down to 0.9 gives Sudden, and the
	// rest leave the appearance alone.
	const float y = RandomFloat( 0, 1 );
	if( y > 0.95f )
		m_fAppearances[Hidden] = 1;
	else if( y > 0.9f )
		m_fAppearances[Sudden] = 1;
}

// One-hot stepping: none -> the first; the last -> none; partial -> the first.
template<size_t N>
static void CycleOneHot( float (&a)[N] )
{
	// k stays -1 when no level is exactly 1, so k + 1 is then index 0. In a group of three, index
	// 2 gives 3, which fails the bound below and leaves everything off.
	int k = -1;
	for( size_t i = 0; i < N && k == -1; ++i )
		if( a[i] == 1.0f )
			k = (int) i;
	// The search has to come before this clearing, which also drops partial levels and any further
	// ones that were on.
	Fill( a, 0 );
	if( k + 1 < (int) N )
		a[k + 1] = 1.0f;
}
template<size_t N>
static void CycleOneHot( bool (&a)[N] )
{
	// The same stepping for the on/off groups, turns and transforms.
	int k = -1;
	for( size_t i = 0; i < N && k == -1; ++i )
		if( a[i] )
			k = (int) i;
	for( bool &b: a )
		b = false;
	if( k + 1 < (int) N )
		a[k + 1] = true;
}
// A level still on its way, such as 0.5, does not count, and -1 means that none is fully on.
template<size_t N>
static int FirstOne( const float (&a)[N] )
{
	for( size_t i = 0; i < N; ++i )
		if( a[i] == 1.0f )
			return (int) i;
	return -1;
}
template<size_t N>
static void SelectOne( float (&a)[N], int i )
{
	// Selecting cannot express "none": the -1 that FirstOne returns must not be passed in here.
	ASSERT( i >= 0 && i < (int) N );
	Fill( a, 0 );
	a[i] = 1.0f;
}

// The cycling and selecting methods change levels only and leave the speeds as they are.
void PlayerOptions::CycleAcceleration() { CycleOneHot( m_fAccels ); }
void PlayerOptions::CycleEffect() { CycleOneHot( m_fEffects ); }
void PlayerOptions::CycleAppearance() { CycleOneHot( m_fAppearances ); }
void PlayerOptions::CycleScroll() { CycleOneHot( m_fScrolls ); }
void PlayerOptions::CycleTurn() { CycleOneHot( m_bTurns ); }
void PlayerOptions::CycleTransform() { CycleOneHot( m_bTransforms ); }
int PlayerOptions::ActiveAccelerationIndex() const { return FirstOne( m_fAccels ); }
int PlayerOptions::ActiveEffectIndex() const { return FirstOne( m_fEffects ); }
int PlayerOptions::ActiveAppearanceIndex() const { return FirstOne( m_fAppearances ); }
int PlayerOptions::ActiveScrollIndex() const { return FirstOne( m_fScrolls ); }
void PlayerOptions::SelectAcceleration( int i ) { SelectOne( m_fAccels, i ); }
void PlayerOptions::SelectEffect( int i ) { SelectOne( m_fEffects, i ); }
void PlayerOptions::SelectAppearance( int i ) { SelectOne( m_fAppearances, i ); }
void PlayerOptions::SelectScroll( int i ) { SelectOne( m_fScrolls, i ); }

void PlayerOptions::CycleViewTilt()
{
	// The cycle runs 0, 1, -1 and back to 0. The cast drops the fraction, so a tilt of 0.5 or -0.5
	// is treated as 0 and goes to 1.
	switch( (int) m_fViewTilt )
	{
	case -1: m_fViewTilt = 0; break;
	case 0: m_fViewTilt = 1; break;
	default: m_fViewTilt = -1; break;
	}
}

bool PlayerOptions::ToggleTurn( int iTurn )
{
	ASSERT( iTurn >= 0 && iTurn < NUM_TURNS );
	// The old state is read before the loop clears it; otherwise a second toggle could never
	// switch the turn off. At most one turn is on afterwards, and the result tells whether it is
	// this one.
	const bool bWas = m_bTurns[iTurn];
	for( bool &b: m_bTurns )
		b = false;
	m_bTurns[iTurn] = !bWas;
	return m_bTurns[iTurn];
}

// Empties the entries but keeps the list's length, so the one entry per column that Init provides
// is still there to index.
static void ClearGradient( std::vector<PlayerOptions::Gradient> &v )
{
	for( PlayerOptions::Gradient &g: v )
	{
		g.vPositions.clear();
		g.vColors.clear();
	}
}
void PlayerOptions::ClearPathGradient() { ClearGradient( m_PathGradient ); }
void PlayerOptions::ClearArrowGradient() { ClearGradient( m_ArrowGradient ); }
void PlayerOptions::ClearStealthGradient() { ClearGradient( m_StealthGradient ); }

// Shared by GetPersistentString and ResetPersistentFields, so that both treat the same transforms
// as persistent.
static const PlayerOptions::Transform g_PersistentTransforms[] = { PlayerOptions::NoHolds, PlayerOptions::HoldsToRolls,
	PlayerOptions::NoRolls, PlayerOptions::NoMines, PlayerOptions::NoJumps, PlayerOptions::NoHands,
	PlayerOptions::NoQuads, PlayerOptions::NoStretch };

CStdString PlayerOptions::GetPersistentString() const
{
	// Copying into a default record keeps passing modifiers, such as those of an attack, out of
	// the string. A field that should persist must be copied here.
	PlayerOptions po;
	for( Transform t: g_PersistentTransforms )
		po.m_bTransforms[t] = m_bTransforms[t];
	po.m_fConstantScroll = m_fConstantScroll;
	po.m_fScrollSpeed = m_fScrollSpeed;
	po.m_fConstantScrollTempo = m_fConstantScrollTempo;
	po.m_fMaxScrollTempo = m_fMaxScrollTempo;
	po.m_fScrolls[Reverse] = m_fScrolls[Reverse];
	po.m_fViewTilt = m_fViewTilt;
	po.m_fViewSkew = m_fViewSkew;
	po.m_sNoteSkin = m_sNoteSkin;
	po.m_ScoreDisplay = m_ScoreDisplay;
	return po.GetString();
}

void PlayerOptions::ResetPersistentFields()
{
	// A fresh record supplies the defaults, so a change in ResetToDefaults carries over to here.
	// Fields not named below, the speeds among them, keep their values.
	const PlayerOptions def;
	for( Transform t: g_PersistentTransforms )
		m_bTransforms[t] = false;
	m_fConstantScroll = def.m_fConstantScroll;
	m_fScrollSpeed = def.m_fScrollSpeed;
	m_fConstantScrollTempo = def.m_fConstantScrollTempo;
	m_fMaxScrollTempo = def.m_fMaxScrollTempo;
	m_fScrolls[Reverse] = 0;
	m_fViewTilt = 0;
	m_fViewSkew = 0;
	m_sNoteSkin = def.m_sNoteSkin;
	m_fJudgeScale = def.m_fJudgeScale;
}
